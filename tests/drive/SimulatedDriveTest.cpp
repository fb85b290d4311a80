#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "tests/drive/ModbusFrame.h"
#include "platform/MSComm.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"

using namespace std::chrono_literals;

namespace {

double toMs(SimulatedDrive::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The serial control as the engine uses it, collecting what arrives.
struct Master
{
    const SimulatedDrive* drive;
    CMSComm comm;
    QByteArray rx;
    QList<short> events;

    explicit Master(const SimulatedDrive* watched = nullptr)
        : drive(watched)
    {
        QObject::connect(&comm, &CMSComm::OnComm, [this] {
            events.append(comm.GetCommEvent());
            if (comm.GetCommEvent() == CMSComm::comEvReceive)
                rx += comm.GetInput();
        });
    }

    bool open(const QString& path, const QString& settings = QStringLiteral("9600,N,8,1"))
    {
        comm.SetPortName(path);
        comm.SetInputMode(1);
        comm.SetRThreshold(1);
        comm.SetInputLen(0);
        comm.SetSettings(settings);
        return comm.SetPortOpen(true);
    }

    // Sends bytes holding `requests` request frames, and waits until the
    // drive has had them all and has `replies` replies to them in its log
    // (a reply it dropped or silenced counts: it is logged all the same),
    // and then until every byte the log says came back of them (their echo
    // and those replies) is in. Returns what came back, all of it: a byte
    // more or less than expected is the drive's, whenever it came. Nothing
    // waits for a time: a request the drive does not answer is shown to be
    // so by the next exchange, whose reply comes after any it could have.
    QByteArray exchange(const QByteArray& bytes, int requests, int replies)
    {
        rx.clear();
        const size_t requestsBefore = drive->requests().size();
        const size_t repliesBefore = drive->replies().size();
        comm.SetOutput(bytes);
        spinUntil([&] {
            return drive->requests().size() >= requestsBefore + requests
                   && drive->replies().size() >= repliesBefore + replies;
        });
        qsizetype logged = 0;
        const auto sent = drive->requests();
        for (size_t i = requestsBefore; i < sent.size(); ++i)
            logged += sent[i].echoed.size();
        const auto came = drive->replies();
        for (size_t i = repliesBefore; i < came.size(); ++i)
            logged += came[i].bytes.size();
        spinUntil([&] { return rx.size() >= logged; });
        return rx;
    }
    // A request the drive answers (a reply dropped by a fault counts).
    QByteArray transact(const QByteArray& request) { return exchange(request, 1, 1); }
    // A request the drive never answers: lost, for another node, broken.
    QByteArray unanswered(const QByteArray& request) { return exchange(request, 1, 0); }

    bool lineLost() const { return !comm.GetPortOpen() && events.contains(CMSComm::comEventLineLost); }
};

SimulatedDrive::Options at(const char* settings, bool pacing = true)
{
    SimulatedDrive::Options o;
    o.settings = QString::fromLatin1(settings);
    o.pacing = pacing;
    return o;
}

const QList<int> kSeven = {5, 0, 37, 1, 0x8000, 0xFFFF, 12345};

} // namespace

TEST(SimulatedDrive, FramingSetsTheCharacterTime)
{
    struct Case { const char* settings; double bits; };
    const Case cases[] = {
        {"9600,N,8,1", 10.0}, {"9600,E,8,1", 11.0}, {"9600,N,8,2", 11.0},
        {"19200,O,7,1.5", 10.5}, {"4800,N,7,1", 9.0}, {"9600,X,8,1", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SimulatedDrive::bitsPerChar(QString::fromLatin1(c.settings)), c.bits) << c.settings;

    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    EXPECT_NEAR(toMs(drive.charTime()), 10.0 / 9.6, 1e-6);
    EXPECT_NEAR(toMs(drive.wireTime(27)), 28.125, 1e-4);

    SimulatedDrive instant(at("9600,N,8,1", false));
    EXPECT_EQ(instant.charTime(), SimulatedDrive::Clock::duration::zero());

    SimulatedDrive badSettings(at("9600,N,9,1"));
    EXPECT_FALSE(badSettings.isRunning());
    EXPECT_FALSE(badSettings.errorString().isEmpty());
    SimulatedDrive::Options badNode;
    badNode.nodeAddress = 248;
    EXPECT_FALSE(SimulatedDrive(badNode).isRunning());
}

// A read of 7 registers through the paced line: 8 request bytes and 19 reply
// bytes at 9600 8N1 are 27 characters, about 28 ms on the wire. The round trip
// cannot be shorter; that it is not proves the pacing.
TEST(SimulatedDrive, ReadTakesAtLeastTheWireTime)
{
    struct Case { const char* settings; };
    for (const Case c : {Case{"9600,N,8,1"}, Case{"19200,E,8,1"}, Case{"4800,N,8,2"}}) {
        SCOPED_TRACE(c.settings);
        SimulatedDrive drive(at(c.settings));
        ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
        drive.setRegisters(101, kSeven);
        Master master(&drive);
        ASSERT_TRUE(master.open(drive.portPath(), QString::fromLatin1(c.settings)))
            << qPrintable(master.comm.LastError());

        const QByteArray request = ModbusFrame::readRequest(1, 101, 7);
        const QByteArray expected = ModbusFrame::readReply(1, kSeven);
        ASSERT_EQ(expected.size(), 19);
        QElapsedTimer timer;
        timer.start();
        master.rx.clear();
        ASSERT_TRUE(master.comm.SetOutput(request));
        ASSERT_TRUE(spinUntil([&] { return master.rx.size() >= 19; }));
        const auto roundTrip = std::chrono::nanoseconds(timer.nsecsElapsed());

        EXPECT_EQ(master.rx, expected);
        EXPECT_EQ(ModbusFrame::replyWords(master.rx),
                  (QList<quint16>{5, 0, 37, 1, 0x8000, 0xFFFF, 12345}));
        const auto wire = drive.wireTime(8 + 19);
        std::printf("[ drive    ] %s: read of 7 registers, round trip %.2f ms, wire time %.2f ms\n",
                    c.settings, toMs(roundTrip), toMs(wire));
        EXPECT_GE(roundTrip, wire);

        // The log holds the exact frames, with the pacing in their times.
        ASSERT_TRUE(spinUntil([&] { return drive.replyCount() == 1; }));
        const auto frames = drive.frames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_TRUE(frames[0].isRequest);
        EXPECT_EQ(frames[0].bytes, request);
        EXPECT_FALSE(frames[1].isRequest);
        EXPECT_EQ(frames[1].bytes, expected);
        EXPECT_EQ(frames[1].fault, SimulatedDrive::FaultKind::None);
        EXPECT_GE(frames[0].delivered - frames[0].sent, drive.wireTime(8));
        EXPECT_GE(frames[1].sent, frames[0].delivered);
        EXPECT_GE(frames[1].delivered - frames[0].sent, wire);
    }
}

TEST(SimulatedDrive, WritesChangeTheRegisterMap)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));

    // function 06 answers with the echo
    QByteArray request = ModbusFrame::writeSingleRequest(1, 401, -300);
    EXPECT_EQ(master.transact(request), request);
    EXPECT_EQ(drive.registerValue(401), 0xFED4);

    // function 16 answers node, 0x10, address, count, CRC
    request = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
    EXPECT_EQ(master.transact(request), ModbusFrame::withCrc(QByteArray::fromHex("011001460002")));
    EXPECT_EQ(drive.registerValue(327), 8);
    EXPECT_EQ(drive.registerValue(328), 1);

    // a long write block and the read back of it
    QList<int> block;
    for (int i = 0; i < 52; ++i)
        block.append(1000 + i);
    master.transact(ModbusFrame::writeMultipleRequest(1, 801, block));
    EXPECT_EQ(drive.registerValue(801), 1000);
    EXPECT_EQ(drive.registerValue(852), 1051);
    EXPECT_EQ(master.transact(ModbusFrame::readRequest(1, 801, 52)), ModbusFrame::readReply(1, block));

    // the test's own writes are what the master reads
    drive.setRegister(7710, 37);
    EXPECT_EQ(master.transact(ModbusFrame::readRequest(1, 7710, 1)), ModbusFrame::readReply(1, {37}));

    const auto requests = drive.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].bytes, ModbusFrame::writeMultipleRequest(1, 327, {8, 1}));
}

