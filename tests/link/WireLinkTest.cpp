// The wire layer on its own, against the simulated drive: framing, the
// reply check, exception replies, the time-out with its bounded resend,
// late replies, the quiet line before every send and the loss of the line.
// The test stands where the engine stands: it hands the link a request's
// function and data and listens to what the link reports.
//
// On a real line a busy machine may hold any reply up past the link's
// time-out, and the request then goes out again: no test here counts the
// sends against a fixed number. Each asks the drive's log why every send
// of a frame right after the same frame went out (ResendLog.h), compares
// the requests with such sends folded into one, and waits for events (a
// reply, the drive having answered all it got), never for a time. The
// exact sends and waits of the link's rules are played in the test's own
// time by WireRules.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

#include "link/WireLink.h"
#include "platform/MSComm.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/ResendLog.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"

using namespace std::chrono_literals;

namespace {

using Clock = SimulatedDrive::Clock;
using Fault = SimulatedDrive::Fault;

// What the owner hands the link: the request without its node and CRC.
QByteArray pduOf(const QByteArray& frame)
{
    return frame.mid(1, frame.size() - 3);
}

// The frame with its body changed and a sound CRC again.
QByteArray reframed(QByteArray frame, const std::function<void(QByteArray&)>& change)
{
    frame.chop(2);
    change(frame);
    return ModbusFrame::withCrc(frame);
}

QByteArray withBadCrc(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Every register of the drive holds a value of its own, so a reply shows
// which register it was read from.
int valueOf(int reg)
{
    return 0x4000 + 7 * reg;
}

class Wire : public ::testing::Test
{
protected:
    void SetUp() override { start("115200,N,8,1"); }

    // A new drive on a new line with these settings, the port opened as the
    // online command opens it.
    void start(const char* settings)
    {
        if (comm.GetPortOpen())
            comm.SetPortOpen(false);
        SimulatedDrive::Options options;
        options.settings = QString::fromLatin1(settings);
        drive.reset();  // its line is closed before the next is made
        drive = std::make_unique<SimulatedDrive>(options);
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        for (int reg = 1; reg <= 200; ++reg)
            drive->setRegister(reg, valueOf(reg));
        comm.SetInputMode(1);
        comm.SetRThreshold(1);
        comm.SetInputLen(0);
        ASSERT_TRUE(comm.SetSettings(options.settings));
        openLine(drive->portPath());
        if (!wire) {
            wire = std::make_unique<WireLink>(comm);
            QObject::connect(wire.get(), &WireLink::ReplyReceived, [this](const QByteArray& r) { replies << r; });
            QObject::connect(wire.get(), &WireLink::ExceptionReceived,
                             [this](int function, int code) { exceptions << std::pair(function, code); });
            QObject::connect(wire.get(), &WireLink::DriveHeard, [this](int n) { bytesTaken += n; });
            QObject::connect(wire.get(), &WireLink::GaveUp, [this] { ++gaveUp; });
            QObject::connect(wire.get(), &WireLink::LineLost, [this] { ++lineLost; });
        }
    }

    void openLine(const QString& path)
    {
        comm.SetPortName(path);
        ASSERT_TRUE(comm.SetPortOpen(true)) << qPrintable(comm.LastError());
    }

    void TearDown() override
    {
        wire.reset();
        comm.SetPortOpen(false);
        drive.reset();
    }

    // Forgets what was heard and sent so far.
    void clear()
    {
        replies.clear();
        exceptions.clear();
        bytesTaken = gaveUp = lineLost = 0;
        drive->clearLog();
    }

    std::vector<QByteArray> requests() const
    {
        std::vector<QByteArray> r;
        for (const SimulatedDrive::Frame& f : drive->requests())
            r.push_back(f.bytes);
        return r;
    }

    // The requests, each frame sent again right after itself counted once.
    std::vector<QByteArray> requestsOnce() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& f : requests()) {
            if (r.empty() || r.back() != f)
                r.push_back(f);
        }
        return r;
    }

    // Waits until the drive has answered every request it got (replies it
    // dropped by a fault count): no reply of theirs is still to come.
    bool allAnswered()
    {
        return spinUntil([&] {
            const std::vector<SimulatedDrive::Frame> frames = drive->frames();
            for (const SimulatedDrive::Frame& f : frames) {
                if (f.isRequest && !f.dropped && !f.bytes.isEmpty() && quint8(f.bytes[0]) == drive->nodeAddress()
                    && !ResendLog::replyTo(frames, f.request))
                    return false;
            }
            return true;
        });
    }

    // Whether a reply came after the master had sent on (a reply late on a
    // busy machine): then the request went out again, and what it may
    // legitimately have cost beyond that is judged apart.
    bool aReplyCameLate() const { return ResendLog::overtakenReplies(*drive) > 0; }

    // Bytes of the drive's replies that reached the master.
    int replyBytesLogged() const
    {
        int n = 0;
        for (const SimulatedDrive::Frame& f : drive->replies())
            n += int(f.bytes.size());
        return n;
    }

