/*
 * Supplies alarms on the system's monotonic clock: each SystemAlarm turns an absolute time on that
 * clock into a delay for its PreciseSingleShot, whose timeout rings the alarm.
 */
#include "link/SystemLinkTime.h"

#include "link/PreciseSingleShot.h"

namespace {

class SystemAlarm : public LinkAlarm
{
public:
    explicit SystemAlarm(const SystemLinkTime& time)
        : m_time(time)
    {
        connect(&m_timer, &PreciseSingleShot::timeout, this, &LinkAlarm::Rang);
    }
    // A time already past is clamped to a zero delay rather than a negative one.
    void SetAt(qint64 ms) override { m_timer.start(static_cast<int>(qMax<qint64>(0, ms - m_time.NowMs()))); }
    void Stop() override { m_timer.stop(); }
    bool IsSet() const override { return m_timer.isActive(); }

private:
    // Held by reference, so the SystemLinkTime must outlive every alarm it made.
    const SystemLinkTime& m_time;
    PreciseSingleShot m_timer;
};

} // namespace

SystemLinkTime::SystemLinkTime()
{
    m_clock.start();
}

std::unique_ptr<LinkAlarm> SystemLinkTime::NewAlarm()
{
    return std::make_unique<SystemAlarm>(*this);
}
