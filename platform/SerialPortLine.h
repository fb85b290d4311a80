#pragma once
// The system's serial ports as a line: a QSerialPort opened by device path.
#include "platform/SerialLine.h"

class QSerialPort;

class SerialPortLine : public SerialLine
{
    Q_OBJECT
public:
    explicit SerialPortLine(QObject* parent = nullptr);
    ~SerialPortLine() override;

    bool Open(const QString& path, const Settings& settings, OpenError* kind, QString* error) override;
    bool Apply(const Settings& settings) override;
    void Close() override;
    bool IsOpen() const override;
    qint64 Write(const QByteArray& bytes) override;
    void Flush() override;
    void DiscardOutput() override;
    qint64 PendingOutput() const override;
    QByteArray ReadAll() override;
    qint64 Waiting() const override;

    // The port itself (tests and diagnostics).
    QSerialPort* Port() const { return m_port; }

private:
    void onError();

    QSerialPort* m_port;
};