    // The bytes the link counted as our drive's: those of the replies it
    // took; with a reply that came late, at most every byte of our node's
    // replies that reached the master (less `foreign` of another node's).
    void expectBytesTaken(qint64 taken, int credited, int foreign = 0) const
    {
        if (!aReplyCameLate()) {
            EXPECT_EQ(taken, credited);
            return;
        }
        EXPECT_GE(taken, credited);
        EXPECT_LE(taken, replyBytesLogged() - foreign);
    }

    bool send(const QByteArray& frame) { return wire->Send(pduOf(frame)); }

    // The reply time-out of a request like this one (scheduled, then
    // withdrawn before it goes out).
    int timeoutOf(const QByteArray& frame)
    {
        if (!send(frame))
            return 0;
        const int ms = wire->ReplyTimeoutMs();
        wire->Cancel();
        return ms;
    }

    // The first request of the log put on the line while a reply was on it
    // or within the quiet delay after one, described; empty when none was.
    QString firstSendIntoABusyLine() const
    {
        // The link's clock counts whole milliseconds.
        const auto quiet = std::chrono::milliseconds(WireLink::SEND_DELAY_MS) - 1500us;
        const std::vector<SimulatedDrive::Frame> frames = drive->frames();
        for (const SimulatedDrive::Frame& request : frames) {
            if (!request.isRequest)
                continue;
            for (const SimulatedDrive::Frame& reply : frames) {
                if (reply.isRequest || reply.bytes.isEmpty())
                    continue;
                const Clock::time_point begin = reply.delivered - drive->wireTime(int(reply.bytes.size()));
                if (request.sent > begin && request.sent < reply.delivered + quiet)
                    return QStringLiteral("%1 sent %2 ms after the end of reply %3")
                        .arg(QString::fromLatin1(request.bytes.toHex(' ')))
                        .arg(ms(request.sent - reply.delivered))
                        .arg(QString::fromLatin1(reply.bytes.toHex(' ')));
            }
        }
        return {};
    }

    CMSComm comm;
    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<WireLink> wire;

    QList<QByteArray> replies;
    QList<std::pair<int, int>> exceptions;
    int bytesTaken = 0;
    int gaveUp = 0;
    int lineLost = 0;
};

TEST_F(Wire, AGoodReplyIsDeliveredWholeAndOnce)
{
    const QByteArray blockWrite = ModbusFrame::writeMultipleRequest(17, 70, {1, -2, 3});
    QList<int> first97;
    for (int reg = 1; reg <= 97; ++reg)
        first97 << valueOf(reg);
    const struct
    {
        const char* name;
        int node;
        QByteArray request;
        QByteArray reply;
    } cases[] = {
        {"read of three registers", 1, ModbusFrame::readRequest(1, 40, 3),
         ModbusFrame::readReply(1, {valueOf(40), valueOf(41), valueOf(42)})},
        {"read of 97 registers, the longest reply taken", 1, ModbusFrame::readRequest(1, 1, 97),
         ModbusFrame::readReply(1, first97)},
        {"single write, node 247", 247, ModbusFrame::writeSingleRequest(247, 60, 0xBEEF),
         ModbusFrame::writeSingleRequest(247, 60, 0xBEEF)},
        {"block write, node 17", 17, blockWrite, ModbusFrame::withCrc(blockWrite.left(6))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        drive->setNodeAddress(c.node);
        wire->SetNodeAddress(c.node);
        const qint64 countBefore = wire->ReplyByteCount();
        ASSERT_TRUE(send(c.request));
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
        // Nothing more comes of it: a read sent once the link is free gets
        // its own reply, and nothing came between the two (the link sends
        // nothing while a reply to an earlier send may still come).
        const QByteArray next = ModbusFrame::readRequest(c.node, 199, 1);
        const QByteArray nextReply = ModbusFrame::readReply(c.node, {valueOf(199)});
        ASSERT_TRUE(send(next));
        ASSERT_TRUE(spinUntil([&] { return replies.size() >= 2; }));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(requestsOnce(), (std::vector<QByteArray>{c.request, next}));
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        EXPECT_EQ(replies, (QList<QByteArray>{c.reply, nextReply}));
        EXPECT_TRUE(exceptions.isEmpty());
        EXPECT_EQ(gaveUp + lineLost, 0);
        // Every byte of our node's replies counts: those of a reply to a
        // send that went out again, having come late, as well.
        expectBytesTaken(bytesTaken, int(c.reply.size() + nextReply.size()));
        EXPECT_EQ(wire->ReplyByteCount() - countBefore, bytesTaken);
    }
    EXPECT_EQ(drive->registerValue(60), 0xBEEF);
    EXPECT_EQ(drive->registerValue(71), 0xFFFE);
}

// A reply spoiled in one of these ways is not taken; the same frame goes
// out again after the reply time-out and its sound reply is taken once.
TEST_F(Wire, AReplyThatIsNoAnswerIsNotCredited)
{
    wire->SetReplyWaitMaxMs(150);
    const QByteArray read = ModbusFrame::readRequest(1, 40, 3);
    const QByteArray good = ModbusFrame::readReply(1, {valueOf(40), valueOf(41), valueOf(42)});
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 50, 1234);
    const struct
    {
        const char* name;
        QByteArray request;
        QByteArray reply;  // the sound reply to the resend
        Fault fault;
        bool ourNode;      // its bytes come from our node
    } cases[] = {
        {"bad CRC", read, good, Fault::badCrc(), true},
        {"one byte short", read, good, Fault::truncated(1), true},
        {"no reply at all", read, good, Fault::silence(), true},
        {"from another node", read, good, Fault::noiseInstead(reframed(good, [](QByteArray& f) { f[0] = 2; })),
         false},
        {"another function", read, good, Fault::noiseInstead(reframed(good, [](QByteArray& f) { f[1] = 0x04; })),
         true},
        {"a byte count that is not the reply's", read, good,
         Fault::noiseInstead(reframed(good, [](QByteArray& f) { f[2] = 4; })), true},
        {"an exception reply with a bad CRC", read, good,
         Fault::noiseInstead(withBadCrc(ModbusFrame::exceptionReply(1, 0x03, 2))), true},
        {"a write's echo with another function", write, write,
         Fault::noiseInstead(reframed(write, [](QByteArray& f) { f[1] = 0x10; })), true},
        {"a write's echo one byte short", write, write, Fault::truncated(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        drive->queueFault(c.fault);
        ASSERT_TRUE(send(c.request));
        // The link gives up only where the resends' replies came late too.
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty() || gaveUp > 0; }));
        ASSERT_TRUE(allAnswered());
        // The reply with the fault answered nothing: the request went out
        // again, and only a sound reply was taken.
        const std::vector<QByteArray> sent = requests();
        EXPECT_GE(sent.size(), 2u);
        EXPECT_EQ(requestsOnce(), std::vector<QByteArray>{c.request});
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        EXPECT_EQ(replies, gaveUp > 0 ? QList<QByteArray>() : QList<QByteArray>{c.reply});
        EXPECT_TRUE(gaveUp == 0 || aReplyCameLate());
        EXPECT_TRUE(exceptions.isEmpty());
        EXPECT_EQ(lineLost, 0);
        // Another node's bytes are no sign of our drive.
        if (!c.ourNode) {
            expectBytesTaken(bytesTaken, gaveUp > 0 ? 0 : int(c.reply.size()), int(c.fault.bytes.size()));
        }
    }
}

