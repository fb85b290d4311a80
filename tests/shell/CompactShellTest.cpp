// The compact edition started as the user starts it after the launcher: its
// window, tree, first page and texts, its commands without a drive, and its
// parameter files written and read back offline.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "catalogue/CompactCatalogueData_models.h"
#include "compact/CompactProfile.h"
#include "shell/AboutDlg.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "shell/ChildFrm.h"
#include "shell/MyCtrlList.h"
#include "shell/MyCtrlTab.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageDoc.h"
#include "shell/ParamTextFile.h"
#include "tests/shell/CompactFileLines.h"
#include "tests/shell/ShellFixture.h"
#include "views/ListViewMenu.h"
#include "views/ViewPages.h"
#include "tests/support/EngineProbe.h"

namespace {

// The compact edition with its pages, after the launcher wrote choose.ini.
struct CompactShell : ShellFixture
{
    // Defaults to English and V2.04 as the launcher's choice; the fixture always gets the compact
    // profile, whatever language and version are passed.
    explicit CompactShell(const QByteArray& language = "English", const QByteArray& version = "V2.04")
        : ShellFixture(language, version, "0", CompactProfile())
    {
        // Runs in the constructor, so the view pages are registered before any test calls start().
        RegisterViewPages(*app);
    }
    // Gives a non-const reference from a const method: tests read and overwrite the live tables
    // that the view holds.
    ParameterTables& tables() const { return app->m_pKorvexView->Tables(); }
    QByteArray fileBytes(const QString& name) const
    {
        QFile file(dir.filePath(name));
        // A file that cannot be opened yields an empty array, so a missing file fails the byte
        // comparisons instead of aborting the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Collects the column-0 texts of the item's direct children in tree order; a leaf gives an empty
// list.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int c = 0; c < item->childCount(); ++c)
        out << item->child(c)->text(0);
    return out;
}

} // namespace

TEST(CompactShell, StartsInEnglishWithItsOwnPagesWhateverTheLauncherChose)
{
    // The launcher chose Chinese here, yet every text checked below is English. The compact
    // edition keeps its own language.
    CompactShell shell("中文");
    ASSERT_TRUE(shell.start());
    CKorvexApp& app = *shell.app;
    CMainFrame* frame = shell.frame();
    // The language setting after start is the fixed stored value, not the "中文" passed to the
    // fixture.
    EXPECT_EQ(app.m_strLanguage, QStringLiteral("英文"));
    EXPECT_EQ(app.m_strUserVersion, QStringLiteral("V2.04"));
    // The title must start in mixed case. The second check rules out an all-capitals "LUMSAR"
    // prefix.
    EXPECT_TRUE(frame->windowTitle().startsWith(QLatin1String("Lumsar"))) << qPrintable(frame->windowTitle());
    EXPECT_FALSE(frame->windowTitle().startsWith(QLatin1String("LUMSAR")));

    // One page, P01, its tab, filled with the version's 26 rows.
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    // Start opens exactly one page, so there is one MDI window and one tab, and the tab holds P01.
    ASSERT_EQ(frame->m_wndTabCtrl.count(), 1);
    EXPECT_EQ(frame->m_wndTabCtrl.tabText(0), QStringLiteral("Group 1:Basic Parameter"));
    EXPECT_TRUE(app.m_pPageTree->IsPageOpen(1));
    auto* page = qobject_cast<CListViewMenu*>(app.m_pListView[1]);
    ASSERT_NE(page, nullptr);
    // V2.04's group 1 has 26 rows. Row 0's code and name come from the catalogue's first line.
    ASSERT_EQ(page->GetListCtrl()->rowCount(), 26);
    EXPECT_EQ(page->GetListCtrl()->GetItemText(0, 0), QStringLiteral("P01.01"));
    EXPECT_EQ(page->GetListCtrl()->GetItemText(0, 1), QStringLiteral("Load default"));

    // The tree: the drive, the five parameter pages, the control panel;
    // no block diagrams, no monitor page.
    CMyCtrlTree* tree = app.m_pPageTree;
    // Exactly three roots. Any extra branch, such as block diagrams, would raise this count.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Drive"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Parameter settings"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Monitor"));
    EXPECT_EQ(childTexts(tree->topLevelItem(1)),
              (QStringList{"Group 1:Basic Parameter", "Group 2:Adjustive Parameter", "Group 3:Accessorial Parameter",
                           "Group 4:Terminal Parameter", "Group 5:Display Parameter"}));
    EXPECT_EQ(childTexts(tree->topLevelItem(2)), QStringList{"Control Panel"});
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(2)->isExpanded());
    // Codes this edition lacks (P00, groups 6 and 18, the monitor page, a block diagram) have no
    // tree item. OpenPage on them opens nothing, so the window count below stays at 1.
    for (int code : {0, 6, 18, int(PAGE_MONITOR), PAGE_BLOCK_BASE + 1}) {
        EXPECT_EQ(tree->PageItem(code), nullptr) << code;
        tree->OpenPage(code);
        EXPECT_FALSE(tree->IsPageOpen(code)) << code;
    }
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);

    // Menus, toolbar and status bar in the edition's English texts.
    QStringList menus;
    for (QAction* menu : frame->menuBar()->actions())
        menus << menu->text();
    // The order matters: later tests read the Drive menu at index 1.
    EXPECT_EQ(menus, (QStringList{"File(&F)", "Drive(&D)", "View(&V)", "Help(&H)"}));
    QStringList buttons;
    for (QAction* button : frame->ToolBar()->actions())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"Online", "Offline", "Load default", "Fault reset", "Save", "Download to Drive",
                                    "Upload to PC", "Open in offline", "Save in offline"}));
    EXPECT_EQ(frame->Command(ID_HELP_TEST)->text(), QStringLiteral("Test dialog"));
    EXPECT_EQ(frame->Command(ID_APP_ABOUT)->text(), QStringLiteral("About Lumsar"));
    // The idle text is the edition's model name, and the panes start offline with no fault.
    EXPECT_EQ(frame->m_wndStatusBar.IdleText(), QStringLiteral("Soft-LQ600"));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink), QStringLiteral("Offline"));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneFault), QStringLiteral("Normal"));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneTime), QStringLiteral("Time"));

    // The about box: the edition's texts and its own picture.
    CAboutDlg about(app, app.Profile().strAboutPicture, frame);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Lumsar"));
    EXPECT_EQ(about.m_strVersion, QStringLiteral("Version:Lumsar-600(V2.5)"));
    const QImage picture = QPixmap(app.Profile().strAboutPicture).toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture must load and must differ from the full edition's, so a profile that falls back
    // to the shared picture fails here.
    EXPECT_NE(picture, QPixmap(FullProfile().strAboutPicture).toImage());

    // Qt's own buttons stay English too.
    QDialogButtonBox qtButtons(QDialogButtonBox::Cancel);
    // A bare Qt button box with no application text still shows "Cancel". No Chinese translator
    // was installed for Qt's own strings.
    EXPECT_EQ(qtButtons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

TEST(CompactShell, WithoutAChoiceItKeepsTheLanguageAndLoadsNoVersion)
{
    // An empty version means choose.ini names no version.
    CompactShell shell("English", "");
    // Before start() the app holds its built-in default, V2.02. The streamed text explains that
    // expectation if the check fails.
    EXPECT_EQ(shell.app->m_strUserVersion, QStringLiteral("V2.02")) << "until choose.ini is read";
    ASSERT_TRUE(shell.start());
    EXPECT_EQ(shell.app->m_strLanguage, QStringLiteral("英文"));
    // Start clears the version and loads none, but the first page still opens with its English
    // title.
    EXPECT_TRUE(shell.app->m_strUserVersion.isEmpty());
    EXPECT_EQ(shell.frame()->m_wndTabCtrl.tabText(0), QStringLiteral("Group 1:Basic Parameter"));
}

TEST(CompactShell, TreeClicksOpenEachPageOnceAndReuseItsTemplate)
{
    CompactShell shell;
    ASSERT_TRUE(shell.start());
    CKorvexApp& app = *shell.app;
    CMyCtrlTree* tree = app.m_pPageTree;
    // The first open creates the control template and its view. Both pointers are kept to check
    // later that they are reused.
    tree->OpenPage(PAGE_CONTROL);
    CMultiDocTemplate* control = app.m_pControlTemplate;
    ASSERT_NE(control, nullptr);
    EXPECT_NE(app.m_pControlView, nullptr);
    tree->OpenPage(3);
    CMultiDocTemplate* p03 = app.m_pListTemplate[3];
    tree->OpenPage(PAGE_CONTROL);
    tree->OpenPage(3);
    tree->OpenPage(1);
    // Five opens of three distinct pages (control, 3, control, 3, 1) leave three windows and three
    // tabs. Reopening an open page adds nothing.
    EXPECT_EQ(shell.frame()->MdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(shell.frame()->m_wndTabCtrl.count(), 3);
    EXPECT_EQ(app.m_pControlTemplate, control);
    EXPECT_EQ(app.m_pListTemplate[3], p03);
    // GetPageCode maps a tab title back to its page code. P00's title still maps to 0, though this
    // edition's tree has no P00 item.
    EXPECT_EQ(CMyCtrlTab::GetPageCode(app, QStringLiteral("Control Panel")), PAGE_CONTROL);
    EXPECT_EQ(CMyCtrlTab::GetPageCode(app, QStringLiteral("Group 5:Display Parameter")), 5);
    EXPECT_EQ(CMyCtrlTab::GetPageCode(app, app.m_strTitleP00), 0);

    // After every tab is closed the menu bar keeps its Drive menu. Reopening the control panel
    // reuses the same template, so it is not rebuilt.
    shell.frame()->m_wndTabCtrl.OnTabCloseAll();
    EXPECT_FALSE(tree->AnyPageOpen());
    EXPECT_EQ(shell.frame()->menuBar()->actions().at(1)->text(), QStringLiteral("Drive(&D)"));
    tree->OpenPage(PAGE_CONTROL);
    EXPECT_TRUE(tree->IsPageOpen(PAGE_CONTROL));
    EXPECT_EQ(app.m_pControlTemplate, control);
}

TEST(CompactShell, DriveCommandsOfflineSayWhatTheyNeedAndSendNothing)
{
    CompactShell shell;
    ASSERT_TRUE(shell.start());
    CKorvexApp& app = *shell.app;
    CMainFrame* frame = shell.frame();
    // Enabled states are refreshed explicitly before they are read, since they are otherwise
    // updated on idle.
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Command(ID_DRIVE_ONLINE)->isEnabled());
    EXPECT_FALSE(frame->Command(ID_DRIVE_OFFLINE)->isEnabled());
    for (int id : {ID_DRIVE_RESTORE_FACTORY, ID_DRIVE_FAULT_RESET, ID_DRIVE_SAVE_PARAMS, ID_FILE_DOWNLOAD,
                   ID_FILE_UPLOAD, ID_FILE_OPEN_OFFLINE, ID_FILE_SAVE_OFFLINE, ID_DRIVE_COMM_SETTINGS,
                   ID_VIEW_HIGH_SPEED, ID_HELP_TEST, ID_APP_ABOUT})
        EXPECT_TRUE(frame->Command(id)->isEnabled()) << id;

    // Non-capturing lambdas convert to plain function pointers, so each command can sit in a const
    // table with its trace label.
    const struct
    {
        void (*run)(CMainFrame&);
        const char* what;
    } needLink[] = {
        {[](CMainFrame& f) { f.OnDriveRestoreFactory(); }, "load default"},
        {[](CMainFrame& f) { f.OnDriveFaultReset(); }, "fault reset"},
        {[](CMainFrame& f) { f.OnDriveSaveParams(); }, "save"},
        {[](CMainFrame& f) { f.OnFileUpload(); }, "upload"},
        {[](CMainFrame& f) { f.OnFileDownload(); }, "download"},
    };
    for (const auto& c : needLink) {
        SCOPED_TRACE(c.what);
        // The recorded boxes and file requests are cleared per command, so each command must show
        // exactly one box of its own.
        shell.ui.clear();
        c.run(*frame);
        ASSERT_EQ(shell.ui.boxes().size(), 1);
        EXPECT_EQ(shell.ui.boxes()[0].text, app.m_strMsgNotOnline);
        EXPECT_EQ(shell.ui.boxes()[0].caption, QStringLiteral("Warning"));
        EXPECT_TRUE(shell.ui.fileRequests().isEmpty());
        // No request reaches the engine. Offline, the command stops at the warning before any
        // drive traffic is queued.
        EXPECT_EQ(EngineProbe::Request(*app.m_pKorvexView), REQ_NONE);
    }

    // The high-speed set: the box first, named by the application; off at once.
    shell.ui.clear();
    // The first call shows a box captioned with the application name and turns high speed on. The
    // second turns it off without a box, so the count stays at 1.
    frame->OnViewHighSpeed();
    ASSERT_EQ(shell.ui.boxes().size(), 1);
    EXPECT_EQ(shell.ui.boxes()[0].text, app.m_strMsgCheckHighMode);
    EXPECT_EQ(shell.ui.boxes()[0].caption, QStringLiteral("Korvex"));
    EXPECT_EQ(frame->m_bHighSpeed, 1);
    frame->OnViewHighSpeed();
    EXPECT_EQ(shell.ui.boxes().size(), 1);
    EXPECT_EQ(frame->m_bHighSpeed, 0);
}

TEST(CompactShell, AnOfflineFileIsTheSharedFormatAndReadsBackAsWritten)
{
    CompactShell shell;
    ASSERT_TRUE(shell.start());
    CKorvexApp& app = *shell.app;
    CMainFrame* frame = shell.frame();

    // Saved offline: no name proposed, P01 to P05 of V2.04 in catalogue
    // order with the values the tables hold (the defaults, the drive
    // model's where it sets them).
    shell.ui.queueFile(shell.dir.filePath("saved.txt"));
    ASSERT_TRUE(frame->OnFileSaveOffline());
    ASSERT_EQ(shell.ui.fileRequests().size(), 1);
    EXPECT_TRUE(shell.ui.fileRequests()[0].save);
    // An empty proposed name means the save dialog opens without suggesting a file name.
    EXPECT_TRUE(shell.ui.fileRequests()[0].fileName.isEmpty());
    EXPECT_EQ(shell.ui.fileRequests()[0].title, app.m_strDlgTitleOfflineSave);
    EXPECT_EQ(shell.ui.boxes().last().text, app.m_strMsgOfflineSaveOk);

    const QByteArray saved = shell.fileBytes("saved.txt");
    // Each line is code, two tabs, value, two tabs, then the English name padded to 35 characters:
    // "Load default" is 12, so 23 spaces follow. Then two tabs, the range, and "\r\r\n".
    EXPECT_TRUE(saved.startsWith("P01.01\t\t0\t\tLoad default" + QByteArray(35 - 12, ' ') + "\t\t0~1\r\r\nP01.02\t\t"));
    QList<ParamFileLine> expected = CompactFileLines(FindCompactCatalogue("V2.04")->normal);
    // V2.04 holds 26+33+27+45+27 = 158 rows across P01 to P05.
    ASSERT_EQ(expected.size(), 26 + 33 + 27 + 45 + 27);
    const ParameterTables& tables = shell.tables();
    // Drive-model rows override the catalogue defaults. The line index is the group's first
    // sequence number plus the row, and the value comes from row 0 of the model table, whose
    // columns are shifted by MPCOL_ROW.
    for (const DriveModelRow& m : app.Profile().models.rows)
        expected[tables.firstSeq(m.nGroup) + m.nRow].value =
            QString::fromUtf8(m.table.cell(0, int(MPCOL_ROW) + int(PCOL_DEFAULT)));
    // The file is parsed with the same file rules the edition writes with, so the round trip
    // checks codes and values line by line.
    const QList<ParamFileLine> read = ParamTextFile::Parse(saved, app.Profile().files);
    ASSERT_EQ(read.size(), expected.size());
    for (int k = 0; k < read.size(); ++k) {
        EXPECT_EQ(read[k].code, expected[k].code) << k;
        EXPECT_EQ(read[k].value, expected[k].value) << k;
    }

    // A value changed in the file comes back on its page and into the next
    // file, which holds the same bytes as the file read.
    QByteArray edited = saved;
    // P01.06 is line index 5, because P01.01 is index 0. Matching the tabs around the value keeps
    // the replacement from touching another field.
    const QByteArray before = "P01.06\t\t" + expected[5].value.toUtf8() + "\t\t";
    ASSERT_TRUE(edited.contains(before));
    edited.replace(before, "P01.06\t\t55.50\t\t");
    QFile file(shell.dir.filePath("edited.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(edited);
    file.close();
    shell.ui.clear();
    shell.ui.queueFile(file.fileName());
    frame->OnFileOpenOffline();
    ASSERT_EQ(shell.ui.boxes().size(), 1);
    EXPECT_EQ(shell.ui.boxes()[0].text, app.m_strMsgOfflineOpenOk);
    EXPECT_TRUE(shell.ui.fileRequests()[0].fileName.isEmpty());
    auto* page = qobject_cast<CListViewMenu*>(app.m_pListView[1]);
    ASSERT_NE(page, nullptr);
    // The read value lands on page 1 (row 5, column 3) and in the display table.
    EXPECT_EQ(page->GetListCtrl()->GetItemText(5, 3), QStringLiteral("55.50"));
    EXPECT_EQ(tables.display(1)[5], QStringLiteral("55.50"));

    shell.ui.queueFile(shell.dir.filePath("again.txt"));
    ASSERT_TRUE(frame->OnFileSaveOffline());
    // Saving again reproduces the edited file byte for byte, padding and line endings included.
    EXPECT_EQ(shell.fileBytes("again.txt"), edited);
}

TEST(CompactShell, ClosingOfflineSavesToAFileFirstWhenAsked)
{
    CompactShell shell;
    ASSERT_TRUE(shell.start());
    CKorvexApp& app = *shell.app;
    // Cancel: nothing happens; the window stays.
    shell.ui.queueAnswer(IDCANCEL);
    EXPECT_FALSE(shell.frame()->close());
    EXPECT_TRUE(shell.ui.fileRequests().isEmpty());
    // Yes: the file dialog (no name proposed), the file, then the end.
    shell.ui.clear();
    // Yes leads to the information prompt, the save dialog with no proposed name, the write and
    // the success box, in that order, and the window then closes.
    shell.ui.queueAnswer(IDYES);
    shell.ui.queueFile(shell.dir.filePath("at-close.txt"));
    EXPECT_TRUE(shell.frame()->close());
    ASSERT_EQ(shell.ui.boxes().size(), 2);
    EXPECT_EQ(shell.ui.boxes()[0].text, app.m_strMsgCloseSaveFile);
    EXPECT_EQ(shell.ui.boxes()[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(shell.ui.boxes()[1].text, app.m_strMsgOfflineSaveOk);
    ASSERT_EQ(shell.ui.fileRequests().size(), 1);
    EXPECT_TRUE(shell.ui.fileRequests()[0].fileName.isEmpty());
    // One line ending per row: all 158 rows are written.
    EXPECT_EQ(shell.fileBytes("at-close.txt").count("\r\r\n"), 26 + 33 + 27 + 45 + 27);
}

// A file of the full edition is no file of the compact edition's: offline
// open refuses it, naming the line count and its first lines (P00.01 where
// P01.01 belongs), and nothing is taken.
TEST(CompactShell, OfflineOpenRefusesAFullEditionFile)
{
    CompactShell shell;
    ASSERT_TRUE(shell.start());
    CKorvexApp& app = *shell.app;
    CMainFrame* frame = shell.frame();
    // The full edition's V2.09 file has 505 lines, a count the compact tables do not match.
    const FullCatalogueVersion* full = FindFullCatalogue("V2.09");
    ASSERT_NE(full, nullptr);
    QList<ParamFileLine> lines;
    for (const ConstTable& group : full->normal.groups)
        for (int r = 0; r < group.rows; ++r)
            lines.append({QString::fromUtf8(group.cell(r, PCOL_CODE)), QString::fromUtf8(group.cell(r, PCOL_DEFAULT)),
                          QString::fromUtf8(group.cell(r, PCOL_NAME_EN)), QString::fromUtf8(group.cell(r, PCOL_RANGE_EN))});
    ASSERT_EQ(lines.size(), 505);
    const QString path = shell.dir.filePath("full.txt");
    QString error;
    ASSERT_TRUE(ParamTextFile::Write(path, lines, &error));
    ParameterTables& tables = shell.tables();
    // Every display value and file value is set to "7", so any value taken from the refused file
    // would show in the final loop.
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        frame->m_strFileValues[k] = tables.allDisplay()[k] = QStringLiteral("7");

    shell.ui.queueFile(path);
    frame->OnFileOpenOffline();
    ASSERT_EQ(shell.ui.boxes().size(), 1);
    const QStringList named = shell.ui.boxes()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_GE(named.size(), 3);
    EXPECT_EQ(named[0], app.m_strMsgOfflineFileInvalid);
    // The count line names the file's 505 lines and the count the compact tables expect, taken as
    // the first sequence number of group 7.
    EXPECT_EQ(named[1], app.m_strMsgFileLineCount.arg(505).arg(tables.firstSeq(7)));
    EXPECT_EQ(named[2], app.m_strMsgFileLineCode.arg(1).arg(QStringLiteral("P00.01"), QStringLiteral("P01.01")));
    // Refusal leaves every table value and every stored file value at "7".
    for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
        ASSERT_EQ(tables.allDisplay()[k], QStringLiteral("7")) << k;
        ASSERT_EQ(frame->m_strFileValues[k], QStringLiteral("7")) << k;
    }
}
