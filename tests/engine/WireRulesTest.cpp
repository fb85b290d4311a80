// The wire layer's rules, each against the line fault it answers, in a time
// of the test's own: the test plays the line and the drive, to the
// millisecond. The rules are listed in docs/WIRE_LINK.md.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/WireLink.h"
#include "platform/MSComm.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr qint64 MS = 1000;

QByteArray pduOf(const QByteArray& frame)
{
    return frame.mid(1, frame.size() - 3);
}

// Every register holds a value of its own, so a reply shows which register
// it was read from.
int valueOf(int reg)
{
    return (0x4000 + 7 * reg) & 0xFFFF;
}

// The drive's sound reply to a request frame.
QByteArray replyTo(const QByteArray& request)
{
    const int reg = ((quint8(request[2]) << 8) | quint8(request[3])) + 1;
    if (request[1] == 0x03) {
        QList<int> words;
        for (int i = 0; i < ((quint8(request[4]) << 8) | quint8(request[5])); ++i)
            words << valueOf(reg + i);
        return ModbusFrame::readReply(quint8(request[0]), words);
    }
    if (request[1] == 0x06)
        return request;
    return ModbusFrame::withCrc(request.left(6));
}

QByteArray withBadCrc(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

class WireRules : public ::testing::Test
{
protected:
    // What the line does with one frame the master sends: the bytes that
    // come back, each after its delay from the send.
    struct Back
    {
        qint64 afterUs;
        QByteArray bytes;
    };
    using Line = std::function<std::vector<Back>(int send, const QByteArray& frame)>;

    void SetUp() override { open("115200,N,8,1"); }

    void open(const char* settings)
    {
        next = nullptr;
        wire.reset();
        comm.reset();
        auto virtualLine = std::make_unique<VirtualLine>(time, QStringLiteral("/virtual/ttyS0"));
        m_line = virtualLine.get();
        comm = std::make_unique<CMSComm>(nullptr, std::move(virtualLine));
        comm->SetPortName(QStringLiteral("/virtual/ttyS0"));
        ASSERT_TRUE(comm->SetSettings(QString::fromLatin1(settings)));
        comm->SetInputMode(1);
        comm->SetRThreshold(1);
        ASSERT_TRUE(comm->SetPortOpen(true));
        wire = std::make_unique<WireLink>(*comm, &time);
        QObject::connect(wire.get(), &WireLink::ReplyReceived, [this](const QByteArray& r) {
            replies << r;
            answeredAtUs << time.NowUs();
            if (next)
                next();
        });
        QObject::connect(wire.get(), &WireLink::ExceptionReceived, [this](int function, int code) {
            exceptions << std::pair(function, code);
            if (next)
                next();
        });
        QObject::connect(wire.get(), &WireLink::GaveUp, [this] {
            ++gaveUp;
            if (next)
                next();
        });
        QObject::connect(wire.get(), &WireLink::LineLost, [this] { ++lineLost; });
        m_line->SetWriteHandler([this](const QByteArray& frame) {
            const int send = static_cast<int>(sent.size());
            sent.push_back({time.NowUs(), frame});
            if (line)
                for (const Back& b : line(send, frame))
                    m_line->FeedAt(time.NowUs() + b.afterUs, b.bytes);
        });
    }

    // A drive that answers every request after delayUs, on a line that
    // hands its bytes on at once.
    static Line drive(qint64 delayUs)
    {
        return [delayUs](int, const QByteArray& f) { return std::vector<Back>{{delayUs, replyTo(f)}}; };
    }

    bool send(const QByteArray& frame) { return wire->Send(pduOf(frame)); }
    void runMs(qint64 ms) { ASSERT_TRUE(time.runUntil(time.NowUs() + ms * MS)); }
    // Reads of the registers in turn, each as soon as the one before was
    // answered or given up, n in all.
    void chainReads(std::vector<int> registers, int count = 1)
    {
        auto left = std::make_shared<std::vector<int>>(std::move(registers));
        next = [this, left, count] {
            if (left->empty())
                return;
            const int reg = left->front();
            left->erase(left->begin());
            send(ModbusFrame::readRequest(1, reg, count));
        };
        next();
    }
    // The registers read by the replies taken, in order.
    std::vector<int> valuesTaken() const
    {
        std::vector<int> v;
        for (const QByteArray& r : replies)
            v.push_back(ModbusFrame::replyWords(r).value(0));
        return v;
    }
    int sendsOf(const QByteArray& frame) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.second == frame;
        return n;
    }

    VirtualTime time;
    std::unique_ptr<CMSComm> comm;
    std::unique_ptr<WireLink> wire;
    Line line;
    std::function<void()> next;
    std::vector<std::pair<qint64, QByteArray>> sent;
    QList<QByteArray> replies;
    QList<qint64> answeredAtUs;
    QList<std::pair<int, int>> exceptions;
    int gaveUp = 0;
    int lineLost = 0;

private:
    VirtualLine* m_line = nullptr;
};

