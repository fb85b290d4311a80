/*
 * Checks ShowMessageBox and ShowFileDialog through the scripted responder, which answers from its
 * queue and records each request, and the answer given once the responder is gone.
 */
#include <gtest/gtest.h>

#include "tests/support/ScriptedUserInteraction.h"
#include "platform/UserInteraction.h"

TEST(UserInteraction, TheScriptedResponderRecordsAndAnswers)
{
    UserInteraction::setApplicationName("Lumsar_610");
    {
        ScriptedUserInteraction ui;
        ui.queueAnswer(IDNO);
        EXPECT_EQ(ShowMessageBox("save?", "Warning", MB_YESNO | MB_ICONQUESTION), IDNO);
        // Nothing more is queued, so each box gets its first button: OK here and Yes for the next
        // one.
        EXPECT_EQ(ShowMessageBox("done"), IDOK);
        EXPECT_EQ(ShowMessageBox("again?", "", MB_YESNOCANCEL), IDYES);
        ASSERT_EQ(ui.boxes().size(), 3);
        EXPECT_EQ(ui.boxes()[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(ui.boxes()[0].style & MB_TYPEMASK, unsigned(MB_YESNO));
        EXPECT_EQ(ui.boxes()[1].caption, QStringLiteral("Lumsar_610")) << "no caption: the program's name";
        ui.queueFile("/tmp/x.txt");
        FileDialogRequest r;
        r.save = true;
        EXPECT_EQ(ShowFileDialog(r), QStringLiteral("/tmp/x.txt"));
        EXPECT_EQ(ShowFileDialog(r), QString()) << "nothing queued: cancelled";
        // Both requests are recorded, the cancelled one included.
        EXPECT_EQ(ui.fileRequests().size(), 2);
    }
    // without a responder boxes are answered with their first button
    EXPECT_EQ(ShowMessageBox("fallback", "", MB_YESNO), IDYES);
}
