#pragma once
// A time of a test's own for the link and whatever else the test runs in
// it: a discrete-event scheduler that keeps microseconds. It runs what was
// scheduled in time order (events of the same time in the order they were
// scheduled) and, after each event, lets Qt handle what the event queued
// (the serial control's receive event from its zero-time timer, the
// engine's queued calls, the boxes they raise) until nothing is left. It
// never sleeps: a minute of the link runs in as long as its events take.
//
// Its alarms ring as events of this time, so a link built on it keeps this
// time instead of the system's.
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "link/LinkTime.h"

class VirtualTime : public LinkTime
{
public:
    using EventId = quint64;

    VirtualTime();
    ~VirtualTime() override;

    qint64 NowMs() const override { return m_nowUs / 1000; }
    std::unique_ptr<LinkAlarm> NewAlarm() override;

    qint64 NowUs() const { return m_nowUs; }
    // fn runs at atUs, or at once (as the next event) when that time has
    // passed. The id cancels it.
    EventId schedule(qint64 atUs, std::function<void()> fn);
    EventId scheduleIn(qint64 us, std::function<void()> fn) { return schedule(m_nowUs + us, std::move(fn)); }
    void cancel(EventId id);
    bool isScheduled(EventId id) const { return m_times.count(id) != 0; }

    // Runs every event due up to atUs and then stands at atUs; false when
    // it stopped early: an event called stop(), or Qt did not run out of
    // work after an event (runaway()).
    bool runUntil(qint64 atUs);
    // Qt handles what was queued until nothing is left; false when it is
    // still busy after many rounds (something queues itself for ever).
    bool drain();
    // After each event, once Qt has handled what it queued.
    void setAfterEach(std::function<void()> fn) { m_afterEach = std::move(fn); }
    // runUntil returns after the event in progress.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }
    bool runaway() const { return m_runaway; }

private:
    class EventCounter;

    std::unique_ptr<EventCounter> m_counter;
    qint64 m_nowUs = 0;
    EventId m_nextId = 1;
    std::map<std::pair<qint64, EventId>, std::function<void()>> m_events;
    std::unordered_map<EventId, qint64> m_times;
    std::function<void()> m_afterEach;
    bool m_stopped = false;
    bool m_runaway = false;
};
