// The waveform monitor against the simulated drive: the four channels read
// between poll blocks while it records and plotted as percentages of their
// full scales; Stop and closing the page leave plain polling running.
#include <algorithm>

#include "platform/ChartControl.h"
#include "shell/MyCtrlList.h"
#include "tests/views/PageFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

class MonitorDriveTest : public PageTest
{
protected:
    void SetUp() override
    {
        startShell(true);
        if (HasFatalFailure())
            return;
        drive->setRegister(114, 2000);   // P01.14: 20.00 Hz of a 40.00 Hz maximum
        drive->setRegister(511, 1000);   // P05.11: 10.00 Hz
        drive->setRegister(513, 540);    // P05.13: 540 V on the 830 V band
        drive->setRegister(1307, 110);   // P13.07: 11.0 A motor current
        drive->setRegister(514, 165);    // P05.14: 16.5 A of 3 x 11.0 A
        goOnline();
        if (HasFatalFailure())
            return;
        page = openMonitor();
        ASSERT_NE(page, nullptr);
    }
    // The four one-register channel reads, one after the other.
    static std::vector<QByteArray> channelSeries()
    {
        return {read(114), read(511), read(513), read(514)};
    }
    // Index of the first complete series of channel reads at or after from.
    int findSeries(int from) const
    {
        const std::vector<QByteArray> r = requests();
        const std::vector<QByteArray> s = channelSeries();
        for (size_t i = static_cast<size_t>(from); i + s.size() <= r.size(); ++i)
            if (std::equal(s.begin(), s.end(), r.begin() + static_cast<long>(i)))
                return static_cast<int>(i);
        return -1;
    }
    double lastY(int curve)
    {
        CChartSeries& s = page->m_chart->Series(curve);
        return s.Count() ? s.Point(s.Count() - 1).y() : qQNaN();
    }

    CFormViewMonitor* page = nullptr;
};

} // namespace

TEST_F(MonitorDriveTest, RecordingReadsTheChannelsBetweenPollBlocksAndPlotsTheirPercentages)
{
    const int from = requestCount();
    QTest::mouseClick(page->m_btnStart, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return findSeries(from) >= 0; })) << "no channel reads";
    // Two poll blocks between one series and the next.
    const int first = findSeries(from);
    ASSERT_TRUE(spinUntil([&] { return findSeries(first + 4) >= 0; }));
    const int second = findSeries(first + 4);
    // A read the link sent again (its reply late) counts once.
    EXPECT_EQ(ResendLog::requestsOnce(*drive, first).size() - ResendLog::requestsOnce(*drive, second).size(),
              size_t(4 + 2));

    // Ten samples of every channel.
    ASSERT_TRUE(spinUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (page->m_chart->Series(i).Count() < 10)
                return false;
        return true;
    }));
    const double expected[4] = {50, 25, 540.0 / 830 * 100, 50};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(lastY(i), expected[i], 1e-9) << i;
    EXPECT_EQ(page->m_list->GetItemText(1, 5), QStringLiteral("10.00"));

    // A new value of the drive reaches its curve within the next samples.
    drive->setRegister(511, 3000);
    ASSERT_TRUE(spinUntil([&] { return std::abs(lastY(1) - 75) < 1e-9; }));
    EXPECT_EQ(page->m_list->GetItemText(1, 5), QStringLiteral("30.00"));
}

