// Both editions' main frames on the lines people really have, with the link
// supervision running as it does for the user: ports that hand bytes on at
// once and lines paced at their baud rate, a reply lost now and then, a
// drive unplugged or never answering, and two-wire adapters that hand back
// the frames they send, with stray bytes, late or cut.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>
#include <tuple>

#include "tests/drive/ModbusFrame.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/DownloadLog.h"
#include "tests/shell/RealLineFixture.h"
#include "tests/support/EngineProbe.h"

using namespace std::chrono_literals;

namespace {

using Fault = SimulatedDrive::Fault;

std::string EditionName(bool compact)
{
    return compact ? "Compact" : "Full";
}

// How long a step took, printed beside the test's output: figures for the
// reader, never asserted.
void PrintTime(const char* what, const QElapsedTimer& t)
{
    std::printf("[   time   ] %s: %lld ms\n", what, static_cast<long long>(t.elapsed()));
}

// ------------------------------------------------------------ line kinds

class LineKinds : public ::testing::TestWithParam<std::tuple<bool, LineKind>>, protected RealLineFixture
{
protected:
    void SetUp() override { startOnLine(std::get<0>(GetParam()), std::get<1>(GetParam())); }
    void TearDown() override { stopOnLine(); }
};

// Online identifies the drive once and polls it, cycle after cycle; an
// upload holds what the drive holds, and a download of that file writes
// back exactly the values read, with no link loss on the way.
TEST_P(LineKinds, ConnectsPollsUploadsAndDownloadsBackWhatItRead)
{
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(online());
    ASSERT_TRUE(pollCyclesGoOn(2, 60000));
    PrintTime("online and two more poll cycles", t);

    t.restart();
    const QString path = shell->dir.filePath("upload.txt");
    ASSERT_TRUE(uploadEqualsTheDrive());
    PrintTime("upload", t);
    const QHash<int, quint16> read = ValuesRead(tables());

    t.restart();
    ASSERT_TRUE(DownloadFile(*shell, *drive, path, 100000)) << qPrintable(boxTexts());
    PrintTime("download", t);
    ExpectWrittenAsRead(ReadDownloadLog(*drive, controlWord()), engine->WriteBlockCount(), read, engine->Profile());

    EXPECT_FALSE(sawBox(app().m_strMsgReconnect)) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);
}

INSTANTIATE_TEST_SUITE_P(EditionsAndLines, LineKinds,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(LineKind{9600, true}, LineKind{9600, false},
                                                              LineKind{115200, true}, LineKind{115200, false})),
                         [](const ::testing::TestParamInfo<LineKinds::ParamType>& info) {
                             return EditionName(std::get<0>(info.param)) + LineKindName(std::get<1>(info.param));
                         });

// ------------------------------------------------------------ lost replies

// At 115200, paced or at once.
class LostReplies : public ::testing::TestWithParam<std::tuple<bool, bool>>, protected RealLineFixture
{
protected:
    void SetUp() override { startOnLine(std::get<0>(GetParam()), LineKind{115200, std::get<1>(GetParam())}); }
    void TearDown() override { stopOnLine(); }

    // Replies to requests of the function that were lost (the drive acted
    // but its reply never came), and requests the drive never got.
    int lostRepliesTo(int function) const
    {
        int lost = 0;
        for (const SimulatedDrive::Frame& f : drive->replies())
            if (f.fault == SimulatedDrive::FaultKind::Silence && f.original.size() > 1 && f.original[1] == function)
                ++lost;
        return lost;
    }
    int droppedRequests() const
    {
        const std::vector<SimulatedDrive::Frame> sent = drive->requests();
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const auto& f) { return f.dropped; }));
    }
};

// A reply lost now and then, on the real line of each kind with the full
// edition's main frame; both editions' engines keep polling through a
// minute of such losses in virtual time (LinkLossTime in
// tests/scenario/LinkLossTimeTest.cpp).
class LostRepliesNowAndThen : public LostReplies
{
};