TEST(SimulatedDrive, RefusalsComeAsExceptionReplies)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setInvalidRange(7000, 7099);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));

    struct Case
    {
        const char* what;
        QByteArray request;
        int function;
        int code;
    };
    const Case cases[] = {
        {"read inside an invalid range", ModbusFrame::readRequest(1, 7050, 1), 0x03, 2},
        {"read overlapping an invalid range", ModbusFrame::readRequest(1, 6999, 2), 0x03, 2},
        {"single write to an invalid register", ModbusFrame::writeSingleRequest(1, 7099, 1), 0x06, 2},
        {"block write into an invalid range", ModbusFrame::writeMultipleRequest(1, 6998, {1, 2, 3}), 0x10, 2},
        {"read beyond the last register", ModbusFrame::readRequest(1, 65536, 2), 0x03, 2},
        {"read of too many registers", ModbusFrame::readRequest(1, 1, 126), 0x03, 3},
        {"unsupported function", ModbusFrame::withCrc(QByteArray::fromHex("010400000001")), 0x04, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(master.transact(c.request), ModbusFrame::exceptionReply(1, c.function, c.code)) << c.what;
    }
    EXPECT_EQ(drive.registerValue(6998), 0) << "a refused block write changes nothing";

    // a forced exception answers the next request only, or every one until cleared
    drive.forceException(4);
    const QByteArray read = ModbusFrame::readRequest(1, 1, 1);
    EXPECT_EQ(master.transact(read), ModbusFrame::exceptionReply(1, 3, 4));
    EXPECT_EQ(master.transact(read), ModbusFrame::readReply(1, {0}));
    drive.forceException(6, true);
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 1, 9);
    EXPECT_EQ(master.transact(write), ModbusFrame::exceptionReply(1, 6, 6));
    EXPECT_EQ(master.transact(write), ModbusFrame::exceptionReply(1, 6, 6));
    EXPECT_EQ(drive.registerValue(1), 0);
    drive.clearForcedException();
    EXPECT_EQ(master.transact(write), write);
    EXPECT_EQ(drive.registerValue(1), 9);

    drive.clearInvalidRanges();
    EXPECT_EQ(master.transact(ModbusFrame::readRequest(1, 7050, 1)), ModbusFrame::readReply(1, {0}));

    // A refused write: that value into that register, by either function;
    // other values and other registers go through, and reads are answered.
    drive.refuseWrite(327, 512, 4);
    EXPECT_EQ(master.transact(ModbusFrame::writeSingleRequest(1, 327, 512)), ModbusFrame::exceptionReply(1, 6, 4));
    EXPECT_EQ(master.transact(ModbusFrame::writeMultipleRequest(1, 327, {512, 1})),
              ModbusFrame::exceptionReply(1, 0x10, 4));
    EXPECT_EQ(master.transact(ModbusFrame::writeMultipleRequest(1, 326, {7, 512})),
              ModbusFrame::exceptionReply(1, 0x10, 4));
    EXPECT_EQ(drive.registerValue(326), 0) << "a refused block write changes nothing";
    EXPECT_EQ(master.transact(ModbusFrame::writeSingleRequest(1, 327, 0)), ModbusFrame::writeSingleRequest(1, 327, 0));
    EXPECT_EQ(master.transact(ModbusFrame::writeSingleRequest(1, 328, 512)), ModbusFrame::writeSingleRequest(1, 328, 512));
    EXPECT_EQ(master.transact(ModbusFrame::readRequest(1, 327, 1)), ModbusFrame::readReply(1, {0}));
    drive.clearRefusedWrites();
    EXPECT_EQ(master.transact(ModbusFrame::writeSingleRequest(1, 327, 512)), ModbusFrame::writeSingleRequest(1, 327, 512));
}