// A port that hands bytes on at once (a drive's own USB port, a network
// gateway, a simulator on a virtual port pair) brings the reply sooner
// than its wire time at the set baud rate: it answers its send all the same.
TEST_F(WireRules, AReplyAnswersItsSendHoweverSoonItCame)
{
    for (const char* settings : {"9600,N,8,1", "115200,N,8,1"}) {
        SCOPED_TRACE(settings);
        open(settings);
        replies.clear();
        sent.clear();
        line = drive(0);
        const QByteArray read = ModbusFrame::readRequest(1, 7710, 1);
        const QByteArray write = ModbusFrame::writeSingleRequest(1, 102, 5000);
        const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
        for (const QByteArray& f : {read, write, block}) {
            ASSERT_TRUE(send(f));
            runMs(2000);
        }
        EXPECT_EQ(replies, (QList<QByteArray>{replyTo(read), replyTo(write), replyTo(block)}));
        EXPECT_EQ(sent.size(), 3u) << "a request went out again";
        EXPECT_EQ(gaveUp, 0);
    }
}

// The wait for an answer follows the drive: a second until a reply has
// been measured, then about a quarter of a second for a prompt drive, so
// that a lost reply costs little; a request answered on its second send
// lets the next one go at once; the link never gives up on it.
TEST_F(WireRules, ALostReplyToAPromptDriveCostsAQuarterOfASecond)
{
    line = [](int send, const QByteArray& f) {
        if (send == 0 || send == 30)
            return std::vector<Back>{};  // lost
        return std::vector<Back>{{2 * MS, replyTo(f)}};
    };
    std::vector<int> regs;
    for (int i = 0; i < 40; ++i)
        regs.push_back(100 + i);
    chainReads(regs);
    runMs(10000);
    ASSERT_EQ(replies.size(), 40);
    EXPECT_EQ(gaveUp, 0);
    // The first read, nothing measured yet: a second.
    const qint64 first = sent[1].first - sent[0].first;
    EXPECT_GE(first, WireLink::REPLY_WAIT_MAX_MS * MS);
    EXPECT_LT(first, (WireLink::REPLY_WAIT_MAX_MS + 50) * MS);
    // After 28 prompt replies: the floor.
    const qint64 later = sent[31].first - sent[30].first;
    EXPECT_GE(later, WireLink::REPLY_WAIT_MIN_MS * MS);
    EXPECT_LT(later, (WireLink::REPLY_WAIT_MIN_MS + 50) * MS);
    // The next read, of the same shape, waits for the lost reply only for
    // about the drive's reply time after the resend, not a second.
    EXPECT_LT(sent[32].first - sent[31].first, (WireLink::REPLY_SPREAD_MS + WireLink::SEND_DELAY_MS + 10) * MS);
}

// Reads answered in a few milliseconds and writes in a few hundred: the
// two are timed apart, so a slow write never sends a read again later and
// a prompt read never makes a write go out twice.
TEST_F(WireRules, ReadsAndWritesAreTimedApart)
{
    line = [](int, const QByteArray& f) {
        return std::vector<Back>{{(f[1] == 0x03 ? 2 : 300) * MS, replyTo(f)}};
    };
    int reg = 0;
    next = [&] {
        ++reg;
        if (reg > 30)
            return;
        send(reg % 3 == 0 ? ModbusFrame::writeSingleRequest(1, reg, reg) : ModbusFrame::readRequest(1, reg, 1));
    };
    next();
    runMs(20000);
    EXPECT_EQ(replies.size(), 30);
    EXPECT_EQ(sent.size(), 30u) << "a request went out again";
    EXPECT_EQ(wire->ReadTimer().TimeoutMs(), WireLink::REPLY_WAIT_MIN_MS);
    EXPECT_GE(wire->WriteTimer().TimeoutMs(), 800);
}

