/*
 * Runs a discrete-event clock. Events sit in a map ordered by (time, id), so events of equal time
 * run in the order they were scheduled, and an id-to-time table lets cancel find them. runUntil
 * takes events in order, advancing the clock, and drains Qt after each one; a drain ends when a
 * round delivers no event to the counting filter.
 */
#include "tests/support/VirtualTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

// Counts every event Qt delivers in the application's thread: an
// application-wide event filter sees them all. A round of the event loop
// that delivered none leaves nothing queued.
class VirtualTime::EventCounter : public QObject
{
public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override
    {
        // The application may already be gone by the time the counter is destroyed.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent*) override
    {
        ++count;
        return false;
    }

    quint64 count = 0;
};

namespace {

class VirtualAlarm : public LinkAlarm
{
public:
    explicit VirtualAlarm(VirtualTime& time)
        : m_time(time)
    {
    }
    ~VirtualAlarm() override { Stop(); }

    void SetAt(qint64 ms) override
    {
        Stop();
        // The clock keeps microseconds, so SetAt(5) schedules at 5000 us. The id is cleared before
        // Rang, so IsSet reads false in its handlers and a handler can set the alarm again.
        m_id = m_time.schedule(ms * 1000, [this] {
            m_id = 0;
            Q_EMIT Rang();
        });
    }
    void Stop() override
    {
        if (m_id != 0)
            m_time.cancel(m_id);
        m_id = 0;
    }
    bool IsSet() const override { return m_id != 0; }

private:
    VirtualTime& m_time;
    VirtualTime::EventId m_id = 0;
};

// Rounds of the event loop after one event before Qt is taken to be busy
// for ever: each round handles everything queued before it.
constexpr int DRAIN_ROUNDS = 10000;

} // namespace

VirtualTime::VirtualTime()
    : m_counter(std::make_unique<EventCounter>())
{
}

VirtualTime::~VirtualTime() = default;

std::unique_ptr<LinkAlarm> VirtualTime::NewAlarm()
{
    return std::make_unique<VirtualAlarm>(*this);
}

VirtualTime::EventId VirtualTime::schedule(qint64 atUs, std::function<void()> fn)
{
    // A time already past is moved up to now, so the event runs next rather than behind the clock:
    // at 2000 us, a request for 1500 runs at 2000.
    const qint64 at = qMax(atUs, m_nowUs);
    const EventId id = m_nextId++;
    m_events.emplace(std::make_pair(at, id), std::move(fn));
    m_times.emplace(id, at);
    return id;
}

void VirtualTime::cancel(EventId id)
{
    const auto it = m_times.find(id);
    if (it == m_times.end())
        return;
    m_events.erase(std::make_pair(it->second, id));
    m_times.erase(it);
}

bool VirtualTime::drain()
{
    for (int round = 0; round < DRAIN_ROUNDS; ++round) {
        const quint64 before = m_counter->count;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (m_counter->count == before)
            return true;
    }
    m_runaway = true;
    return false;
}

bool VirtualTime::runUntil(qint64 atUs)
{
    m_stopped = false;
    if (!drain())
        return false;
    while (!m_events.empty() && !m_stopped) {
        auto first = m_events.begin();
        if (first->first.first > atUs)
            break;
        m_nowUs = qMax(m_nowUs, first->first.first);
        // The callback is moved out and both entries are erased before it runs, so it can schedule
        // or cancel events without touching a removed entry.
        std::function<void()> fn = std::move(first->second);
        m_times.erase(first->first.second);
        m_events.erase(first);
        fn();
        if (!drain())
            return false;
        if (m_afterEach)
            m_afterEach();
    }
    // After a stop, the clock stays at the last event that ran instead of moving on to atUs.
    if (m_stopped)
        return false;
    m_nowUs = qMax(m_nowUs, atUs);
    return true;
}