// Noise on the line before every reply: each reply, intact after it, is
// taken at once, whether a silence parted the two on the line or they came
// together. The noise may even look like the start of a reply from our
// node, or of its refusal.
TEST_F(Wire, NoiseBeforeEveryReplyCostsNoResend)
{
    using namespace std::chrono_literals;
    const QByteArray read = ModbusFrame::readRequest(1, 40, 3);
    const QByteArray good = ModbusFrame::readReply(1, {valueOf(40), valueOf(41), valueOf(42)});
    const struct
    {
        const char* name;
        const char* settings;
        Fault fault;
    } cases[] = {
        {"noise, then 3.5 characters of silence (1.75 ms above 19200 baud)", "115200,N,8,1",
         Fault::noiseThenGap(QByteArray::fromHex("ff00a5"), 2ms)},
        {"noise, then 3.5 characters of silence at 9600 baud", "9600,N,8,1",
         Fault::noiseThenGap(QByteArray::fromHex("ff00a5"), 5ms)},
        {"noise glued to the reply", "115200,N,8,1", Fault::noiseBefore(QByteArray::fromHex("ff01"))},
        {"the first bytes of a reply from our node, then silence", "115200,N,8,1",
         Fault::noiseThenGap(good.left(5), 2ms)},
        {"the first bytes of a refusal from our node, glued to the reply", "115200,N,8,1",
         Fault::noiseBefore(QByteArray::fromHex("0183"))},
        {"a whole reply with a bad CRC, then silence", "115200,N,8,1",
         Fault::noiseThenGap(withBadCrc(good), 2ms)},
    };
    // Five reads of three registers each, from 40 on, one after the other.
    std::vector<QByteArray> reads;
    QList<QByteArray> goods;
    for (int i = 0; i < 5; ++i) {
        reads.push_back(ModbusFrame::readRequest(1, 40 + i, 3));
        goods << ModbusFrame::readReply(1, {valueOf(40 + i), valueOf(41 + i), valueOf(42 + i)});
    }
    ASSERT_EQ(reads[0], read);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.settings);
        clear();
        wire->SetReplyWaitMaxMs(150);
        drive->setPersistentFault(c.fault);
        // The owner sends the next read as soon as a reply has come.
        QObject context;
        QObject::connect(wire.get(), &WireLink::ReplyReceived, &context, [&] {
            if (replies.size() < 5)
                send(reads[size_t(replies.size())]);
        });
        ASSERT_TRUE(send(reads[0]));
        ASSERT_TRUE(spinUntil([&] { return replies.size() == 5 || gaveUp > 0; })) << replies.size() << " replies";
        ASSERT_TRUE(allAnswered());
        // No read went out again but where its reply came late.
        EXPECT_EQ(requestsOnce(), reads);
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive, [](const auto&) { return false; }), QString());
        EXPECT_EQ(replies, goods);
        EXPECT_TRUE(exceptions.isEmpty());
        EXPECT_EQ(gaveUp + lineLost, 0);
        // Every byte of the replies counts; of the noise at most what
        // looked like ours.
        const int resends = ResendLog::resends(*drive);
        EXPECT_GE(bytesTaken, 5 * good.size());
        EXPECT_LE(bytesTaken, (5 + resends) * (good.size() + c.fault.bytes.size()));
    }
}

