// A drive that answers late. Within the time-out a slow drive is served as
// it is; a reply that comes after its request's time-out (and within twice
// it) still answers the request, and the reply to its resend is never taken
// for the reply of the request sent after it; a reply cut off by going
// offline and online again is dropped. Every value in the tables is its own
// register's.
#include "tests/engine/LinkFixture.h"
#include "tests/support/EngineProbe.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

class LateReplies : public LinkTest
{
protected:
    // One complete cycle with prompt replies, then the monitor on: between
    // every two poll blocks four reads of one register each, requests of the
    // same length one after the other.
    void SetUp() override
    {
        LinkTest::SetUp();
        goOnline();
        // A whole cycle decoded (on a busy machine a request may go out
        // again, so that its 36th request comes before the cycle's end).
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
        ASSERT_EQ(wrongRow(), -1);
        const int rows[4] = {25, 140, 301, 470};
        for (int i = 0; i < 4; ++i)
            engine->SetMonitorChannel(i, rows[i], registerOf(rows[i]));
        engine->StartMonitor();
    }

    // Runs the link for ms milliseconds and looks at the tables after every
    // event. When the engine has given up (nothing sent for 1.5 s), it is
    // started again, as the user goes online again after the link-loss box.
    // Returns the first wrong row seen, or -1.
    int watch(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 lastSend = 0;
        int sent = drive->requestCount();
        int wrong = -1;
        spinUntil(
            [&] {
                if (drive->requestCount() != sent) {
                    sent = drive->requestCount();
                    lastSend = clock.elapsed();
                } else if (clock.elapsed() - lastSend > 1500) {
                    ++restarts;
                    engine->StartCommunication();
                    lastSend = clock.elapsed();
                }
                wrong = wrongRow();
                return wrong >= 0;
            },
            ms);
        return wrong;
    }

    // A reply the machine held up past the late limit may land in another
    // row (the link's model cannot tell it from the next request's).
    bool lateBeyondTheLimit() const
    {
        return ResendLog::aReplyLaterThan(*drive, ResendLog::lateLimit(EngineProbe::Wire(*engine).ReplyWaitMaxMs()));
    }

    int restarts = 0;
    // Requests that were followed by another: the reply was taken (or the
    // engine gave up on it). A resend repeats its request.
    int answeredSince(int from) const
    {
        const std::vector<QByteArray> r = requests();
        int n = 0;
        for (size_t i = static_cast<size_t>(from) + 1; i < r.size(); ++i)
            n += r[i] != r[i - 1];
        return n;
    }
};

TEST_F(LateReplies, ADriveTurningSlowIsServedWithoutResendsOnceTheTimeOutFollowsIt)
{
    // The drive answered at once so far; now it takes most of a second for
    // each reply. The time-out follows it within a few replies (a question
    // may go out again meanwhile), and from then on each question goes out
    // once. No value is ever another register's, and the link never gives up.
    engine->SetReplyWaitMax(CKorvexView::REPLY_WAIT_MAX_MS);
    drive->setReplyDelays({500ms, 800ms, 20ms, 650ms});
    int wrong = watch(5000);
    const int from = drive->requestCount();
    if (wrong < 0)
        wrong = watch(6000);
    EXPECT_TRUE(wrong == -1 || lateBeyondTheLimit()) << "row " << wrong << " holds "
                                                     << qPrintable(tables().allRaw()[wrong]) << " instead of "
                                                     << qPrintable(expectedRaw(wrong));
    EXPECT_EQ(restarts, 0);
    EXPECT_GE(answeredSince(from), 8);
    const std::vector<QByteArray> r = requests();
    EXPECT_EQ(std::adjacent_find(r.begin() + from, r.end()), r.end()) << "a request went out twice";
}

TEST_F(LateReplies, AConstantDelayLongerThanTheTimeOutNeverMixesValuesUp)
{
    // A time-out shorter than the drive's answer: every request goes out
    // again before the reply to its first send comes.
    engine->SetReplyWaitMax(200);
    drive->setReplyDelay(350ms);
    const int from = drive->requestCount();
    const int wrong = watch(6000);
    EXPECT_TRUE(wrong == -1 || lateBeyondTheLimit()) << "row " << wrong << " holds "
                                                     << qPrintable(tables().allRaw()[wrong]) << " instead of "
                                                     << qPrintable(expectedRaw(wrong));
    EXPECT_GE(answeredSince(from), 4);
    const std::vector<QByteArray> r = requests();
    EXPECT_NE(std::adjacent_find(r.begin() + from, r.end()), r.end()) << "no request went out again";
}

TEST_F(LateReplies, VaryingDelaysNeverMixValuesUp)
{
    // Mostly prompt, now and then later than the time-out (each within
    // twice it). A late reply followed by a prompter one is the hard case:
    // the first comes while the resend awaits its reply, the second after
    // that.
    engine->SetReplyWaitMax(200);
    drive->setReplyDelays({10ms, 350ms, 200ms, 10ms, 20ms, 300ms, 150ms, 10ms, 390ms, 20ms, 10ms, 380ms, 250ms,
                           30ms, 10ms, 260ms, 20ms});
    const int from = drive->requestCount();
    const int wrong = watch(10000);
    EXPECT_TRUE(wrong == -1 || lateBeyondTheLimit()) << "row " << wrong << " holds "
                                                     << qPrintable(tables().allRaw()[wrong]) << " instead of "
                                                     << qPrintable(expectedRaw(wrong));
    // The link still got work done between the late replies.
    EXPECT_GT(answeredSince(from), 10) << restarts << " restarts";
}

// A read cut off by going offline and online again, its reply coming late:
// the reply is dropped, whichever read of the same shape is then on the
// line, the identification included.
class CutOffReplies : public LinkTest
{
};

TEST_F(CutOffReplies, AReplyCutOffByOfflineNeverLandsInAnotherRow)
{
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    // A read of as many registers as the first block (P09.01 to P09.24).
    int same = 1;
    while (same < engine->ReadBlockCount() && engine->ReadBlock(same).nCount != engine->ReadBlock(0).nCount)
        ++same;
    ASSERT_LT(same, engine->ReadBlockCount());
    const int sameRegister = engine->ReadBlock(same).nRegister;
    const struct
    {
        const char* name;
        std::function<bool()> ready;
    } cases[] = {
        {"a read shaped like the first block", [&] { return seqState() == sameRegister; }},
        {"a monitor channel read, shaped like the identification", [&] { return seqState() == SEQ_MONITOR_CH2; }},
    };
    const int rows[4] = {25, 140, 301, 470};
    for (int i = 0; i < 4; ++i)
        engine->SetMonitorChannel(i, rows[i], registerOf(rows[i]));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (QLatin1String(c.name).contains(QLatin1String("monitor")))
            engine->StartMonitor();
        const int wrong = wrongRowAfterACutOff(c.ready);
        EXPECT_EQ(wrong, -1) << "row " << wrong << " holds " << qPrintable(tables().allRaw()[qMax(wrong, 0)]);
        EXPECT_TRUE(ui.boxes().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
        EXPECT_EQ(host.frame.m_bOnline, 1);
        engine->EndMonitor();
    }
}

} // namespace