TEST(SimulatedDrive, OnlyItsOwnNodeAddressAndSoundFramesAreAnswered)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegister(1, 77);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray toOne = ModbusFrame::readRequest(1, 1, 1);
    const QByteArray toTwo = ModbusFrame::readRequest(2, 1, 1);
    QByteArray badCrc = toOne;
    badCrc[7] = static_cast<char>(badCrc[7] ^ 0x01);
    const QByteArray unknownFunction = ModbusFrame::withCrc(QByteArray::fromHex("0141000000010203"));

    // Each of these gets no answer, and the drive answers the next sound
    // request to it right after.
    struct Case { const char* what; QByteArray request; };
    const Case ignored[] = {
        {"another node", toTwo},
        {"a wrong CRC", badCrc},
        {"a cut-off frame", toOne.left(5)},
        {"a function of unknown layout", unknownFunction},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.what);
        drive.clearLog();
        EXPECT_TRUE(master.unanswered(c.request).isEmpty());
        EXPECT_EQ(master.transact(toOne), ModbusFrame::readReply(1, {77}));
        const auto requests = drive.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].bytes, c.request);
        EXPECT_EQ(drive.replyCount(), 1);
    }

    drive.setNodeAddress(2);
    EXPECT_EQ(master.transact(toTwo), ModbusFrame::readReply(2, {77}));
    EXPECT_TRUE(master.unanswered(toOne).isEmpty());
}

TEST(SimulatedDrive, FramesSentTogetherAreLoggedApart)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray a = ModbusFrame::writeSingleRequest(1, 5, 1);
    const QByteArray b = ModbusFrame::writeMultipleRequest(1, 6, {2, 3});
    const QByteArray c = ModbusFrame::readRequest(1, 5, 3);
    const QByteArray replies = master.exchange(a + b + c, 3, 3);
    EXPECT_EQ(replies, a + ModbusFrame::withCrc(QByteArray::fromHex("011000050002"))
                           + ModbusFrame::readReply(1, {1, 2, 3}));
    const auto requests = drive.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].bytes, a);
    EXPECT_EQ(requests[1].bytes, b);
    EXPECT_EQ(requests[2].bytes, c);
    EXPECT_GE(requests[2].delivered - requests[0].sent, drive.wireTime(a.size() + b.size() + c.size()));
    // The master had sent on without waiting for the first two replies;
    // the last one it had waited for.
    const auto answered = drive.replies();
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_TRUE(answered[0].overtaken);
    EXPECT_TRUE(answered[1].overtaken);
    EXPECT_FALSE(answered[2].overtaken);
}

// Every fault on one read of 7 registers, then the next reply is clean again.
TEST(SimulatedDrive, InjectedFaultsReachTheMaster)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegisters(101, kSeven);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray request = ModbusFrame::readRequest(1, 101, 7);
    const QByteArray good = ModbusFrame::readReply(1, kSeven);
    using F = SimulatedDrive::Fault;

    struct Case
    {
        const char* what;
        F fault;
        QByteArray expected; // exactly what the master receives
    };
    QByteArray badCrc = good;
    badCrc[17] = static_cast<char>(badCrc[17] ^ 0xFF);
    badCrc[18] = static_cast<char>(badCrc[18] ^ 0xFF);
    const QByteArray noise = QByteArray::fromHex("00FF5A");
    // One byte inverted where it stands, the CRC the drive computed kept.
    auto spoiledAt = [&](int offset) {
        QByteArray spoiled = good;
        spoiled[offset] = static_cast<char>(spoiled[offset] ^ 0xFF);
        return spoiled;
    };
    const Case cases[] = {
        {"wrong CRC", F::badCrc(), badCrc},
        {"short reply", F::truncated(3), good.left(16)},
        {"long reply", F::extraBytes(QByteArray::fromHex("AA55")), good + QByteArray::fromHex("AA55")},
        {"noise before the reply", F::noiseBefore(noise), noise + good},
        {"noise instead of the reply", F::noiseInstead(noise), noise},
        {"silence", F::silence(), QByteArray()},
        {"from another node", F::otherNode(), ModbusFrame::readReply(2, kSeven)},
        {"split by a silence", F::split(5, 30ms), good},
        {"node address spoiled", F::spoiledByte(0), spoiledAt(0)},
        {"function spoiled", F::spoiledByte(1), spoiledAt(1)},
        {"byte count spoiled", F::spoiledByte(2), spoiledAt(2)},
        {"a byte beyond the reply left alone", F::spoiledByte(19), good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive.clearLog();
        drive.queueFault(c.fault);
        const QByteArray got = master.transact(request);
        EXPECT_EQ(got, c.expected);
        if (c.fault.kind == SimulatedDrive::FaultKind::BadCrc) {
            EXPECT_EQ(got.left(17), good.left(17));
            EXPECT_FALSE(ModbusFrame::crcOk(got));
        }
        if (c.fault.kind == SimulatedDrive::FaultKind::SpoiledByte && got != good) {
            EXPECT_EQ(got.right(2), good.right(2));
            EXPECT_FALSE(ModbusFrame::crcOk(got));
        }
        const auto replies = drive.replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].fault, c.fault.kind);
        EXPECT_EQ(replies[0].original, good);
        EXPECT_EQ(replies[0].bytes, c.expected);
        EXPECT_FALSE(replies[0].overtaken) << "the master waited for it";
        // the fault was for this reply only
        EXPECT_EQ(master.transact(request), good);
    }
}