TEST_F(Wire, AnExceptionReplyIsReportedAsSuch)
{
    drive->setInvalidRange(90, 99);
    const struct
    {
        const char* name;
        QByteArray request;
        int forced;  // the code the drive is made to answer with; 0: its own refusal
        std::pair<int, int> expected;
    } cases[] = {
        {"read of an address the drive has not", ModbusFrame::readRequest(1, 95, 2), 0, {0x03, 2}},
        {"single write refused", ModbusFrame::writeSingleRequest(1, 20, 5), 4, {0x06, 4}},
        {"block write refused", ModbusFrame::writeMultipleRequest(1, 20, {5, 6}), 1, {0x10, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        if (c.forced)
            drive->forceException(c.forced);
        ASSERT_TRUE(send(c.request));
        ASSERT_TRUE(spinUntil([&] { return !exceptions.isEmpty(); }));
        // Nothing more comes of it: a read sent once the link is free gets
        // its own reply, and nothing came between the two.
        const QByteArray next = ModbusFrame::readRequest(1, 199, 1);
        const QByteArray nextReply = ModbusFrame::readReply(1, {valueOf(199)});
        ASSERT_TRUE(send(next));
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(exceptions, (QList<std::pair<int, int>>{c.expected}));
        EXPECT_EQ(replies, QList<QByteArray>{nextReply});
        EXPECT_EQ(requestsOnce(), (std::vector<QByteArray>{c.request, next}));
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        expectBytesTaken(bytesTaken, 5 + int(nextReply.size()));
        EXPECT_EQ(gaveUp + lineLost, 0);
    }
}

TEST_F(Wire, ASilentDriveGetsTheSameFrameAgainUntilTheLinkGivesUp)
{
    wire->SetReplyWaitMaxMs(100);
    drive->setPersistentFault(Fault::silence());
    const QByteArray request = ModbusFrame::readRequest(1, 40, 3);
    const Clock::time_point sentAt = Clock::now();
    ASSERT_TRUE(send(request));
    const int timeout = wire->ReplyTimeoutMs();
    Clock::time_point gaveUpAt;
    QObject::connect(wire.get(), &WireLink::GaveUp, [&] { gaveUpAt = Clock::now(); });
    ASSERT_TRUE(spinUntil([&] { return gaveUp > 0; }));
    // After the last time-out nothing more goes out: once the drive
    // answers again, the next request is the first frame after the sends.
    drive->clearFaults();
    const QByteArray next = ModbusFrame::readRequest(1, 41, 1);
    ASSERT_TRUE(send(next));
    ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
    // The given-up request's sends, then the next (sent again only where
    // its reply came late).
    ASSERT_TRUE(allAnswered());
    std::vector<QByteArray> expected(WireLink::REPLY_ATTEMPTS, request);
    expected.push_back(next);
    std::vector<QByteArray> sent = ResendLog::requestsOnce(*drive, WireLink::REPLY_ATTEMPTS);
    sent.insert(sent.begin(), WireLink::REPLY_ATTEMPTS, request);
    EXPECT_EQ(sent, expected);
    const std::vector<QByteArray> all = requests();
    ASSERT_GE(all.size(), size_t(WireLink::REPLY_ATTEMPTS));
    EXPECT_EQ(std::vector<QByteArray>(all.begin(), all.begin() + WireLink::REPLY_ATTEMPTS),
              std::vector<QByteArray>(WireLink::REPLY_ATTEMPTS, request));
    EXPECT_EQ(gaveUp, 1);
    EXPECT_EQ(lineLost, 0);
    EXPECT_EQ(replies, QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(41)})});
    // Each send waits for its whole time-out (the exact waits are played in
    // the test's own time by WireRules). Here, on a real port, only the
    // master's own clock is read, and only for the least it takes: the
    // drive's thread may read a frame late on a busy machine.
    EXPECT_GE(ms(gaveUpAt - sentAt), WireLink::REPLY_ATTEMPTS * timeout - 5);
}

// The owner as the engine is: the next request goes out as soon as a reply
// has come, or after the link gave up. Every request reads one register,
// each the next of 40: the requests differ only in the register, their
// replies only in the value.
class Chain
{
public:
    // With a limit, the chain stops once that many requests were answered
    // or given up.
    explicit Chain(WireLink& wire, int limit = -1)
        : m_wire(wire)
        , m_limit(limit)
    {
        QObject::connect(&wire, &WireLink::ReplyReceived, &m_context, [this](const QByteArray& reply) {
            const QList<quint16> words = ModbusFrame::replyWords(reply);
            if (words.size() == 1 && words[0] == valueOf(m_register))
                ++credited;
            else
                wrong << QStringLiteral("register %1 got %2").arg(m_register).arg(words.value(0));
            next();
        });
        QObject::connect(&wire, &WireLink::GaveUp, &m_context, [this] {
            ++gaveUp;
            next();
        });
    }
    void next()
    {
        if (m_limit >= 0 && done() >= m_limit)
            return;
        m_register = m_register % 40 + 1;
        m_wire.Send(pduOf(ModbusFrame::readRequest(1, m_register, 1)));
    }

