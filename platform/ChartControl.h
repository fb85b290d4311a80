#pragma once
// The chart control the waveform monitor draws through: four line series
// against a numeric bottom axis, a left axis, and the operations the monitor
// calls on them (automatic scaling, minimum, maximum, increment, scrolling,
// adding and clearing points, showing, hiding and recolouring a series).
//
// Every point a series receives is kept, in ascending x order. Only the
// points inside the bottom axis's visible range (and one neighbour on each
// side, so the line runs to the edges) are handed to the drawing, so a
// redraw costs the same after an hour of samples as after a minute.
#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class CChartControl;

// One axis of the chart.
class CChartAxis
{
public:
    // Automatic scaling: the range follows the data (TRUE) or stays where
    // it was set (FALSE).
    void SetAutomatic(bool automatic);
    bool GetAutomatic() const { return m_bAutomatic; }
    // Distance between two grid lines; 0 or less lets the chart choose.
    void SetIncrement(double increment);
    double GetIncrement() const { return m_dIncrement; }
    // One end of the range; drawn once the two ends make a range.
    void SetMaximum(double maximum);
    void SetMinimum(double minimum);
    double GetMaximum() const { return m_dMax; }
    double GetMinimum() const { return m_dMin; }
    // Both ends of the visible range at once (automatic scaling ends); an
    // empty or reversed range is refused.
    void SetMinMax(double minimum, double maximum);
    // Moves the visible range by offset; with stayWithinData it moves no
    // further than the data reaches (and not at all when the data does not
    // reach past the range in that direction).
    void Scroll(double offset, bool stayWithinData);
    void SetTitle(const QString& title);

private:
    friend class CChartControl;
    CChartAxis(CChartControl* chart, QValueAxis* axis, bool horizontal);
    void apply();
    void applyTicks();

    CChartControl* m_pChart;
    QValueAxis* m_pAxis;
    bool m_bHorizontal;
    bool m_bAutomatic = true;
    double m_dMin = 0;
    double m_dMax = 100;
    double m_dIncrement = 0;
};

// The chart's two axes.
class CChartAxes
{
public:
    CChartAxis& GetLeft() { return *m_pLeft; }
    CChartAxis& GetBottom() { return *m_pBottom; }

private:
    friend class CChartControl;
    CChartAxis* m_pLeft = nullptr;
    CChartAxis* m_pBottom = nullptr;
};

// One line series.
class CChartSeries
{
public:
    // Shows (TRUE) or hides (FALSE) the series; its points stay.
    void SetActive(bool active);
    bool GetActive() const { return m_bActive; }
    // The colour of the line.
    void SetColor(const QColor& color);
    QColor GetColor() const { return m_color; }
    // Adds a point in x order (after every point with the same or a lower
    // x) and returns its index. The line takes the point's colour; the
    // label is not drawn.
    long AddXY(double x, double y, const QString& label, const QColor& color);
    // Removes every point.
    void Clear();
    void SetTitle(const QString& title);

    long Count() const { return static_cast<long>(m_points.size()); }
    QPointF Point(long index) const { return m_points[static_cast<size_t>(index)]; }
    // The points handed to the drawing: those in the visible range.
    int DrawnCount() const;

private:
    friend class CChartControl;
    CChartSeries(CChartControl* chart, QLineSeries* series);

    CChartControl* m_pChart;
    QLineSeries* m_pSeries;
    std::vector<QPointF> m_points;
    bool m_bActive = true;
    QColor m_color;
};

class CChartControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SERIES_COUNT = 4;

    explicit CChartControl(QWidget* parent = nullptr);
    ~CChartControl() override;

    CChartAxes& GetAxes() { return m_axes; }
    // Series 0 to 3.
    CChartSeries& Series(long index);

    // Design state.
    void SetTitle(const QString& title);
    void SetBackWallColor(const QColor& color);
    void SetLegendVisible(bool visible);

    // Hands pending changes to the drawing now (they otherwise go at the
    // next turn of the event loop, once for all changes made meanwhile).
    void Flush();

    QChart* chart() const { return m_pChart; }
    QChartView* view() const { return m_pView; }

Q_SIGNALS:
    // The visible range of an axis changed otherwise than through the
    // operations above (a zoom or scroll of the chart itself).
    void AxisChangedByUser();

private:
    friend class CChartAxis;
    friend class CChartSeries;
    void scheduleUpdate();
    // The lowest and highest x (horizontal) or y of all points; false
    // without points.
    bool dataExtent(bool horizontal, double* lo, double* hi) const;
    void updateSeries(CChartSeries& series);

    QChart* m_pChart;
    QChartView* m_pView;
    CChartAxes m_axes;
    CChartAxis* m_pLeft;
    CChartAxis* m_pBottom;
    CChartSeries* m_pSeries[SERIES_COUNT];
    bool m_bUpdatePending = false;
    bool m_bApplying = false;
};