TEST(SimulatedDrive, FaultsLastAsLongAsAsked)
{
    SimulatedDrive drive(at("9600,N,8,1", false));
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray request = ModbusFrame::readRequest(1, 1, 1);
    const QByteArray good = ModbusFrame::readReply(1, {0});

    // The drive logs a reply, or the silence in its place, once it has
    // handled the request: on a busy machine that may come after the
    // master stopped listening, so the faults change, and a request
    // follows one left unanswered, only once the drive has handled it.
    const auto handled = [&](int replies) { return spinUntil([&] { return drive.replyCount() >= replies; }); };

    // queued faults apply in order, one reply each, before a persistent one
    drive.setPersistentFault(SimulatedDrive::Fault::silence());
    drive.queueFault(SimulatedDrive::Fault::truncated(1));
    drive.queueFault(SimulatedDrive::Fault::extraBytes());
    EXPECT_EQ(master.transact(request), good.left(6));
    EXPECT_EQ(master.transact(request), good + QByteArray(1, '\0'));
    EXPECT_TRUE(master.transact(request).isEmpty());
    ASSERT_TRUE(handled(3));
    EXPECT_TRUE(master.transact(request).isEmpty());
    ASSERT_TRUE(handled(4));
    drive.clearFaults();
    EXPECT_EQ(master.transact(request), good);
    ASSERT_TRUE(handled(5));
    EXPECT_EQ(drive.requestCount(), 5);
    EXPECT_EQ(drive.replyCount(), 5);

    // a pattern applies in turn, over and over, after what is queued
    drive.setFaultPattern({SimulatedDrive::Fault{}, SimulatedDrive::Fault::truncated(2)});
    drive.queueFault(SimulatedDrive::Fault::silence());
    EXPECT_TRUE(master.transact(request).isEmpty());
    ASSERT_TRUE(handled(6));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(master.transact(request), good);
        EXPECT_EQ(master.transact(request), good.left(5));
    }
    drive.clearFaults();
    EXPECT_EQ(master.transact(request), good);
}

TEST(SimulatedDrive, AnEchoingLineHandsBackEveryFrameBeforeItsReply)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegisters(101, kSeven);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray read = ModbusFrame::readRequest(1, 101, 7);
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 120, 77);
    const QByteArray otherNode = ModbusFrame::readRequest(9, 101, 7);
    drive.setEcho(true);
    EXPECT_EQ(master.transact(read), read + ModbusFrame::readReply(1, kSeven));
    EXPECT_EQ(master.transact(write), write + write);
    EXPECT_EQ(master.unanswered(otherNode), otherNode);
    EXPECT_EQ(drive.registerValue(120), 77);
    // The echo is the line's, not a reply of the drive.
    EXPECT_EQ(drive.replyCount(), 2);
    drive.setEcho(false);
    EXPECT_EQ(master.transact(read), ModbusFrame::readReply(1, kSeven));
}

// Each way an echoing adapter can spoil the echo, on three reads in a row,
// on a paced line and on one that hands bytes on at once. The echo always
// comes before the drive's reply.
TEST(SimulatedDrive, EchoVariantsShapeWhatComesBackBeforeEachReply)
{
    const QByteArray read = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray reply = ModbusFrame::readReply(1, {kSeven[0]});
    const QByteArray zero(1, '\0');
    using Echo = SimulatedDrive::EchoOptions;
    struct Case
    {
        const char* what;
        Echo options;
        std::vector<QByteArray> echoes; // what comes back of each read before its reply
    };
    const Case cases[] = {
        {"whole frames", Echo{}, {read, read, read}},
        {"a 00 before every echo", Echo{.stray = zero}, {zero + read, zero + read, zero + read}},
        {"the first frame not echoed", Echo{.unechoedFrames = 1}, {{}, read, read}},
        {"the first two frames not echoed", Echo{.unechoedFrames = 2}, {{}, {}, read}},
        {"the first echo without its first 3 bytes", Echo{.firstEchoHeadCut = 3}, {read.mid(3), read, read}},
        {"the next echo cut to 5 bytes", Echo{.shortTo = 5}, {read.left(5), read, read}},
        {"every echo cut to 5 bytes", Echo{.shortTo = 5, .shortEvery = true},
         {read.left(5), read.left(5), read.left(5)}},
        {"all of them at once",
         Echo{.unechoedFrames = 1, .firstEchoHeadCut = 2, .shortTo = 6, .shortEvery = true, .stray = zero},
         {{}, zero + read.mid(2, 4), zero + read.left(6)}},
    };
    for (const bool pacing : {true, false}) {
        SCOPED_TRACE(pacing ? "paced" : "not paced");
        SimulatedDrive drive(at("9600,N,8,1", pacing));
        ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
        drive.setRegisters(101, kSeven);
        Master master(&drive);
        ASSERT_TRUE(master.open(drive.portPath()));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            drive.clearLog();
            drive.setEcho(c.options);
            for (const QByteArray& echo : c.echoes)
                EXPECT_EQ(master.transact(read), echo + reply);
            const auto requests = drive.requests();
            ASSERT_EQ(requests.size(), c.echoes.size());
            for (size_t i = 0; i < requests.size(); ++i)
                EXPECT_EQ(requests[i].echoed, c.echoes[i]) << "read " << i;
            EXPECT_EQ(drive.replyCount(), static_cast<int>(c.echoes.size()));
        }
        drive.setEcho(false);
        EXPECT_EQ(master.transact(read), reply);
    }
}

// On a paced line the echo of a long frame takes the frame's own wire time,
// stray bytes before it theirs, and the reply follows it.
TEST(SimulatedDrive, APacedEchoComesBackAsTheFrameGoesOut)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    QList<int> block;
    for (int i = 0; i < 52; ++i)
        block.append(i);
    const QByteArray write = ModbusFrame::writeMultipleRequest(1, 801, block);
    const QByteArray reply = ModbusFrame::withCrc(QByteArray::fromHex("011003200034"));
    const QByteArray stray = QByteArray::fromHex("FFFF");
    drive.setEcho(SimulatedDrive::EchoOptions{.stray = stray});

    QElapsedTimer timer;
    timer.start();
    master.rx.clear();
    ASSERT_TRUE(master.comm.SetOutput(write));
    ASSERT_TRUE(spinUntil([&] { return master.rx.size() >= stray.size() + write.size(); }));
    const auto echoTime = std::chrono::nanoseconds(timer.nsecsElapsed());
    ASSERT_TRUE(spinUntil([&] { return master.rx.size() >= stray.size() + write.size() + reply.size(); }));
    EXPECT_EQ(master.rx, stray + write + reply);
    EXPECT_GE(echoTime, drive.wireTime(stray.size() + write.size()));
    EXPECT_EQ(drive.registerValue(852), 51);
}

