// How soon the link supervision reports a drive that stopped answering, in
// virtual time: each edition's engine on a line to a prompt drive, the
// supervision looking once a second as the main frame's status tick does.
// A drive unplugged or gone silent while polling is reported within four
// seconds of its last reply, whatever the tick's phase; a reply lost now
// and then, or a request that never reaches the drive, is sent again and
// never reported, polling goes on and the tables hold the drive's values.
// (On a real pseudo-terminal, paced and at once, with the main frame:
// LostReplies in tests/shell/LineKindsTest.cpp.)
#include <gtest/gtest.h>

#include <memory>

#include "compact/CompactProfile.h"
#include "engine/KorvexView.h"
#include "engine/ValueHelpers.h"
#include "full/FullProfile.h"
#include "platform/Crt.h"
#include "tests/scenario/ScenarioHost.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/ScriptedUserInteraction.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr qint64 MS = 1000;
constexpr qint64 SECOND = 1000 * MS;

class LinkLossTime : public ::testing::TestWithParam<bool>
{
protected:
    // The engine of the edition online to a drive that answers 2 ms after
    // each request; once `lossy` is set, every tenth send is lost (its
    // reply, or the request itself when `requestsLost` is set). The
    // supervision looks once a second from phaseUs on.
    void start(qint64 phaseUs)
    {
        const EditionProfile profile = GetParam() ? CompactProfile() : FullProfile();
        host = std::make_unique<ScenarioHost>(time, profile,
                                              GetParam() ? profile.strDefaultUserVersion : QStringLiteral("V2.09"));
        engine = NewVirtualEngine(time, *host, profile, QStringLiteral("/virtual/ttyUSB0"), &line);
        const ParameterTables& t = engine->Tables();
        for (int k = 0; k < t.allRows(); ++k)
            drive.SetRegister(CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE)), quint16(1000 + k));
        drive.SetRegister(profile.registers.nDriveId, quint16(profile.nDriveIdValue));
        line->SetWriteHandler([this](const QByteArray& frame) {
            ++sends;
            if (silent)
                return;
            const bool lost = lossy && sends % 10 == 0;
            if (lost && requestsLost) {
                ++losses;
                return;
            }
            const qint64 now = time.NowUs();
            const bool slow = slowFromUs >= 0 && now >= slowFromUs;
            // A slow drive throws away what comes while it is busy.
            if (slow && now < busyUntilUs)
                return;
            const VirtualDrive::Answer a = drive.Take(frame);
            if (lost) {
                ++losses;
                return;
            }
            if (a.heard) {
                lastReplyUs = now + (slow ? slowUs : 2 * MS);
                busyUntilUs = lastReplyUs;
                line->FeedAt(lastReplyUs, a.reply);
            }
        });
        CMSComm& comm = EngineProbe::Port(*engine);
        comm.SetPortName(line->Path());
        comm.SetSettings(QStringLiteral("115200,N,8,1"));
        comm.SetInputMode(1);
        comm.SetRThreshold(1);
        ASSERT_TRUE(comm.SetPortOpen(true));
        ASSERT_TRUE(engine->StartCommunication());
        engine->RestartLinkSupervision();
        tick(phaseUs);
    }
    // The supervision's look, once a second from atUs on, as long as no
    // loss was reported.
    void tick(qint64 atUs)
    {
        time.schedule(atUs, [this, atUs] {
            if (engine->JudgeLink() == CKorvexView::LinkVerdict::Lost) {
                lostAtUs = time.NowUs();
                engine->OnLinkDown();
                return;
            }
            tick(atUs + SECOND);
        });
    }

    // The first row whose value in the tables is not the drive's, or -1.
    int rowNotTheDrives() const
    {
        const ParameterTables& t = engine->Tables();
        for (int k = 0; k < t.allRows(); ++k) {
            const int reg = CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE));
            if ((crt::atoi(t.allRaw()[k]) & 0xFFFF) != drive.Register(reg))
                return k;
        }
        return -1;
    }

    ScriptedUserInteraction ui;
    VirtualTime time;
    VirtualDrive drive{1};
    std::unique_ptr<ScenarioHost> host;
    std::unique_ptr<CKorvexView> engine;
    VirtualLine* line = nullptr;
    int sends = 0;
    bool lossy = false;
    bool requestsLost = false;
    int losses = 0;
    bool silent = false;
    qint64 slowFromUs = -1;  // the drive turns slow then (-1: never)
    qint64 slowUs = 0;
    qint64 busyUntilUs = 0;
    qint64 lastReplyUs = 0;
    qint64 lostAtUs = -1;
};

} // namespace

