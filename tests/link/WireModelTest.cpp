// The link credits replies by one model of the drive: it takes the requests
// it reads one after the other and answers each within the most a reply
// may take after it took it. Each rule that follows from it, just inside
// and just outside its boundary, in the test's own time.
#include "tests/link/WireRulesFixture.h"

namespace {

// The link's wire time of a read of one register and its reply at
// 115200: 15 characters of 10 bits, whole milliseconds.
constexpr qint64 READ_WIRE_MS = 2;
// The late limit after a send: twice the most a reply may take, the quiet
// delay and the wire time.
constexpr qint64 LATE_MS = 2 * WireLink::REPLY_WAIT_MAX_MS + WireLink::SEND_DELAY_MS + READ_WIRE_MS;

// Another node's frame of a one-register read reply's length: it may be
// the drive's reply to a send, spoiled, or no reply of ours at all.
// Bytes of a one-register read's reply length that are no whole frame.
const QByteArray OTHER_NODE = withBadCrc(ModbusFrame::readReply(9, {0x1111}));

// A read whose three sends go unanswered (nothing measured: each waits a
// second), then bytes of its reply's length come while the last waits.
// They may be the second send's reply as long as its window is open: the
// late limit after it went out. Judged by when they came, not by when the
// line then went quiet: the last send waits on for the most a reply may
// take after them. Later, they are no reply of this frame, and the link
// gives up at the last send's own time-out.
TEST_F(WireRules, BytesAreAnEarlierSendsReplyOnlyWithinItsWindow)
{
    const struct
    {
        const char* name;
        qint64 lastByteAfterSecondSendMs;  // when the last byte came, after the second send
        qint64 quietAfterMs;               // how long before that the bytes began
        bool waitsOn;
    } cases[] = {
        {"at the end of the second send's window", LATE_MS, 0, true},
        {"a millisecond after", LATE_MS + 1, 0, false},
        {"begun before its end, the last byte at it", LATE_MS, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = nullptr;
        qint64 gaveUpAtUs = 0;
        QObject::connect(wire.get(), &WireLink::GaveUp, [&] { gaveUpAtUs = time.NowUs(); });
        send(ModbusFrame::readRequest(1, 40, 1));
        runMs(2500);
        ASSERT_EQ(sent.size(), 3u);
        const qint64 second = sent[1].first;
        const qint64 lastAt = second + c.lastByteAfterSecondSendMs * MS;
        feedAt(lastAt - c.quietAfterMs * MS, OTHER_NODE.left(4));
        feedAt(lastAt, OTHER_NODE.mid(4));
        runMs(4000);
        ASSERT_EQ(gaveUp, 1);
        const qint64 ownTimeOut = sent[2].first + (WireLink::REPLY_WAIT_MAX_MS + READ_WIRE_MS + WireLink::REPLY_ROOM_MS) * MS;
        const qint64 waitedOn = lastAt + (WireLink::REPLY_WAIT_MAX_MS + READ_WIRE_MS + WireLink::REPLY_ROOM_MS) * MS;
        EXPECT_EQ(gaveUpAtUs / MS, (c.waitsOn ? waitedOn : ownTimeOut) / MS);
    }
}

// A drive prompt at 20 ms answers three requests at 400 ms, then each
// reply a quarter, or a half, slower than the one before, past the
// second, then prompt again: queueing what it reads while busy, or throwing it away.
// The time-out lags behind, reads go out again, and every answer is taken
// by the earliest send it can answer: no value lands in another read's
// reply. Writes between them go out once, unless the drive took longer
// than the second for one.
TEST_F(WireRules, ADriveSlowingStepByStepPutsNoValueInAnotherRequestsReply)
{
    for (const char* settings : {"9600,N,8,1", "115200,N,8,1"}) {
        for (const double growth : {1.25, 1.5}) {
            for (const bool queues : {true, false}) {
                SCOPED_TRACE(testing::Message() << settings << ", growth " << growth << ", "
                                                << (queues ? "queues" : "throws away"));
                open(settings);
                int slowReplies = 0;
                double slowMs = 400;
                const qint64 startMs = time.NowUs() / MS;
                QList<QByteArray> tookLong;  // frames the drive took longer than the second for
                line = busyDrive(
                    [&](qint64 atMs, const QByteArray& f) -> qint64 {
                        if (atMs - startMs < 2000 || slowMs > WireLink::REPLY_WAIT_MAX_MS)
                            return 20;
                        if (++slowReplies > 3)
                            slowMs *= growth;
                        if (slowMs > WireLink::REPLY_WAIT_MAX_MS)
                            tookLong << f;
                        return static_cast<qint64>(slowMs);
                    },
                    queues);
                QList<QByteArray> asked;
                int step = 0;
                bool stop = false;
                next = [&] {
                    if (stop)
                        return;
                    ++step;
                    const QByteArray f = step % 7 == 0 ? ModbusFrame::writeSingleRequest(1, 300 + step, step)
                                                       : ModbusFrame::readRequest(1, 10 + step, 1);
                    asked << f;
                    send(f);
                };
                next();
                runMs(20000);
                stop = true;
                runMs(6000);
                ASSERT_GT(asked.size(), 20);
                ASSERT_NO_FATAL_FAILURE(expectRepliesInTurn(asked));
                // A write goes out again only when the drive took longer
                // than the second for it.
                for (size_t i = 1; i < sent.size(); ++i) {
                    if (sent[i].second == sent[i - 1].second && !tookLong.contains(sent[i].second)) {
                        EXPECT_NE(sent[i].second[1], char(0x06)) << "a write went out twice";
                    }
                }
            }
        }
    }
}

// A drive that answers in 5 to 100 ms turns slow at once, for seconds,
// taking what it reads in turn: its answer to a read's first send, late,
// comes in the usual time of the last one, and it answers the sends left
// one after the other, each as slow. The reads after them wait behind
// those replies: every reply lands in its own read, in turn.
TEST_F(WireRules, ADriveTurningSlowAtOnceAnswersTheSendsLeftInTurn)
{
    for (const int slowMs : {330, 480, 600}) {
        for (const char* settings : {"19200,N,8,1", "115200,N,8,1"}) {
            SCOPED_TRACE(testing::Message() << settings << ", slow " << slowMs << " ms");
            open(settings);
            const qint64 startMs = time.NowUs() / MS;
            unsigned jitter = 12345;
            line = busyDrive(
                [&](qint64 atMs, const QByteArray&) -> qint64 {
                    jitter = jitter * 1103515245u + 12345u;
                    const qint64 since = atMs - startMs;
                    if (since >= 3000 && since < 9000)
                        return slowMs + (jitter >> 16) % 10;
                    return 5 + (jitter >> 16) % 96;
                },
                true);
            QList<QByteArray> asked;
            bool stop = false;
            next = [&] {
                if (stop)
                    return;
                const QByteArray f = ModbusFrame::readRequest(1, 10 + asked.size() % 9, 1);
                asked << f;
                send(f);
            };
            next();
            runMs(14000);
            stop = true;
            runMs(6000);
            ASSERT_GT(asked.size(), 30);
            ASSERT_NO_FATAL_FAILURE(expectRepliesInTurn(asked));
            EXPECT_EQ(gaveUp, 0);
        }
    }
}

// A lost reply to a write: the write waits the whole second before it
// goes out again, and the answer to the resend, within the drive's usual
// time of it, ends the frame: the next request goes once the line is
// quiet. An answer later than that may be the first send's, and the next
// request waits for the resend's reply.
TEST_F(WireRules, ALostReplyToAWriteCostsTheSecondAndTheResendsAnswer)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 300, 7);
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "the resend's answer later than usual" : "the resend answered in its usual time");
        open("115200,N,8,1");
        int writes = 0;
        line = [&](int, const QByteArray& f) {
            if (f != write)
                return std::vector<Back>{{3 * MS, replyTo(f)}};
            ++writes;
            if (writes == 1)
                return std::vector<Back>{};  // the reply lost
            return std::vector<Back>{{(late ? 200 : 3) * MS, replyTo(f)}};
        };
        // Writes answered in 3 ms measure the drive.
        for (int i = 0; i < 4; ++i) {
            send(ModbusFrame::writeSingleRequest(1, 100 + i, i));
            runMs(100);
        }
        ASSERT_EQ(replies.size(), 4);
        // The next request as soon as the write is answered.
        const QByteArray read = ModbusFrame::readRequest(1, 10, 1);
        next = [&] {
            next = nullptr;
            send(read);
        };
        send(write);
        runMs(5000);
        ASSERT_EQ(replies.size(), 6);
        ASSERT_EQ(sendsOf(write), 2);
        ASSERT_EQ(sent.back().second, read);
        const size_t resend = sent.size() - 2;
        EXPECT_GE(sent[resend].first - sent[resend - 1].first, WireLink::REPLY_WAIT_MAX_MS * MS);
        const qint64 answered = answeredAtUs[4];
        if (!late) {
            EXPECT_EQ(sent.back().first - answered, WireLink::SEND_DELAY_MS * MS);
        } else {
            EXPECT_GT(sent.back().first - answered, 1000 * MS);
        }
    }
}