// An adapter that puts stray bytes before a share of the echoes picks the
// same echoes for the same seed, and others for another seed.
TEST(SimulatedDrive, StrayBytesBeforeAShareOfTheEchoesFollowTheSeed)
{
    const QByteArray read = ModbusFrame::readRequest(1, 1, 1);
    const QByteArray reply = ModbusFrame::readReply(1, {0});
    const QByteArray ff = QByteArray::fromHex("FF");
    constexpr int kReads = 40;
    // Which of the reads had the stray byte before their echo.
    auto strayed = [&](quint32 seed) {
        SimulatedDrive drive(at("9600,N,8,1", false));
        EXPECT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
        Master master(&drive);
        EXPECT_TRUE(master.open(drive.portPath()));
        drive.setEcho(SimulatedDrive::EchoOptions{.stray = ff, .strayPercent = 30, .straySeed = seed});
        std::vector<bool> chosen;
        for (int i = 0; i < kReads; ++i) {
            // the stray byte, if any, is in once the reply's last byte is
            master.rx.clear();
            master.comm.SetOutput(read);
            EXPECT_TRUE(spinUntil([&] { return master.rx.endsWith(reply); }));
            const bool withStray = master.rx == ff + read + reply;
            EXPECT_TRUE(withStray || master.rx == read + reply) << "read " << i;
            chosen.push_back(withStray);
        }
        const auto requests = drive.requests();
        EXPECT_EQ(requests.size(), static_cast<size_t>(kReads));
        for (size_t i = 0; i < requests.size() && i < chosen.size(); ++i)
            EXPECT_EQ(requests[i].echoed, chosen[i] ? ff + read : read) << "read " << i;
        return chosen;
    };
    const std::vector<bool> first = strayed(7);
    const auto count = std::count(first.begin(), first.end(), true);
    EXPECT_GE(count, kReads * 15 / 100);
    EXPECT_LE(count, kReads * 45 / 100);
    EXPECT_EQ(strayed(7), first);
    EXPECT_NE(strayed(8), first);
}