TEST_P(LinkLossTime, ADriveThatStopsAnsweringIsReportedWithinFourSeconds)
{
    for (const qint64 phase : {100 * MS, 500 * MS, 900 * MS}) {
        for (const bool unplugged : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tick at " << phase / MS << " ms, " << (unplugged ? "unplugged" : "silent"));
            engine.reset();
            sends = 0;
            silent = false;
            lostAtUs = -1;
            start(time.NowUs() + phase);
            ASSERT_TRUE(time.runUntil(time.NowUs() + 10 * SECOND));
            ASSERT_EQ(lostAtUs, -1) << "reported lost while the drive answered";
            ASSERT_GE(engine->PollCycles(), 1);
            if (unplugged)
                line->Lose();
            else
                silent = true;
            const qint64 stopped = lastReplyUs;
            ASSERT_TRUE(time.runUntil(time.NowUs() + 10 * SECOND));
            ASSERT_GE(lostAtUs, 0) << "never reported lost";
            EXPECT_LE(lostAtUs - stopped, 4 * SECOND) << "reported " << (lostAtUs - stopped) / MS << " ms after";
        }
    }
}

// Online, a poll cycle read; then a minute with every tenth reply lost, or
// every tenth request never reaching the drive: never reported lost,
// polling goes on, and once two more cycles are read the tables hold the
// drive's values.
TEST_P(LinkLossTime, ALossNowAndThenCostsNoLinkLossAndNoValue)
{
    for (const bool requests : {false, true}) {
        SCOPED_TRACE(requests ? "requests lost" : "replies lost");
        engine.reset();
        sends = 0;
        losses = 0;
        lossy = false;
        requestsLost = requests;
        lostAtUs = -1;
        start(time.NowUs() + 300 * MS);
        ASSERT_TRUE(time.runUntil(time.NowUs() + 5 * SECOND));
        ASSERT_EQ(lostAtUs, -1);
        ASSERT_GE(engine->PollCycles(), 1);
        const int cycles = engine->PollCycles();
        lossy = true;
        ASSERT_TRUE(time.runUntil(time.NowUs() + 60 * SECOND));
        EXPECT_EQ(lostAtUs, -1) << "reported lost after " << losses << " losses";
        EXPECT_GE(losses, 10) << "too few losses to tell";
        EXPECT_GE(engine->PollCycles(), cycles + 10) << "polling stalled";
        const int lossyCycles = engine->PollCycles();
        // Two more cycles, the losses going on, and the values are the drive's.
        for (qint64 t = 0; t < 30 * SECOND && engine->PollCycles() < lossyCycles + 2; t += 100 * MS)
            ASSERT_TRUE(time.runUntil(time.NowUs() + 100 * MS));
        ASSERT_GE(engine->PollCycles(), lossyCycles + 2);
        EXPECT_EQ(lostAtUs, -1);
        const int k = rowNotTheDrives();
        EXPECT_EQ(k, -1) << "row " << k << " holds " << qPrintable(engine->Tables().allRaw()[k]);
    }
}

// From some moment the drive takes 950 ms for each request and throws away
// what comes while it is busy: the replies to a request's resends never
// come, and the link holds the next request back for up to two seconds
// after an answer, hearing nothing. Those waits are the link's own: the
// link is never reported lost, and polling goes on.
TEST_P(LinkLossTime, TheLinksOwnWaitsForRepliesAreNoSilence)
{
    slowFromUs = 5 * SECOND;
    slowUs = 950 * MS;
    start(300 * MS);
    ASSERT_TRUE(time.runUntil(40 * SECOND));
    EXPECT_EQ(lostAtUs, -1);
    const int cycles = engine->PollCycles();
    ASSERT_TRUE(time.runUntil(70 * SECOND));
    EXPECT_EQ(lostAtUs, -1);
    EXPECT_GT(engine->PollCycles(), cycles);
}

INSTANTIATE_TEST_SUITE_P(Editions, LinkLossTime, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Compact" : "Full");
                         });
