#pragma once
// The main window of the full edition: menus, toolbar, status bar with the
// link lamp, the page tree and the tab strip around the page area; the link,
// request and file state that the engine, the pages and the dialogs share;
// the timers that supervise the link; the drive and file commands.
#include <QHash>
#include <QMainWindow>

#include "MyBarStatus.h"
#include "MyBarTab.h"
#include "MyBarTree.h"
#include "MyCtrlTab.h"
#include "TimerSet.h"
#include "ViewManager.h"

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

// The main frame's timers.
enum FrameTimer : int {
    TIMER_STATUS = 0,
    TIMER_PROMPT_KEEPALIVE = 1,
    TIMER_DOWNLOAD_KEEPALIVE = 2,
    TIMER_FAULT_REARM = 3,
    TIMER_STATUSBAR_REPAINT = 4,
    TIMER_CLOSE_SAVE = 5,
    TIMER_HIDE_ENGINE = 6,
};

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

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window: PreCreateWindow, then OnCreate.
    bool LoadFrame();
    void PreCreateWindow();
    int OnCreate();
    void LoadUiTexts();
    // Creates the engine object (serial control, catalogue of the user version).
    void CreateEngine();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    QAction* Command(int id) const { return m_commands.value(id); }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    // Sets every menu item's text and enabled state, as when a menu opens.
    void UpdateCommandUI();
    // When no page is open: the four top-level menu texts again.
    void RestoreMenuTexts();

    void OnTimer(int id);

    // Link state and requests shared with the engine, pages and dialogs.
    int m_bOnline = 0;
    // The bars belong to the window (Qt deletes them with it).
    CMyBarTree& m_wndTreeBar;
    CMyCtrlTab& m_wndTabCtrl;
    CMyBarTab& m_wndTabBar;
    CViewManager m_viewManager;
    int m_bPromptClosed = 0;
    int m_bReqSaveParams = 0;
    int m_bReqApply = 0;
    int m_bReqForward = 0;
    int m_bReqReverse = 0;
    int m_bReqJog = 0;
    int m_bReqStop = 0;
    int m_bDownloading = 0;
    int m_bReqFaultReset = 0;
    int m_bFaultResetPending = 0;
    int m_bConnecting = 0;
    int m_nConnectTicks = 0;
    int m_bConnectPromptShown = 0;
    int m_bLinkLostShown = 0;
    int m_bFaultShown = 0;
    QString m_strFaultCode;
    int m_nNodeAddress = 1;
    int m_bPasswordAsked = 0;
    int m_bHighSpeed = 0;
    int m_bSaveOnClose = 0;
    int m_bSaveOnCloseDone = 0;
    int m_bAppReady = 0;
    int m_bConnectedOnce = 0;
    int m_bPortFound = 0;
    CMyBarStatus& m_wndStatusBar;
    TimerSet m_timers;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const QString& resourceText);
    void BuildMenusAndToolbar();
    void OnClose(QCloseEvent* event);
    void OnStatusTick();

    QMdiArea* m_mdiArea;
    QToolBar* m_wndToolBar = nullptr;
    QList<QMenu*> m_menus;
    QHash<int, QAction*> m_commands;
};