// On a line that echoes, the drive's answer comes after our echo. An
// answer with no copy of our frame before it waits for the echo until it
// was due (the frame's wire time and the quiet delay): an echo that comes
// by then shows the answer was none of this send's; none by then shows
// the echo stopped, and the answer is taken.
TEST_F(WireRules, AnAnswerBeforeOurEchoWaitsUntilTheEchoWasDue)
{
    const QByteArray read = ModbusFrame::readRequest(1, 40, 1);
    for (const bool echoInTime : {true, false}) {
        SCOPED_TRACE(echoInTime ? "the echo comes just before it was due" : "the echo does not come");
        open("115200,N,8,1");
        bool before = false;
        line = [&](int, const QByteArray& f) {
            if (before && f == read) {
                std::vector<Back> back{{3 * MS, replyTo(f)}};
                if (echoInTime)
                    back.push_back({(READ_WIRE_MS - 1 + WireLink::SEND_DELAY_MS - 1) * MS, f});
                return back;
            }
            return std::vector<Back>{{0, f}, {3 * MS, replyTo(f)}};
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        before = true;
        send(read);
        runMs(100);
        if (echoInTime) {
            EXPECT_TRUE(replies.isEmpty());
            EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
        } else {
            EXPECT_EQ(replies, QList<QByteArray>{replyTo(read)});
            EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
        }
    }
}

} // namespace

