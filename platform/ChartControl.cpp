/*
 * Keeps every point of each series in its own vector sorted by x, and hands the drawing only the
 * points near the bottom axis's range. Axis and series changes call scheduleUpdate, which queues
 * one zero-delay Flush per turn of the event loop, however many changes come meanwhile. Flush
 * first fits automatic axes to the data, then refills every series from the new bottom range.
 * m_bApplying is set around each range the control itself sets, so the rangeChanged handler
 * reports only changes made by the chart itself.
 */
#include "platform/ChartControl.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// More grid lines than this are not drawn one by one: the chart chooses.
constexpr double MAX_TICKS = 200;

// Compares x only, so points with equal x are equivalent and the binary searches on the x-sorted
// vectors ignore y.
bool lessX(const QPointF& a, const QPointF& b)
{
    return a.x() < b.x();
}

} // namespace

// ---------------------------------------------------------------- axis

CChartAxis::CChartAxis(CChartControl* chart, QValueAxis* axis, bool horizontal)
    : m_pChart(chart)
    , m_pAxis(axis)
    , m_bHorizontal(horizontal)
{
    // With the default range 0 to 100 the axis is drawn at once; the horizontal axis also queues
    // the first update.
    apply();
}

void CChartAxis::SetAutomatic(bool automatic)
{
    m_bAutomatic = automatic;
    // Only queued: the range follows the data at the next Flush. Turning it off keeps the last
    // range.
    m_pChart->scheduleUpdate();
}

void CChartAxis::SetIncrement(double increment)
{
    m_dIncrement = increment;
    // Only the grid changes, not the range, so no series needs new points.
    applyTicks();
}

void CChartAxis::SetMaximum(double maximum)
{
    m_dMax = maximum;
    // Automatic scaling stays on, so a Flush with data may replace this end. A lone end may not
    // make a range: with 0 to 100, SetMaximum(-5) is stored but not drawn, and SetMinimum(-10)
    // then draws -10 to -5.
    apply();
}

void CChartAxis::SetMinimum(double minimum)
{
    m_dMin = minimum;
    apply();
}

void CChartAxis::SetMinMax(double minimum, double maximum)
{
    if (!(maximum > minimum) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;  // an empty or reversed range is refused; the last good one stays
    // Both ends set together end automatic scaling, so Flush no longer replaces them.
    m_bAutomatic = false;
    m_dMin = minimum;
    m_dMax = maximum;
    apply();
}

void CChartAxis::Scroll(double offset, bool stayWithinData)
{
    if (offset == 0 || !std::isfinite(offset))
        return;
    if (stayWithinData) {
        double lo = 0;
        double hi = 0;
        if (!m_pChart->dataExtent(m_bHorizontal, &lo, &hi))
            return;
        const double wanted = offset;
        // Range 0 to 10, data x 0 to 25: Scroll(20, true) moves by min(20, 15) = 15, to 15 to 25.
        // With the minimum already at the data's lowest, Scroll(-5, true) clamps to 0 and returns.
        offset = wanted > 0 ? std::min(wanted, hi - m_dMax) : std::max(wanted, lo - m_dMin);
        if ((wanted > 0 && offset <= 0) || (wanted < 0 && offset >= 0))
            return;
    }
    m_dMin += offset;
    m_dMax += offset;
    apply();
}

void CChartAxis::SetTitle(const QString& title)
{
    m_pAxis->setTitleText(title);
}

void CChartAxis::apply()
{
    if (!(m_dMax > m_dMin) || !std::isfinite(m_dMin) || !std::isfinite(m_dMax))
        return;  // not drawn until both ends make a range
    // setRange raises rangeChanged at once; the flag keeps that from counting as a change by the
    // user.
    m_pChart->m_bApplying = true;
    m_pAxis->setRange(m_dMin, m_dMax);
    m_pChart->m_bApplying = false;
    applyTicks();
    // Only the x range decides which points are drawn, so a vertical range needs no refill.
    if (m_bHorizontal)
        m_pChart->scheduleUpdate();
}

void CChartAxis::applyTicks()
{
    const double width = m_dMax - m_dMin;
    // Width 100 with increment 1 gives 100 lines, drawn at multiples of 1 from anchor 0; increment
    // 0.1 would give 1000, so the fixed grid is used instead.
    if (m_dIncrement > 0 && width > 0 && width / m_dIncrement <= MAX_TICKS) {
        m_pAxis->setTickType(QValueAxis::TicksDynamic);
        m_pAxis->setTickAnchor(0);
        m_pAxis->setTickInterval(m_dIncrement);
    } else {
        m_pAxis->setTickType(QValueAxis::TicksFixed);
        // Eleven ticks cut the range into ten equal parts.
        m_pAxis->setTickCount(11);
    }
}

// ---------------------------------------------------------------- series

CChartSeries::CChartSeries(CChartControl* chart, QLineSeries* series)
    : m_pChart(chart)
    , m_pSeries(series)
    , m_color(series->color())
{
}

void CChartSeries::SetActive(bool active)
{
    if (m_bActive == active)
        return;
    m_bActive = active;
    m_pSeries->setVisible(active);
}

void CChartSeries::SetColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    QPen pen = m_pSeries->pen();
    pen.setColor(color);
    m_pSeries->setPen(pen);
}

long CChartSeries::AddXY(double x, double y, const QString& /*label*/, const QColor& color)
{
    const QPointF p(x, y);
    long index;
    // Appending is the usual case and costs no search. Otherwise upper_bound puts the point after
    // every equal x: with x 1, 3, 3, 5, a new x 3 gets index 3.
    if (m_points.empty() || m_points.back().x() <= x) {
        m_points.push_back(p);
        index = static_cast<long>(m_points.size()) - 1;
    } else {
        const auto at = std::upper_bound(m_points.begin(), m_points.end(), p, lessX);
        index = static_cast<long>(at - m_points.begin());
        m_points.insert(at, p);
    }
    // One colour per line: the last point's colour is the line's colour.
    SetColor(color);
    m_pChart->scheduleUpdate();
    return index;
}