// Two-wire adapters hand back every frame they send, not always cleanly:
// the echo is judged on every frame, found after stray bytes or missing
// its first byte, and never taken for a reply. A write the drive refused
// is reported refused; a write it never got is never reported done; reads
// are answered as on a clean line.
TEST_F(WireRules, AnEchoNeverConfirmsAWriteTheDriveRefusedOrNeverGot)
{
    enum class Drive { Refuses, NeverGetsWrites, Answers };
    struct Echo
    {
        const char* name;
        // The bytes that come back as frame `send` goes out.
        std::function<QByteArray(int send, const QByteArray& frame)> echo;
    };
    const Echo echoes[] = {
        {"every echo after a 00", [](int, const QByteArray& f) { return QByteArray(1, '\0') + f; }},
        {"the first frame not echoed", [](int s, const QByteArray& f) { return s == 0 ? QByteArray() : f; }},
        {"the first echo missing its first byte", [](int s, const QByteArray& f) { return s == 0 ? f.mid(1) : f; }},
        {"ff before every third echo",
         [](int s, const QByteArray& f) { return s % 3 == 1 ? QByteArray(1, '\xff') + f : f; }},
        {"every echo cut short after four bytes", [](int, const QByteArray& f) { return f.left(4); }},
    };
    for (const Drive kind : {Drive::Refuses, Drive::NeverGetsWrites, Drive::Answers}) {
        for (const Echo& e : echoes) {
            SCOPED_TRACE(testing::Message() << e.name << ", drive " << int(kind));
            open("115200,N,8,1");
            replies.clear();
            exceptions.clear();
            gaveUp = 0;
            sent.clear();
            line = [&](int s, const QByteArray& f) {
                std::vector<Back> back;
                const QByteArray echo = e.echo(s, f);
                if (!echo.isEmpty())
                    back.push_back({0, echo});
                const bool write = f[1] != 0x03;
                if (!write || kind == Drive::Answers)
                    back.push_back({3 * MS, replyTo(f)});
                else if (kind == Drive::Refuses)
                    back.push_back({3 * MS, ModbusFrame::exceptionReply(1, f[1], 3)});
                return back;
            };
            // The identification, then seven single writes, each after a read,
            // and a last read.
            int step = 0;
            next = [&] {
                ++step;
                if (step > 15)
                    return;
                send(step % 2 == 1 ? ModbusFrame::readRequest(1, 7710 + step, 1)
                                   : ModbusFrame::writeSingleRequest(1, 200 + step, 1000 + step));
            };
            send(ModbusFrame::readRequest(1, 7710, 1));
            runMs(60000);
            int readsTaken = 0;
            int writesTaken = 0;
            for (const QByteArray& r : replies)
                (r[1] == 0x03 ? readsTaken : writesTaken)++;
            EXPECT_EQ(readsTaken, 9);
            switch (kind) {
            case Drive::Refuses:
                EXPECT_EQ(writesTaken, 0);
                EXPECT_EQ(exceptions.size(), 7);
                EXPECT_EQ(gaveUp, 0);
                break;
            case Drive::NeverGetsWrites:
                EXPECT_EQ(writesTaken, 0);
                EXPECT_EQ(gaveUp, 7);
                for (int w = 2; w <= 14; w += 2)
                    EXPECT_LE(sendsOf(ModbusFrame::writeSingleRequest(1, 200 + w, 1000 + w)),
                              WireLink::REPLY_ATTEMPTS);
                break;
            case Drive::Answers:
                EXPECT_EQ(writesTaken, 7);
                EXPECT_EQ(gaveUp, 0);
                break;
            }
            EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
        }
    }
}

