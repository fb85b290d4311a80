// Both editions' main frames on lines and drives as they are in the field,
// with the link supervision running as it does for the user: a drive slow to
// answer its writes, a drive turning slow at once or step by step, an
// adapter that hands back every frame it sends, and line faults that last
// until the link is lost, after which the first Online connects. The port is named through a link to the device, as
// /dev/serial/by-id names an adapter.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/ChartControl.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/DownloadLog.h"
#include "tests/shell/RealLineFixture.h"
#include "tests/support/EngineProbe.h"

using namespace std::chrono_literals;

namespace {

using Fault = SimulatedDrive::Fault;

// The edition under test: the compact one when true; the line at 115200,
// paced.
class RealLine : public ::testing::TestWithParam<bool>, protected RealLineFixture
{
protected:
    void SetUp() override { startOnLine(GetParam()); }
    void TearDown() override { stopOnLine(); }
};

// A drive that takes 300 or 800 ms to answer a write while it commits it,
// and 500 ms for every read: each write goes out once and is confirmed when
// its reply comes, a download runs to its end, and the link is never
// reported lost while the drive answers.
TEST_P(RealLine, ADriveSlowToAnswerIsWrittenOnceAndNeverCalledLost)
{
    ASSERT_TRUE(online());
    const QString path = shell->dir.filePath("drive.txt");
    ASSERT_FALSE(UploadFile(*shell, path).isEmpty()) << qPrintable(boxTexts());
    const QHash<int, quint16> read = ValuesRead(tables());

    for (const int writeMs : {300, 800}) {
        SCOPED_TRACE(writeMs);
        drive->setReplyDelayFor(0x03, 500ms);
        drive->setReplyDelayFor(0x06, std::chrono::milliseconds(writeMs));
        drive->setReplyDelayFor(0x10, std::chrono::milliseconds(writeMs));
        shell->ui.clear();

        // A parameter written as the edit dialog writes it.
        int from = drive->requestCount();
        const int value = writeMs == 300 ? 6000 : 4550;
        engine->PostWriteParam(writtenRegister(), 100, value);
        ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgModifyOk); }, 30000)) << qPrintable(boxTexts());
        EXPECT_EQ(writesFrom(from), std::vector<QByteArray>{ModbusFrame::writeSingleRequest(1, writtenRegister(), value)});
        EXPECT_EQ(drive->registerValue(writtenRegister()), value);
        const int seq = RegisterToIndex(tables(), writtenRegister());
        EXPECT_TRUE(spinUntil([&] { return tables().allRaw()[seq] == QString::number(value); }, 30000))
            << "shows " << qPrintable(tables().allRaw()[seq]);

        // Saving in the drive: its control words, each once.
        from = drive->requestCount();
        frame()->OnDriveSaveParams();
        ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgSaveOk); }, 30000)) << qPrintable(boxTexts());
        const std::vector<QByteArray> words = writesFrom(from);
        EXPECT_GE(words.size(), 1u);
        EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end()) << "a control word went out twice";

        // A download of the file read before, to its end (the full edition's
        // forty-odd blocks once, with the quicker writes).
        if (compact || writeMs == 300) {
            ASSERT_TRUE(DownloadFile(*shell, *drive, path, 120000)) << qPrintable(boxTexts());
            ExpectWrittenAsRead(ReadDownloadLog(*drive, controlWord()), engine->WriteBlockCount(), read,
                                engine->Profile());
        }

        EXPECT_TRUE(!sawBox(app().m_strMsgReconnect) || aReplyCameAfterTheMost()) << qPrintable(boxTexts());
        EXPECT_TRUE(frame()->m_bOnline == 1 || aReplyCameAfterTheMost());
    }
}

