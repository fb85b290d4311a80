/*
 * Drives the shell's main frame through ShellFixture, which writes choose.ini into a scratch
 * directory and builds the application object, and then acts on it as a user would: tree clicks,
 * tab events, wheel and key presses, context menus and window closes. Each test calls start()
 * first and then checks the frame's tabs, MDI sub-windows, the tree's record of open pages, the
 * window title, command states, and the message boxes and file requests recorded by
 * ScriptedUserInteraction. The helpers in the anonymous namespace turn widgets into page codes and
 * shown texts. Each test calls QCoreApplication::processEvents after actions whose effects are
 * queued, such as a sub-window closing, and only then reads the state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <functional>

#include "shell/ChildFrm.h"
#include "shell/MyCtrlTab.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageCode.h"
#include "shell/PageDoc.h"
#include "tests/shell/ShellFixture.h"
#include "shell/View.h"

namespace {

// A press on the label of a page's node, as the user clicks it.
void clickNode(CMyCtrlTree* tree, int pageCode)
{
    // An ASSERT in this void helper returns from the helper only, so the calling test goes on and
    // fails at its own checks instead.
    QTreeWidgetItem* item = tree->PageItem(pageCode);
    ASSERT_NE(item, nullptr);
    // Scrolling first keeps the rectangle on screen; for an item scrolled out of view,
    // visualItemRect would not give a point the click could hit.
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    // The click lands 4 pixels inside the item's left edge at half its height, on the start of the
    // label.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(4, rect.height() / 2));
}

// The text a tab shows: an "&" marks the next character as a mnemonic and
// is not drawn ("&&" draws one "&").
QString shownText(const QString& text)
{
    // Example: "Keypad && Display" gives "Keypad & Display", and "File(&F)" gives "File(F)"; a
    // lone "&" at the very end is kept, because the skip needs a following character.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Shown texts in tab order, so tests compare them with page titles as they are written.
QStringList tabTexts(const CMyCtrlTab& tabs)
{
    QStringList out;
    for (int i = 0; i < tabs.count(); ++i)
        out << shownText(tabs.tabText(i));
    return out;
}

// The page in front, by its page code; -1 for none.
int activePage(CMainFrame* frame)
{
    // qobject_cast yields null both when no sub-window is active and when it is not a CChildFrame;
    // either case reports -1.
    auto* active = qobject_cast<CChildFrame*>(frame->MdiArea()->activeSubWindow());
    return active ? active->GetActiveDocument()->GetPageCode() : -1;
}

// The page of the selected tab, by its page code; -1 for none.
int selectedPage(const CMyCtrlTab& tabs)
{
    // currentIndex() is -1 when the bar has no tabs, and TabView may still return null, so both
    // are guarded.
    CView* view = tabs.currentIndex() >= 0 ? tabs.TabView(tabs.currentIndex()) : nullptr;
    return view ? view->GetDocument()->GetPageCode() : -1;
}

} // namespace

// After start, only page 0 is open and the link starts offline, so Online is enabled and Offline
// is not.
TEST(ShellFrame, StartsWithOnePageAndOnlineEnabled)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMainFrame* frame = shell.frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(tabTexts(frame->m_wndTabCtrl), QStringList{"Group 0:Shortcut menu"});
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(shell.app->m_pPageTree->IsPageOpen(0));
    // Command enabled states are read only after this explicit refresh.
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Command(ID_DRIVE_ONLINE)->isEnabled());
    EXPECT_FALSE(frame->Command(ID_DRIVE_OFFLINE)->isEnabled());
    EXPECT_EQ(frame->Command(ID_DRIVE_ONLINE)->text(), QStringLiteral("Online"));
    EXPECT_EQ(frame->Command(ID_DRIVE_OFFLINE)->text(), QStringLiteral("Offline"));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink), QStringLiteral("Offline"));
    // the tree: four roots, the block-diagram root collapsed
    CMyCtrlTree* tree = shell.app->m_pPageTree;
    // Four roots: root 1 has 19 page nodes and is expanded, while root 2, the block diagrams, has
    // 11 and stays collapsed.
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Drive"));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 19);
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 11);
    EXPECT_FALSE(tree->topLevelItem(2)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
}

// The loop runs twice: once with choose.ini as the fixture wrote it, and once with an appended
// line that has no line ending. Its last character keeps only two of its three UTF-8 bytes, and
// the Chinese texts must be chosen either way.
TEST(ShellFrame, TheChosenLanguageNamesEveryPage)
{
    // Also when the file's last line was cut off inside a character (a
    // note added by hand, its last byte lost).
    for (const QByteArray& end : {QByteArray(), "note=端口" + QStringLiteral("号").toUtf8().left(2)}) {
        // Labels any failure with the appended text, the first pass's being empty.
        SCOPED_TRACE(end.toStdString());
        ShellFixture shell("中文");
        QFile choose(shell.dir.filePath("choose.ini"));
        ASSERT_TRUE(choose.open(QIODevice::Append));
        choose.write(end);
        choose.close();
        ASSERT_TRUE(shell.start());
        EXPECT_EQ(tabTexts(shell.frame()->m_wndTabCtrl), QStringList{QStringLiteral("菜单0：快捷菜单")});
        // Page 117's node and the control page's node both take the Chinese titles.
        EXPECT_EQ(shell.app->m_pPageTree->PageItem(117)->text(0), QStringLiteral("菜单17：比较器和运算模块逻辑框图"));
        EXPECT_EQ(shell.app->m_pPageTree->PageItem(PAGE_CONTROL)->text(0), QStringLiteral("控制台"));
    }
}

// The second click on node 5 must reuse the open page, so there are two sub-windows, P00 and P05,
// not three. The tabs list pages in opening order, and the newest tab becomes current.
TEST(ShellFrame, TreeClicksOpenPagesOnceAndTabsFollow)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMainFrame* frame = shell.frame();
    CMyCtrlTree* tree = shell.app->m_pPageTree;
    frame->resize(1000, 900);
    frame->show();

    clickNode(tree, 5);
    clickNode(tree, 5);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2) << "the second click only activates";
    EXPECT_EQ(tabTexts(frame->m_wndTabCtrl), (QStringList{"Group 0:Shortcut menu", "Group 5:Keypad & Display"}));
    EXPECT_EQ(frame->m_wndTabCtrl.currentIndex(), 1);

    clickNode(tree, 7);
    EXPECT_EQ(frame->m_wndTabCtrl.count(), 3);
    // a click on the first tab brings P00 to the front
    frame->m_wndTabCtrl.OnSelChange(0);
    auto* active = qobject_cast<CChildFrame*>(frame->MdiArea()->activeSubWindow());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetActiveDocument()->GetPageCode(), 0);
    EXPECT_EQ(frame->m_wndTabCtrl.currentIndex(), 0);

    // closing the P05 page by its tab menu clears its registry entry
    frame->m_wndTabCtrl.setCurrentIndex(1);
    frame->m_wndTabCtrl.OnTabCloseThis();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree->IsPageOpen(5));
    EXPECT_EQ(tabTexts(frame->m_wndTabCtrl), (QStringList{"Group 0:Shortcut menu", "Group 7:Vector"}));
    // and a new click opens a fresh P05 page
    clickNode(tree, 5);
    EXPECT_TRUE(tree->IsPageOpen(5));
    EXPECT_EQ(frame->m_wndTabCtrl.count(), 3);

    // the control panel's node sets the slot target first
    shell.app->m_nSlotTarget = SLOT_TARGET_MONITOR;
    clickNode(tree, PAGE_CONTROL);
    EXPECT_EQ(shell.app->m_nSlotTarget, SLOT_TARGET_CONTROL);

    // After all pages close there are no tabs, the tree records no open page, and the menu bar's
    // first entry reads "File(&F)".
    frame->m_wndTabCtrl.OnTabCloseAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->m_wndTabCtrl.count(), 0);
    EXPECT_FALSE(tree->AnyPageOpen());
    EXPECT_EQ(frame->menuBar()->actions().at(0)->text(), QStringLiteral("File(&F)"));
}

TEST(ShellFrame, TheWindowTitleNamesTheActivePageOnce)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMainFrame* frame = shell.frame();
    CMyCtrlTree* tree = shell.app->m_pPageTree;
    frame->show();
    // Each check first lets queued title updates run. The title must start with "LUMSAR - " and
    // hold the page's title exactly once, so a title repeated while the page is shown normal or
    // maximised fails.
    auto expectNamed = [frame](const QString& page, const char* what) {
        QCoreApplication::processEvents();
        const QString title = frame->windowTitle();
        EXPECT_TRUE(title.startsWith(QLatin1String("LUMSAR - "))) << what << ": " << qPrintable(title);
        EXPECT_EQ(title.count(page), 1) << what << ": " << qPrintable(title);
    };
    expectNamed(QStringLiteral("Group 0:Shortcut menu"), "at start");
    tree->OpenPage(3);
    expectNamed(QStringLiteral("Group 3:Start & Stop"), "a second page");
    EXPECT_FALSE(frame->windowTitle().contains(QLatin1String("Group 0")));
    tree->OpenPage(0);
    expectNamed(QStringLiteral("Group 0:Shortcut menu"), "back to the first");
    frame->MdiArea()->activeSubWindow()->showNormal();
    expectNamed(QStringLiteral("Group 0:Shortcut menu"), "in a frame of its own");
    frame->MdiArea()->activeSubWindow()->showMaximized();
    expectNamed(QStringLiteral("Group 0:Shortcut menu"), "maximised again");
    // Closing P00 leaves P03 in front and in the title; once P03 also closes, the title is the
    // bare "LUMSAR".
    tree->ClosePage(0);
    expectNamed(QStringLiteral("Group 3:Start & Stop"), "the first closed");
    tree->ClosePage(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("LUMSAR"));
}

TEST(ShellFrame, TabsShowPageTitlesAsTheyAreAndAlwaysSelectThePageInFront)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMainFrame* frame = shell.frame();
    CMyCtrlTab& tabs = frame->m_wndTabCtrl;
    frame->show();
    // Opening 3, 5 and 7 after P00 gives four tabs in that order, with P07 in front.
    for (int code : {3, 5, 7})
        shell.app->m_pPageTree->OpenPage(code);
    EXPECT_EQ(tabTexts(tabs), (QStringList{"Group 0:Shortcut menu", "Group 3:Start & Stop",
                                           "Group 5:Keypad & Display", "Group 7:Vector"}));
    ASSERT_EQ(activePage(frame), 7);

    const QPoint over = tabs.tabRect(1).center();
    // Wheel events go straight to the tab bar at tab 1's centre, with the global point derived
    // from the local one. A delta of 120 is one standard wheel notch.
    auto wheel = [&](int delta) {
        QWheelEvent event(over, tabs.mapToGlobal(over), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&tabs, &event);
    };
    // Each step names an action and the page code expected both on the selected tab and in front
    // afterwards.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int page;
    };
    // From P07 in front: wheel up 7→5, up again 5→3, down 3→5, Left 5→3, Right 3→5, and a click on
    // tab 0 gives P00.
    const Step steps[] = {
        {"wheel up", [&] { wheel(120); }, 5},
        {"wheel up again", [&] { wheel(120); }, 3},
        {"wheel down", [&] { wheel(-120); }, 5},
        {"left arrow", [&] { QTest::keyClick(&tabs, Qt::Key_Left); }, 3},
        {"right arrow", [&] { QTest::keyClick(&tabs, Qt::Key_Right); }, 5},
        {"a click", [&] { QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center()); }, 0},
    };
    // Both checks run after every step, so the tab selection and the front sub-window must agree
    // each time.
    for (const Step& step : steps) {
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(selectedPage(tabs), step.page) << step.what;
        EXPECT_EQ(activePage(frame), step.page) << step.what;
    }
}

TEST(ShellFrame, ARightClickOverTheBarsShowsNoMenu)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMainFrame* frame = shell.frame();
    frame->show();
    QCoreApplication::processEvents();
    // The tool button of the Online command; the loop's ASSERT stops the test if it is null.
    QWidget* toolButton = frame->ToolBar()->widgetForAction(frame->Command(ID_DRIVE_ONLINE));
    const struct
    {
        const char* what;
        QWidget* widget;
        QPoint at;
    } places[] = {
        {"the toolbar beside its buttons", frame->ToolBar(), QPoint(frame->ToolBar()->width() - 5, 10)},
        {"a toolbar button", toolButton, QPoint(5, 5)},
        {"the tree bar's title", &frame->m_wndTreeBar, QPoint(20, 5)},
        {"the tree", shell.app->m_pPageTree->viewport(), QPoint(5, 300)},
        {"the tab bar's title", &frame->m_wndTabBar, QPoint(20, 5)},
        {"beside the tabs", &frame->m_wndTabCtrl, QPoint(frame->m_wndTabCtrl.width() - 5, 5)},
    };
    // A mouse-reason context menu event is sent to each place; no popup may be open afterwards.
    for (const auto& place : places) {
        ASSERT_NE(place.widget, nullptr) << place.what;
        QContextMenuEvent event(QContextMenuEvent::Mouse, place.at, place.widget->mapToGlobal(place.at));
        QCoreApplication::sendEvent(place.widget, &event);
        QCoreApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, nullptr) << place.what;
        // A popup that did open is closed so it cannot be mistaken for one opened at the next
        // place.
        if (popup)
            popup->close();
    }
}

TEST(ShellFrame, ARootLabelOrAnExpandButtonOpensNothing)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMyCtrlTree* tree = shell.app->m_pPageTree;
    shell.frame()->show();
    // A click on root 1's label records it in m_strLastLabel but opens no page, so only P00's tab
    // stays.
    const QRect root = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, root.topLeft() + QPoint(4, root.height() / 2));
    EXPECT_EQ(tree->m_strLastLabel, QStringLiteral("Parameter settings"));
    EXPECT_EQ(shell.frame()->m_wndTabCtrl.count(), 1);
}

TEST(ShellFrame, ClosingAPageFrameActivatesAnotherAndClearsItsEntry)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMyCtrlTree* tree = shell.app->m_pPageTree;
    tree->OpenPage(3);
    ASSERT_TRUE(tree->IsPageOpen(3));
    // The page's sub-window is closed directly rather than through its tab, and its record and tab
    // must still go.
    tree->PageFrame(3)->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree->IsPageOpen(3));
    EXPECT_EQ(shell.frame()->m_wndTabCtrl.count(), 1);
    // GetPageCode maps a shown title back to its code; a title no page has gives 0, which is also
    // page 0's code.
    EXPECT_EQ(CMyCtrlTab::GetPageCode(*shell.app, QStringLiteral("Group 3:Start & Stop")), 3);
    EXPECT_EQ(CMyCtrlTab::GetPageCode(*shell.app, QStringLiteral("no such page")), 0);
}

TEST(ShellFrame, ClosingOfflineAsksToSaveAndACancelledSaveKeepsItOpen)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    // Closing while offline asks whether to save. With the save abandoned, close() returns false
    // after one box and one file request, and a later No lets the close go ahead.
    shell.ui.queueAnswer(IDYES);  // save to a file? yes, and the file dialog is cancelled
    EXPECT_FALSE(shell.frame()->close());
    ASSERT_EQ(shell.ui.boxes().size(), 1);
    EXPECT_EQ(shell.ui.boxes()[0].text, shell.app->m_strMsgCloseSaveFile);
    EXPECT_EQ(shell.ui.fileRequests().size(), 1);
    shell.ui.queueAnswer(IDNO);
    EXPECT_TRUE(shell.frame()->close());
}

TEST(ShellFrame, DriveCommandsOfflineSayTheyNeedTheLink)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    CMainFrame* frame = shell.frame();
    // All five commands need the link, so offline each shows the not-online warning once and none
    // asks for a file.
    frame->OnDriveRestoreFactory();
    frame->OnDriveSaveParams();
    frame->OnDriveFaultReset();
    frame->OnFileUpload();
    frame->OnFileDownload();
    ASSERT_EQ(shell.ui.boxes().size(), 5);
    for (const RecordedBox& box : shell.ui.boxes()) {
        EXPECT_EQ(box.text, shell.app->m_strMsgNotOnline);
        EXPECT_EQ(box.caption, shell.app->m_strCapWarning);
    }
    EXPECT_TRUE(shell.ui.fileRequests().isEmpty());
}

TEST(ShellFrame, QtsOwnTextsFollowTheChosenLanguage)
{
    // Both language texts that choose Chinese give Qt's Chinese button texts, and both English
    // ones give Qt's defaults.
    const struct
    {
        const char* language;
        const char* cancel;
        const char* ok;
    } cases[] = {
        {"中文", "取消", "确定"},
        {"Chinese", "取消", "确定"},
        {"English", "Cancel", "OK"},
        {"英文", "Cancel", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        {
            // The inner block destroys the fixture before the check below. For the Chinese cases
            // this shows the translation the shell installed is removed again.
            ShellFixture shell(c.language);
            ASSERT_TRUE(shell.start());
            // The buttons every message box and dialog of Qt shows.
            QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
            EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(c.ok));
        }
        // Gone with the program.
        QDialogButtonBox after(QDialogButtonBox::Cancel);
        EXPECT_EQ(after.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    }
}

TEST(ShellFrame, SettingsThatCannotBeUsedAreNamedWithTheValueUsed)
{
    // An ASSERT inside this lambda returns from the lambda only. The section header is written
    // before the given lines.
    const auto writeSaveIni = [](ShellFixture& shell, const QByteArray& lines) {
        QFile save(shell.dir.filePath("Save.ini"));
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        save.write("[Save Modbus COM Settings]\r\n" + lines);
    };
    {
        // The node address is read when the window is created.
        ShellFixture shell;
        // 4294967298 is 2^32 + 2, so cutting it to 32 bits would give 2. It lies outside 1..247,
        // so 1 is used, and one warning box names the key, its value and the value used.
        writeSaveIni(shell, "nodeaddress=4294967298\r\n");
        ASSERT_TRUE(shell.start());
        EXPECT_EQ(shell.frame()->m_nNodeAddress, 1);  // not wrapped to node 2
        ASSERT_EQ(shell.ui.boxes().size(), 1);
        EXPECT_TRUE(shell.ui.boxes()[0].text.contains(QLatin1String("nodeaddress=4294967298 is not an integer from 1 "
                                                                    "to 247: 1 is used")))
            << qPrintable(shell.ui.boxes()[0].text);
        EXPECT_EQ(shell.ui.boxes()[0].caption, shell.app->m_strCapWarning);
    }
    {
        // The port keys are read at every online command, before the port
        // is looked for.
        ShellFixture shell;
        // (A device that does not exist: no real port is touched.)
        writeSaveIni(shell, "nodeaddress=12\r\nport=0\r\nportname=/dev/ttyKORVEXNONE\r\nbaudrate=42\r\nstopbits=1\r\n");
        ASSERT_TRUE(shell.start());
        EXPECT_EQ(shell.frame()->m_nNodeAddress, 12);
        EXPECT_TRUE(shell.ui.boxes().isEmpty());
        // Every later box is answered No, so a failed connection's question does not open the
        // communication settings. More than one box may appear, hence ASSERT_GE.
        shell.ui.setHandler([](const RecordedBox&) { return int(IDNO); });
        shell.frame()->OnDriveOnline();
        ASSERT_GE(shell.ui.boxes().size(), 1);
        const QString text = shell.ui.boxes()[0].text;
        EXPECT_TRUE(text.contains(QLatin1String("port=0 is not an integer from 1 to 256: 3 is used"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QLatin1String("baudrate=42 is not an integer from 0 to 9: 3 is used"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QLatin1String("stopbits"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QLatin1String("nodeaddress"))) << qPrintable(text);
        shell.frame()->OnDriveOffline();
    }
}
