#pragma once
// The byte line under the serial control: a device opened by its path with
// line settings, bytes out, bytes in, and word when bytes came or the
// device went away. The system's serial ports are one kind of line
// (SerialPortLine); tests hand the control a line of their own.
#include <QByteArray>
#include <QObject>
#include <QString>

class SerialLine : public QObject
{
    Q_OBJECT
public:
    // "baud,parity,data,stop" taken apart.
    struct Settings
    {
        int baud = 0;
        char parity = 0;
        int dataBits = 0;
        QString stopBits;
    };
    enum class OpenError { None, NotFound, Busy, NoPermission, BadSettings, Other };

    using QObject::QObject;

    // Opens the device at path with the settings; false with the kind of
    // failure and a sentence for the user when it cannot.
    virtual bool Open(const QString& path, const Settings& settings, OpenError* kind, QString* error) = 0;
    // New settings for the open line; false when the device refuses them.
    virtual bool Apply(const Settings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Hands the bytes on to the device; the count taken, -1 on failure.
    virtual qint64 Write(const QByteArray& bytes) = 0;
    // Puts what was written on the line now rather than at the next turn of
    // the event loop.
    virtual void Flush() = 0;
    // Drops what was written and has not gone out yet.
    virtual void DiscardOutput() = 0;
    virtual qint64 PendingOutput() const = 0;

    // The bytes that came and were not taken yet.
    virtual QByteArray ReadAll() = 0;
    // Bytes that came and were not taken, also those the line has not
    // announced yet.
    virtual qint64 Waiting() const = 0;

Q_SIGNALS:
    // Bytes came.
    void ReadyRead();
    // The device went away while open (unplugged, hung up): the line is
    // closed, and reason says so.
    void Lost(const QString& reason);
};