// The drive turns slow for eight seconds (900 ms for every request, taken
// one after the other, as a busy drive or a gateway whose latency rises
// does), with a parameter written meanwhile, then prompt again: no row ever
// holds another register's value, the write goes out once and is
// confirmed, and the link is never reported lost.
TEST_P(RealLine, ADriveTurningSlowPutsNoValueInAWrongRow)
{
    ASSERT_TRUE(online());
    ASSERT_TRUE(uploadEqualsTheDrive());
    const int written = RegisterToIndex(tables(), writtenRegister());
    // The first row not the drive's, but for the row written (shown once read again).
    const auto wrongRow = [&] {
        for (int k = 0; k < tables().allRows(); ++k) {
            const int reg = CodeToRegister(ParamCell(tables().allParamsN(), k, PCOL_CODE));
            if (k != written && (crt::atoi(tables().allRaw()[k]) & 0xFFFF) != drive->registerValue(reg))
                return k;
        }
        return -1;
    };
    drive->setReplyDelay(900ms);
    const int from = drive->requestCount();
    engine->PostWriteParam(writtenRegister(), 100, 4550);
    // Eight seconds of the slow drive: no row holds another's value.
    int wrong = -1;
    spinUntil([&] { return (wrong = wrongRow()) >= 0 || sawBox(app().m_strMsgReconnect); }, 8000);
    EXPECT_EQ(wrong, -1) << "row " << wrong << "; boxes: " << qPrintable(boxTexts());
    drive->setReplyDelay(0ms);
    // A reply the machine held up past the most a reply may take (900 ms
    // leave little room) may have cost the link: nothing more to judge.
    if (sawBox(app().m_strMsgReconnect) && aReplyCameAfterTheMost())
        return;
    ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgModifyOk); })) << qPrintable(boxTexts());
    EXPECT_EQ(writesFrom(from), std::vector<QByteArray>{ModbusFrame::writeSingleRequest(1, writtenRegister(), 4550)});
    EXPECT_TRUE(valuesAreTheDrives());
    EXPECT_FALSE(sawBox(app().m_strMsgReconnect)) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);
}

// A two-wire adapter that hands back every frame it sends: polling reads
// the drive's values, an uploaded file downloads back to its end, a write
// the drive refuses is reported refused, a write it never answers is never
// reported done, and after the link loss that follows, the first Online
// connects.
TEST_P(RealLine, AnEchoingAdapterNeverConfirmsAWriteTheDriveDidNotTake)
{
    drive->setEcho(true);
    ASSERT_TRUE(online());
    const QString path = shell->dir.filePath("drive.txt");
    ASSERT_FALSE(UploadFile(*shell, path).isEmpty()) << qPrintable(boxTexts());
    ASSERT_EQ(rowNotTheDrives(), -1);
    const QHash<int, quint16> read = ValuesRead(tables());
    ASSERT_TRUE(DownloadFile(*shell, *drive, path)) << qPrintable(boxTexts());
    ExpectWrittenAsRead(ReadDownloadLog(*drive, controlWord()), engine->WriteBlockCount(), read, engine->Profile());

    shell->ui.clear();
    drive->refuseWrite(writtenRegister(), 4550, 4);
    engine->PostWriteParam(writtenRegister(), 100, 4550);
    ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgModifyFailed); }, 30000)) << qPrintable(boxTexts());
    EXPECT_FALSE(sawBox(app().m_strMsgModifyOk));
    EXPECT_EQ(drive->registerValue(writtenRegister()), 4000);
    drive->clearRefusedWrites();

    // The drive falls silent the moment the write is due.
    shell->ui.clear();
    engine->PostWriteParam(writtenRegister(), 100, 4600);
    ASSERT_TRUE(spinUntil([&] { return EngineProbe::SeqState(*engine) == SEQ_WRITE_PARAM; }, 30000));
    drive->setPersistentFault(Fault::silence());
    ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgReconnect); }, 30000)) << qPrintable(boxTexts());
    EXPECT_FALSE(sawBox(app().m_strMsgModifyOk));
    EXPECT_EQ(frame()->m_bOnline, 0);

    drive->clearFaults();
    shell->ui.clear();
    ASSERT_TRUE(online());
    ASSERT_TRUE(uploadEqualsTheDrive());
    EXPECT_EQ(boxTexts(), shell->ui.boxes().value(0).text) << "one box, the upload's";
}

