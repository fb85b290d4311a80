#pragma once
// The time the link keeps: a clock in milliseconds and alarms that ring at
// a time of that clock. The system's time (SystemLinkTime) runs the link in
// the program; tests run it in a time of their own.
#include <QObject>
#include <QtGlobal>
#include <memory>

class LinkAlarm : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Rings once at that time of the clock (at once when it has passed), in
    // place of any time set before.
    virtual void SetAt(qint64 ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsSet() const = 0;

Q_SIGNALS:
    void Rang();
};

class LinkTime
{
public:
    LinkTime() = default;
    virtual ~LinkTime() = default;
    LinkTime(const LinkTime&) = delete;
    LinkTime& operator=(const LinkTime&) = delete;

    // Milliseconds since the clock started.
    virtual qint64 NowMs() const = 0;
    virtual std::unique_ptr<LinkAlarm> NewAlarm() = 0;
};