namespace {

// A single write's reply is a copy of its frame. On a line that echoes, a
// copy alone is the echo; should the echo have stopped just before the
// write, it is the reply. Once the write's reply was due by the drive's
// usual time and only one copy came, a read of its register, sent by the
// link of its own, shows which: read with no echo, the register holding
// the value written, the write is confirmed, once. Not even the read
// coming back (the drive never got it), or its reply cut short with no
// echo before it, or another node's frame alone, shows the echo stopped:
// the write goes out again and its copy confirms it, or the read goes out
// again. A read whose reply came spoiled goes out again itself. Another
// value, or the same write gone out before (the register may hold its
// value from that one): the write goes out again, and is never confirmed
// by its echo; its reply then cut short is its own (the drive answered
// the write's sends before the read), and it goes out again at once. Else
// a write goes out again only after its whole second, and its reply, come
// late during the read or after it, confirms it; its refusal, come so,
// refuses it.
TEST_F(WireRules, AWriteAloneAfterAnEchoStoppedIsToldFromItsEchoByARead)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0123 + 1, 500);
    const QByteArray probe = ModbusFrame::readRequest(1, 0x0123 + 1, 1);
    const QByteArray earlier = ModbusFrame::writeSingleRequest(1, 0x0200 + 1, 7);
    const struct
    {
        const char* name;
        bool stops;             // the echo stops just before the write
        qint64 writeReplyMs;    // when the drive answers the write (-1: never)
        qint64 probeReplyMs;    // ... and the read (-1: never)
        bool confirmed;
        int writeSends;
        int probeSends;
        qint64 readMs = 3;      // when it answers other reads
        bool garbled = false;   // the first read comes back garbled, unanswered
        bool refuses = false;   // the drive refuses the write
        bool cutShort = false;  // the first read's reply comes cut short
        bool otherNode = false; // ... with another node's address
        bool before = false;    // the same write went out (answered) before
        bool cutWrite = false;  // the write's reply after the read comes cut short
    } cases[] = {
        {"the echo stops just before the write", true, 3, 3, true, 1, 1},
        {"... and the drive never gets the read", true, 3, -1, true, 2, 1},
        {"the echo goes on, the drive never gets the write", false, -1, 3, false, WireLink::REPLY_ATTEMPTS,
         WireLink::REPLY_ATTEMPTS},
        {"the echo goes on, the drive answers in its usual time", false, 3, 3, true, 1, 0},
        {"... answers late, while the read is out", false, 100, 200, true, 1, 1},
        {"... answers late, after the read", false, 400, 3, true, 1, 1},
        {"... turned slow since the last write, as the reads show", false, 300, 300, true, 1, 0, 300},
        {"the echo goes on, the drive never gets the write, the first read comes back garbled", false, -1, 3, false,
         WireLink::REPLY_ATTEMPTS, WireLink::REPLY_ATTEMPTS, 3, true},
        {"the echo goes on, the drive refuses the write late, after the read", false, 400, 3, false, 1, 1, 3, false,
         true},
        {"... refuses it late, while the read is out", false, 100, 200, false, 1, 1, 3, false, true},
        {"the echo stops just before the write, the first read's reply comes cut short", true, 3, 3, true, 1, 2, 3,
         false, false, true},
        {"the echo goes on, the drive never gets the write, the first read's reply comes cut short", false, -1, 3,
         false, WireLink::REPLY_ATTEMPTS, WireLink::REPLY_ATTEMPTS + 1, 3, false, false, true},
        {"the echo stops just before the write, the first read's reply comes with another node's address", true, 3,
         3, true, 1, 2, 3, false, false, false, true},
        {"the echo stops just before the write, the same write went out before", true, 3, 3, true, 2, 1, 3, false,
         false, false, false, true},
        {"... and its reply after the read comes cut short", true, 3, 3, true, 3, 1, 3, false, false, false, false,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        bool echoes = true;
        int probes = 0;
        qint64 cutSentUs = -1;
        line = [&](int, const QByteArray& f) {
            std::vector<Back> back;
            const bool firstProbe = f == probe && ++probes == 1;
            if (firstProbe && c.garbled) {
                QByteArray garbled = f;
                garbled[2] = char(garbled[2] ^ 0x5A);
                return std::vector<Back>{{0, garbled}};
            }
            if (echoes)
                back.push_back({0, f});
            if (f == probe && c.probeReplyMs >= 0) {
                const QByteArray reply =
                    ModbusFrame::readReply(firstProbe && c.otherNode ? 2 : 1, {c.stops ? 500 : valueOf(0x0123 + 1)});
                back.push_back({c.probeReplyMs * MS, firstProbe && c.cutShort ? reply.left(4) : reply});
            }
            else if (f == write && c.cutWrite && probes > 0 && cutSentUs < 0) {
                cutSentUs = sent.back().first;
                back.push_back({c.writeReplyMs * MS, replyTo(f).left(5)});
            } else if (f == write && c.writeReplyMs >= 0)
                back.push_back({c.writeReplyMs * MS, c.refuses ? ModbusFrame::exceptionReply(1, 0x06, 3) : replyTo(f)});
            else if (f == earlier)
                back.push_back({3 * MS, replyTo(f)});
            else if (f != probe && f != write)
                back.push_back({c.readMs * MS, replyTo(f)});
            return back;
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes, {100, 101, 102}, 2000));
        // A write answered before: the drive's usual time for writes is known.
        send(earlier);
        runMs(100);
        ASSERT_EQ(replies, QList<QByteArray>{earlier});
        replies.clear();
        if (c.before) {
            send(write);
            runMs(1500);
            ASSERT_EQ(replies, QList<QByteArray>{write});
            replies.clear();
        }
        const int writesBefore = sendsOf(write);
        echoes = !c.stops;
        const size_t before = sent.size();
        send(write);
        runMs(6000);
        EXPECT_EQ(replies, c.confirmed ? QList<QByteArray>{write} : QList<QByteArray>{});
        using Refusals = QList<std::pair<int, int>>;
        EXPECT_EQ(exceptions, c.refuses ? Refusals{std::pair(0x06, 3)} : Refusals());
        EXPECT_EQ(gaveUp, c.confirmed || c.refuses ? 0 : 1);
        EXPECT_EQ(sendsOf(write) - writesBefore, c.writeSends);
        EXPECT_EQ(sendsOf(probe), c.probeSends);
        EXPECT_EQ(wire->LineEcho(), c.stops ? WireLink::Echo::Clean : WireLink::Echo::Echoes);
        // The read goes out once the write's reply was due, well before the
        // second; the write goes out again only after its whole second.
        if (c.probeSends > 0) {
            ASSERT_GT(sent.size(), before + 1);
            EXPECT_EQ(sent[before + 1].second, probe);
            EXPECT_LT(sent[before + 1].first - sent[before].first, 100 * MS);
        }
        qint64 lastWriteUs = -1;
        for (const auto& s : sent) {
            if (s.second != write)
                continue;
            if (lastWriteUs >= 0 && lastWriteUs == cutSentUs) {
                EXPECT_LT(s.first - lastWriteUs, WireLink::REPLY_WAIT_MAX_MS / 2 * MS);
            } else if (lastWriteUs >= 0) {
                EXPECT_GE(s.first - lastWriteUs, WireLink::REPLY_WAIT_MAX_MS * MS);
            }
            lastWriteUs = s.first;
        }
    }
}