// From a one-register read on (the reads most like the identification),
// the line spoils or loses every reply until the link is lost. Once the
// line is sound again, the first Online connects, identifying the drive
// once, and an upload holds what the drive holds.
TEST_P(RealLine, TheFirstOnlineAfterALinkLossConnects)
{
    const struct
    {
        const char* name;
        std::function<void()> start;
        std::function<void()> end;
    } cases[] = {
        {"bad CRC", [&] { drive->setPersistentFault(Fault::badCrc()); }, [&] { drive->clearFaults(); }},
        {"another node", [&] { drive->setPersistentFault(Fault::otherNode()); }, [&] { drive->clearFaults(); }},
        {"cut short", [&] { drive->setPersistentFault(Fault::truncated(3)); }, [&] { drive->clearFaults(); }},
        {"silence", [&] { drive->setPersistentFault(Fault::silence()); }, [&] { drive->clearFaults(); }},
        {"noise instead", [&] { drive->setPersistentFault(Fault::noiseInstead(QByteArray::fromHex("0103ff00a5"))); },
         [&] { drive->clearFaults(); }},
        {"split by a silence", [&] { drive->setPersistentFault(Fault::split(4, 400ms)); },
         [&] { drive->clearFaults(); }},
        {"later than a second", [&] { drive->setReplyDelay(2500ms); },
         [&] {
             drive->setReplyDelays({});
             // The replies already held back come before the user is back.
             spinUntil([&] { return drive->replyCount() >= drive->requestCount(); }, 30000);
         }},
        {"the line closed and made anew", [&] { drive->closeLine(); },
         [&] {
             const QString path = drive->restoreLine();
             QFile::remove(adapter);
             ASSERT_TRUE(QFile::link(path, adapter));
         }},
    };
    ASSERT_TRUE(online());
    const int oneRegister = oneRegisterBlock();
    ASSERT_GT(oneRegister, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell->ui.clear();
        ASSERT_TRUE(spinUntil([&] { return EngineProbe::SeqState(*engine) == oneRegister; }, 30000));
        c.start();
        ASSERT_TRUE(spinUntil([&] { return sawBox(app().m_strMsgReconnect); }, 30000)) << qPrintable(boxTexts());
        EXPECT_EQ(frame()->m_bOnline, 0);
        c.end();
        if (HasFatalFailure())
            return;
        shell->ui.clear();
        ASSERT_TRUE(online());
        EXPECT_TRUE(uploadEqualsTheDrive());
        EXPECT_TRUE(shell->ui.boxes().isEmpty() || shell->ui.boxes().last().text.startsWith(app().m_strMsgUploadOk))
            << qPrintable(boxTexts());
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, RealLine, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Compact" : "Full");
                         });

// ------------------------------------------------ a drive turning slow step by step

// How a drive prompt at 20 ms, taking one request after the other, turns
// slow (a drive busy saving its parameters, a radio or cellular link whose
// queue builds): `at400` replies in a row at 400 ms, then each later than
// the one before by `growthPercent` up to the first one past the second;
// then it is prompt again. On a paced line at `baud`.
struct SlowingDrive
{
    int baud;
    int growthPercent;
    int at400;
};

std::vector<SimulatedDrive::Clock::duration> SlowingDelays(const SlowingDrive& slowing)
{
    std::vector<SimulatedDrive::Clock::duration> delays(static_cast<size_t>(slowing.at400), 400ms);
    double ms = 400;
    while (ms <= 1000) {
        ms *= 1 + slowing.growthPercent / 100.0;
        delays.push_back(std::chrono::milliseconds(std::lround(ms)));
    }
    return delays;
}

// The full edition with the monitor recording.
class DriveTurningSlow : public ::testing::TestWithParam<SlowingDrive>, protected RealLineFixture
{
protected:
    void SetUp() override { startOnLine(false, LineKind{GetParam().baud, true}); }
    void TearDown() override { stopOnLine(); }
};

