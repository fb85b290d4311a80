#include "link/RetransmissionTimer.h"

#include <QtGlobal>
#include <cmath>

namespace {

constexpr double GAIN = 1.0 / 8;            // weight of a new reply time in the mean
constexpr double VARIATION_GAIN = 1.0 / 4;  // ... and of its distance from the mean in the variation
constexpr double SPREAD = 4;                // variations above the mean a reply may still come
// A drive's reply times vary with their work (a write commits to memory):
// the variation counts as at least this share of the mean, so a reply may
// always take three times the mean.
constexpr double LEAST_VARIATION = 0.5;

} // namespace

RetransmissionTimer::RetransmissionTimer(int nFloorMs, int nCeilingMs)
    : m_nFloorMs(qMin(nFloorMs, nCeilingMs))
    , m_nCeilingMs(nCeilingMs)
    , m_nTimeoutMs(nCeilingMs)
{
}

void RetransmissionTimer::SetCeiling(int nMs)
{
    m_nCeilingMs = qMax(nMs, 1);
    m_nFloorMs = qMin(m_nFloorMs, m_nCeilingMs);
    if (m_bMeasured)
        update();
    else
        m_nTimeoutMs = m_nCeilingMs;
}

void RetransmissionTimer::SetFloor(int nMs)
{
    m_nFloorMs = qBound(1, nMs, m_nCeilingMs);
    if (m_bMeasured)
        update();
}

void RetransmissionTimer::Sample(double nMs)
{
    nMs = qMax(0.0, nMs);
    if (!m_bMeasured) {
        m_dMean = nMs;
        m_dVariation = nMs / 2;
        m_bMeasured = true;
    } else {
        m_dVariation = (1 - VARIATION_GAIN) * m_dVariation + VARIATION_GAIN * std::fabs(m_dMean - nMs);
        m_dMean = (1 - GAIN) * m_dMean + GAIN * nMs;
    }
    update();
}

void RetransmissionTimer::Backoff()
{
    m_nTimeoutMs = qMin(2 * m_nTimeoutMs, m_nCeilingMs);
}

double RetransmissionTimer::ReplyTimeMs() const
{
    if (!m_bMeasured)
        return -1;
    return m_dMean + SPREAD * variation();
}

double RetransmissionTimer::variation() const
{
    return qMax(m_dVariation, LEAST_VARIATION * m_dMean);
}

void RetransmissionTimer::update()
{
    // The clock counts whole milliseconds: one more covers a reply that
    // ends just after a tick.
    const double wait = m_dMean + qMax(1.0, SPREAD * variation());
    m_nTimeoutMs = qBound(m_nFloorMs, static_cast<int>(std::ceil(wait)), m_nCeilingMs);
}