// Every tenth reply lost, or every tenth request never reaching the drive,
// for many seconds: each is sent again, the frame stays online without a
// link-loss box, polling goes on and shows the drive's values.
TEST_P(LostRepliesNowAndThen, AReplyLostNowAndThenCostsNoLinkLoss)
{
    const std::vector<Fault> tenthLost = {{}, {}, {}, {}, {}, {}, {}, {}, {}, Fault::silence()};
    const std::vector<bool> tenthDropped = {false, false, false, false, false, false, false, false, false, true};
    const struct
    {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"every tenth reply lost", [&] { drive->setFaultPattern(tenthLost); }},
        {"every tenth request lost", [&] { drive->setRequestDropPattern(tenthDropped); }},
    };
    ASSERT_TRUE(online());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell->ui.clear();
        drive->clearLog();
        const int cycles = engine->PollCycles();
        c.start();
        // Until ten losses and three poll cycles have been seen, or the
        // link was given up.
        const auto linkGone = [&] { return sawBox(app().m_strMsgReconnect) || frame()->m_bOnline != 1; };
        ASSERT_TRUE(spinUntil(
            [&] {
                return linkGone() ||
                       (lostRepliesTo(0x03) + droppedRequests() >= 10 && engine->PollCycles() >= cycles + 3);
            },
            WAIT_LIMIT_MS))
            << "polling stalled";
        ASSERT_FALSE(linkGone()) << qPrintable(boxTexts());
        EXPECT_TRUE(valuesAreTheDrives());
        EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
        drive->clearFaults();
        drive->clearRequestDrops();
    }
}

// The reply to a parameter write is lost once: the write is confirmed (it
// may go out again), the drive holds the value, and no link loss follows.
TEST_P(LostReplies, AWriteWhoseReplyIsLostOnceIsConfirmed)
{
    ASSERT_TRUE(online());
    shell->ui.clear();
    const int from = drive->requestCount();
    engine->PostWriteParam(writtenRegister(), 100, 4550);
    // The write is due once the read on the line has been answered; it goes
    // out after the quiet line, so its reply is the next the drive makes.
    ASSERT_TRUE(spinUntil([&] { return EngineProbe::SeqState(*engine) == SEQ_WRITE_PARAM; }));
    drive->queueFault(Fault::silence());
    ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgModifyOk); })) << qPrintable(boxTexts());
    ASSERT_EQ(lostRepliesTo(0x06), 1) << "the lost reply was not the write's";
    EXPECT_EQ(drive->registerValue(writtenRegister()), 4550);
    const std::vector<QByteArray> writes = writesFrom(from);
    EXPECT_GE(writes.size(), 1u);
    EXPECT_LE(writes.size(), 2u);
    for (const QByteArray& w : writes) {
        EXPECT_EQ(w, ModbusFrame::writeSingleRequest(1, writtenRegister(), 4550));
    }
    EXPECT_TRUE(valuesAreTheDrives());
    EXPECT_FALSE(sawBox(app().m_strMsgReconnect)) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);
}

// The reply to the identification is lost: the identification goes out
// again and the first Online connects, asking nothing.
TEST_P(LostReplies, ALostIdentificationReplyStillConnectsAtTheFirstOnline)
{
    drive->queueFault(Fault::silence());
    ASSERT_TRUE(online(2));
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
    EXPECT_TRUE(valuesAreTheDrives());
}

// The drive unplugged while polling (its line closed): once the link has
// given up on the request in progress, the link supervision's next look
// reports the loss. Online with no drive answering asks whether to check
// the settings at the second look. (How soon that is in seconds is shown in
// virtual time: LinkLossTime.)
TEST_P(LostReplies, AnUnpluggedOrSilentDriveIsReportedAtTheNextLook)
{
    ASSERT_TRUE(online());
    ASSERT_TRUE(pollCyclesGoOn(1));
    // The looks are taken here, at the moments that matter.
    TimerSet* timers = &frame()->m_timers;
    timers->KillTimer(TIMER_STATUS);
    auto look = [&] { Q_EMIT timers->timeout(TIMER_STATUS); };
    drive->closeLine();
    look();  // what came before: the link is alive
    ASSERT_TRUE(spinUntil([&] { return !EngineProbe::Wire(*engine).Busy(); }));
    look();
    EXPECT_TRUE(sawBox(app().m_strMsgReconnect)) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 0);

    // Plugged in again, but the drive does not answer.
    const QString path = drive->restoreLine();
    QFile::remove(adapter);
    ASSERT_TRUE(QFile::link(path, adapter));
    drive->setPersistentFault(Fault::silence());
    shell->ui.clear();
    const int from = drive->requestCount();
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > from && EngineProbe::Wire(*engine).Busy(); }));
    look();
    EXPECT_FALSE(sawBox(app().m_strMsgConnectFailed)) << qPrintable(boxTexts());
    look();
    EXPECT_EQ(boxCount(app().m_strMsgConnectFailed), 1) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 0);
}

