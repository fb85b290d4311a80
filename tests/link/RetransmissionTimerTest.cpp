// The wait for an answer follows the drive's measured reply times: the
// second until one is measured, a prompt drive's floor, three times a slow
// drive's mean at least, four variations above the mean, doubled after a
// send went unanswered, never above the second.
#include <gtest/gtest.h>

#include <vector>

#include "link/RetransmissionTimer.h"

TEST(RetransmissionTimer, FollowsTheMeasuredReplyTimes)
{
    const struct
    {
        const char* name;
        std::vector<double> samples;
        int timeout;
    } cases[] = {
        {"nothing measured yet", {}, 1000},
        {"a prompt drive", {2, 3, 1, 2, 2, 3, 2, 2}, 200},
        {"a drive answering at once", {0, 0, 0}, 200},
        {"writes committed in 300 ms", {300, 300, 300, 300, 300, 300, 300, 300}, 900},
        {"a drive answering in half a second", {500, 500, 500}, 1000},
        // About 45 ms on the mean, varying by as much: the mean plus four variations
        {"a drive answering in 10 or 100 ms", {10, 100, 10, 100, 10, 100, 10, 100, 10, 100}, 234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RetransmissionTimer timer(200, 1000);
        for (double s : c.samples)
            timer.Sample(s);
        EXPECT_NEAR(timer.TimeoutMs(), c.timeout, 25);
        EXPECT_EQ(timer.Measured(), !c.samples.empty());
        // The usual reply time is the wait but for its bounds.
        if (timer.Measured())
            EXPECT_NEAR(timer.TimeoutMs(), qBound(200.0, timer.ReplyTimeMs(), 1000.0), 1);
        else
            EXPECT_LT(timer.ReplyTimeMs(), 0);
    }
}

TEST(RetransmissionTimer, AnUnansweredSendDoublesTheWaitUntilTheNextMeasurement)
{
    RetransmissionTimer timer(200, 1000);
    for (int i = 0; i < 8; ++i)
        timer.Sample(2);
    ASSERT_EQ(timer.TimeoutMs(), 200);
    EXPECT_LT(timer.ReplyTimeMs(), 20);
    timer.Backoff();
    EXPECT_EQ(timer.TimeoutMs(), 400);
    timer.Backoff();
    EXPECT_EQ(timer.TimeoutMs(), 800);
    timer.Backoff();
    EXPECT_EQ(timer.TimeoutMs(), 1000);
    timer.Sample(3);
    EXPECT_EQ(timer.TimeoutMs(), 200);
}

TEST(RetransmissionTimer, TheCeilingBoundsEverything)
{
    RetransmissionTimer timer(200, 1000);
    timer.SetCeiling(150);
    EXPECT_EQ(timer.TimeoutMs(), 150);
    timer.Sample(1);
    EXPECT_EQ(timer.TimeoutMs(), 150);  // the floor follows the ceiling down
    timer.Sample(900);
    EXPECT_EQ(timer.TimeoutMs(), 150);
    // The drive usually takes longer than a send may wait.
    EXPECT_GT(timer.ReplyTimeMs(), 150);
}
