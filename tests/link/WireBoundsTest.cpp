// The bounds the link feeds its model of the drive, each just inside and
// just outside, to the millisecond where the bound is a time: what the read
// after a write's lone copy compares, when an answer shows the line clean,
// which send bytes like our reply leave waiting, how long a reply begun
// keeps its send, how long the drive's answers to sends the link does not
// know of hold the next request, how many sends a write written before
// keeps, how long an answer is held as another read's late reply, the
// quarter of room on the usual time, and that a write never joins. Each
// case says what the user would see were its bound wrong. The rules are
// listed in docs/WIRE_LINK.md.
#include <cmath>

#include "tests/link/WireRulesFixture.h"

namespace {
namespace bounds {

// The link's wire time of that many characters at 115200,N,8,1 (ten bits
// each): it reckons a request and its reply together.
double wireMs(int nChars)
{
    return nChars * 10 * 1000.0 / 115200;
}

// The drive's usual reply time as the link reckons it from the timer's
// measured time, with the wire time of the frame and its reply.
qint64 usualMs(const RetransmissionTimer& timer, int nChars)
{
    return static_cast<qint64>(std::ceil(timer.ReplyTimeMs() + wireMs(nChars)));
}

// A quarter of the measured time: the room on the usual time.
qint64 roomMs(const RetransmissionTimer& timer)
{
    return static_cast<qint64>(std::ceil(timer.ReplyTimeMs() / 4));
}

// A read of one register and its reply: 8 and 7 characters; a single
// write and its reply: 8 and 8.
constexpr int READ_CHARS = 15;
constexpr int WRITE_CHARS = 16;
// ... whole milliseconds.
constexpr qint64 READ_WIRE_CEIL_MS = 2;
constexpr qint64 WRITE_WIRE_CEIL_MS = 2;
// The late limit after a send: twice the most a reply may take, the quiet
// delay and the wire time.
constexpr qint64 WRITE_LATE_MS = 2 * WireLink::REPLY_WAIT_MAX_MS + WireLink::SEND_DELAY_MS + WRITE_WIRE_CEIL_MS;
// The last send of a read waits the most a reply may take.
constexpr qint64 READ_MOST_MS = WireLink::REPLY_WAIT_MAX_MS + READ_WIRE_CEIL_MS + WireLink::REPLY_ROOM_MS;

} // namespace bounds

// On a line that echoes, a single write whose send got one copy of its
// frame back and nothing more is followed by a read of its register. Read
// with no echo, the register holding the value written shows the copy was
// the write's reply: confirmed. The register holding the value it had
// before, one bit off in either byte (the copy was the write's echo, the
// drive never got it, and the echo stopped right after it): the write goes
// out again once its second is over, and its reply on the line now clean
// confirms it. Were any byte of the value not compared, a write the drive
// never got would be reported done and the drive left on the old value.
TEST_F(WireRules, TheReadAfterAWritesLoneCopyConfirmsItOnlyByTheValueWritten)
{
    constexpr int REG = 0x0123 + 1;
    constexpr int VALUE = 0x1234;
    const QByteArray write = ModbusFrame::writeSingleRequest(1, REG, VALUE);
    const QByteArray probe = ModbusFrame::readRequest(1, REG, 1);
    const struct
    {
        const char* name;
        int before;        // the value the last write to the register before this one wrote
        bool driveGetsIt;  // the drive gets the write's first send (else the echo stops right after it)
        int holds;         // the value the read after the copy finds
        int writeSends;
    } cases[] = {
        {"the drive got it: the value written", VALUE ^ 0x0001, true, VALUE, 1},
        {"the drive never got it: the value before, one off in the low byte", VALUE ^ 0x0001, false, VALUE ^ 0x0001, 2},
        {"the drive never got it: the value before, one off in the high byte", VALUE ^ 0x0100, false, VALUE ^ 0x0100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        const QByteArray earlier = ModbusFrame::writeSingleRequest(1, REG, c.before);
        bool echoes = true;
        line = [&](int, const QByteArray& f) {
            std::vector<Back> back;
            if (echoes)
                back.push_back({0, f});
            if (f == write && sendsOf(write) == 1) {
                if (c.driveGetsIt)
                    back.push_back({3 * MS, f});
                echoes = false;
                return back;
            }
            if (f == probe)
                back.push_back({3 * MS, ModbusFrame::readReply(1, {c.holds})});
            else
                back.push_back({3 * MS, replyTo(f)});
            return back;
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        // The register's value before, written by the link: the drive's
        // time for writes is known.
        send(earlier);
        runMs(100);
        ASSERT_EQ(replies, QList<QByteArray>{earlier});
        replies.clear();
        echoes = !c.driveGetsIt;
        send(write);
        runMs(5000);
        EXPECT_EQ(replies, QList<QByteArray>{write});
        EXPECT_EQ(sendsOf(write), c.writeSends);
        EXPECT_EQ(sendsOf(probe), 1);
        EXPECT_EQ(gaveUp, 0);
        EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
    }
}

// On a line that echoes, a read's first send is answered late: its
// answer comes just after the read went out again, before any echo (the
// second send's echo is lost). It answers the earlier send, and shows
// nothing of the line: the line echoes on, and the jog-release word written
// next, which the drive never gets, comes back as its echo alone and is
// never reported done. A read sent once whose answer comes with no echo
// shows the echo stopped: the line is clean, and the word's copy, the
// drive's reply, confirms it at once. Were the first taken to show a clean
// line, the echo of a jog release the drive never got would report it
// done, and the drive would jog on.
TEST_F(WireRules, AnAnswerAtTheStartForAnEarlierSendShowsNoCleanLine)
{
    const QByteArray read = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray jog = ModbusFrame::writeSingleRequest(1, 0x2000 + 1, 1);
    const QByteArray release = ModbusFrame::writeSingleRequest(1, 0x2000 + 1, 0);
    const QByteArray probe = ModbusFrame::readRequest(1, 0x2000 + 1, 1);
    const struct
    {
        const char* name;
        bool earlierSend;  // the answer is the first send's, the second's echo lost
    } cases[] = {
        {"the answer to an earlier send, still unanswered", true},
        {"the answer to the one send, the echo stopped", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        bool echoes = true;
        line = [&](int, const QByteArray& f) {
            if (f == read && c.earlierSend) {
                if (sendsOf(read) == 1)
                    return std::vector<Back>{{0, f}};
                return std::vector<Back>{{5 * MS, replyTo(f)}, {8 * MS, replyTo(f)}};
            }
            std::vector<Back> back;
            if (echoes)
                back.push_back({0, f});
            if (f == probe)
                back.push_back({3 * MS, ModbusFrame::readReply(1, {1})});  // still jogging
            else if (f != release || !echoes)
                back.push_back({3 * MS, replyTo(f)});
            return back;
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        // A write answered: the drive's time for writes is known.
        send(jog);
        runMs(100);
        ASSERT_EQ(replies, QList<QByteArray>{jog});
        replies.clear();
        echoes = c.earlierSend;
        bool asked = false;
        next = [&] {
            if (!asked) {
                asked = true;
                send(release);
            }
        };
        send(read);
        runMs(6000);
        ASSERT_EQ(sendsOf(read), c.earlierSend ? 2 : 1);
        if (c.earlierSend) {
            EXPECT_EQ(replies, QList<QByteArray>{replyTo(read)}) << "the release reported done";
            EXPECT_EQ(gaveUp, 1);
            EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
        } else {
            EXPECT_EQ(replies, (QList<QByteArray>{replyTo(read), release}));
            EXPECT_EQ(sendsOf(release), 1);
            EXPECT_EQ(gaveUp, 0);
            EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
        }
    }
}

// Bytes of our reply's length that pass for our node's reply spoiled,
// behind a stray byte (they may as well be another node's frame), once the
// line is quiet: the read goes out again at once, but on its last send,
// which waits on for its answer. (The earlier sends' answers came spoiled:
// those sends are answered, and no earlier window holds the bytes.) Were
// the last send given up on them, the link would be lost while the drive
// answers; were a send before it kept waiting, a stray byte would cost the
// read its whole time-out.
TEST_F(WireRules, BytesLikeOurReplyBehindAStrayByteLeaveOnlyTheLastSendWaiting)
{
    const QByteArray read = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray likeOurs = QByteArray(1, '\xff') + withBadCrc(ModbusFrame::readReply(1, {0x2222}));
    const struct
    {
        const char* name;
        int onSend;  // the send they come on
    } cases[] = {
        {"on the send before the last", 2},
        {"on the last send", WireLink::REPLY_ATTEMPTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(3 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        line = [&](int, const QByteArray& f) {
            if (f != read)
                return std::vector<Back>{{3 * MS, replyTo(f)}};
            const int n = sendsOf(read);
            if (n < c.onSend)
                return std::vector<Back>{{3 * MS, withBadCrc(replyTo(f))}};
            if (n == c.onSend)
                return std::vector<Back>{{3 * MS, likeOurs}, {40 * MS, replyTo(f)}};
            return std::vector<Back>{{3 * MS, replyTo(f)}};
        };
        send(read);
        runMs(3000);
        EXPECT_EQ(replies, QList<QByteArray>{replyTo(read)});
        EXPECT_EQ(gaveUp, 0);
        const std::vector<qint64> at = sentAtUs(read);
        ASSERT_EQ(at.size(), size_t(c.onSend < WireLink::REPLY_ATTEMPTS ? c.onSend + 1 : c.onSend));
        if (c.onSend < WireLink::REPLY_ATTEMPTS) {
            // Out again once the bytes were followed by the quiet line.
            EXPECT_EQ(at[size_t(c.onSend)] - at[size_t(c.onSend - 1)], (3 + WireLink::SEND_DELAY_MS) * MS);
        }
    }
}

// The drive's answer to a read's last send begins just before its
// time-out and comes in bursts, each pause shorter than the cut-short
// quiet: a reply begun keeps the send waiting up to 200 ms past its
// time-out. Its last byte 199 ms past it: taken. 201 ms past: the link gives
// up at 200. Were that cut, the link would be lost while the drive answers.
TEST_F(WireRules, AReplyBegunKeepsTheLastSendWaitingUpToTheCutShortQuietPastItsTimeOut)
{
    const QByteArray read = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray reply = replyTo(read);
    const struct
    {
        const char* name;
        qint64 lastByteAfterMs;  // the reply's last byte, after the time-out
        bool taken;
    } cases[] = {
        {"its last byte 199 ms past the time-out", WireLink::CUT_SHORT_QUIET_MS - 1, true},
        {"its last byte 201 ms past the time-out", WireLink::CUT_SHORT_QUIET_MS + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(3 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        qint64 gaveUpAtUs = -1;
        QObject::connect(wire.get(), &WireLink::GaveUp, [&] { gaveUpAtUs = time.NowUs(); });
        line = [&](int, const QByteArray& f) {
            if (f != read)
                return std::vector<Back>{{3 * MS, replyTo(f)}};
            // The first sends' answers come spoiled: they are answered.
            if (sendsOf(read) < WireLink::REPLY_ATTEMPTS)
                return std::vector<Back>{{3 * MS, withBadCrc(reply)}};
            constexpr qint64 timeOut = bounds::READ_MOST_MS;
            return std::vector<Back>{{(timeOut - 60) * MS, reply.left(2)},
                                     {(timeOut + 70) * MS, reply.mid(2, 2)},
                                     {(timeOut + c.lastByteAfterMs) * MS, reply.mid(4)}};
        };
        send(read);
        runMs(3000);
        ASSERT_EQ(sendsOf(read), WireLink::REPLY_ATTEMPTS);
        const qint64 timeOutUs = sent.back().first + bounds::READ_MOST_MS * MS;
        if (c.taken) {
            EXPECT_EQ(replies, QList<QByteArray>{reply});
            EXPECT_EQ(gaveUp, 0);
        } else {
            EXPECT_TRUE(replies.isEmpty());
            EXPECT_EQ(gaveUp, 1);
            EXPECT_EQ(gaveUpAtUs, timeOutUs + WireLink::CUT_SHORT_QUIET_MS * MS);
        }
    }
}

// A read is answered, and the drive then refuses a send the link no
// longer knows of (its refusal comes while the master is silent, and no
// listed frame takes it). The next read waits until the drive had its
// usual time for the next such answer, with a quarter of room: it goes out
// then to the millisecond. Another refusal a millisecond before then finds
// it still waiting: it holds it on, and the read takes its own value. Were
// the hold shorter, the read would take that refusal and the user would
// see the drive refuse a read it answers.
TEST_F(WireRules, AnAnswerNoListedFrameTookHoldsTheNextReadItsUsualTimeAndAQuarter)
{
    const QByteArray a = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 301, 1);
    const QByteArray refusal = ModbusFrame::exceptionReply(1, 0x03, 2);
    const struct
    {
        const char* name;
        bool another;  // another refusal a millisecond before the read would go
    } cases[] = {
        {"nothing more comes", false},
        {"another refusal a millisecond before the read would go", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(100 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean, {100, 101, 102}, 1000));
        line = [&](int, const QByteArray& f) {
            if (f == a)
                return std::vector<Back>{{100 * MS, replyTo(a)}, {150 * MS, refusal}};
            return std::vector<Back>{{100 * MS, replyTo(f)}};
        };
        send(a);
        runMs(200);
        ASSERT_EQ(replies, QList<QByteArray>{replyTo(a)});
        const qint64 refusedAtUs = sent.back().first + 150 * MS;
        const qint64 usualAndQuarter = static_cast<qint64>(std::ceil(wire->ReadTimer().ReplyTimeMs() * 5 / 4));
        const qint64 goesAtUs = refusedAtUs + (usualAndQuarter + bounds::READ_WIRE_CEIL_MS + WireLink::CLOCK_ROOM_MS) * MS;
        if (c.another)
            feedAt(goesAtUs - 1 * MS, refusal);
        send(b);
        runMs(3000);
        EXPECT_TRUE(exceptions.isEmpty()) << "the read took the refusal of a send it never made";
        EXPECT_EQ(replies, (QList<QByteArray>{replyTo(a), replyTo(b)}));
        ASSERT_EQ(sendsOf(b), 1);
        if (!c.another) {
            EXPECT_EQ(sentAtUs(b).front(), goesAtUs);
        } else {
            EXPECT_GT(sentAtUs(b).front(), goesAtUs);
        }
    }
}

// The same single write went out before, and was confirmed. Written
// again on a line that echoes, the drive never gets it: its first send
// comes back as its echo alone (the read behind it, echoed, finds the value
// from the write before), its second not at all, its last as its echo
// alone. The echo stops right after the last: the read behind it, with no
// echo, finds the value written, but the register may hold it from the
// write before; the write goes out again with two sends left (its sends on
// the line that echoed told nothing), and on the line now clean its copy is
// the drive's reply. Were it given up on its last send, the link would be
// lost while the drive answers; were it left one send, or three, a lost
// reply would give it up, or a silent drive be written once too often.
TEST_F(WireRules, AWriteWrittenBeforeGoesOutWithTwoSendsLeftAfterTheReadOnItsLastSend)
{
    constexpr int REG = 0x0123 + 1;
    const QByteArray write = ModbusFrame::writeSingleRequest(1, REG, 500);
    const QByteArray probe = ModbusFrame::readRequest(1, REG, 1);
    const struct
    {
        const char* name;
        int lost;  // the drive loses this many sends after the read
        bool confirmed;
        int sends;  // of the write the second time
    } cases[] = {
        {"the drive answers the next send", 0, true, WireLink::REPLY_ATTEMPTS + 1},
        {"the drive loses the next send and answers the one after", 1, true, WireLink::REPLY_ATTEMPTS + 2},
        {"the drive loses both", 2, false, WireLink::REPLY_ATTEMPTS + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        bool echoes = true;
        line = [&](int, const QByteArray& f) {
            std::vector<Back> back;
            if (echoes)
                back.push_back({0, f});
            if (f == write) {
                // Its first send the first time is answered; the three the
                // second time are not, the second not even echoed, and the
                // echo stops after the last.
                const int n = sendsOf(write) - 1;
                if (n == 0)
                    back.push_back({3 * MS, f});
                else if (n == 2)
                    back.clear();
                else if (n == WireLink::REPLY_ATTEMPTS)
                    echoes = false;
                else if (n > WireLink::REPLY_ATTEMPTS + c.lost)
                    back.push_back({3 * MS, f});
                return back;
            }
            if (f == probe)
                back.push_back({3 * MS, ModbusFrame::readReply(1, {500})});
            else
                back.push_back({3 * MS, replyTo(f)});
            return back;
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        send(write);
        runMs(100);
        ASSERT_EQ(replies, QList<QByteArray>{write});
        replies.clear();
        send(write);
        runMs(10000);
        EXPECT_EQ(replies, c.confirmed ? QList<QByteArray>{write} : QList<QByteArray>{});
        EXPECT_EQ(gaveUp, c.confirmed ? 0 : 1);
        EXPECT_EQ(sendsOf(write) - 1, c.sends);
        EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
    }
}

// A drive turning slow answers a read's first send in the usual time of
// its second; the next read, of other registers, asked a little later,
// gets an answer soon after it goes out, about when a drive that slow
// answers the other read's second send. Nothing tells the two apart: the
// answer is held twice as long as the drive took for that send. The next
// read's own reply a millisecond before the hold ends shows the one held
// was the other's: each value lands in its own row. A millisecond after, the
// answer held was taken as the read's when the hold ended. Were the hold
// shorter, the other read's value would land in this read's row.
TEST_F(WireRules, AnAnswerHeldAsAnotherReadsLateReplyIsHeldTwiceAsLongAsTheDriveTook)
{
    const QByteArray a = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 301, 1);
    const struct
    {
        const char* name;
        qint64 ownAfterHoldMs;  // the read's own reply, after the hold's end
        bool own;
    } cases[] = {
        {"its own reply a millisecond before the hold ends", -1, true},
        {"its own reply a millisecond after", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(30 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        answeredAtUs.clear();
        qint64 holdEndUs = -1;
        line = [&](int, const QByteArray& f) {
            if (f == a && sendsOf(a) == 1)
                return std::vector<Back>{};
            // The first send's reply, in the usual time of the second; the
            // second's, 300 ms after that.
            if (f == a)
                return std::vector<Back>{{60 * MS, replyTo(a)}, {360 * MS, replyTo(a)}};
            if (f == b) {
                const qint64 answeredUs = answeredAtUs.front();
                const qint64 heldUs = answeredUs + 300 * MS;
                const qint64 slowUs = qMax(heldUs - answeredUs, answeredUs - sentAtUs(a).front());
                holdEndUs = heldUs + 2 * slowUs;
                return std::vector<Back>{{holdEndUs + c.ownAfterHoldMs * MS - time.NowUs(), replyTo(b)}};
            }
            return std::vector<Back>{{30 * MS, replyTo(f)}};
        };
        // The next read asked 250 ms after the other was answered.
        bool asked = false;
        next = [&] {
            if (!asked) {
                asked = true;
                time.scheduleIn(250 * MS, [&] { send(b); });
            }
        };
        send(a);
        runMs(4000);
        ASSERT_EQ(sendsOf(a), 2);
        ASSERT_EQ(sendsOf(b), 1);
        ASSERT_EQ(replies.size(), 2);
        EXPECT_EQ(replies[0], replyTo(a));
        if (c.own) {
            EXPECT_EQ(replies[1], replyTo(b)) << "the other read's value in this read's row";
        } else {
            EXPECT_EQ(answeredAtUs[1], holdEndUs);
        }
        EXPECT_EQ(gaveUp, 0);
    }
}

// The quarter of room on the drive's usual time. An answer that comes
// within the usual time of a read's resend answers the resend only when
// the first send, still unanswered, had waited longer than the usual time
// and its quarter before the resend went out (the first send went out again
// at once on another node's frame). A millisecond longer: it is the
// resend's, and the next read goes at once. Exactly that: it may be the
// first send's, late; the resend holds the line, and the drive's reply to
// it is taken by nothing. Were the room smaller, that reply would be taken
// by the next read: the value of one register in another's row; larger, a
// prompt drive's answer would hold the next read for seconds.
TEST_F(WireRules, AnAnswerInTheUsualTimeOfAResendIsItsOnlyAfterAQuarterOfRoom)
{
    const QByteArray a = ModbusFrame::readRequest(1, 300, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 301, 1);
    const QByteArray otherNode = withBadCrc(ModbusFrame::readReply(9, {0x1111}));
    const struct
    {
        const char* name;
        qint64 beyondMs;   // the first send waited the usual time, its room and this
        bool bothAnswered; // the drive answers both sends (else the first is lost)
    } cases[] = {
        {"the usual time, its quarter and a millisecond", 1, false},
        {"the usual time and its quarter", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(30 * MS);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        answeredAtUs.clear();
        const qint64 waitMs = bounds::usualMs(wire->ReadTimer(), bounds::READ_CHARS) +
                              bounds::roomMs(wire->ReadTimer()) + c.beyondMs;
        line = [&](int, const QByteArray& f) {
            if (f == a && sendsOf(a) == 1)
                return std::vector<Back>{{(waitMs - WireLink::SEND_DELAY_MS) * MS, otherNode}};
            if (f == a && c.bothAnswered)
                return std::vector<Back>{{5 * MS, replyTo(a)}, {60 * MS, replyTo(a)}};
            if (f == a)
                return std::vector<Back>{{5 * MS, replyTo(a)}};
            return std::vector<Back>{{30 * MS, replyTo(f)}};
        };
        chainReads({300, 301});
        runMs(5000);
        const std::vector<qint64> atA = sentAtUs(a);
        ASSERT_EQ(atA.size(), 2u);
        ASSERT_EQ(atA[1] - atA[0], waitMs * MS);
        EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(300), valueOf(301)}));
        ASSERT_EQ(sendsOf(b), 1);
        if (c.bothAnswered) {
            EXPECT_EQ(sentAtUs(b).front(), atA[1] + (60 + WireLink::SEND_DELAY_MS) * MS);
        } else {
            EXPECT_EQ(sentAtUs(b).front(), answeredAtUs.front() + WireLink::SEND_DELAY_MS * MS);
        }
        EXPECT_EQ(gaveUp, 0);
    }
}

// On a line that echoes, a single write whose echo came alone is
// followed by a read of its register once its reply was due by the
// drive's usual time: for writes, or for reads when that is longer, each
// with a quarter of room on the measured time, the link's clock room and
// the quiet delay. The write's reply a millisecond before then confirms it
// with no read; a millisecond after, the read went out (and the reply,
// come while it is out, confirms the write). Were the room smaller, the
// read would go out while the drive is still answering the write, its
// reply met on the line; larger, a lost reply would cost more.
TEST_F(WireRules, TheReadAfterAWritesLoneEchoGoesOnceItsReplyWasDueWithAQuarterOfRoom)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0123 + 1, 500);
    const QByteArray probe = ModbusFrame::readRequest(1, 0x0123 + 1, 1);
    const QByteArray earlier = ModbusFrame::writeSingleRequest(1, 0x0200 + 1, 7);
    const struct
    {
        const char* name;
        qint64 readMs;   // the drive's time for reads
        qint64 writeMs;  // ... and for writes
        qint64 replyAfterDueMs;
        bool read;
    } cases[] = {
        {"reads slower, the reply a millisecond before it was due", 100, 3, -1, false},
        {"reads slower, the reply a millisecond after", 100, 3, 1, true},
        {"writes slower, the reply a millisecond before it was due", 3, 100, -1, false},
        {"writes slower, the reply a millisecond after", 3, 100, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        qint64 dueUs = -1;
        line = [&](int, const QByteArray& f) {
            std::vector<Back> back{{0, f}};
            if (f == write) {
                const RetransmissionTimer& reads = wire->ReadTimer();
                const RetransmissionTimer& writes = wire->WriteTimer();
                const qint64 usual =
                    qMax(bounds::usualMs(writes, bounds::WRITE_CHARS), bounds::usualMs(reads, bounds::WRITE_CHARS));
                const qint64 room = qMax(bounds::roomMs(writes), bounds::roomMs(reads));
                dueUs = time.NowUs() + (usual + room + WireLink::CLOCK_ROOM_MS + WireLink::SEND_DELAY_MS) * MS;
                back.push_back({dueUs + c.replyAfterDueMs * MS - time.NowUs(), f});
            } else if (f == probe) {
                back.push_back({c.readMs * MS, ModbusFrame::readReply(1, {7})});
            } else {
                back.push_back({(f[1] == 0x03 ? c.readMs : c.writeMs) * MS, replyTo(f)});
            }
            return back;
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes, {100, 101, 102}, 1000));
        send(earlier);
        runMs(1500);
        ASSERT_EQ(replies, QList<QByteArray>{earlier});
        replies.clear();
        send(write);
        runMs(3000);
        EXPECT_EQ(replies, QList<QByteArray>{write});
        EXPECT_EQ(sendsOf(write), 1);
        ASSERT_EQ(sendsOf(probe), c.read ? 1 : 0);
        if (c.read) {
            EXPECT_EQ(sentAtUs(probe).front(), dueUs);
        }
        EXPECT_EQ(gaveUp, 0);
    }
}

// A request given up may still be answered late: here the drive answers
// its last send 1.5 s after it went out. Asked again at once, a read joins
// its frame and goes out at once: a reply to any of its sends answers the
// same question. A write never joins: sent again it is carried out again,
// and only its own send's reply confirms it. It waits for the late reply to
// the sends given up, which answers them and nothing else; the drive never
// gets it again, and it is not reported done. Were a write to join, that
// late reply would report done the write asked again, which the drive
// never got.
TEST_F(WireRules, ARequestAskedAgainAfterItWasGivenUpJoinsItsFrameOnlyWhenARead)
{
    constexpr qint64 LATE_REPLY_MS = 1500;
    const struct
    {
        const char* name;
        QByteArray frame;
        bool joins;
    } cases[] = {
        {"a read", ModbusFrame::readRequest(1, 80, 1), true},
        {"a single write", ModbusFrame::writeSingleRequest(1, 80, 5), false},
        {"a block write", ModbusFrame::writeMultipleRequest(1, 80, {5, 6}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = drive(2 * MS);
        // A read and writes of either kind answered: the drive's times are
        // known.
        for (const QByteArray& f : {ModbusFrame::readRequest(1, 10, 1), ModbusFrame::writeSingleRequest(1, 11, 1),
                                    ModbusFrame::writeMultipleRequest(1, 12, {1, 2})}) {
            send(f);
            runMs(100);
        }
        ASSERT_EQ(replies.size(), 3);
        replies.clear();
        line = [&](int, const QByteArray& f) {
            const int n = sendsOf(f);
            if (n == WireLink::REPLY_ATTEMPTS)
                return std::vector<Back>{{LATE_REPLY_MS * MS, replyTo(f)}};
            if (n < WireLink::REPLY_ATTEMPTS || !c.joins)
                return std::vector<Back>{};
            return std::vector<Back>{{2 * MS, replyTo(f)}};
        };
        qint64 gaveUpAtUs = -1;
        next = [&] {
            if (gaveUpAtUs < 0) {
                gaveUpAtUs = time.NowUs();
                send(c.frame);
            }
        };
        send(c.frame);
        runMs(10000);
        const std::vector<qint64> at = sentAtUs(c.frame);
        ASSERT_GT(at.size(), size_t(WireLink::REPLY_ATTEMPTS));
        const qint64 lateReplyUs = at[WireLink::REPLY_ATTEMPTS - 1] + LATE_REPLY_MS * MS;
        if (c.joins) {
            EXPECT_EQ(replies, QList<QByteArray>{replyTo(c.frame)});
            EXPECT_EQ(gaveUp, 1);
            EXPECT_EQ(at[WireLink::REPLY_ATTEMPTS], gaveUpAtUs + WireLink::SEND_DELAY_MS * MS);
        } else {
            EXPECT_TRUE(replies.isEmpty()) << "the late reply to a send given up reported the write done";
            EXPECT_EQ(gaveUp, 2);
            EXPECT_GT(at[WireLink::REPLY_ATTEMPTS], lateReplyUs);
        }
    }
}

} // namespace