// The drive never gets a single write's first two sends on a line that
// echoes; the echo stops before the last, which the drive answers, and
// then turns slow: the read behind the write's lone copy comes back after
// its time-out. Nothing came back in time: the echo stopped, and with no
// send of the write left the read goes out again, and its late reply, the
// value written, confirms the write: the link is not given up.
TEST_F(WireRules, AReadAfterAWritesLastSendGoesOutAgainWhenNothingCameBack)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0123 + 1, 500);
    const QByteArray probe = ModbusFrame::readRequest(1, 0x0123 + 1, 1);
    open("115200,N,8,1");
    bool echoes = true;
    line = [&](int, const QByteArray& f) {
        std::vector<Back> back;
        if (f == write && sendsOf(write) == WireLink::REPLY_ATTEMPTS)
            echoes = false;
        if (echoes)
            back.push_back({0, f});
        if (f == write && sendsOf(write) == WireLink::REPLY_ATTEMPTS)
            back.push_back({3 * MS, replyTo(f)});
        else if (f == probe && !echoes)
            back.push_back({400 * MS, ModbusFrame::readReply(1, {500})});
        else if (f == probe)
            back.push_back({3 * MS, ModbusFrame::readReply(1, {7})});
        else if (f != write)
            back.push_back({3 * MS, replyTo(f)});
        return back;
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes, {100, 101, 102}, 2000));
    send(write);
    runMs(8000);
    EXPECT_EQ(replies, QList<QByteArray>{write});
    EXPECT_EQ(gaveUp, 0);
    EXPECT_EQ(sendsOf(write), WireLink::REPLY_ATTEMPTS);
    int readsAfterLast = 0;
    for (const auto& sentFrame : sent)
        readsAfterLast = sentFrame.second == write ? 0 : readsAfterLast + (sentFrame.second == probe ? 1 : 0);
    EXPECT_EQ(readsAfterLast, 2);
    EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
}

} // namespace