std::string LostRepliesName(const ::testing::TestParamInfo<LostReplies::ParamType>& info)
{
    return EditionName(std::get<0>(info.param)) + LineKindName(LineKind{115200, std::get<1>(info.param)});
}

INSTANTIATE_TEST_SUITE_P(EditionsAndLines, LostReplies, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         LostRepliesName);
INSTANTIATE_TEST_SUITE_P(EditionsAndLines, LostRepliesNowAndThen,
                         ::testing::Combine(::testing::Values(false), ::testing::Bool()), LostRepliesName);

// ------------------------------------------------------------ echoing adapters

// A two-wire adapter that hands back what it sends, in one of the ways
// adapters do, on a line at 115200.
struct EchoCase
{
    const char* name;
    SimulatedDrive::EchoOptions options;
    // The adapter starts its echo afresh each time the port is opened (the
    // echo begins after the first read of every connection).
    bool anewWithEachConnect = false;
    // The bytes take their wire time; else the echo and the reply come at
    // once, as through a USB adapter.
    bool paced = true;
};

void PrintTo(const EchoCase& echo, std::ostream* os)
{
    *os << echo.name;
}

SimulatedDrive::EchoOptions Echo(QByteArray stray, int strayPercent, int unechoedFrames = 0, int headCut = 0)
{
    SimulatedDrive::EchoOptions o;
    o.stray = std::move(stray);
    o.strayPercent = strayPercent;
    o.unechoedFrames = unechoedFrames;
    o.firstEchoHeadCut = headCut;
    return o;
}

const EchoCase kEchoCases[] = {
    {"ZeroBeforeEveryEcho", Echo(QByteArray(1, '\0'), 100)},
    {"FirstFrameNotEchoed", Echo({}, 0, 1)},
    {"FirstEchoMissingItsFirstByte", Echo({}, 0, 0, 1)},
    {"FfBeforeSomeEchoes", Echo(QByteArray(1, '\xff'), 30)},
    {"EchoBeginsAfterTheFirstRead", Echo({}, 0, 1), true},
    {"ZeroBeforeEveryEchoAtOnce", Echo(QByteArray(1, '\0'), 100), false, false},
    {"FfBeforeSomeEchoesAtOnce", Echo(QByteArray(1, '\xff'), 30), false, false},
};

class EchoingAdapter : public ::testing::TestWithParam<std::tuple<bool, EchoCase>>, protected RealLineFixture
{
protected:
    void SetUp() override { startOnLine(std::get<0>(GetParam()), LineKind{115200, echo().paced}); }
    void TearDown() override { stopOnLine(); }
    const EchoCase& echo() const { return std::get<1>(GetParam()); }

    // The adapter's echo, from the start, and afresh at every connect when
    // it starts anew.
    void armEcho()
    {
        if (echo().anewWithEachConnect || !echoOn)
            drive->setEcho(echo().options);
        echoOn = true;
    }
    // Online on the echoing line.
    ::testing::AssertionResult connect()
    {
        armEcho();
        return online();
    }
    // Offline, and Online again.
    ::testing::AssertionResult reconnect()
    {
        frame()->OnDriveOffline();
        return connect();
    }

    bool echoOn = false;
};

// The drive refuses every value written: seven parameter writes, as the
// edit dialog posts them, each end in the refusal box and none in the
// success box, with a reconnect on the way; the drive holds its value, and
// polling reads the drive's values.
TEST_P(EchoingAdapter, NeverConfirmsAWriteTheDriveRefused)
{
    ASSERT_TRUE(connect());
    for (int i = 0; i < 7; ++i) {
        const int value = 4100 + 100 * i;
        SCOPED_TRACE(value);
        if (i == 4) {
            ASSERT_TRUE(reconnect());
        }
        drive->refuseWrite(writtenRegister(), value, i % 2 == 0 ? 3 : 4);
        shell->ui.clear();
        engine->PostWriteParam(writtenRegister(), 100, value);
        ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgModifyFailed) || sawBox(app().m_strMsgModifyOk); }))
            << qPrintable(boxTexts());
        EXPECT_FALSE(sawBox(app().m_strMsgModifyOk));
        EXPECT_TRUE(sawBox(app().m_strMsgModifyFailed));
        EXPECT_EQ(drive->registerValue(writtenRegister()), 4000);
    }
    EXPECT_TRUE(valuesAreTheDrives());
    EXPECT_FALSE(sawBox(app().m_strMsgReconnect)) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);
}