// A request spoiled on its way is logged as sent, but the drive neither
// acts on it nor answers it. Silence, which drops the reply after the drive
// acted, stays as it was.
TEST(SimulatedDrive, RequestsTheDriveNeverGetsAreNeitherAppliedNorAnswered)
{
    SimulatedDrive drive(at("9600,N,8,1", false));
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray read = ModbusFrame::readRequest(1, 401, 1);
    auto readReply = [](int value) { return ModbusFrame::readReply(1, {value}); };
    auto write = [](int value) { return ModbusFrame::writeSingleRequest(1, 401, value); };
    auto dropped = [&] {
        std::vector<bool> out;
        for (const auto& r : drive.requests())
            out.push_back(r.dropped);
        return out;
    };

    // The next request: a write lost, the register unchanged; the read
    // after it answered. Its reply is the only one, so none came late.
    drive.dropNextRequest();
    EXPECT_TRUE(master.unanswered(write(7)).isEmpty());
    EXPECT_EQ(master.transact(read), readReply(0));
    EXPECT_EQ(drive.registerValue(401), 0);
    EXPECT_EQ(dropped(), (std::vector<bool>{true, false}));
    EXPECT_EQ(drive.requests()[0].bytes, write(7));
    EXPECT_EQ(drive.replyCount(), 1);

    // Every single write, while reads and block writes are answered.
    drive.clearLog();
    drive.dropRequestsOf(0x06);
    EXPECT_TRUE(master.unanswered(write(7)).isEmpty());
    EXPECT_EQ(master.transact(read), readReply(0));
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 401, {9});
    EXPECT_EQ(master.transact(block), ModbusFrame::withCrc(QByteArray::fromHex("011001900001")));
    EXPECT_TRUE(master.unanswered(write(7)).isEmpty());
    EXPECT_EQ(master.transact(read), readReply(9));
    EXPECT_EQ(dropped(), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(drive.replyCount(), 3);
    drive.clearRequestDrops();
    EXPECT_EQ(master.transact(write(7)), write(7));
    EXPECT_EQ(drive.registerValue(401), 7);

    // Every tenth request, counted from the pattern's start; a request for
    // another node is not counted.
    drive.clearLog();
    std::vector<bool> everyTenth(10, false);
    everyTenth.back() = true;
    drive.setRequestDropPattern(everyTenth);
    EXPECT_TRUE(master.unanswered(ModbusFrame::readRequest(2, 401, 1)).isEmpty());
    std::vector<bool> expected{false};
    for (int i = 1; i <= 20; ++i) {
        if (i % 10 == 0)
            EXPECT_TRUE(master.unanswered(read).isEmpty()) << "request " << i;
        else
            EXPECT_EQ(master.transact(read), readReply(7)) << "request " << i;
        expected.push_back(i % 10 == 0);
    }
    EXPECT_EQ(dropped(), expected);
    EXPECT_EQ(drive.replyCount(), 18);

    // The next requests go before the pattern, which goes on after them
    // from where it was; {true} drops every request.
    drive.clearLog();
    drive.setRequestDropPattern({false, true});
    drive.dropNextRequest(2);
    for (const bool lost : {true, true, false, true, false}) {
        const QByteArray got = lost ? master.unanswered(read) : master.transact(read);
        EXPECT_EQ(got, lost ? QByteArray() : readReply(7));
    }
    EXPECT_EQ(dropped(), (std::vector<bool>{true, true, false, true, false}));
    drive.clearLog();
    drive.setRequestDropPattern({true});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(master.unanswered(write(i)).isEmpty());
    EXPECT_EQ(dropped(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(drive.registerValue(401), 7);

    // The adapter still hears the lost request go out.
    drive.clearLog();
    drive.clearRequestDrops();
    drive.setEcho(true);
    drive.dropNextRequest();
    EXPECT_EQ(master.unanswered(write(3)), write(3));
    EXPECT_EQ(master.transact(read), read + readReply(7));
    EXPECT_EQ(drive.replyCount(), 1);

    // Silence still drops only the reply: the write is taken.
    drive.setEcho(false);
    drive.queueFault(SimulatedDrive::Fault::silence());
    EXPECT_TRUE(master.transact(write(4)).isEmpty());
    EXPECT_EQ(master.transact(read), readReply(4));
}

// Without pacing nothing waits on the baud rate: the relay puts the
// request before the drive, and the drive's reply on the line, the moment
// it has them, echo or not; a paced line puts each frame's wire time on it
// (a read of 125 registers, 8 bytes out and 255 back, about 274 ms at
// 9600), and the master waits at least that long for the reply. The
// round trips are printed; the machine may stretch any of them.
TEST(SimulatedDrive, WithoutPacingTheReplyComesAsSoonAsTheDriveHasTheRequest)
{
    const QByteArray request = ModbusFrame::readRequest(1, 1, 125);
    const int replySize = ModbusFrame::readReplyLength(request);
    ASSERT_EQ(replySize, 255);
    // One read: the round trip from the master's side, and the request and
    // its reply as the drive logged them.
    struct Read
    {
        SimulatedDrive::Clock::duration roundTrip{};
        SimulatedDrive::Frame request, reply;
    };
    auto readOnce = [&](SimulatedDrive& drive, bool echo) {
        Read r;
        Master master(&drive);
        EXPECT_TRUE(master.open(drive.portPath()));
        drive.setEcho(echo);
        drive.clearLog();
        const qsizetype expect = replySize + (echo ? request.size() : 0);
        QElapsedTimer timer;
        timer.start();
        master.comm.SetOutput(request);
        EXPECT_TRUE(spinUntil([&] { return master.rx.size() >= expect; }));
        r.roundTrip = std::chrono::nanoseconds(timer.nsecsElapsed());
        EXPECT_TRUE(spinUntil([&] { return drive.replyCount() == 1; }));
        EXPECT_EQ(master.rx.right(replySize), ModbusFrame::readReply(1, QList<int>(125, 0)));
        const auto frames = drive.frames();
        EXPECT_EQ(frames.size(), 2u);
        if (frames.size() == 2) {
            r.request = frames[0];
            r.reply = frames[1];
        }
        return r;
    };

    SimulatedDrive paced;
    ASSERT_TRUE(paced.isRunning()) << qPrintable(paced.errorString());
    const auto pacedWire = paced.wireTime(request.size() + replySize);
    const Read slow = readOnce(paced, false);
    EXPECT_GE(slow.roundTrip, pacedWire);
    EXPECT_EQ(slow.request.due - slow.request.sent, paced.wireTime(request.size()));
    EXPECT_EQ(slow.reply.due - slow.reply.sent, paced.wireTime(replySize));
    EXPECT_GE(slow.reply.delivered - slow.request.sent, pacedWire);

    SimulatedDrive instant(at("9600,N,8,1", false));
    ASSERT_TRUE(instant.isRunning()) << qPrintable(instant.errorString());
    for (const bool echo : {false, true}) {
        SCOPED_TRACE(echo ? "echo" : "no echo");
        const Read fast = readOnce(instant, echo);
        std::printf("[ drive    ] read of 125 registers%s: paced wire time %.1f ms, without pacing %.2f ms "
                    "(%.2f ms in the relay)\n",
                    echo ? " with its echo" : "", toMs(pacedWire), toMs(fast.roundTrip),
                    toMs(fast.reply.delivered - fast.request.sent));
        EXPECT_EQ(fast.request.due, fast.request.sent);
        EXPECT_EQ(fast.reply.due, fast.reply.sent);
        EXPECT_EQ(fast.request.echoed, echo ? request : QByteArray());
    }
}

TEST(SimulatedDrive, RepliesComeAsLateAsAskedAndInOrder)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegisters(101, kSeven);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray first = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray second = ModbusFrame::readRequest(1, 102, 2);
    const QByteArray firstReply = ModbusFrame::readReply(1, {kSeven[0]});
    const QByteArray secondReply = ModbusFrame::readReply(1, {kSeven[1], kSeven[2]});
    // Latency from the request's last byte at the drive to the reply's last
    // byte at the master, in ms.
    auto latency = [&](size_t i) {
        const auto frames = drive.frames();
        return toMs(frames[2 * i + 1].delivered - frames[2 * i].delivered);
    };
    // The delay the drive chose for the i-th reply: a prompt reply is told by
    // it, since a busy machine may hold any reply up.
    auto held = [&](size_t i) { return toMs(drive.frames()[2 * i + 1].held); };

    // The delays are taken in turn.
    drive.setReplyDelays({150ms, 0ms});
    EXPECT_EQ(master.transact(first), firstReply);
    EXPECT_EQ(master.transact(first), firstReply);
    ASSERT_EQ(drive.frames().size(), 4u);
    EXPECT_GE(latency(0), 150.0);
    EXPECT_EQ(held(1), 0.0);

    // A second request sent while the first reply is held back: the drive
    // answers it after the first, never before.
    drive.clearLog();
    drive.setReplyDelays({200ms, 0ms});
    master.rx.clear();
    master.comm.SetOutput(first);
    ASSERT_TRUE(spinUntil([&] { return drive.requestCount() == 1; }));
    master.comm.SetOutput(second);
    ASSERT_TRUE(spinUntil([&] { return master.rx.size() >= 16; }));
    EXPECT_EQ(master.rx, firstReply + secondReply);

    // No delays: prompt replies again.
    drive.clearLog();
    drive.setReplyDelays({});
    EXPECT_EQ(master.transact(first), firstReply);
    EXPECT_EQ(held(0), 0.0);

    // Writes slow, reads prompt.
    drive.clearLog();
    drive.setReplyDelayFor(0x06, 150ms);
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 120, 5);
    EXPECT_EQ(master.transact(write), write);
    EXPECT_EQ(master.transact(first), firstReply);
    EXPECT_GE(latency(0), 150.0);
    EXPECT_EQ(held(1), 0.0);
    drive.setReplyDelayFor(0x06, 0ms);
}

