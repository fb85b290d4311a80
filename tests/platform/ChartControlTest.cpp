#include <gtest/gtest.h>

#include <QChart>
#include <QCoreApplication>
#include <QLineSeries>
#include <QValueAxis>

#include "platform/ChartControl.h"

namespace {

QValueAxis* axisOf(CChartControl& c, Qt::Alignment a)
{
    return qobject_cast<QValueAxis*>(c.chart()->axes(a == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical).first());
}

QLineSeries* lineOf(CChartControl& c, int i)
{
    return qobject_cast<QLineSeries*>(c.chart()->series().at(i));
}

} // namespace

TEST(ChartControl, PointsStayInXOrderWhateverOrderTheyCome)
{
    CChartControl c;
    CChartSeries& s = c.Series(0);
    EXPECT_EQ(s.AddXY(1.0, 10, QString(), Qt::red), 0);
    EXPECT_EQ(s.AddXY(2.0, 20, QString(), Qt::red), 1);
    // A point behind the others (a restart adds one at time 0) goes in place.
    EXPECT_EQ(s.AddXY(0.0, 5, QString(), Qt::red), 0);
    // The same x again goes after the points already there.
    EXPECT_EQ(s.AddXY(1.0, 11, QString(), Qt::red), 2);
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Point(0), QPointF(0, 5));
    EXPECT_EQ(s.Point(1), QPointF(1, 10));
    EXPECT_EQ(s.Point(2), QPointF(1, 11));
    EXPECT_EQ(s.Point(3), QPointF(2, 20));
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
}

TEST(ChartControl, OnlyTheVisibleWindowIsDrawn)
{
    CChartControl c;
    CChartAxis& bottom = c.GetAxes().GetBottom();
    bottom.SetMinMax(0, 10);
    CChartSeries& s = c.Series(1);
    for (int i = 0; i < 36000; ++i)
        s.AddXY(i / 10.0, i % 200 - 100, QString(), Qt::green);
    c.Flush();
    // 0 to 10 s: 101 points and the neighbour to the right.
    EXPECT_EQ(s.DrawnCount(), 102);
    bottom.SetMinMax(3590, 3600);
    c.Flush();
    EXPECT_EQ(s.DrawnCount(), 101);  // the neighbour on the left; nothing beyond the last
    EXPECT_EQ(lineOf(c, 1)->at(0).x(), 3589.9);
    EXPECT_EQ(lineOf(c, 1)->at(100).x(), 3599.9);
    // Changes between two turns of the event loop are drawn once, at the next.
    bottom.SetMinMax(100, 110);
    EXPECT_EQ(s.DrawnCount(), 101);
    QCoreApplication::processEvents();
    EXPECT_EQ(lineOf(c, 1)->at(0).x(), 99.9);
}

TEST(ChartControl, AxisRangeIncrementAndScroll)
{
    CChartControl c;
    CChartAxis& left = c.GetAxes().GetLeft();
    CChartAxis& bottom = c.GetAxes().GetBottom();
    left.SetAutomatic(false);
    left.SetMinMax(-100, 100);
    EXPECT_EQ(axisOf(c, Qt::AlignLeft)->min(), -100);
    EXPECT_EQ(axisOf(c, Qt::AlignLeft)->max(), 100);
    // A point far outside does not move a fixed axis.
    c.Series(0).AddXY(0, 500, QString(), Qt::red);
    c.Flush();
    EXPECT_EQ(axisOf(c, Qt::AlignLeft)->max(), 100);

    bottom.SetMinMax(0, 10);
    bottom.SetIncrement(1);
    EXPECT_EQ(axisOf(c, Qt::AlignBottom)->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(axisOf(c, Qt::AlignBottom)->tickInterval(), 1);
    bottom.SetIncrement(0);  // no step: the chart chooses
    EXPECT_EQ(axisOf(c, Qt::AlignBottom)->tickType(), QValueAxis::TicksFixed);
    bottom.SetIncrement(0.001);  // 10000 grid lines: the chart chooses
    EXPECT_EQ(axisOf(c, Qt::AlignBottom)->tickType(), QValueAxis::TicksFixed);

    // An empty or reversed range leaves the last one.
    bottom.SetMinMax(5, 5);
    bottom.SetMinMax(8, 2);
    EXPECT_EQ(axisOf(c, Qt::AlignBottom)->min(), 0);
    EXPECT_EQ(axisOf(c, Qt::AlignBottom)->max(), 10);

    // Scrolling within the data: the data reaches 12, so a step of 5 moves 2.
    c.Series(0).AddXY(12, 0, QString(), Qt::red);
    bottom.Scroll(5, true);
    EXPECT_EQ(bottom.GetMinimum(), 2);
    EXPECT_EQ(bottom.GetMaximum(), 12);
    // At the end of the data it stays.
    bottom.Scroll(1, true);
    EXPECT_EQ(bottom.GetMaximum(), 12);
    // Backwards down to the first point (x 0).
    bottom.Scroll(-5, true);
    EXPECT_EQ(bottom.GetMinimum(), 0);
    // Without the limit it moves freely.
    bottom.Scroll(100, false);
    EXPECT_EQ(bottom.GetMinimum(), 100);
}

TEST(ChartControl, ActiveAndColour)
{
    CChartControl c;
    CChartSeries& s = c.Series(2);
    s.SetActive(false);
    EXPECT_FALSE(lineOf(c, 2)->isVisible());
    s.SetActive(true);
    EXPECT_TRUE(lineOf(c, 2)->isVisible());
    s.SetColor(QColor(1, 2, 3));
    EXPECT_EQ(lineOf(c, 2)->pen().color(), QColor(1, 2, 3));
    // A point brings its colour to the line.
    s.AddXY(0, 0, QString(), QColor(4, 5, 6));
    EXPECT_EQ(lineOf(c, 2)->pen().color(), QColor(4, 5, 6));
}
