// The drive's model as the link takes it: which send an answer answers,
// and how long each send still unanswered holds the line, each rule just
// inside and just outside its boundary.
#include <gtest/gtest.h>

#include <vector>

#include "link/SendWindows.h"

namespace {

// A drive usually answering in 20 ms (with 5 of room on that guess), the
// most a reply may take 1050 ms, a late drive's reply within 2020 ms.
constexpr SendWindows::Times TIMES{20, 5, 1050, 2020};

SendWindows sentAt(std::initializer_list<qint64> times)
{
    SendWindows w;
    for (qint64 t : times)
        w.Sent(t);
    return w;
}

} // namespace

// An answer within the drive's usual time of the last send (with its room,
// and the room for the link's timing) answers it when every earlier send
// still unanswered had waited longer than that time and its room;
// otherwise the earliest send still unanswered whose window holds it.
TEST(SendWindows, AnAnswerIsTheLastSendsOnlyWhenTheEarlierOnesWaitedLongerThanTheDriveUsuallyTakes)
{
    const struct
    {
        const char* name;
        std::vector<qint64> sends;
        qint64 at;
        SendWindows::Times times;
        bool lastMay;
        int send;
    } cases[] = {
        {"a frame sent once", {0}, 7, TIMES, true, 0},
        {"the resend after a time-out, answered at once", {0, 150}, 155, TIMES, true, 1},
        {"... at the end of the usual time and its room", {0, 150}, 175, TIMES, true, 1},
        {"... just after it", {0, 150}, 176, TIMES, true, 0},
        {"... within the room for the link's timing", {0, 150}, 185, {20, 5, 1050, 2020, 10}, true, 1},
        {"... just after that", {0, 150}, 186, {20, 5, 1050, 2020, 10}, true, 0},
        {"... which the first send's wait leaves out", {0, 26}, 30, {20, 5, 1050, 2020, 10}, true, 1},
        {"the first send waited the usual time and its room, no more", {0, 25}, 30, TIMES, true, 0},
        {"... a millisecond more", {0, 26}, 30, TIMES, true, 1},
        {"the usual time not known yet, an answer later than a prompt drive's", {0, 1002}, 1153,
         {-1, 0, 1050, 2020, 10, 150}, true, 0},
        {"... as late as a prompt drive's: it shows the usual time", {0, 1002}, 1152, {-1, 0, 1050, 2020, 10, 150},
         true, 1},
        {"... when the first send waited longer than that time and a quarter", {0, 1002}, 1005,
         {-1, 0, 1050, 2020, 10, 150}, true, 1},
        {"... not when it did not", {0, 4}, 8, {-1, 0, 1050, 2020, 10, 150}, true, 0},
        {"before the last send's echo", {0, 150}, 155, TIMES, false, 0},
        {"three sends, the second waited too little", {0, 150, 160}, 165, TIMES, true, 0},
        {"three sends, both waited long enough: the first's", {0, 150, 450}, 455, TIMES, true, 0},
        {"later than the first send's late limit", {0, 300}, 2021, TIMES, true, 1},
        {"... at it", {0, 300}, 2020, TIMES, true, 0},
        {"before any send could be answered", {100}, 99, TIMES, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendWindows w;
        for (qint64 t : c.sends)
            w.Sent(t);
        EXPECT_EQ(w.Answering(c.at, c.times, c.lastMay), c.send);
    }
}

// Two sends that each waited their whole time-out show a drive turned slow
// also when the first of them was answered since, late: an answer in the
// usual time of the last is then the earliest one's still unanswered (a
// drive slowing reply by reply answers the one after it later still). One
// such send before leaves it the last's.
TEST(SendWindows, ASendAnsweredLateAfterItsTimeOutCountsTowardsADriveTurnedSlow)
{
    SendWindows w = sentAt({0, 150, 450});
    w.Answer(0, 452, TIMES);
    EXPECT_EQ(w.Answering(460, TIMES, true), 1);
    SendWindows once = sentAt({0, 150});
    once.Answer(0, 152, TIMES);
    EXPECT_EQ(once.Answering(160, TIMES, true), 1);
    SendWindows notTimedOut;
    notTimedOut.Sent(0);
    notTimedOut.Sent(150, false);
    notTimedOut.Sent(450);
    notTimedOut.Answer(0, 452, TIMES);
    EXPECT_EQ(notTimedOut.Answering(460, TIMES, true), 2);
}

// Each send still unanswered holds the line until the drive can no longer
// answer it: the most a reply may take after the drive took it (once done
// with the send before: its answer, or the most a reply may take after
// that one), the late limit after the send itself, and, for the send the
// drive answers next, the late limit after it took it.
TEST(SendWindows, EachSendStillUnansweredHoldsUntilTheDriveCanNoLongerAnswerIt)
{
    // Three sends, none answered: the drive took the second at the latest
    // when the first's most ran out (1050), the third when the second's did
    // (2100); the first may be late until 2020, the second until the late
    // limit after it went out.
    SendWindows w = sentAt({0, 150, 450});
    EXPECT_EQ(w.Until(0, TIMES), 2020);
    EXPECT_EQ(w.Until(1, TIMES), 150 + 2020);
    EXPECT_EQ(w.Until(2, TIMES), 2100 + 1050);
    EXPECT_EQ(w.HoldUntil(TIMES), 3150);

    // The first answered at 400: the second is taken then and may be
    // late until 400 + 2020; the third, taken at the latest 1050 later,
    // has its most after that.
    w.Answer(0, 400, TIMES);
    EXPECT_EQ(w.Until(1, TIMES), 400 + 2020);
    EXPECT_EQ(w.Until(2, TIMES), 400 + 1050 + 1050);
    EXPECT_EQ(w.HoldUntil(TIMES), 2500);

    // The late limit after the send itself, when it is later: the sends
    // before may never have reached the drive.
    const SendWindows quick = sentAt({0, 10, 2000});
    EXPECT_EQ(quick.Until(2, TIMES), 2000 + 2020);
}

// The drive answers in order: an answer to a send leaves the sends before
// it still unanswered without a reply to come; a frame whose every send
// is answered or passed holds nothing.
TEST(SendWindows, AnAnsweredSendPassesTheOnesBeforeIt)
{
    SendWindows w = sentAt({0, 150, 450});
    w.Answer(1, 600, TIMES);
    EXPECT_TRUE(w.At(0).passed);
    EXPECT_TRUE(w.Resolved(0));
    EXPECT_FALSE(w.Resolved(2));
    EXPECT_EQ(w.Answers(), 1);
    EXPECT_EQ(w.FirstAnswerMs(), 600);
    // Bytes at 700 can only be the third send's.
    EXPECT_EQ(w.EarlierHolding(700, TIMES), -1);
    EXPECT_EQ(w.Answering(700, TIMES, true), 2);
    w.Answer(2, 700, TIMES);
    EXPECT_EQ(w.HoldUntil(TIMES), -1);
    EXPECT_FALSE(w.AllAnswered());

    SendWindows every = sentAt({0, 150});
    every.Answer(0, 300, TIMES);
    EXPECT_EQ(every.EarlierHolding(320, TIMES), -1);
    every.Answer(1, 340, TIMES);
    EXPECT_TRUE(every.AllAnswered());
}

// Bytes that may be an earlier send's reply: only while that send is
// unanswered and its window holds the time they came.
TEST(SendWindows, BytesMayBeAnEarlierSendsReplyOnlyWithinItsWindow)
{
    const SendWindows w = sentAt({0, 1002, 2004});
    EXPECT_EQ(w.EarlierHolding(2020, TIMES), 0);
    // Past the first send's window: the second's, up to the late limit
    // after it went out (later than its most, 1050 + 1050).
    EXPECT_EQ(w.EarlierHolding(2021, TIMES), 1);
    EXPECT_EQ(w.EarlierHolding(3022, TIMES), 1);
    EXPECT_EQ(w.EarlierHolding(3023, TIMES), -1);
    // Never the last send's, never before an earlier send went out.
    EXPECT_EQ(sentAt({0}).EarlierHolding(5, TIMES), -1);
    EXPECT_EQ(sentAt({100, 200}).EarlierHolding(50, TIMES), -1);
}

// The last send answered in the drive's usual time ends the frame but for
// a drive that was late with the send before: it answers it in its usual
// time after that answer (with the room of that guess), and holds the line
// no longer. Until its window closes, a reply of its may still come, later
// than the usual time of the request then on the line; the frame is kept
// as long.
TEST(SendWindows, AnAnswerInTheUsualTimeLeavesTheSendBeforeItTheUsualTimeAfterIt)
{
    SendWindows w = sentAt({0, 150});
    ASSERT_EQ(w.Answering(160, TIMES, true), 1);
    w.Answer(1, 160, TIMES);
    EXPECT_FALSE(w.Resolved(0));
    EXPECT_EQ(w.At(0).usualUntilMs, 160 + 25);
    EXPECT_EQ(w.HoldUntil(TIMES), 185);
    EXPECT_EQ(w.KeepUntil(TIMES), w.Until(0, TIMES));
    // Within the most a reply may take after that answer; the drive as
    // slow as it was with it (160 ms), or as the reply shows.
    qint64 slow = 0;
    EXPECT_TRUE(w.LateAfterUsual(160 + 1050, TIMES, &slow));
    EXPECT_EQ(slow, 1050);
    EXPECT_FALSE(w.LateAfterUsual(160 + 1051, TIMES));
    EXPECT_TRUE(w.LateAfterUsual(160 + 100, TIMES, &slow));
    EXPECT_EQ(slow, 160);
    // About when a drive as slow answers it (160 ms after that answer),
    // give or take the usual time with its room or a quarter of that time,
    // whichever is more (40 ms).
    EXPECT_TRUE(w.LateDueNear(160 + 160 - 40, TIMES, &slow));
    EXPECT_EQ(slow, 160);
    EXPECT_TRUE(w.LateDueNear(160 + 160 + 40, TIMES, &slow));
    EXPECT_EQ(slow, 200);
    EXPECT_FALSE(w.LateDueNear(160 + 160 - 41, TIMES));
    EXPECT_FALSE(w.LateDueNear(160 + 160 + 41, TIMES));
    // The frame is kept while a reply of its may come: had that answer been
    // the send's before, the last send's reply may come until the most a
    // reply may take after it, past the earlier send's window.
    SendWindows lateAnswer = sentAt({0, 1500});
    lateAnswer.Answer(1, 1510, TIMES);
    ASSERT_LT(lateAnswer.Until(0, TIMES), 1510 + 1050);
    EXPECT_EQ(lateAnswer.KeepUntil(TIMES), 1510 + 1050);
    EXPECT_EQ(lateAnswer.HoldUntil(TIMES), 1510 + 25);
    // Before any reply has been measured, a prompt drive's answer shows the
    // usual time: the send before is held that long and a quarter more.
    constexpr SendWindows::Times FIRST{-1, 0, 1050, 2020, 10, 150};
    SendWindows first = sentAt({0, 1002});
    first.Answer(1, 1010, FIRST);
    EXPECT_EQ(first.At(0).usualUntilMs, 1010 + 8 + 2);
    EXPECT_EQ(first.HoldUntil(FIRST), 1020);
    // A reply is its.
    EXPECT_EQ(w.Answering(170, TIMES, true), 0);
    w.Answer(0, 170, TIMES);
    EXPECT_FALSE(w.LateAfterUsual(171, TIMES));
    // Two sends before the last that each waited their whole time-out: the
    // drive turned slow, and an answer in the usual time of the last is the
    // first one's; the sends after it stay listed.
    SendWindows slowed = sentAt({0, 150, 450});
    ASSERT_EQ(slowed.Answering(460, TIMES, true), 0);
    slowed.Answer(0, 460, TIMES);
    EXPECT_EQ(slowed.HoldUntil(TIMES), slowed.Until(2, TIMES));
    // One of them sent again at once (on bytes that may have been its
    // reply, spoiled) is no sign of that.
    SendWindows spoiled;
    spoiled.Sent(0);
    spoiled.Sent(150);
    spoiled.Sent(180, false);
    EXPECT_EQ(spoiled.Answering(185, TIMES, true), 2);
    // A send that went out again at once (on bytes that may have been its
    // reply, spoiled) is passed by such an answer.
    SendWindows atOnce;
    atOnce.Sent(0);
    atOnce.Sent(30, false);
    atOnce.Answer(1, 35, TIMES);
    EXPECT_TRUE(atOnce.At(0).passed);
    EXPECT_EQ(atOnce.HoldUntil(TIMES), -1);
    // An answer beyond the usual time passes the sends before it.
    SendWindows late = sentAt({0, 150});
    late.Answer(1, 400, TIMES);
    EXPECT_TRUE(late.At(0).passed);
    EXPECT_EQ(late.HoldUntil(TIMES), -1);
    EXPECT_FALSE(late.LateAfterUsual(500, TIMES));
}