// On a line that does not echo, a block write's reply (the start of its
// frame with a CRC of its own) and a single write's (its frame) never make
// the line look echoing: each write is answered once.
TEST_F(WireRules, AWritesReplyIsNoEcho)
{
    line = drive(3 * MS);
    const QByteArray read = ModbusFrame::readRequest(1, 101, 2);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {64, 1});
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 327, 64);
    for (const QByteArray& f : {read, block, write, write, block, write}) {
        ASSERT_TRUE(send(f));
        runMs(1500);
    }
    EXPECT_EQ(replies.size(), 6);
    EXPECT_EQ(sent.size(), 6u) << "a write went out again";
    EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
}

// A read of one register at address 0x02DF from node 0xC9: the first seven
// bytes of its frame make a sound reply (value 0xDF00). Coming back as our
// echo they are never taken for the reply; on a line that does not echo,
// where the drive's reply is those very bytes, they are the reply.
TEST_F(WireRules, TheStartOfOurFrameThatLooksLikeAReplyIsOnlyTakenWhereTheLineDoesNotEcho)
{
    wire->SetNodeAddress(0xC9);
    const QByteArray read = ModbusFrame::readRequest(0xC9, 0x02DF + 1, 1);
    ASSERT_EQ(read.left(7), ModbusFrame::readReply(0xC9, {0xDF00}));
    const QByteArray other = ModbusFrame::readRequest(0xC9, 100, 1);
    for (const bool echoes : {true, false}) {
        SCOPED_TRACE(echoes ? "echoing line" : "line without echo");
        open("9600,N,8,1");
        wire->SetNodeAddress(0xC9);
        replies.clear();
        sent.clear();
        gaveUp = 0;
        line = [&](int, const QByteArray& f) {
            std::vector<Back> back;
            if (echoes)
                back.push_back({0, f});
            back.push_back({5 * MS, f == read ? ModbusFrame::readReply(0xC9, {0x1234}) : replyTo(f)});
            if (!echoes && f == read)
                back.back().bytes = read.left(7);
            return back;
        };
        for (const QByteArray& f : {other, read, other}) {
            ASSERT_TRUE(send(f));
            runMs(1500);
        }
        ASSERT_EQ(replies.size(), 3);
        EXPECT_EQ(ModbusFrame::replyWords(replies[1]).value(0), echoes ? 0x1234 : 0xDF00);
        EXPECT_EQ(sent.size(), 3u) << "a read went out again";
        EXPECT_EQ(gaveUp, 0);
    }
}

// Bytes that look like a spoiled reply (another node's frame of the
// reply's length, noise, our own echo) before a drive that answers in
// 50 ms answer nothing: the read never goes out again, and each reply is
// its own request's.
TEST_F(WireRules, BytesThatAreNoReplyFromOurNodeCostNoResend)
{
    const struct
    {
        const char* name;
        std::function<QByteArray(const QByteArray& frame)> before;
    } cases[] = {
        {"another node's frame of the reply's length",
         [](const QByteArray&) { return ModbusFrame::readReply(2, {0x1234}); }},
        {"noise of the reply's length", [](const QByteArray&) { return QByteArray::fromHex("55aa55aa55aa55"); }},
        {"our echo", [](const QByteArray& f) { return f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        replies.clear();
        sent.clear();
        line = [&](int, const QByteArray& f) {
            return std::vector<Back>{{1 * MS, c.before(f)}, {50 * MS, replyTo(f)}};
        };
        chainReads({11, 12, 13, 14, 15, 16, 17, 18});
        runMs(5000);
        EXPECT_EQ(sent.size(), 8u);
        EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(11), valueOf(12), valueOf(13), valueOf(14), valueOf(15),
                                                   valueOf(16), valueOf(17), valueOf(18)}));
    }
}

