#pragma once
// Closing an edition online with "save to drive", run the way the program
// runs: the application's own event loop, which returns when the program
// ends. The user answers the close question Yes, reads each box of the
// program for a moment and clicks OK; one box, raised while the program
// waits for the drive (as the drive-fault box of the status timer can be),
// is left standing: a window of its own, as a box is when the program had
// no active window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include "tests/drive/SpinUntil.h"
#include "tests/shell/ShellFixture.h"

class CloseSaveUser
{
public:
    // The text of the box that stays up.
    static QString StandingBoxText() { return QStringLiteral("A box the user has not got to yet"); }

    explicit CloseSaveUser(ShellFixture& shell)
        : m_shell(shell)
    {
        shell.ui.clear();
        shell.ui.setHandler([this](const RecordedBox& box) { return Answer(box); });
    }
    ~CloseSaveUser() { m_shell.ui.setHandler(nullptr); }

    // Closes the main window from the event loop and runs the loop until
    // the program ends it: its return code, or 99 when the program has not
    // ended within ms.
    int CloseAndRun(int ms)
    {
        QTimer::singleShot(0, m_shell.frame(), [this] { m_shell.frame()->close(); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(ms);
        return QCoreApplication::exec();
    }

    // Closes against a drive that refuses the save word and checks what the
    // user sees: the close question, one box saying the drive refused, the
    // standing box gone with the program, and the program ended.
    void CloseAgainstARefusedSave()
    {
        EXPECT_EQ(CloseAndRun(WAIT_LIMIT_MS), 0) << "the program did not end";
        // The boxes in the order they went: the standing one last, with the program.
        EXPECT_EQ(m_shell.ui.boxTexts(), (QStringList{m_shell.app->m_strMsgCloseSaveDrive,
                                                      m_shell.app->m_strMsgCloseSaveRefused, StandingBoxText()}));
        EXPECT_TRUE(m_bStandingShown);
        EXPECT_TRUE(m_bStandingClosed) << "a box outlived the main window";
        EXPECT_FALSE(m_shell.frame()->isVisible());
    }

    // Whether the standing box came up, and whether it was gone when the
    // program ended.
    bool m_bStandingShown = false;
    bool m_bStandingClosed = false;

private:
    int Answer(const RecordedBox& box)
    {
        if (box.text == m_shell.app->m_strMsgCloseSaveDrive) {
            // Something else raises a box while the save is waited for.
            QTimer::singleShot(0, [] { ShowMessageBox(StandingBoxText()); });
            return IDYES;
        }
        if (box.text == StandingBoxText()) {
            m_bStandingShown = true;
            QDialog standing;
            standing.setWindowTitle(box.text);
            standing.exec();
            m_bStandingClosed = true;
            return IDOK;
        }
        // Read, then OK; the box's loop runs meanwhile, as a real box's
        // does, for longer than two ticks of the link supervision.
        QEventLoop reading;
        QTimer::singleShot(2200, &reading, &QEventLoop::quit);
        reading.exec();
        return IDOK;
    }

    ShellFixture& m_shell;
};