// A read's first send went unanswered; the drive's sound answer to it
// comes late, after the second went out, and the send left holds the line.
// Bytes that come while the master is silent: a reply of the read's length
// with a wrong CRC, alone on a line quiet since, answers that send,
// spoiled; the same bytes as the start of a longer frame (our own coming
// back, another node's) answer nothing, and the send left holds the line
// on.
TEST_F(WireRules, ASpoiledLateReplyCountsOnlyAloneOnAQuietLine)
{
    const QByteArray read = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray spoiled = withBadCrc(replyTo(read));
    const struct
    {
        const char* name;
        QByteArray behind;  // bytes right behind the spoiled reply
        bool held;          // the send left holds the line on
    } cases[] = {
        {"alone", {}, false},
        {"the start of a longer frame", ModbusFrame::readRequest(7, 40, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(3 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        answeredAtUs.clear();
        line = [&](int, const QByteArray& f) {
            if (f != read)
                return std::vector<Back>{{3 * MS, replyTo(f)}};
            if (sendsOf(read) < 2)
                return std::vector<Back>{};
            return std::vector<Back>{{120 * MS, replyTo(f)}, {250 * MS, spoiled + c.behind}};
        };
        chainReads({300, 301});
        runMs(6000);
        ASSERT_EQ(sendsOf(read), 2);
        ASSERT_EQ(replies.size(), 2);
        EXPECT_EQ(replies[0], replyTo(read));
        const QByteArray next = ModbusFrame::readRequest(1, 301, 1);
        qint64 nextSentUs = -1;
        for (const auto& s : sent)
            if (s.second == next && nextSentUs < 0)
                nextSentUs = s.first;
        ASSERT_GE(nextSentUs, 0);
        const qint64 afterUs = nextSentUs - answeredAtUs[0];
        if (c.held)
            EXPECT_GT(afterUs, WireLink::REPLY_WAIT_MAX_MS * MS);
        else
            EXPECT_LT(afterUs, 300 * MS);
        EXPECT_EQ(gaveUp, 0);
    }
}

// A read of one register whose frame begins as a reply of its shape does
// (node, function, a byte count of 2): the adapter hands on our echo's
// first seven bytes and holds its last, longer than the quiet delay. Bytes
// that are the start of our own frame are no reply, spoiled: the send they
// came after still holds the line, and the next request takes its own
// value, not that send's reply coming behind the echo's last byte.
TEST_F(WireRules, OurFramesStartHeldBackByTheAdapterIsNoSpoiledReply)
{
    const QByteArray read = ModbusFrame::readRequest(1, 0x02d3 + 1, 1);
    ASSERT_EQ(read.mid(1, 2), QByteArray("\x03\x02", 2));
    const QByteArray after = ModbusFrame::readRequest(1, 200, 1);
    line = echoingDrive(3 * MS);
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
    line = [&](int, const QByteArray& f) {
        if (f != read)
            return std::vector<Back>{{0, f}, {30 * MS, replyTo(f)}};
        // Its first send: bytes no reply, with no echo before them, send it out
        // again at once. Its second: the first send's reply, then the
        // echo's start; the rest and its own reply come later.
        if (sendsOf(read) == 1)
            return std::vector<Back>{{2 * MS, QByteArray::fromHex("0301550012d142")}};
        return std::vector<Back>{{7 * MS, replyTo(f) + f.left(7)}, {45 * MS, f.right(1) + replyTo(f)}};
    };
    send(read);
    next = [&] {
        next = nullptr;
        send(after);
    };
    runMs(3000);
    ASSERT_EQ(sendsOf(read), 2);
    EXPECT_EQ(replies, (QList<QByteArray>{replyTo(read), replyTo(after)}));
    ASSERT_EQ(sentAtUs(after).size(), 1u);
    EXPECT_GE(sentAtUs(after)[0], sentAtUs(read)[1] + 45 * MS);
    EXPECT_EQ(gaveUp, 0);
}

// A read went out twice; the drive, turning slow, answered its first send
// within its usual time of the second, and that answer was taken. Its reply
// to the second send comes late, while the next read is out, and is held
// as that send's; the next read's own reply then comes spoiled. The one
// held was the other read's: the next read goes out again and takes its
// own value, not the other's, though its own comes after the hold ended.
TEST_F(WireRules, ASpoiledReplyBehindAnAnswerHeldShowsItWasAnothersLateReply)
{
    const QByteArray a = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 301, 1);
    const Line then = [&](int, const QByteArray& f) {
        if (f == a && sendsOf(a) == 2)
            return std::vector<Back>{{60 * MS, replyTo(a)}, {360 * MS, replyTo(a)}};
        if (f == b && sendsOf(b) == 1)
            return std::vector<Back>{{250 * MS, withBadCrc(replyTo(b))}};
        if (f == b)
            return std::vector<Back>{{700 * MS, replyTo(b)}};
        if (f == a)
            return std::vector<Back>{};
        return std::vector<Back>{{30 * MS, replyTo(f)}};
    };
    ASSERT_NO_FATAL_FAILURE(readOnACleanLine(30 * MS, then, {300, 301}, 6000));
    ASSERT_EQ(sendsOf(a), 2);
    EXPECT_GE(sendsOf(b), 2);
    EXPECT_EQ(replies, (QList<QByteArray>{replyTo(a), replyTo(b)}));
    EXPECT_EQ(gaveUp, 0);
}

// As above, but the drive, busy with the other read's second send, throws
// the next read away: nothing comes behind the answer held, which is the
// other read's value. Nothing tells it from the next read's own late
// reply: the next read goes out again and takes its own value; the send
// answered so does not count towards giving it up (the drive throws the
// next two sends away as well). One that came in a quarter of the time the
// drive would have taken for the other's is the next read's own.
TEST_F(WireRules, AnAnswerHeldWithNoneBehindItIsTakenOnlyWhereItCanBeNoOthers)
{
    const QByteArray a = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 301, 1);
    const Line slowing = [&](int, const QByteArray& f) {
        if (f == a && sendsOf(a) == 2)
            return std::vector<Back>{{20 * MS, replyTo(a)}, {620 * MS, replyTo(a)}};
        if (f == a || (f == b && sendsOf(b) < 4))
            return std::vector<Back>{};
        return std::vector<Back>{{30 * MS, replyTo(f)}};
    };
    ASSERT_NO_FATAL_FAILURE(readOnACleanLine(30 * MS, slowing, {300, 301}, 8000));
    ASSERT_EQ(sendsOf(a), 2);
    EXPECT_EQ(sendsOf(b), 4);
    EXPECT_EQ(replies, (QList<QByteArray>{replyTo(a), replyTo(b)}));
    EXPECT_EQ(gaveUp, 0);

    // A prompt drive answers the next read a little slower than usual, in
    // far less than it would have taken for the other read's send: its own.
    const QByteArray c = ModbusFrame::readRequest(1, 302, 1);
    const QByteArray d = ModbusFrame::readRequest(1, 303, 1);
    const Line prompt = [&](int, const QByteArray& f) {
        if (f == c && sendsOf(c) == 2)
            return std::vector<Back>{{3 * MS, replyTo(c)}};
        if (f == c)
            return std::vector<Back>{};
        if (f == d)
            return std::vector<Back>{{30 * MS, replyTo(d)}};
        return std::vector<Back>{{3 * MS, replyTo(f)}};
    };
    ASSERT_NO_FATAL_FAILURE(readOnACleanLine(3 * MS, prompt, {302, 303}, 4000));
    ASSERT_EQ(sendsOf(c), 2);
    EXPECT_EQ(sendsOf(d), 1);
    EXPECT_EQ(replies, (QList<QByteArray>{replyTo(c), replyTo(d)}));
}

// The drive answers sends the link does not know of (their replies come
// while the master is silent: a single write whose echo, begun just then,
// was taken for its reply): a request posted meanwhile waits until the
// drive had its usual time for the next such reply, and takes its own
// answer, not the refusal of one of those sends; it waits no longer than a
// reply may take.
TEST_F(WireRules, AnAnswerNoListedFrameTakesHoldsTheNextRequestTheDrivesUsualTime)
{
    open("115200,N,8,1");
    line = drive(200 * MS);
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean, {100, 101, 102}, 1500));
    const QByteArray a = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 301, 2);
    line = [&](int, const QByteArray& f) {
        if (f == a)
            return std::vector<Back>{{200 * MS, replyTo(a)},
                                     {400 * MS, ModbusFrame::exceptionReply(1, 0x03, 2)},
                                     {600 * MS, ModbusFrame::exceptionReply(1, 0x03, 3)}};
        return std::vector<Back>{{200 * MS, replyTo(f)}};
    };
    send(a);
    runMs(450);
    send(b);
    runMs(4000);
    EXPECT_EQ(replies, (QList<QByteArray>{replyTo(a), replyTo(b)}));
    EXPECT_TRUE(exceptions.isEmpty());
    EXPECT_EQ(sendsOf(b), 1);

    // A long queue of such sends (single writes, every 250 ms for four
    // seconds): the request waits no longer than a reply may take.
    const QByteArray c = ModbusFrame::readRequest(1, 302, 1);
    const QByteArray d = ModbusFrame::readRequest(1, 303, 1);
    line = [&](int, const QByteArray& f) {
        std::vector<Back> back{{200 * MS, replyTo(f)}};
        if (f == c)
            for (qint64 ms = 450; ms < 4450; ms += 250)
                back.push_back({ms * MS, ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0x40)});
        return back;
    };
    replies.clear();
    send(c);
    runMs(500);
    send(d);
    const qint64 postedUs = time.NowUs();
    runMs(6000);
    qint64 sentUs = -1;
    for (const auto& s : sent)
        if (s.second == d && sentUs < 0)
            sentUs = s.first;
    ASSERT_GE(sentUs, 0);
    EXPECT_LE(sentUs - postedUs, (WireLink::REPLY_WAIT_MAX_MS + 100) * MS);
    EXPECT_EQ(replies.front(), replyTo(c));
}

