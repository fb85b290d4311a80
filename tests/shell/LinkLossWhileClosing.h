#pragma once
// The drive stops answering while the user reads the close question: the
// link supervision finds the link lost then, but one box stands at a time.
// The loss is told after the answer, in the box that fits it: the link-loss
// box when the user stays, the box that says what became of the download or
// the save when the program ends, and nothing more.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/MyBarStatus.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/DownloadEnd.h"
#include "tests/support/EngineProbe.h"

struct LinkLossWhileClosing
{
    const char* name;
    int answer;       // to the close question: IDCANCEL, IDNO or IDYES
    bool download;    // a download runs when the program is closed
    bool lineCloses;  // the line closes, instead of the drive falling silent
};

inline constexpr LinkLossWhileClosing kLinkLossWhileClosingCases[] = {
    {"Cancel", IDCANCEL, false, false},
    {"CancelDuringADownload", IDCANCEL, true, false},
    {"No", IDNO, false, false},
    {"NoDuringADownload", IDNO, true, false},
    {"Yes", IDYES, false, false},
    {"YesOnALineThatCloses", IDYES, false, true},
    {"YesDuringADownload", IDYES, true, false},
};

inline void PrintTo(const LinkLossWhileClosing& c, std::ostream* os)
{
    *os << c.name;
}

inline std::string LinkLossWhileClosingName(const ::testing::TestParamInfo<LinkLossWhileClosing>& info)
{
    return info.param.name;
}

// The rig's edition is online and polled. The user closes the program; while
// the question is up the link fails, and the user answers only once the link
// supervision has found the loss and ticked once more.
inline void ExpectTheLinkLossWaitsForTheCloseQuestion(DownloadEndRig& rig, const LinkLossWhileClosing& c)
{
    const CKorvexApp& app = rig.app();
    CMainFrame& frame = rig.frame();
    auto linkPane = [&] { return frame.m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink); };
    ASSERT_TRUE(spinUntil([&] { return linkPane() == app.m_strStateOnline; }));
    if (c.download) {
        // The engine gives up on a silent drive soon: the download is cut
        // short before the link supervision finds the link lost.
        rig.engine.SetReplyWaitMax(200);
        rig.StartDownload();
    }
    int sentAfterTheLoss = -1;
    DownloadCloseUser user(rig.shell, c.answer, [&] {
        if (c.lineCloses)
            rig.drive.queueFault(SimulatedDrive::Fault::closeLine());
        else
            rig.drive.setPersistentFault(SimulatedDrive::Fault::silence());
        EXPECT_TRUE(spinUntil([&] { return linkPane() == app.m_strStateOffline; }))
            << "the link supervision did not find the link lost";
        spinFor(1500);  // a tick more of the link supervision
        sentAfterTheLoss = rig.drive.requestCount();
    });
    const QString question = c.download ? user.Question() : app.m_strMsgCloseSaveDrive;
    QStringList expected{question};
    if (c.answer == IDCANCEL) {
        // The program stays, and the link-loss box comes now, once.
        EXPECT_FALSE(frame.close());
        ASSERT_TRUE(spinUntil([&] { return rig.shell.ui.boxes().size() >= 2; }))
            << qPrintable(rig.shell.ui.boxTexts().join('|'));
        spinFor(2500);  // two ticks more
        expected << (c.download ? app.m_strMsgReconnect + QStringLiteral("\r\n\r\n") + rig.CutAtLastBlockSent()
                                : app.m_strMsgReconnect);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(frame.m_bOnline, 0);
        frame.UpdateCommandUI();
        EXPECT_TRUE(frame.Command(ID_DRIVE_ONLINE)->isEnabled());
    } else {
        EXPECT_EQ(user.CloseAndRun(30000), 0) << "the program did not end";
        EXPECT_FALSE(frame.isVisible());
        EXPECT_FALSE(EngineProbe::Port(rig.engine).GetPortOpen());
        // How far a download got; or, asked to save, that the drive did
        // not confirm the save; nothing else.
        if (c.download)
            expected << rig.CutAtLastBlockSent();
        else if (c.answer == IDYES)
            expected << app.m_strMsgCloseSaveTimeout;
    }
    const QString between = QStringLiteral("\n----\n");
    EXPECT_EQ(rig.shell.ui.boxTexts().join(between).toStdString(), expected.join(between).toStdString());
    for (const RecordedBox& box : rig.shell.ui.boxes())
        EXPECT_EQ(box.nBoxesUnder, 0) << "shown on top of another box: " << qPrintable(box.text);
    EXPECT_EQ(user.m_nBoxesOverQuestion, 0);
    EXPECT_EQ(rig.drive.requestCount(), sentAfterTheLoss) << "sent after the link was found lost";
}
