// The control panel in each edition's main window as the program opens it:
// the watched rows readable at the window's own size, in every language of
// the edition, and the fault lamp after a parameter file is opened offline.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "compact/CompactProfile.h"
#include "shell/MyCtrlList.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageCode.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/ShellFixture.h"
#include "views/FormViewControl.h"
#include "views/ViewPages.h"

namespace {

struct Edition
{
    const char* name;
    bool compact;
    QByteArray language;
    QByteArray version;
};
const Edition kEditions[] = {
    {"full, English", false, "English", "V2.09"},
    {"full, Chinese", false, "中文", "V2.09"},
    {"compact", true, "English", "V2.04"},
};

// The edition started as the user starts it, its window at its own size,
// with its control panel open; panel is null when either failed.
struct OpenedPanel
{
    std::unique_ptr<ShellFixture> shell;
    CFormViewControl* panel = nullptr;
};

OpenedPanel OpenPanel(const Edition& e)
{
    OpenedPanel opened;
    opened.shell = std::make_unique<ShellFixture>(e.language, e.version, "0",
                                                  e.compact ? CompactProfile() : FullProfile());
    ShellFixture& shell = *opened.shell;
    RegisterViewPages(*shell.app);
    if (!shell.start())
        return opened;
    shell.app->m_pPageTree->OpenPage(PAGE_CONTROL);
    spinFor(200);
    opened.panel = qobject_cast<CFormViewControl*>(shell.app->m_pControlView);
    return opened;
}

} // namespace

// At the size the program opens with, every watched row shows its whole
// code, name and value: nothing is cut short, and no "..." button covers
// a code.
TEST(ControlPanelShell, TheWatchedRowsAreReadableAtTheWindowsOwnSize)
{
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        const OpenedPanel opened = OpenPanel(e);
        ASSERT_NE(opened.panel, nullptr);
        CFormViewControl* panel = opened.panel;
        CMyCtrlList* list = panel->m_list;
        ASSERT_EQ(list->rowCount(), panel->SlotCount());
        for (int r = 0; r < list->rowCount(); ++r) {
            auto need = [&](int c) { return list->sizeHintForIndex(list->model()->index(r, c)).width(); };
            EXPECT_GE(list->columnWidth(2), need(2)) << qPrintable(list->GetItemText(r, 2));
            EXPECT_GE(list->columnWidth(3), need(3)) << qPrintable(list->GetItemText(r, 3));
            EXPECT_GE(panel->m_btnSlot[r]->geometry().left(), list->columnViewportPosition(1) + need(1))
                << qPrintable(list->GetItemText(r, 1));
        }
        // The list is wholly in view: its last column ends inside it.
        EXPECT_LE(list->columnViewportPosition(3) + list->columnWidth(3), list->viewport()->width());
    }
}

// Opened offline, a parameter file brings values but no trip: a fault code
// it leaves empty is no data, and the fault lamp stays grey.
TEST(ControlPanelShell, AFileOpenedOfflineLightsNoFaultLamp)
{
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        const OpenedPanel opened = OpenPanel(e);
        ASSERT_NE(opened.panel, nullptr);
        ShellFixture* shell = opened.shell.get();
        CFormViewControl* panel = opened.panel;
        const QString path = shell->dir.filePath("values.txt");
        shell->ui.queueFile(path);
        ASSERT_TRUE(shell->frame()->OnFileSaveOffline());
        shell->ui.clear();
        shell->ui.queueFile(path);
        shell->frame()->OnFileOpenOffline();
        ASSERT_EQ(shell->ui.boxTexts(), QStringList{shell->app->m_strMsgOfflineOpenOk});
        panel->OnTimer(TIMER_CTL_STATUS);
        panel->OnTimer(TIMER_CTL_LAMPS);
        EXPECT_EQ(panel->m_iconFault->property("icon").toInt(), 272)
            << "fault code " << qPrintable(panel->m_editFaultCode->text());
    }
}
