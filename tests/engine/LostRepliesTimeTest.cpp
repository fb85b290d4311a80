// A reply lost now and then, or a request that never reaches the drive, in
// virtual time: each edition's engine online to a prompt drive for a minute
// of polling, the link supervision looking once a second as the main
// frame's status tick does. Every loss is sent again, the supervision never
// calls the link lost, polling goes on and the tables hold the drive's
// values. (On a real pseudo-terminal, paced and at once, with the main
// frame: LostReplies in tests/shell/LineKindsTest.cpp.)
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

enum class Loss
{
    Reply,    // the drive acts, its reply never comes
    Request,  // the request never reaches the drive
};

class LostRepliesTime : public ::testing::TestWithParam<std::tuple<bool, Loss>>
{
protected:
    bool compact() const { return std::get<0>(GetParam()); }
    Loss loss() const { return std::get<1>(GetParam()); }

    // The engine of the edition online to a drive that answers 2 ms after
    // each request; every tenth send is lost once `lossy` is set. The
    // supervision looks once a second.
    void SetUp() override
    {
        ASSERT_TRUE(drive.IsReady()) << qPrintable(drive.ErrorString());
        const EditionProfile profile = compact() ? CompactProfile() : FullProfile();
        host = std::make_unique<ScenarioHost>(time, profile,
                                              compact() ? profile.strDefaultUserVersion : QStringLiteral("V2.09"));
        engine = NewVirtualEngine(time, *host, profile, QStringLiteral("/virtual/ttyUSB0"), &line);
        const ParameterTables& t = engine->Tables();
        for (int k = 0; k < t.allRows(); ++k)
            drive.SetRegister(CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE)), quint16(1000 + k));
        drive.SetRegister(profile.registers.nDriveId, quint16(profile.nDriveIdValue));
        line->SetWriteHandler([this](const QByteArray& frame) {
            ++sends;
            const bool lost = lossy && sends % 10 == 0;
            if (lost && loss() == Loss::Request) {
                ++losses;
                return;
            }
            const VirtualDrive::Answer a = drive.Take(frame);
            if (lost) {
                ++losses;
                return;
            }
            if (a.heard)
                line->FeedAt(time.NowUs() + 2 * MS, a.reply);
        });
        CMSComm& comm = EngineProbe::Port(*engine);
        comm.SetPortName(line->Path());
        comm.SetSettings(QStringLiteral("115200,N,8,1"));
        comm.SetInputMode(1);
        comm.SetRThreshold(1);
        ASSERT_TRUE(comm.SetPortOpen(true));
        ASSERT_TRUE(engine->StartCommunication());
        engine->RestartLinkSupervision();
        tick(time.NowUs() + 300 * MS);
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
    int losses = 0;
    bool lossy = false;
    qint64 lostAtUs = -1;
};

// Online, a poll cycle read; then a minute with every tenth send lost:
// never reported lost, polling goes on, and once two more cycles are read
// the tables hold the drive's values.
TEST_P(LostRepliesTime, ALossNowAndThenCostsNoLinkLoss)
{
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

INSTANTIATE_TEST_SUITE_P(EditionsAndLosses, LostRepliesTime,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(Loss::Reply, Loss::Request)),
                         [](const ::testing::TestParamInfo<LostRepliesTime::ParamType>& info) {
                             return std::string(std::get<0>(info.param) ? "Compact" : "Full") +
                                    (std::get<1>(info.param) == Loss::Reply ? "ReplyLost" : "RequestLost");
                         });

} // namespace