// The coast stop on a few of the echoing lines (every echo after a 00, a
// cut first echo, stray bytes on a port that passes bytes at once): the
// link's echo handling itself is shown for every kind of echo by
// WireRules.AnEchoNeverConfirmsAWriteTheDriveRefusedOrNeverGot.
class EchoingAdapterStops : public EchoingAdapter
{
};

// The drive never gets a single write, and the user presses the coast stop
// twice. A stop is kept for the next link until the drive has seen it
// through, so each of two links sends one, at most three times, and is
// lost; none is reported carried out. Once the drive gets writes again, the
// next Online carries out the last stop kept, reports it then, and polls
// the drive's values.
TEST_P(EchoingAdapterStops, NeverReportsACoastStopTheDriveNeverGot)
{
    const QByteArray coast = ModbusFrame::writeSingleRequest(1, controlWord(), CW_COAST);
    auto driveGotACoastStop = [&] {
        const std::vector<SimulatedDrive::Frame> sent = drive->requests();
        return std::any_of(sent.begin(), sent.end(), [&](const auto& f) { return f.bytes == coast && !f.dropped; });
    };
    int carriedOut = 0;
    bool reportedBeforeTheDriveGotIt = false;
    QObject::connect(engine, &CKorvexView::RequestCarriedOut, engine, [&](const EngineRequest& r) {
        if (r.nCode == REQ_WRITE_REGISTER && r.nRegister == controlWord()) {
            ++carriedOut;
            reportedBeforeTheDriveGotIt |= !driveGotACoastStop();
        }
    });
    ASSERT_TRUE(connect());
    drive->dropRequestsOf(0x06);
    const quint16 word = drive->registerValue(controlWord());
    int from = drive->requestCount();
    constexpr int presses = 2;
    for (int i = 0; i < presses; ++i)
        engine->PostCoastStop();
    for (int link = 0; link < presses; ++link) {
        SCOPED_TRACE(link);
        if (link > 0) {
            shell->ui.clear();
            from = drive->requestCount();
            armEcho();
            frame()->OnDriveOnline();
        }
        ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgReconnect) || carriedOut > 0; }))
            << qPrintable(boxTexts());
        ASSERT_EQ(carriedOut, 0) << "reported carried out; the drive got " << drive->registerValue(controlWord());
        const std::vector<QByteArray> writes = writesFrom(from);
        const auto coasts = std::count(writes.begin(), writes.end(), coast);
        EXPECT_GE(coasts, 1);
        EXPECT_LE(coasts, 3) << "the coast stop went out too often";
        EXPECT_EQ(static_cast<size_t>(coasts), writes.size()) << "other writes went out";
    }
    EXPECT_EQ(drive->registerValue(controlWord()), word);

    drive->clearRequestDrops();
    shell->ui.clear();
    from = drive->requestCount();
    ASSERT_TRUE(connect());
    EXPECT_TRUE(spinUntil([&] { return carriedOut == 1; })) << carriedOut;
    EXPECT_FALSE(reportedBeforeTheDriveGotIt);
    EXPECT_EQ(drive->registerValue(controlWord()), CW_COAST);
    EXPECT_TRUE(valuesAreTheDrives());
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
    EXPECT_EQ(carriedOut, 1);
}

std::string EchoTestName(const ::testing::TestParamInfo<EchoingAdapter::ParamType>& info)
{
    return EditionName(std::get<0>(info.param)) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EditionsAndEchoes, EchoingAdapter,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kEchoCases)), EchoTestName);
INSTANTIATE_TEST_SUITE_P(EditionsAndEchoes, EchoingAdapterStops,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(kEchoCases[0], kEchoCases[2], kEchoCases[6])),
                         EchoTestName);

} // namespace
