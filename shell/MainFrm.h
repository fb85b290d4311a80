#pragma once
// The main window of an edition: menus, toolbar, status bar with the
// link lamp, the page tree and the tab strip around the page area; the link,
// request and file state that the engine, the pages and the dialogs share;
// the timers that supervise the link; the drive and file commands.
#include <QHash>
#include <QMainWindow>
#include <memory>

#include "engine/CommSettings.h"
#include "engine/EngineHost.h"
#include "shell/MyBarStatus.h"
#include "shell/MyBarTab.h"
#include "shell/MyBarTree.h"
#include "shell/MyCtrlTab.h"
#include "engine/ParamFileRules.h"
#include "platform/TimerSet.h"
#include "shell/ViewManager.h"

class CKorvexApp;
class CKorvexView;
class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
struct ParamFileLine;
class ParamFileCheck;

// Command ids of the menus and the toolbar.
enum CommandId : int {
    ID_DRIVE_ONLINE = 1,
    ID_DRIVE_OFFLINE = 2,
    ID_DRIVE_RESTORE_FACTORY = 3,
    ID_DRIVE_FAULT_RESET = 4,
    ID_DRIVE_SAVE_PARAMS = 6,
    ID_FILE_UPLOAD = 9,
    ID_FILE_DOWNLOAD = 32780,
    ID_DRIVE_COMM_SETTINGS = 32781,
    ID_TAB_CLOSE_THIS = 32789,
    ID_TAB_CLOSE_ALL = 32790,
    ID_FILE_OPEN_OFFLINE = 32792,
    ID_VIEW_HIGH_SPEED = 32793,
    ID_FILE_SAVE_OFFLINE = 32795,
    ID_HELP_TEST = 32801,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// The shared link and request state is the engine's MainFrameState; the
// frame is also what the engine reaches the shell through (EngineHost).
class CMainFrame : public QMainWindow, public MainFrameState, public EngineHost
{
    Q_OBJECT
public:
    // The main window of the application object, which outlives it.
    explicit CMainFrame(CKorvexApp& app);
    ~CMainFrame() override;

    // Creates the window: PreCreateWindow, then OnCreate.
    bool LoadFrame();
    void PreCreateWindow();
    int OnCreate();
    void LoadUiTexts();
    // Creates the engine object (serial control, catalogue of the user version).
    void CreateEngine();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The navigation tree, which is the page registry.
    CMyCtrlTree& PageTree() const { return m_wndTreeBar.m_wndTree; }
    QAction* Command(int id) const { return m_commands.value(id); }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    // Sets every menu item's text and enabled state, as when a menu opens.
    void UpdateCommandUI();
    // When no page is open: the four top-level menu texts again.
    void RestoreMenuTexts();
    // The window title: the program's name and the active page's title.
    void OnUpdateFrameTitle();

    void OnTimer(int id);

    // ---- Drive commands ----
    void OnDriveOnline();
    void OnDriveOffline();
    // The drive answering the identification is not one of this edition's.
    void OnDriveRefused();
    void OnDriveRestoreFactory();
    void OnDriveFaultReset();
    void OnDriveSaveParams();
    void OnDriveCommSettings();
    void OnHelpTest();
    void OnViewHighSpeed();
    void ShowFaultResetResult() override;

    // ---- Parameter files ----
    void OnFileUpload();
    // True when the file was written.
    bool OnFileSaveOffline();
    void OnFileDownload();
    void OnFileOpenOffline();
    // The lines of the groups the file holds, as they would be written now.
    QList<ParamFileLine> CollectFileLines() const;

    // ---- What the engine needs of the shell ----
    AppSettings& App() override;
    MainFrameState& Frame() override { return *this; }
    const UiTextTable& Texts() const override;
    void SetFrameTimer(int nId, int nMilliseconds) override { m_timers.SetTimer(nId, nMilliseconds); }
    void KillFrameTimer(int nId) override { m_timers.KillTimer(nId); }
    bool IsListOpen(int nGroup) const override;
    void FillList(int nGroup) override;
    void RunPasswordDialog() override;
    // The engine (nullptr until CreateEngine).
    CKorvexView* Engine() const { return m_engine.get(); }