// A drive turning slower reply by reply: the queued delays go to the next
// replies one each, in order, ahead of the steady delay, which the replies
// take again once the queue is through or dropped.
TEST(SimulatedDrive, QueuedDelaysGoToTheNextRepliesInOrder)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegisters(101, kSeven);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray request = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray reply = ModbusFrame::readReply(1, {kSeven[0]});
    auto latency = [&](size_t i) {
        const auto frames = drive.frames();
        return toMs(frames[2 * i + 1].delivered - frames[2 * i].delivered);
    };

    drive.setReplyDelay(20ms);
    for (const auto delay : {250ms, 100ms, 400ms})
        drive.delayNextReply(delay);
    EXPECT_EQ(drive.queuedReplyDelays(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(master.transact(request), reply) << i;
    ASSERT_EQ(drive.frames().size(), 8u);
    EXPECT_EQ(drive.queuedReplyDelays(), 0);
    const double expected[] = {250, 100, 400, 20};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GE(latency(i), expected[i]) << i;

    // Dropped before they were taken: the steady delay again.
    drive.clearLog();
    drive.delayNextReply(400ms);
    drive.delayNextReply(400ms);
    drive.clearQueuedReplyDelays();
    EXPECT_EQ(drive.queuedReplyDelays(), 0);
    EXPECT_EQ(master.transact(request), reply);
    EXPECT_EQ(toMs(drive.frames()[1].held), 20.0);
}

// A drive that takes requests in turn starts on a request only once the
// reply before it has gone: a second request sent while the first reply is
// held back is answered its whole delay after that reply, a lost reply
// keeping the drive as busy as one that went out.
TEST(SimulatedDrive, ADriveTakingRequestsInTurnCountsEachDelayFromTheReplyBefore)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegisters(101, kSeven);
    Master master(&drive);
    ASSERT_TRUE(master.open(drive.portPath()));
    const QByteArray first = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray second = ModbusFrame::readRequest(1, 102, 2);
    drive.setTakesRequestsInTurn(true);
    drive.setReplyDelay(200ms);

    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the first reply lost" : "both replies");
        drive.clearLog();
        if (lost)
            drive.queueFault(SimulatedDrive::Fault::silence());
        master.rx.clear();
        master.comm.SetOutput(first);
        ASSERT_TRUE(spinUntil([&] { return drive.requestCount() == 1; }));
        master.comm.SetOutput(second);
        const QByteArray secondReply = ModbusFrame::readReply(1, {kSeven[1], kSeven[2]});
        ASSERT_TRUE(spinUntil([&] { return master.rx.endsWith(secondReply); }));
        const std::vector<SimulatedDrive::Frame> requests = drive.requests();
        const std::vector<SimulatedDrive::Frame> replies = drive.replies();
        ASSERT_EQ(requests.size(), 2u);
        ASSERT_EQ(replies.size(), 2u);
        // The first request's delay, then the second's after it.
        EXPECT_GE(toMs(replies[1].delivered - requests[0].delivered), 400.0);
    }
}

TEST(SimulatedDrive, AClosedLineIsSeenByTheMasterAndCanBeRestored)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    drive.setRegister(1, 5);
    const QByteArray request = ModbusFrame::readRequest(1, 1, 1);
    const QByteArray good = ModbusFrame::readReply(1, {5});

    // in place of a reply
    {
        Master master(&drive);
        ASSERT_TRUE(master.open(drive.portPath()));
        drive.queueFault(SimulatedDrive::Fault::closeLine());
        master.rx.clear();
        master.comm.SetOutput(request);
        ASSERT_TRUE(spinUntil([&] { return master.lineLost(); }));
        EXPECT_TRUE(master.rx.isEmpty());
        EXPECT_FALSE(drive.lineOpen());
    }
    // a new line, then closed at once while idle
    {
        const QString path = drive.restoreLine();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(path, drive.portPath());
        EXPECT_TRUE(drive.lineOpen());
        Master master(&drive);
        ASSERT_TRUE(master.open(path)) << qPrintable(master.comm.LastError());
        EXPECT_EQ(master.transact(request), good);
        drive.closeLine();
        EXPECT_FALSE(drive.lineOpen());
        EXPECT_TRUE(spinUntil([&] { return master.lineLost(); }));
    }
}

TEST(SimulatedDrive, ThePortCanBeClosedAndOpenedAgain)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    const QByteArray request = ModbusFrame::readRequest(1, 1, 1);
    Master master(&drive);
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(master.open(drive.portPath())) << qPrintable(master.comm.LastError());
        EXPECT_EQ(master.transact(request), ModbusFrame::readReply(1, {0}));
        master.comm.SetPortOpen(false);
        spinFor(10);
        EXPECT_TRUE(drive.lineOpen());
    }
}

TEST(SimulatedDrive, StopsCleanlyInEveryState)
{
    // never opened by a master
    { SimulatedDrive drive; EXPECT_TRUE(drive.isRunning()); }
    // a master still open, a request in flight and a fault pending
    Master master;
    {
        SimulatedDrive drive;
        ASSERT_TRUE(master.open(drive.portPath()));
        drive.setPersistentFault(SimulatedDrive::Fault::noiseBefore(QByteArray(50, 'x')));
        master.comm.SetOutput(ModbusFrame::readRequest(1, 1, 100));
        spinUntil([&] { return !master.rx.isEmpty(); });
    }
    EXPECT_TRUE(spinUntil([&] { return master.lineLost(); }))
        << "the master sees the line go away when the drive stops";
}

namespace {

// Sends a frame and waits until the drive has handled `replies` requests
// since its log was cleared and `expect` bytes are in: what came back. A
// reply reaches the master only after what the line hands back before it,
// so a frame handed back that should not have been is in by then.
QByteArray exchange(Master& master, const SimulatedDrive& drive, const QByteArray& request, int replies,
                    qsizetype expect)
{
    master.rx.clear();
    master.comm.SetOutput(request);
    spinUntil([&] { return drive.replyCount() >= replies && master.rx.size() >= expect; });
    return master.rx;
}

} // namespace