TEST_F(MonitorDriveTest, ALateDriveNeverPlotsAnotherChannelsValue)
{
    // Four channels with four different percentages.
    drive->setRegister(514, 99);  // P05.14: 9.9 A of 3 x 11.0 A
    const double expected[4] = {50, 25, 540.0 / 830 * 100, 30};
    const QString shown[4] = {QStringLiteral("20.00"), QStringLiteral("10.00"), QStringLiteral("540"),
                              QStringLiteral("9.9")};
    QTest::mouseClick(page->m_btnStart, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return std::abs(lastY(3) - expected[3]) < 1e-9; }));
    // The points from here on.
    long first[4];
    for (int i = 0; i < 4; ++i)
        first[i] = page->m_chart->Series(i).Count();
    auto wrongPoint = [&]() -> QString {
        for (int i = 0; i < 4; ++i) {
            CChartSeries& s = page->m_chart->Series(i);
            for (long p = first[i]; p < s.Count(); ++p)
                if (std::abs(s.Point(p).y() - expected[i]) > 1e-9)
                    return QStringLiteral("channel %1 point %2: %3").arg(i).arg(p).arg(s.Point(p).y());
        }
        return QString();
    };

    // The drive now answers later than the time-out (set short here), each
    // reply within twice it: every read goes out again, and the reply to
    // either send answers it. No channel ever shows another one's value,
    // and the link holds while the drive answers.
    engine->SetReplyWaitMax(300);
    drive->setReplyDelay(std::chrono::milliseconds(500));
    QString wrong;
    spinUntil(
        [&] {
            wrong = wrongPoint();
            return !wrong.isEmpty() || !boxTexts().isEmpty();
        },
        6000);
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
    const std::vector<QByteArray> r = requests();
    EXPECT_NE(std::adjacent_find(r.begin(), r.end()), r.end()) << "no read went out again";
    EXPECT_GT(page->m_chart->Series(3).Count(), first[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->m_list->GetItemText(i, 5), shown[i]) << i;
}

TEST_F(MonitorDriveTest, StopEndsTheChannelReadsAndPollingGoesOn)
{
    QTest::mouseClick(page->m_btnStart, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return findSeries(0) >= 0; }));
    QTest::mouseClick(page->m_btnStop, Qt::LeftButton);
    // At the end of the poll cycle in progress the engine leaves the interleave.
    ASSERT_TRUE(spinUntil([&] { return !engine->IsMonitorOn(); }));
    const int after = requestCount();
    const long points = page->m_chart->Series(0).Count();
    const int cycles = polledCycles();
    // Whole poll cycles go by without a channel read.
    ASSERT_TRUE(spinUntil([&] { return polledCycles() >= cycles + 2; })) << "polling stopped";
    EXPECT_EQ(findSeries(after), -1);
    EXPECT_EQ(page->m_chart->Series(0).Count(), points);

    // Started again, the reads come back and stay until the next Stop.
    const int again = requestCount();
    QTest::mouseClick(page->m_btnStart, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return findSeries(again) >= 0; }));
    const int cyclesNow = polledCycles();
    ASSERT_TRUE(spinUntil([&] { return polledCycles() >= cyclesNow + 1; }));
    const int later = requestCount();
    ASSERT_TRUE(spinUntil([&] { return findSeries(later) >= 0; }));
}

TEST_F(MonitorDriveTest, ClosingThePageInTheMiddleOfTheChannelReadsLeavesPollingRunning)
{
    QTest::mouseClick(page->m_btnStart, Qt::LeftButton);
    // Close while the second channel's read is on its way.
    ASSERT_TRUE(spinUntil([&] { return EngineProbe::SeqState(*engine) == SEQ_MONITOR_CH2; }));
    app().m_pPageTree->ClosePage(PAGE_MONITOR);
    EXPECT_FALSE(engine->IsMonitorOn());
    const int closed = requestCount();
    const int cycles = polledCycles();
    ASSERT_TRUE(spinUntil([&] { return polledCycles() >= cycles + 2; })) << "polling stopped";
    // No series of channel reads starts after the one in progress.
    // A read the link sent again (its reply late) counts once.
    const std::vector<QByteArray> r = ResendLog::requestsOnce(*drive, closed);
    int channelReads = 0;
    for (const QByteArray& f : r)
        for (const QByteArray& c : channelSeries())
            channelReads += f == c;
    EXPECT_LE(channelReads, 3);
}