    // Requests answered or given up so far.
    int done() const { return credited + int(wrong.size()) + gaveUp; }

    int credited = 0;
    int gaveUp = 0;
    QStringList wrong;

private:
    WireLink& m_wire;
    int m_limit;
    QObject m_context;  // ends the connections with the chain
    int m_register = 0;
};

// A drive that answers later than the time-out, every time or now and
// then, is played to the millisecond by WireRules
// (ALateReplyIsNeverTakenForTheNextRequests): on a real line a busy
// machine could hold a reply past the late limit, beyond which the link
// cannot tell it from the next request's.

// A lossy line: every third reply spoiled or replaced. A reply from our
// node that came spoiled, or bytes of its length in its place (another
// node's frame, noise), send the read again as soon as the line is quiet,
// not after the time-out. Each costs one resend, and every value taken is
// its own register's.
TEST_F(Wire, AReplySpoiledOrReplacedCostsOneResend)
{
    const struct
    {
        const char* name;
        Fault fault;
    } cases[] = {
        {"bad CRC", Fault::badCrc()},
        {"from another node", Fault::otherNode()},
        {"one byte short", Fault::truncated(1)},
        {"cut after our node and function", Fault::truncated(5)},
        {"a refusal with a bad CRC", Fault::noiseInstead(withBadCrc(ModbusFrame::exceptionReply(1, 0x03, 2)))},
        {"as many bytes of noise as the reply", Fault::noiseInstead(QByteArray(7, '\xA5'))},
        {"its rest later than a reply cut short",
         Fault::split(4, std::chrono::milliseconds(WireLink::CUT_SHORT_QUIET_MS * 3 / 2))},
    };
    constexpr int reads = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        drive->setFaultPattern({Fault{}, Fault{}, c.fault});
        Chain chain(*wire, reads);
        chain.next();
        ASSERT_TRUE(spinUntil([&] { return chain.done() >= reads; }, 120000)) << chain.credited << " taken";
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(chain.wrong, QStringList());
        // Giving up takes every send's reply spoiled or late.
        EXPECT_TRUE(chain.gaveUp == 0 || aReplyCameLate()) << chain.gaveUp << " given up";
        EXPECT_EQ(int(requestsOnce().size()), reads);
        // Each spoiled reply sent its read out again, once: a send more
        // only where a reply came after the link had sent on.
        int spoiled = 0;
        for (const SimulatedDrive::Frame& reply : drive->replies())
            spoiled += reply.fault != SimulatedDrive::FaultKind::None;
        EXPECT_GE(spoiled, reads / 3);
        EXPECT_GE(ResendLog::resends(*drive), spoiled - ResendLog::overtakenReplies(*drive) - chain.gaveUp);
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        drive->clearFaults();
    }
}

// An adapter hands a reply on in bursts, or a busy machine reads it late:
// a pause inside a reply from our node, longer than the quiet delay, is no
// reply cut short. Each read goes out once and is answered.
TEST_F(Wire, AReplyHeldUpOnItsWayIsTakenWithoutAResend)
{
    wire->SetReplyWaitMaxMs(60000);
    drive->setPersistentFault(Fault::split(4, std::chrono::milliseconds(WireLink::CUT_SHORT_QUIET_MS / 2)));
    constexpr int reads = 10;
    Chain chain(*wire, reads);
    chain.next();
    ASSERT_TRUE(spinUntil([&] { return chain.done() >= reads; })) << chain.credited << " taken";
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(chain.wrong, QStringList());
    EXPECT_EQ(chain.gaveUp, 0);
    // Every read was answered by its own reply. Whether a read went out
    // again is not judged here: a busy machine may read the rest of a
    // reply later than the cut-short quiet after its start, which then is
    // a cut as the link sees it. WireRules.APauseInsideAReplyIsNoCut plays
    // the pause to the millisecond and counts the sends.
    EXPECT_EQ(int(requestsOnce().size()), reads);
}