// Our echo behind another node's frame, from a drive slow to answer: the
// echo of a block write and of a read whose frame begins like its reply
// (one register at 0x0200: byte count 2) is no spoiled reply; each request
// goes out once and is answered.
TEST_F(WireRules, OurEchoBehindAnotherNodesFrameIsNoSpoiledReply)
{
    const QByteArray otherNode = ModbusFrame::readReply(0x48, {0x445A, 0x73A7, 0xF477, 0x3488, 0x4FB7, 0x38E3});
    const QByteArray read = ModbusFrame::readRequest(1, 0x0200 + 1, 1);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 0x0190 + 1, {0x6877, 0x20C5, 0x6FC0, 0xD1B4});
    ASSERT_EQ(read[2], 2);
    line = [&](int, const QByteArray& f) {
        return std::vector<Back>{{0, otherNode + f}, {300 * MS, replyTo(f)}};
    };
    const QList<QByteArray> requests{read, block, read, block, block, read};
    for (const QByteArray& f : requests) {
        ASSERT_TRUE(send(f));
        runMs(2500);
    }
    EXPECT_EQ(sent.size(), 6u) << "a request went out again";
    EXPECT_EQ(replies.size(), 6);
    EXPECT_EQ(gaveUp, 0);
    EXPECT_EQ(ModbusFrame::replyWords(replies.value(0)).value(0), valueOf(0x0200 + 1));
}

// A request that went out twice, and one reply came: the reply to its other
// send is dropped, never taken by the next request of the same shape; the
// frame waits for it about as long as the drive takes, not a second.
TEST_F(WireRules, AReplyToTheOtherSendIsNeverTakenByTheNextRequest)
{
    const struct
    {
        const char* name;
        std::function<QByteArray(const QByteArray& reply)> first;
    } cases[] = {
        // Our node's reply, spoiled at once: the read goes out again.
        {"a spoiled reply from our node", [](const QByteArray& r) { return withBadCrc(r); }},
        // Another node's frame holding bytes that begin like our node's
        // refusal: taken for a spoiled reply, the read goes out again.
        {"another node's frame", [](const QByteArray&) { return QByteArray::fromHex("ac030183000965"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        replies.clear();
        sent.clear();
        // Replies in 60 ms; read 5's first send gets those bytes after 1 ms,
        // then the drive's replies to both its sends come.
        line = [&](int send, const QByteArray& f) {
            if (send == 4)
                return std::vector<Back>{{1 * MS, c.first(replyTo(f))}, {60 * MS, replyTo(f)}};
            return std::vector<Back>{{60 * MS, replyTo(f)}};
        };
        chainReads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        runMs(5000);
        std::vector<int> expected;
        for (int reg = 1; reg <= 10; ++reg)
            expected.push_back(valueOf(reg));
        EXPECT_EQ(valuesTaken(), expected);
        EXPECT_EQ(sendsOf(ModbusFrame::readRequest(1, 5, 1)), 2);
        // Read 6 went once the reply to the resend of read 5 had come.
        EXPECT_LT(sent[6].first - sent[5].first, 200 * MS);
    }
}

// A read cut off (going offline) whose reply comes late, up to two seconds
// after: a read of the same shape waits for it and takes its own; a read
// of another shape goes at once.
TEST_F(WireRules, ALateReplyToACutOffReadIsDropped)
{
    const QByteArray cut = ModbusFrame::readRequest(1, 300, 1);
    line = [&](int send, const QByteArray& f) {
        return std::vector<Back>{{(send == 0 ? 1800 : 3) * MS, replyTo(f)}};
    };
    send(cut);
    runMs(100);
    wire->Cancel();
    chainReads({500, 501}, 2);  // another shape
    runMs(300);
    EXPECT_EQ(sent.size(), 3u);
    chainReads({7710});  // the same shape
    runMs(4000);
    EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(500), valueOf(501), valueOf(7710)}));
    EXPECT_GT(sent.back().first, sent[0].first + 1800 * MS);
}

// Many ports hand a reply on in bursts: a pause inside it shorter than the
// cut-short quiet costs nothing; a reply that stops short and stays quiet
// is read again.
TEST_F(WireRules, APauseInsideAReplyIsNoCut)
{
    line = [](int send, const QByteArray& f) {
        const QByteArray r = replyTo(f);
        if (send == 0)
            return std::vector<Back>{{2 * MS, r.left(3)}, {150 * MS, r.mid(3)}};
        if (send == 1)
            return std::vector<Back>{{2 * MS, r.left(3)}};
        return std::vector<Back>{{2 * MS, r}};
    };
    chainReads({20, 21});
    runMs(3000);
    EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(20), valueOf(21)}));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].second, sent[1].second);
    EXPECT_GE(sent[2].first - sent[1].first, WireLink::CUT_SHORT_QUIET_MS * MS);
}

} // namespace