// An adapter that hands back every frame but single writes: a single
// write's reply comes alone, and it counts for none of the echo's counts
// (here: the first frame left without an echo is the read after it).
TEST(SimulatedDrive, AnAdapterMayHandBackEveryFrameButSingleWrites)
{
    const QByteArray read = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray readReply = ModbusFrame::readReply(1, {kSeven[0]});
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 120, 77);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 130, {1, 2});
    const QByteArray blockReply = ModbusFrame::withCrc(QByteArray::fromHex("011000810002"));
    const struct
    {
        QByteArray request;
        QByteArray echoed;
        QByteArray reply;
    } steps[] = {{write, {}, write}, {read, {}, readReply}, {write, {}, write}, {block, block, blockReply},
                 {read, read, readReply}};
    for (const bool pacing : {true, false}) {
        SCOPED_TRACE(pacing ? "paced" : "not paced");
        SimulatedDrive drive(at("9600,N,8,1", pacing));
        ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
        drive.setRegisters(101, kSeven);
        Master master;
        ASSERT_TRUE(master.open(drive.portPath()));
        drive.setEcho(SimulatedDrive::EchoOptions{.unechoedFrames = 1, .singleWritesEchoed = false});
        int replies = 0;
        for (const auto& s : steps) {
            const QByteArray expected = s.echoed + s.reply;
            EXPECT_EQ(exchange(master, drive, s.request, ++replies, expected.size()), expected);
        }
        const auto requests = drive.requests();
        ASSERT_EQ(requests.size(), std::size(steps));
        for (size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(requests[i].echoed, steps[i].echoed) << "request " << i;
        EXPECT_EQ(drive.registerValue(120), 77);
    }
}

// A fault for a function's reply waits for the next reply of that function
// (a refusal included); the replies of other functions take the queued
// faults meanwhile.
TEST(SimulatedDrive, AFaultForAFunctionWaitsForItsReply)
{
    SimulatedDrive drive(at("9600,N,8,1", false));
    ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
    Master master;
    ASSERT_TRUE(master.open(drive.portPath()));
    using F = SimulatedDrive::Fault;
    using K = SimulatedDrive::FaultKind;
    const QByteArray read = ModbusFrame::readRequest(1, 401, 1);
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 401, 5);
    const QByteArray refused = ModbusFrame::writeSingleRequest(1, 401, 6);
    const QByteArray refusal = ModbusFrame::exceptionReply(1, 0x06, 4);
    drive.refuseWrite(401, 6, 4);
    drive.queueFaultFor(0x06, F::silence());
    drive.queueFaultFor(0x06, F::truncated(1));
    drive.queueFaultFor(0x03, F::badCrc());
    drive.queueFault(F::truncated(2));
    QByteArray badCrc = ModbusFrame::readReply(1, {5});
    badCrc[5] = static_cast<char>(badCrc[5] ^ 0xFF);
    badCrc[6] = static_cast<char>(badCrc[6] ^ 0xFF);
    const struct
    {
        QByteArray request;
        QByteArray reply;
        K fault;
    } steps[] = {
        {write, {}, K::Silence},
        {refused, refusal.left(4), K::Truncated},
        {write, write.left(6), K::Truncated},  // the queued fault, taken by the next reply
        {read, badCrc, K::BadCrc},
        {write, write, K::None},
        {read, ModbusFrame::readReply(1, {5}), K::None},
    };
    int replies = 0;
    for (const auto& s : steps)
        EXPECT_EQ(exchange(master, drive, s.request, ++replies, s.reply.size()), s.reply);
    const auto replied = drive.replies();
    ASSERT_EQ(replied.size(), std::size(steps));
    for (size_t i = 0; i < replied.size(); ++i)
        EXPECT_EQ(replied[i].fault, steps[i].fault) << "reply " << i;
    EXPECT_EQ(drive.registerValue(401), 5);
}

// A reply given twice: the drive answers the request once on the line, and
// the same reply comes again only once the drive has the next request,
// behind that request's echo and ahead of its own reply.
TEST(SimulatedDrive, AReplyGivenTwiceComesAgainBehindTheNextRequest)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 120, 77);
    const QByteArray read = ModbusFrame::readRequest(1, 121, 1);
    const QByteArray readReply = ModbusFrame::readReply(1, {0});
    for (const bool echo : {false, true}) {
        for (const bool pacing : {true, false}) {
            SCOPED_TRACE(std::string(pacing ? "paced" : "not paced") + (echo ? ", echoing" : ""));
            SimulatedDrive drive(at("9600,N,8,1", pacing));
            ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
            Master master;
            ASSERT_TRUE(master.open(drive.portPath()));
            drive.setEcho(echo);
            const QByteArray echoOf[] = {echo ? write : QByteArray(), echo ? read : QByteArray()};
            drive.queueFaultFor(0x06, SimulatedDrive::Fault::twice());

            EXPECT_EQ(exchange(master, drive, write, 1, echoOf[0].size() + write.size()), echoOf[0] + write);
            // Nothing more goes out before the next request.
            EXPECT_EQ(drive.replyCount(), 1);
            EXPECT_EQ(exchange(master, drive, read, 3, echoOf[1].size() + write.size() + readReply.size()),
                      echoOf[1] + write + readReply);
            EXPECT_EQ(exchange(master, drive, read, 4, echoOf[1].size() + readReply.size()), echoOf[1] + readReply);
            EXPECT_EQ(drive.registerValue(120), 77);

            const auto frames = drive.frames();
            ASSERT_EQ(frames.size(), 7u);
            const bool isRequest[] = {true, false, true, false, false, true, false};
            const bool repeated[] = {false, false, false, true, false, false, false};
            for (size_t i = 0; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].isRequest, isRequest[i]) << "frame " << i;
                EXPECT_EQ(frames[i].repeated, repeated[i]) << "frame " << i;
            }
            EXPECT_EQ(frames[1].fault, SimulatedDrive::FaultKind::Twice);
            EXPECT_EQ(frames[3].bytes, write);
            EXPECT_EQ(frames[3].fault, SimulatedDrive::FaultKind::Twice);
            // It went on the line once the read's last byte had reached the drive.
            EXPECT_GE(frames[3].sent, frames[2].sent + drive.wireTime(read.size()));
            EXPECT_EQ(frames[4].bytes, readReply);
        }
    }
}