// A two-wire adapter hands back every frame sent. A read shows it; each
// frame's echo is dropped: a write the drive refuses is reported refused,
// a write it never answers is never taken for done (the link reads the
// register back to tell its lone copy from the drive's), and reads and writes
// are answered as on a clean line. The echo is no sign of the drive. On a
// clean line a read shows that, and a single write's reply (the same bytes
// as the write) is taken.
TEST_F(Wire, OnAnEchoingLineNoFrameIsTakenForItsOwnReply)
{
    wire->SetReplyWaitMaxMs(150);
    const QByteArray read = ModbusFrame::readRequest(1, 40, 2);
    const QByteArray readReply = ModbusFrame::readReply(1, {valueOf(40), valueOf(41)});
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 50, 1234);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 60, {7, 8});
    const QByteArray blockReply = ModbusFrame::withCrc(block.left(6));

    // Clean line.
    ASSERT_TRUE(send(read));
    ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
    ASSERT_TRUE(send(write));
    ASSERT_TRUE(spinUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies.last(), write);

    // Echoing line, the port opened anew.
    drive->setEcho(true);
    comm.SetPortOpen(false);
    openLine(drive->portPath());
    clear();
    const auto exchange = [&](const QByteArray& request) {
        clear();
        if (!send(request))
            return false;
        return spinUntil([&] { return !replies.isEmpty() || !exceptions.isEmpty() || gaveUp > 0; });
    };
    ASSERT_TRUE(exchange(read));
    EXPECT_EQ(replies, QList<QByteArray>{readReply});
    EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
    EXPECT_EQ(bytesTaken, readReply.size());

    drive->refuseWrite(50, 1234, 4);
    ASSERT_TRUE(exchange(write));
    ASSERT_TRUE(allAnswered());
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_EQ(exceptions, (QList<std::pair<int, int>>{{0x06, 4}}));

    drive->refuseWrite(61, 8, 3);
    ASSERT_TRUE(exchange(block));
    ASSERT_TRUE(allAnswered());
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_EQ(exceptions, (QList<std::pair<int, int>>{{0x10, 3}}));
    drive->clearRefusedWrites();

    drive->setPersistentFault(Fault::silence());
    ASSERT_TRUE(exchange(write));
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_TRUE(exceptions.isEmpty());
    EXPECT_EQ(gaveUp, 1);
    // Each send of the write got its lone copy back; the link's read of
    // the register came back as an echo only (once more, in case the drive
    // had turned slow), so the copy was the echo.
    const QByteArray probe = ModbusFrame::readRequest(1, 50, 1);
    std::vector<QByteArray> sends;
    for (int i = 0; i < WireLink::REPLY_ATTEMPTS; ++i)
        sends.insert(sends.end(), {write, probe, probe});
    EXPECT_EQ(requests(), sends);
    EXPECT_EQ(bytesTaken, 0);
    drive->clearFaults();

    ASSERT_TRUE(exchange(write));
    EXPECT_EQ(replies, QList<QByteArray>{write});
    ASSERT_TRUE(exchange(block));
    EXPECT_EQ(replies, QList<QByteArray>{blockReply});
    EXPECT_EQ(requestsOnce(), std::vector<QByteArray>{block});
    EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
    EXPECT_EQ(drive->registerValue(61), 8);

    ASSERT_TRUE(allAnswered());
    clear();
    Chain chain(*wire, 20);
    chain.next();
    ASSERT_TRUE(spinUntil([&] { return chain.done() >= 20; }));
    EXPECT_EQ(chain.wrong, QStringList());
    EXPECT_EQ(chain.gaveUp, 0);
    EXPECT_EQ(int(requestsOnce().size()), 20);
    EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
}

TEST_F(Wire, ALateReplyToAReplacedRequestIsNotCreditedToItsSuccessor)
{
    // The drive answers well within the time-out, but not before the
    // owner has moved on to another request.
    drive->setReplyDelay(40ms);
    const QByteArray first = ModbusFrame::readRequest(1, 10, 1);
    const QByteArray second = ModbusFrame::readRequest(1, 20, 1);
    const struct
    {
        const char* name;
        std::function<void(WireLink&)> moveOn;
    } cases[] = {
        {"cancelled, then another request", [&](WireLink& w) {
             w.Cancel();
             w.Send(pduOf(second));
         }},
        {"another request in its place", [&](WireLink& w) { w.Send(pduOf(second)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        ASSERT_TRUE(send(first));
        ASSERT_TRUE(spinUntil([&] { return drive->requestCount() == 1; }));
        c.moveOn(*wire);
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(replies, QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(20)})});
        EXPECT_EQ(requestsOnce(), (std::vector<QByteArray>{first, second}));
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        EXPECT_EQ(firstSendIntoABusyLine(), QString());
    }
}

// A request cut off before its reply came, whose reply comes late but
// within the time a reply may take: the request sent after it waits for
// that reply, which is dropped, and then gets its own. The same when the
// port was closed and opened again meanwhile, under its own name or under
// another name of the same device.
TEST_F(Wire, AReplyToACutOffRequestIsNeverCreditedToALaterOne)
{
    wire->SetReplyWaitMaxMs(200);
    const QByteArray first = ModbusFrame::readRequest(1, 10, 1);
    const QByteArray second = ModbusFrame::readRequest(1, 20, 1);
    const int t = timeoutOf(first);
    const auto late = std::chrono::milliseconds(t * 3 / 4);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString otherName = dir.filePath(QStringLiteral("adapter"));
    const struct
    {
        const char* name;
        std::function<void()> cutOff;
    } cases[] = {
        {"cancelled", [&] { wire->Cancel(); }},
        {"another request in its place", [] {}},
        {"the port closed and opened again", [&] {
             wire->Cancel();
             comm.SetPortOpen(false);
             openLine(drive->portPath());
         }},
        {"the port opened again under another name of the device", [&] {
             wire->Cancel();
             comm.SetPortOpen(false);
             ASSERT_TRUE(QFile::link(drive->portPath(), otherName));
             openLine(otherName);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        drive->delayNextReply(late);
        ASSERT_TRUE(send(first));
        ASSERT_TRUE(spinUntil([&] { return drive->requestCount() == 1; }));
        c.cutOff();
        ASSERT_TRUE(send(second));
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(replies, QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(20)})});
        EXPECT_EQ(requestsOnce(), (std::vector<QByteArray>{first, second}));
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        EXPECT_EQ(firstSendIntoABusyLine(), QString());
    }
}