// A drive turning slow answers a read's sends spoiled, each late: the
// second send's spoiled reply comes right after the third went out, within
// the drive's usual time of it. A spoiled reply tells nothing: the second
// send's window holds it, and the third send waits on for its own sound
// reply, well within the second; the link does not give up.
TEST_F(WireRules, ASpoiledReplyGoesToAnEarlierSendBeforeTheLast)
{
    open("115200,N,8,1");
    line = drive(3 * MS);
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
    const QByteArray read = ModbusFrame::readRequest(1, 300, 1);
    std::vector<qint64> sendsAt;
    line = [&](int, const QByteArray& f) {
        if (f != read)
            return std::vector<Back>{{3 * MS, replyTo(f)}};
        sendsAt.push_back(time.NowUs());
        switch (sendsAt.size()) {
        case 1:
            return std::vector<Back>{{200 * MS, withBadCrc(replyTo(f))}};
        case 2:
            return std::vector<Back>{};
        default:
            // The second send's reply, spoiled, just after this one; then its own.
            return std::vector<Back>{{4 * MS, withBadCrc(replyTo(f))}, {600 * MS, replyTo(f)}};
        }
    };
    chainReads({300});
    runMs(4000);
    ASSERT_EQ(sendsOf(read), 3);
    EXPECT_EQ(replies, QList<QByteArray>{replyTo(read)});
    EXPECT_EQ(gaveUp, 0);
}

