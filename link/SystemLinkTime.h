#pragma once
// The system's monotonic time, with alarms that ring on time to a fraction
// of a millisecond (PreciseSingleShot).
#include <QElapsedTimer>

#include "link/LinkTime.h"

class SystemLinkTime : public LinkTime
{
public:
    SystemLinkTime();
    qint64 NowMs() const override { return m_clock.elapsed(); }
    std::unique_ptr<LinkAlarm> NewAlarm() override;

private:
    QElapsedTimer m_clock;
};