void CChartSeries::Clear()
{
    m_points.clear();
    m_points.shrink_to_fit();
    m_pChart->scheduleUpdate();
}

void CChartSeries::SetTitle(const QString& title)
{
    m_pSeries->setName(title);
}

int CChartSeries::DrawnCount() const
{
    // Counts what the last Flush handed over, not the points added since.
    return static_cast<int>(m_pSeries->count());
}

// ---------------------------------------------------------------- chart

CChartControl::CChartControl(QWidget* parent)
    : QWidget(parent)
    , m_pChart(new QChart)
{
    m_pView = new QChartView(m_pChart, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);

    auto* bottom = new QValueAxis;
    auto* left = new QValueAxis;
    bottom->setLabelFormat(QStringLiteral("%g"));
    left->setLabelFormat(QStringLiteral("%g"));
    m_pChart->addAxis(bottom, Qt::AlignBottom);
    m_pChart->addAxis(left, Qt::AlignLeft);
    m_pBottom = new CChartAxis(this, bottom, true);
    m_pLeft = new CChartAxis(this, left, false);
    m_axes.m_pBottom = m_pBottom;
    m_axes.m_pLeft = m_pLeft;

    for (int i = 0; i < SERIES_COUNT; ++i) {
        auto* s = new QLineSeries;
        m_pChart->addSeries(s);
        s->attachAxis(bottom);
        s->attachAxis(left);
        s->setPointsVisible(false);
        m_pSeries[i] = new CChartSeries(this, s);
    }
    for (QValueAxis* axis : {bottom, left}) {
        connect(axis, &QValueAxis::rangeChanged, this, [this] {
            if (!m_bApplying)
                Q_EMIT AxisChangedByUser();
        });
    }
}

CChartControl::~CChartControl()
{
    for (CChartSeries* s : m_pSeries)
        delete s;
    delete m_pLeft;
    delete m_pBottom;
}

CChartSeries& CChartControl::Series(long index)
{
    // Out-of-range indexes are clamped: -2 gives series 0, 9 gives series 3.
    return *m_pSeries[std::clamp<long>(index, 0, SERIES_COUNT - 1)];
}

void CChartControl::SetTitle(const QString& title)
{
    m_pChart->setTitle(title);
}

void CChartControl::SetBackWallColor(const QColor& color)
{
    m_pChart->setPlotAreaBackgroundBrush(color);
    m_pChart->setPlotAreaBackgroundVisible(true);
}

void CChartControl::SetLegendVisible(bool visible)
{
    m_pChart->legend()->setVisible(visible);
}

bool CChartControl::dataExtent(bool horizontal, double* lo, double* hi) const
{
    bool any = false;
    // Hidden series count too: SetActive leaves their points here.
    for (const CChartSeries* s : m_pSeries) {
        if (s->m_points.empty())
            continue;
        if (horizontal) {
            // x ascends: the ends of each series are its extremes.
            const double a = s->m_points.front().x();
            const double b = s->m_points.back().x();
            *lo = any ? std::min(*lo, a) : a;
            *hi = any ? std::max(*hi, b) : b;
            any = true;
            continue;
        }
        for (const QPointF& p : s->m_points) {
            *lo = any ? std::min(*lo, p.y()) : p.y();
            *hi = any ? std::max(*hi, p.y()) : p.y();
            any = true;
        }
    }
    return any;
}

void CChartControl::scheduleUpdate()
{
    // Further changes before the queued Flush add no second call.
    if (m_bUpdatePending)
        return;
    m_bUpdatePending = true;
    QTimer::singleShot(0, this, &CChartControl::Flush);
}

void CChartControl::Flush()
{
    if (!m_bUpdatePending)
        return;
    // A direct Flush clears the flag, so the queued call then returns at once.
    m_bUpdatePending = false;
    // Automatic axes follow the data.
    for (CChartAxis* axis : {m_pBottom, m_pLeft}) {
        if (!axis->m_bAutomatic)
            continue;
        double lo = 0;
        double hi = 0;
        const bool any = dataExtent(axis->m_bHorizontal, &lo, &hi);
        // A single point, or all values equal, leaves the axis where it was. The ends are set here
        // directly rather than through apply, which would queue another update.
        if (any && hi > lo) {
            axis->m_dMin = lo;
            axis->m_dMax = hi;
            m_bApplying = true;
            axis->m_pAxis->setRange(lo, hi);
            m_bApplying = false;
            axis->applyTicks();
        }
    }
    for (CChartSeries* s : m_pSeries)
        updateSeries(*s);
}

void CChartControl::updateSeries(CChartSeries& series)
{
    // The points in the visible x range and one more on each side.
    const std::vector<QPointF>& pts = series.m_points;
    const double lo = m_pBottom->m_dMin;
    const double hi = m_pBottom->m_dMax;
    // With x 0, 1, 2, 3, 4 and range 1.5 to 2.5, first is 2 and last is 3; widening by one on each
    // side hands 1, 2 and 3 to the drawing.
    auto first = std::lower_bound(pts.begin(), pts.end(), QPointF(lo, 0), lessX);
    auto last = std::upper_bound(first, pts.end(), QPointF(hi, 0), lessX);
    if (first != pts.begin())
        --first;
    if (last != pts.end())
        ++last;
    QList<QPointF> visible;
    visible.reserve(static_cast<qsizetype>(last - first));
    for (auto it = first; it != last; ++it)
        visible.append(*it);
    series.m_pSeries->replace(visible);
}