// A cut-off request whose reply never comes holds the next request of its
// shape back only for as long as a late reply may come: the requests after
// it go out once each and get their own replies.
TEST_F(Wire, ACutOffRequestThatIsNeverAnsweredCostsNoResend)
{
    wire->SetReplyWaitMaxMs(100);
    const QByteArray lost = ModbusFrame::readRequest(1, 10, 1);
    drive->queueFault(Fault::silence());
    ASSERT_TRUE(send(lost));
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() == 1; }));
    wire->Cancel();
    const std::vector<QByteArray> later = {ModbusFrame::readRequest(1, 20, 1), ModbusFrame::readRequest(1, 30, 1),
                                           ModbusFrame::readRequest(1, 35, 1)};
    size_t next = 0;
    QObject context;
    QObject::connect(wire.get(), &WireLink::ReplyReceived, &context, [&] {
        if (++next < later.size())
            send(later[next]);
    });
    ASSERT_TRUE(send(later[0]));
    ASSERT_TRUE(spinUntil([&] { return replies.size() == 3; }));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(replies, (QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(20)}),
                                          ModbusFrame::readReply(1, {valueOf(30)}),
                                          ModbusFrame::readReply(1, {valueOf(35)})}));
    EXPECT_EQ(requestsOnce(), (std::vector<QByteArray>{lost, later[0], later[1], later[2]}));
    EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
    EXPECT_EQ(gaveUp + lineLost, 0);
}

// The drive stopped answering soundly and the link gave up on a read. Once
// the line is sound again, the next read of the same shape (as the
// identification at the next connect) is answered by its own first send,
// whatever the given-up read got on the line.
TEST_F(Wire, AReadGivenUpLeavesNothingThatTakesTheNextReadsReply)
{
    wire->SetReplyWaitMaxMs(100);
    const QByteArray lost = ModbusFrame::readRequest(1, 36, 1);
    const QByteArray next = ModbusFrame::readRequest(1, 10, 1);
    const struct
    {
        const char* name;
        Fault fault;
    } cases[] = {
        {"every reply with a bad CRC", Fault::badCrc()},
        {"every reply from another node", Fault::otherNode()},
        {"every reply cut short", Fault::truncated(2)},
        {"no reply at all", Fault::silence()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        drive->setPersistentFault(c.fault);
        ASSERT_TRUE(send(lost));
        ASSERT_TRUE(spinUntil([&] { return gaveUp > 0; }));
        // The drive logs a request once it has it whole: on a busy machine
        // the link may give up before the drive's side has logged the last
        // send.
        spinUntil([&] { return drive->requestCount() >= WireLink::REPLY_ATTEMPTS; });
        EXPECT_EQ(requests(), std::vector<QByteArray>(WireLink::REPLY_ATTEMPTS, lost));
        drive->clearFaults();
        clear();
        ASSERT_TRUE(send(next));
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
        ASSERT_TRUE(allAnswered());
        EXPECT_EQ(replies, QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(10)})});
        EXPECT_EQ(requestsOnce(), std::vector<QByteArray>{next});
        EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
        EXPECT_EQ(gaveUp + lineLost, 0);
    }
}

// The drive was silent and the link gave up on a request; the owner sends
// the same request again once the drive answers (as the identification at
// the next connect): a reply to either send answers it, at once, and the
// requests after it are answered at once as well.
TEST_F(Wire, ARequestGivenUpAndSentAgainIsAnsweredAtOnce)
{
    wire->SetReplyWaitMaxMs(100);
    const QByteArray request = ModbusFrame::readRequest(1, 10, 1);
    const QByteArray next = ModbusFrame::readRequest(1, 20, 1);
    drive->setPersistentFault(Fault::silence());
    ASSERT_TRUE(send(request));
    ASSERT_TRUE(spinUntil([&] { return gaveUp > 0; }));
    drive->clearFaults();
    clear();
    ASSERT_TRUE(send(request));
    ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
    ASSERT_TRUE(send(next));
    ASSERT_TRUE(spinUntil([&] { return replies.size() == 2; }));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(replies, (QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(10)}),
                                          ModbusFrame::readReply(1, {valueOf(20)})}));
    EXPECT_EQ(requestsOnce(), (std::vector<QByteArray>{request, next}));
    EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
    EXPECT_EQ(gaveUp + lineLost, 0);
}