    // The bars belong to the window (Qt deletes them with it).
    CMyBarTree& m_wndTreeBar;
    CMyCtrlTab& m_wndTabCtrl;
    CMyBarTab& m_wndTabBar;
    CViewManager m_viewManager;
    int m_bConnecting = 0;
    int m_nConnectTicks = 0;
    int m_bConnectPromptShown = 0;
    int m_bLinkLostShown = 0;
    int m_bFaultShown = 0;
    int m_bAppReady = 0;
    QString m_strFileValues[2000];
    QString m_strDownloadValues[2000];
    // How this edition's parameter files are laid out and read.
    ParamFileRules m_fileRules;
    CMyBarStatus& m_wndStatusBar;
    TimerSet m_timers;

    // The bars have no right-click menu: the toolbar and the status bar are
    // shown and hidden from the View menu, the tree and tab bars stay.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const QString& resourceText);
    void BuildMenusAndToolbar();
    void OnClose(QCloseEvent* event);
    // Names each setting of Save.ini that could not be used, with the value
    // used instead.
    void ReportReplacedSettings(const QList<ReplacedSetting>& replaced);
    // The edition's baud rate where Save.ini has none that can be used.
    void OnStatusTick();
    void OnLinkSupervision(CKorvexView* engine);
    // Tells the loss of the link in its box, with how far a download it cut
    // short got, unless another box is up (then it waits for the box to be
    // closed) or the program is closing (then closing says what is left to
    // say).
    void ReportLinkLoss(CKorvexView* engine);
    void ShowDriveFaultBox(CKorvexView* engine);
    // A message box of the frame's own. One box stands at a time: while one
    // is up, the status tick raises none of its boxes (link lost, drive
    // fault, connection failed); they wait until it is closed.
    int ShowFrameBox(const QString& text, const QString& caption, unsigned style);
    // A box of the frame's own, or a reply box of the engine, is up.
    bool IsBoxUp() const;
    // The user has decided to close: the program ends once the save or the
    // download it waits for is done.
    bool IsClosing() const;
    void ClosePort();
    // The save before closing failed: one box with text, then the end.
    void EndCloseSave(const QString& text);
    // Closing asks the drive to save the parameters; the window stays until
    // it confirms.
    void StartCloseSave();
    // Closing lets the download in progress end first, then saves (bSave) or
    // ends the program.
    void CloseAfterDownload(bool bSave);
    void OnCloseSaveTick();
    // What the engine kept of a download cut short, as the user reads it;
    // empty when none was.
    QString TakeCutShortDownloadText();
    void Quit();
    // Online with the drive standing; otherwise the matching warning.
    bool CheckOnlineAndStopped();
    // Runs the communication-settings dialog; true when it ended with OK.
    bool RunCommSettingsDialog();
    // Reads a parameter file's lines; false (with a box saying why) when the
    // file is missing, cannot be read or is too large.
    bool ReadParamFile(const QString& path, QList<ParamFileLine>* lines);
    // The same for the file the user picks in the open dialog; false also
    // when the user cancels it.
    bool OpenParamFile(const QString& title, const QString& filter, QList<ParamFileLine>* lines);
    // How a file's lines are taken for the loaded version, in the speed set
    // in use (needs the engine).
    ParamFileCheck FileCheck() const;
    // The file checked for an offline open: empty when it is a file of the
    // loaded version with a number on every line.
    QStringList CheckOfflineFile(const QList<ParamFileLine>& lines) const;
    // Writes the file; the result box also names the lines a download of
    // the file will refuse.
    bool WriteParamFile(const QString& title, const QString& okText);
    // The download file checked against the loaded rows: empty when it fits.
    QStringList CheckDownloadFile(const QList<ParamFileLine>& lines) const;
    void ConvertDownloadValues();
    void DistributeFileValues();

    CKorvexApp& m_app;
    std::unique_ptr<CKorvexView> m_engine;  // destroyed first of all (see the destructor)
    QMdiArea* m_mdiArea;
    QToolBar* m_wndToolBar = nullptr;
    QList<QMenu*> m_menus;
    QHash<int, QAction*> m_commands;
    bool m_bQuitting = false;
    QList<ReplacedSetting> m_replacedSettings;  // by PreCreateWindow, reported by OnCreate
    int m_nCloseSaveTicks = 0;
    bool m_bCloseAfterDownload = false;  // closing waits for a download to end
    bool m_bCloseSaveWanted = false;     // ... then saves in the drive
    bool m_bDownloadBoxShown = false;    // the box after Offline says how far a download got
    int m_nFrameBoxesUp = 0;             // message boxes of the frame's own that are up
    bool m_bLinkLossHeld = false;        // the link was found lost and stopped; its box is still to come
};
