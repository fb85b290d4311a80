#pragma once
// The master's end of a serial line in a VirtualTime: what the master
// writes goes at once to a handler (the test's line and drive), and bytes
// handed to the line at a virtual time reach the master then, with
// ReadyRead. The device exists while the test lets it: a line lost goes
// away (the master hears Lost) until it is made anew. Each opening is a
// session of its own: bytes on their way when the line was closed or lost
// never reach a later session.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/SerialLine.h"
#include "tests/support/VirtualTime.h"

class VirtualLine : public SerialLine
{
public:
    VirtualLine(VirtualTime& time, const QString& path, QObject* parent = nullptr);

    const QString& Path() const { return m_path; }
    // The device answers by another name from now on.
    void SetPath(const QString& path) { m_path = path; }
    // Whether the device exists: only then does it open.
    void SetPresent(bool present) { m_present = present; }
    bool IsPresent() const { return m_present; }
    // Each frame the master writes, as it writes it.
    void SetWriteHandler(std::function<void(const QByteArray&)> handler) { m_onWrite = std::move(handler); }
    // Told of the bytes that reach the master, as they do.
    void SetDeliveryHandler(std::function<void(const QByteArray&)> handler) { m_onDelivery = std::move(handler); }
    // The bytes reach the master at atUs, if the session open now still is.
    void FeedAt(qint64 atUs, const QByteArray& bytes);
    // ... they reach the port at atUs, but the master, held up, hears of
    // them only at heardAtUs (they wait to be read meanwhile).
    void FeedAt(qint64 atUs, const QByteArray& bytes, qint64 heardAtUs);
    // The device goes away: an open line closes and says it was lost.
    void Lose();
    // Openings so far; the session bytes fed now belong to.
    quint64 Session() const { return m_session; }
    // The settings of the last opening or change.
    const Settings& LineSettings() const { return m_settings; }

    bool Open(const QString& path, const Settings& settings, OpenError* kind, QString* error) override;
    bool Apply(const Settings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    qint64 Write(const QByteArray& bytes) override;
    void Flush() override {}
    void DiscardOutput() override {}
    qint64 PendingOutput() const override { return 0; }
    QByteArray ReadAll() override;
    qint64 Waiting() const override { return m_input.size(); }

private:
    VirtualTime& m_time;
    QString m_path;
    bool m_present = true;
    bool m_open = false;
    quint64 m_session = 0;
    Settings m_settings;
    QByteArray m_input;
    std::function<void(const QByteArray&)> m_onWrite;
    std::function<void(const QByteArray&)> m_onDelivery;
};