TEST_F(Wire, TheLineIsQuietBeforeEverySend)
{
    // At 9600 baud every byte takes a millisecond: bytes behind a reply
    // keep the line busy for a while after the reply was taken.
    start("9600,N,8,1");
    clear();
    drive->queueFault(Fault{});
    drive->queueFault(Fault::extraBytes(QByteArray(40, '\x55')));
    drive->queueFault(Fault{});
    drive->queueFault(Fault::extraBytes(QByteArray::fromHex("010203")));
    // Six reads of three registers, from 40 on, one after the other.
    std::vector<QByteArray> reads;
    QList<QByteArray> goods;
    for (int i = 0; i < 6; ++i) {
        reads.push_back(ModbusFrame::readRequest(1, 40 + i, 3));
        goods << ModbusFrame::readReply(1, {valueOf(40 + i), valueOf(41 + i), valueOf(42 + i)});
    }
    const QByteArray reply = goods[0];
    // The owner sends the next request the moment a reply has come.
    QObject::connect(wire.get(), &WireLink::ReplyReceived, [&] {
        if (replies.size() < 6)
            send(reads[size_t(replies.size())]);
    });
    const Clock::time_point firstCall = Clock::now();
    ASSERT_TRUE(send(reads[0]));
    ASSERT_TRUE(spinUntil([&] { return replies.size() == 6; }));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(requestsOnce(), reads);
    EXPECT_EQ(ResendLog::firstNeedlessResend(*drive, [](const auto&) { return false; }), QString());
    EXPECT_EQ(replies, goods);
    // The link's clock counts whole milliseconds: the quiet delay runs from
    // the start of the millisecond the call fell in, so the first send may
    // come up to a millisecond short of SEND_DELAY_MS after the call (when
    // the link is held up past the next millisecond before it sets its
    // alarm, as on a busy machine).
    EXPECT_GE(ms(drive->requests().front().sent - firstCall), WireLink::SEND_DELAY_MS - 1);
    EXPECT_EQ(firstSendIntoABusyLine(), QString());
    // The bytes behind a reply are no reply's (those of a reply to a send
    // that went out again, having come late, are).
    EXPECT_EQ(wire->ReplyByteCount(), (6 + ResendLog::resends(*drive)) * reply.size());
}

TEST_F(Wire, LosingTheLineIsReported)
{
    wire->SetReplyWaitMaxMs(100);
    const QByteArray request = ModbusFrame::readRequest(1, 40, 3);
    const int timeout = timeoutOf(request);
    const struct
    {
        const char* name;
        std::function<void()> lose;
        bool sendAfter;   // a request is sent after the loss
        int reachesDrive; // requests the drive got
    } cases[] = {
        {"the line goes while nothing is sent", [this] { drive->closeLine(); }, false, 0},
        {"the line goes while the reply is awaited", [this] { drive->queueFault(Fault::closeLine()); }, true, 1},
        {"the port was closed before the send", [this] { comm.SetPortOpen(false); }, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.lose();
        if (c.sendAfter) {
            ASSERT_TRUE(send(request));
        }
        ASSERT_TRUE(spinUntil([&] { return lineLost > 0; }));
        // Longer than a time-out and its hold: nothing more comes of it.
        spinFor(3 * timeout);
        EXPECT_EQ(lineLost, 1);
        EXPECT_EQ(gaveUp, 0);
        EXPECT_TRUE(replies.isEmpty());
        EXPECT_EQ(drive->requestCount(), c.reachesDrive);
        EXPECT_FALSE(comm.GetPortOpen());

        // On a line again, the next request is answered.
        openLine(drive->lineOpen() ? drive->portPath() : drive->restoreLine());
        ASSERT_TRUE(send(request));
        ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
        EXPECT_EQ(requests().back(), request);
        EXPECT_EQ(lineLost, 1);
    }
}

// Nothing the link cannot frame, or whose reply it cannot take, reaches the
// drive, and the request in progress goes on undisturbed.
TEST_F(Wire, RequestsItCannotSendAreRefused)
{
    drive->setReplyDelay(100ms);
    const QByteArray request = ModbusFrame::readRequest(1, 40, 1);
    ASSERT_TRUE(send(request));
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() == 1; }));

    const auto block = [](QByteArray pdu, int byteCount) {
        pdu[5] = static_cast<char>(byteCount);
        return pdu;
    };
    const QByteArray blockWrite = pduOf(ModbusFrame::writeMultipleRequest(1, 20, {5, 6}));
    const struct
    {
        const char* name;
        int node;
        QByteArray pdu;
    } cases[] = {
        {"node 0 (broadcast)", 0, pduOf(request)},
        {"node 248", 248, pduOf(request)},
        {"a function the link does not send", 1, QByteArray::fromHex("0400270001")},
        {"a read of no register", 1, pduOf(ModbusFrame::readRequest(1, 40, 0))},
        {"a read whose reply the buffer cannot hold", 1, pduOf(ModbusFrame::readRequest(1, 1, 98))},
        {"a read with a byte too many", 1, pduOf(request) + '\0'},
        {"a read cut short", 1, pduOf(request).chopped(1)},
        {"a single write cut short", 1, pduOf(ModbusFrame::writeSingleRequest(1, 20, 5)).chopped(1)},
        {"a block write of no register", 1, pduOf(ModbusFrame::writeMultipleRequest(1, 20, {}))},
        {"a block write with a wrong byte count", 1, block(blockWrite, 6)},
        {"a block write with a value missing", 1, blockWrite.chopped(2)},
        {"nothing", 1, {}},
    };
    for (const auto& c : cases) {
        wire->SetNodeAddress(c.node);
        EXPECT_FALSE(wire->Send(c.pdu)) << c.name;
    }
    wire->SetNodeAddress(1);
    ASSERT_TRUE(spinUntil([&] { return !replies.isEmpty(); }));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(requestsOnce(), std::vector<QByteArray>{request});
    EXPECT_EQ(ResendLog::firstNeedlessResend(*drive), QString());
    EXPECT_EQ(replies, QList<QByteArray>{ModbusFrame::readReply(1, {valueOf(40)})});
}

} // namespace