namespace {

// The first lost reply of a connection, when no reply of the request's
// kind has been measured yet: the identification read on going online
// (nothing measured at all), the first single write and the first block
// write after reads. The request goes out again after its time-out (a
// second, with nothing measured of its kind); the resend's answer, as
// prompt as the reads' (or, with nothing measured, as a prompt drive's),
// is its own: the next request goes once the line is quiet. A resend
// answered later than a prompt drive, with nothing measured, may answer
// the first send late: the next request waits for the resend's reply.
TEST_F(WireRules, TheFirstLostReplyOfAConnectionCostsWhatALaterOneDoes)
{
    const QByteArray identify = ModbusFrame::readRequest(1, 7710, 1);
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 300, 7);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
    // The least a read waits, and the wire time of the read.
    constexpr qint64 PROMPT_MS = WireLink::REPLY_WAIT_MIN_MS + READ_WIRE_MS;
    const struct
    {
        const char* name;
        QByteArray request;
        bool readsFirst;     // reads measured the drive before it
        qint64 resendReplyMs;
        bool prompt;         // the next request goes once the line is quiet
    } cases[] = {
        {"the identification read", identify, false, 3, true},
        {"... its resend answered as late as a prompt drive's", identify, false, PROMPT_MS, true},
        {"... a millisecond later", identify, false, PROMPT_MS + 1, false},
        {"the first single write after reads", write, true, 3, true},
        {"the first block write after reads", block, true, 3, true},
        {"... its resend answered slower than the reads", block, true, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = [&](int, const QByteArray& f) {
            if (f != c.request)
                return std::vector<Back>{{3 * MS, replyTo(f)}};
            if (sendsOf(f) == 1)
                return std::vector<Back>{};  // the reply lost
            return std::vector<Back>{{c.resendReplyMs * MS, replyTo(f)}};
        };
        if (c.readsFirst)
            ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        const QByteArray read = ModbusFrame::readRequest(1, 10, 1);
        next = [&] {
            next = nullptr;
            send(read);
        };
        send(c.request);
        runMs(6000);
        ASSERT_EQ(replies, (QList<QByteArray>{replyTo(c.request), replyTo(read)}));
        ASSERT_EQ(sendsOf(c.request), 2);
        EXPECT_EQ(gaveUp, 0);
        ASSERT_EQ(sent.back().second, read);
        const size_t resend = sent.size() - 2;
        EXPECT_GE(sent[resend].first - sent[resend - 1].first, WireLink::REPLY_WAIT_MAX_MS * MS);
        // Its answer: the quiet line, or (as prompt as a prompt drive) the
        // usual time the answer shows and a quarter of it, for the first
        // send's reply, had the drive been late with it.
        const qint64 answered = answeredAtUs[answeredAtUs.size() - 2];
        if (c.prompt) {
            EXPECT_EQ(sent.back().first - answered,
                      qMax(WireLink::SEND_DELAY_MS, c.resendReplyMs + c.resendReplyMs / 4) * MS);
        } else {
            EXPECT_GT(sent.back().first - answered, WireLink::REPLY_WAIT_MAX_MS * MS);
        }
    }
}

// The normal reply to a write names it: a single write's repeats its
// register and value, a block write's its first register and count. A
// drive that answers one write twice has its second reply come while the
// next write is on the line: it names the other write, and is no reply of
// this one (as another node's frame, the send waits on): the drive's
// refusal of the next write then refuses it, and it is never reported
// done.
TEST_F(WireRules, AWritesReplyNamesTheWrite)
{
    const QByteArray single = ModbusFrame::writeSingleRequest(1, 300, 7);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
    const struct
    {
        const char* name;
        QByteArray first;
        QByteArray next;
    } cases[] = {
        {"a single write to another register", single, ModbusFrame::writeSingleRequest(1, 301, 7)},
        {"a single write of another value to the register", single, ModbusFrame::writeSingleRequest(1, 300, 9)},
        {"a block write to other registers", block, ModbusFrame::writeMultipleRequest(1, 329, {8, 1})},
        {"a block write of more registers", block, ModbusFrame::writeMultipleRequest(1, 327, {8, 1, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(3 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        line = [&](int, const QByteArray& f) {
            if (f == c.first)  // answered twice, the second reply as the next write goes out
                return std::vector<Back>{{3 * MS, replyTo(f)}, {(3 + WireLink::SEND_DELAY_MS + 2) * MS, replyTo(f)}};
            return std::vector<Back>{{10 * MS, ModbusFrame::exceptionReply(1, quint8(f[1]), 4)}};
        };
        next = [&] {
            next = nullptr;
            send(c.next);
        };
        send(c.first);
        runMs(3000);
        EXPECT_EQ(replies, QList<QByteArray>{replyTo(c.first)});
        EXPECT_EQ(exceptions, (QList<std::pair<int, int>>{{quint8(c.next[1]), 4}}));
        EXPECT_EQ(sendsOf(c.next), 1);
        EXPECT_EQ(gaveUp, 0);
    }
}

// A reply that can only be the request's own is taken when it comes,
// though another frame's send left by an answer in the drive's usual time
// may still be answered: a read's reply to the same frame answers the same
// question either way; a single write's reply names the write, not the
// other one (a stop after a jog word to the same register).
TEST_F(WireRules, AReplyThatCanOnlyBeTheRequestsOwnIsTakenWhenItComes)
{
    const QByteArray read = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray jog = ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0x40);
    const QByteArray stop = ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0x01);
    const struct
    {
        const char* name;
        QByteArray first;  // its first reply lost, its resend answered at once
        QByteArray then;   // answered slower than usual
    } cases[] = {
        {"the same read again", read, read},
        {"a stop after a jog word", jog, stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(3 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        // Writes answered at once measure the drive's time for writes.
        for (int i = 0; i < 3; ++i) {
            send(ModbusFrame::writeSingleRequest(1, 200 + i, i));
            runMs(100);
        }
        replies.clear();
        int sends = 0;
        line = [&](int, const QByteArray& f) {
            ++sends;
            if (sends == 1)
                return std::vector<Back>{};
            return std::vector<Back>{{(sends == 2 ? 3 : 100) * MS, replyTo(f)}};
        };
        next = [&] {
            next = nullptr;
            send(c.then);
        };
        send(c.first);
        runMs(5000);
        ASSERT_EQ(replies, (QList<QByteArray>{replyTo(c.first), replyTo(c.then)}));
        ASSERT_EQ(sent.back().second, c.then);
        EXPECT_EQ(answeredAtUs.back() - sent.back().first, 100 * MS);
    }
}

// An adapter that echoes reads but not single writes: a write's lone copy
// is its reply. The read of its register behind it comes back echoed,
// holding the value written (the last write to the register that went out
// was another value): the write is done, once, and goes out once. A
// parameter written every two seconds, a run word after a stop word, and
// the run word again: the register may hold the value from the write
// before, and the write goes out again; its second lone copy read back so
// shows it (two replies lost in a row are rare): done, after two sends.
TEST_F(WireRules, AnAdapterThatEchoesReadsAndNotSingleWritesHasEachWriteDoneOnce)
{
    QHash<int, int> held;  // the drive's registers written
    line = [&](int, const QByteArray& f) {
        const int reg = ((quint8(f[2]) << 8) | quint8(f[3])) + 1;
        if (f[1] == 0x06) {
            held[reg] = (quint8(f[4]) << 8) | quint8(f[5]);
            return std::vector<Back>{{3 * MS, f}};
        }
        return std::vector<Back>{{0, f}, {3 * MS, ModbusFrame::readReply(1, {held.value(reg, valueOf(reg))})}};
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
    QList<QByteArray> writes;
    for (int i = 0; i < 5; ++i)
        writes << ModbusFrame::writeSingleRequest(1, 400 + i, 1000 + i);
    writes << ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0x01) << ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0x12)
           << ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0x12);
    for (const QByteArray& w : writes) {
        send(w);
        runMs(2000);
        send(ModbusFrame::readRequest(1, 100, 1));
        runMs(100);
    }
    int done = 0;
    for (const QByteArray& r : replies)
        done += r[1] == 0x06;
    EXPECT_EQ(done, writes.size());
    int writesSent = 0;
    for (const auto& s : sent)
        writesSent += s.second[1] == 0x06;
    EXPECT_EQ(writesSent, writes.size() + 1) << "but for the run word written again, each write goes out once";
    EXPECT_EQ(gaveUp, 0);

    // On a port just opened, a stop word written twice: the read back
    // holding it after the second write's lone copy tells nothing (the
    // register holds it from the first), and the write goes out again; its
    // second lone copy read back so shows the line hands back reads and not
    // single writes: done, after two sends.
    open("115200,N,8,1");
    held.clear();
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
    const QByteArray stop = ModbusFrame::writeSingleRequest(1, 0x0146 + 1, 0);
    send(stop);
    runMs(2000);
    ASSERT_EQ(replies, QList<QByteArray>{stop});
    send(stop);
    runMs(5000);
    EXPECT_EQ(replies, (QList<QByteArray>{stop, stop}));
    EXPECT_EQ(sendsOf(stop), 3);
    EXPECT_EQ(gaveUp, 0);
}

} // namespace

namespace {

// On a line that hands back reads and not single writes, the drive turns
// slow just as a single write goes out: its lone copy (its reply) comes
// after 600 ms. The read back behind it waits at least as long, and a
// quarter more: answered in that time, it goes out once. A drive slower
// still with the read: it got only its echo in that time, and goes out once
// more itself; the answer to either send, the value written, confirms the
// write, which went out once.
// A single write's echo came alone; the read of its register got no answer
// in time (the drive, turned slow, still works on the write), and the
// write waits to go out again. Its reply then comes spoiled while the
// master is silent: it tells neither that the drive carried the write out
// nor that it refused it. The write goes out again and is reported done by
// its reply, never refused or done on the spoiled bytes.
TEST_F(WireRules, ASpoiledLateReplyToAWriteWaitingToGoOutAgainTellsNothing)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 312, 1);
    QByteArray functionSpoiled = write;
    functionSpoiled[1] = char(0xe6);
    const struct
    {
        const char* name;
        QByteArray spoiled;
    } cases[] = {{"function byte spoiled", functionSpoiled}, {"bad CRC", withBadCrc(write)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = echoingDrive(3 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        qint64 busyUntilUs = 0;
        line = [&](int, const QByteArray& f) {
            const qint64 now = time.NowUs();
            if (f == write && sendsOf(write) == 1) {
                busyUntilUs = now + 500 * MS;
                return std::vector<Back>{{0, f}, {500 * MS, c.spoiled}};
            }
            // The read of its register comes back with no echo (an adapter
            // whose echo comes and goes).
            const qint64 delay = qMax<qint64>(3 * MS, busyUntilUs + 60 * MS - now);
            if (f == ModbusFrame::readRequest(1, 312, 1))
                return std::vector<Back>{{delay, replyTo(f)}};
            return std::vector<Back>{{0, f}, {delay, replyTo(f)}};
        };
        send(write);
        runMs(8000);
        EXPECT_TRUE(exceptions.isEmpty());
        EXPECT_EQ(replies, QList<QByteArray>{write});
        EXPECT_EQ(sendsOf(write), 2);
        EXPECT_EQ(gaveUp, 0);
    }
}

// On an adapter that echoes reads and not single writes, a write's reply
// comes alone, and frames of other nodes follow it, more than a reply's
// length in all, before its reply was due by the drive's time for reads. They tell nothing of the write: the read of its register
// confirms it, and the write goes out once.
TEST_F(WireRules, OtherNodesFramesBehindAWritesLoneCopyWaitForTheReadOfItsRegister)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 312, 16);
    const QByteArray readBack = ModbusFrame::readRequest(1, 312, 1);
    // Reads take the drive 300 ms: the write's reply is due that late.
    line = echoingDrive(300 * MS);
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes, {100, 101, 102}, 2000));
    line = [&](int, const QByteArray& f) {
        if (f == write)
            return std::vector<Back>{{3 * MS, f},
                                     {100 * MS, ModbusFrame::readReply(0xbc, {0x492e})},
                                     {150 * MS, ModbusFrame::readReply(0x30, {1, 2, 3, 4, 5})}};
        if (f == readBack)
            return std::vector<Back>{{0, f}, {3 * MS, ModbusFrame::readReply(1, {16})}};
        return std::vector<Back>{{0, f}, {3 * MS, replyTo(f)}};
    };
    send(write);
    runMs(5000);
    EXPECT_EQ(replies, QList<QByteArray>{write});
    EXPECT_EQ(sendsOf(write), 1);
    EXPECT_EQ(sendsOf(readBack), 1);
    EXPECT_EQ(gaveUp, 0);
}