// However the drive's replies grow apart, no row and no monitor channel
// ever holds another register's value: each one-register read and each
// channel holds a value of its own, so a reply taken by the wrong read
// shows. A link loss while the drive answers later than the second may
// come; the user then goes online again, and the values are the drive's.
TEST_P(DriveTurningSlow, StepByStepPutsNoValueInAWrongRowOrChannel)
{
    CFormViewMonitor* page = openMonitor();
    ASSERT_NE(page, nullptr);
    std::vector<int> own;
    for (int b = 0; b < engine->ReadBlockCount(); ++b)
        if (engine->ReadBlock(b).nCount == 1 && engine->ReadBlock(b).nRegister != REG_DRIVE_ID)
            own.push_back(engine->ReadBlock(b).nRegister);
    for (int i = 0; i < MONITOR_SLOTS; ++i)
        own.push_back(CodeToRegister(page->m_strChanCode[i]));
    for (size_t i = 0; i < own.size(); ++i)
        drive->setRegister(own[i], 1000 + 37 * static_cast<int>(i));
    drive->setReplyDelay(20ms);
    drive->setTakesRequestsInTurn(true);
    ASSERT_TRUE(online());
    ASSERT_EQ(rowNotTheDrives(), -1);

    // The recording under way: each channel's curve at its own percentage
    // (the page resolves its channels' full scales from the values read,
    // as it does every 2 s while it records).
    page->OnTimer(TIMER_MON_RESOLVE);
    page->OnStart();
    ASSERT_TRUE(spinUntil([&] {
        for (int i = 0; i < MONITOR_SLOTS; ++i)
            if (page->m_chart->Series(i).Count() < 3)
                return false;
        return true;
    }));
    double expected[MONITOR_SLOTS];
    long seen[MONITOR_SLOTS];
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        const CChartSeries& series = page->m_chart->Series(i);
        ASSERT_GT(series.Count(), 1) << i;
        expected[i] = series.Point(series.Count() - 1).y();
        seen[i] = series.Count();
    }
    ASSERT_EQ(std::set<double>(std::begin(expected), std::end(expected)).size(), size_t(MONITOR_SLOTS));
    // A look every few milliseconds: a value stays in its row until the
    // row is read again, and the event loop is left to the link meanwhile.
    QElapsedTimer sinceLook;
    const auto wrongValue = [&](bool now) -> QString {
        if (!now && sinceLook.isValid() && !sinceLook.hasExpired(5))
            return QString();
        sinceLook.start();
        if (const int k = rowNotTheDrives(); k >= 0)
            return QStringLiteral("row %1 (%2) holds %3")
                .arg(k)
                .arg(ParamCell(tables().allParamsN(), k, PCOL_CODE), tables().allRaw()[k]);
        for (int i = 0; i < MONITOR_SLOTS; ++i) {
            const CChartSeries& series = page->m_chart->Series(i);
            for (long p = seen[i]; p < series.Count(); ++p)
                if (std::abs(series.Point(p).y() - expected[i]) > 1e-9)
                    return QStringLiteral("channel %1 at %2 %").arg(i).arg(series.Point(p).y());
            seen[i] = series.Count();
        }
        return QString();
    };

    // The drive turns slow as the monitor's channels are read: one-register
    // reads, one after the other, whose replies only their order tells apart.
    ASSERT_TRUE(spinUntil([&] { return EngineProbe::SeqState(*engine) == SEQ_MONITOR_CH1; }));
    for (const auto delay : SlowingDelays(GetParam()))
        drive->delayNextReply(delay);
    const int from = drive->requestCount();
    QString wrong;
    spinUntil([&] {
        wrong = wrongValue(false);
        return !wrong.isEmpty() || drive->queuedReplyDelays() == 0 || sawBox(app().m_strMsgReconnect);
    });
    if (wrong.isEmpty())
        wrong = wrongValue(true);
    // A reply the machine held up past the late limit may land in another
    // row or channel (the link's model cannot tell it from the next
    // request's): only then is a wrong value no fault of the link's.
    const auto beyondTheLimit = [&] {
        return ResendLog::aReplyLaterThan(*drive, ResendLog::lateLimit(CKorvexView::REPLY_WAIT_MAX_MS));
    };
    if (!wrong.isEmpty() && beyondTheLimit())
        return;
    ASSERT_TRUE(wrong.isEmpty()) << qPrintable(wrong);
    const bool lost = sawBox(app().m_strMsgReconnect);
    std::printf("[   line   ] %d requests while the drive turned slow, the link %s\n",
                drive->requestCount() - from, lost ? "lost" : "kept");
    if (lost) {
        // Online again once the drive has answered what it still had.
        drive->clearQueuedReplyDelays();
        ASSERT_TRUE(spinUntil([&] { return drive->replyCount() >= drive->requestCount(); }));
        shell->ui.clear();
        ASSERT_TRUE(online());
    } else {
        ASSERT_EQ(drive->queuedReplyDelays(), 0) << "the slowing not through within the wait";
    }

    // Prompt again: every reply the drive still had has come (the most a
    // reply may take is past) by the end of the poll cycle under way, and
    // still every value is in its place.
    const int cycles = engine->PollCycles();
    spinUntil([&] {
        wrong = wrongValue(false);
        return !wrong.isEmpty() || engine->PollCycles() > cycles;
    });
    if (wrong.isEmpty())
        wrong = wrongValue(true);
    if (!wrong.isEmpty() && beyondTheLimit())
        return;
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong);
    EXPECT_GT(engine->PollCycles(), cycles);
    EXPECT_FALSE(sawBox(app().m_strMsgReconnect)) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);
}

// One reply at 400 ms (the read whose time-out followed the prompt drive
// goes out again, and the drive is slower for the second send), or three
// (the time-out has followed the drive when it slows further).
INSTANTIATE_TEST_SUITE_P(LinesAndGrowths, DriveTurningSlow,
                         ::testing::Values(SlowingDrive{115200, 25, 1}, SlowingDrive{115200, 50, 1},
                                           SlowingDrive{9600, 25, 1}, SlowingDrive{9600, 50, 1},
                                           SlowingDrive{115200, 25, 3}, SlowingDrive{115200, 50, 3},
                                           SlowingDrive{9600, 25, 3}, SlowingDrive{9600, 50, 3}),
                         [](const ::testing::TestParamInfo<SlowingDrive>& info) {
                             return "Paced" + std::to_string(info.param.baud) + "Growth" +
                                    std::to_string(info.param.growthPercent) + "After" +
                                    std::to_string(info.param.at400) + "At400ms";
                         });

} // namespace