// The read of a single write's register, on an adapter that echoes reads
// and not single writes, gets another node's frame behind its echo whose
// last bytes pass for our refusal, spoiled. They may be another node's and
// tell nothing of the write: the read goes out again, not the write.
TEST_F(WireRules, BytesLikeARefusalInAnotherNodesFrameSendTheReadOfTheRegisterAgain)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0198 + 1, 9);
    const QByteArray readBack = ModbusFrame::readRequest(1, 0x0198 + 1, 1);
    const QByteArray otherNode = ModbusFrame::readRequest(0xb0, 0x0183 + 1, 10);
    ASSERT_EQ(otherNode.mid(2, 2), QByteArray::fromHex("0183"));
    line = echoingDrive(3 * MS);
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
    line = [&](int, const QByteArray& f) {
        if (f == write)
            return std::vector<Back>{{3 * MS, f}};
        if (f == readBack && sendsOf(readBack) == 1)
            return std::vector<Back>{{0, f}, {5 * MS, otherNode}, {100 * MS, ModbusFrame::readReply(1, {9})}};
        if (f == readBack)
            return std::vector<Back>{{0, f}, {3 * MS, ModbusFrame::readReply(1, {9})}};
        return std::vector<Back>{{0, f}, {3 * MS, replyTo(f)}};
    };
    send(write);
    runMs(5000);
    EXPECT_EQ(replies, QList<QByteArray>{write});
    EXPECT_EQ(sendsOf(write), 1);
    EXPECT_EQ(gaveUp, 0);
}

TEST_F(WireRules, AReadBackWaitsAsLongAsTheWritesCopyTookAndGoesOutOnceMoreOnItsEchoAlone)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 400, 1234);
    const QByteArray readBack = ModbusFrame::readRequest(1, 400, 1);
    for (const qint64 readMs : {600, 900}) {
        SCOPED_TRACE(readMs);
        open("115200,N,8,1");
        bool slow = false;
        QHash<int, int> held;
        line = [&](int, const QByteArray& f) {
            const int reg = ((quint8(f[2]) << 8) | quint8(f[3])) + 1;
            if (f[1] == 0x06) {
                held[reg] = (quint8(f[4]) << 8) | quint8(f[5]);
                return std::vector<Back>{{(slow ? 600 : 3) * MS, f}};
            }
            const qint64 delay = (slow ? readMs : 3) * MS;
            return std::vector<Back>{{0, f}, {delay, ModbusFrame::readReply(1, {held.value(reg, valueOf(reg))})}};
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        slow = true;
        send(write);
        runMs(8000);
        EXPECT_EQ(replies, QList<QByteArray>{write});
        EXPECT_EQ(sendsOf(write), 1);
        EXPECT_EQ(sendsOf(readBack), readMs == 600 ? 1 : 2);
        EXPECT_EQ(gaveUp, 0);
    }
}

} // namespace
