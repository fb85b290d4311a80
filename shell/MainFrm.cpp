#include "shell/MainFrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QToolBar>

#include "shell/ChildFrm.h"
#include "platform/Crt.h"
#include "dialogs/DlgPassword.h"
#include "shell/Korvex.h"
#include "engine/KorvexView.h"
#include "shell/PageDoc.h"
#include "engine/CommSettings.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"
#include "shell/View.h"

namespace {
// Ticks of TIMER_CLOSE_SAVE (100 ms) to wait for the drive's save acknowledgement.
constexpr int kCloseSaveTicks = 50;
}

CMainFrame::CMainFrame(CKorvexApp& app)
    : m_wndTreeBar(*new CMyBarTree(app, *this, this))
    , m_wndTabCtrl(*new CMyCtrlTab(app, *this, this))
    , m_wndTabBar(*new CMyBarTab(this))
    , m_viewManager(*this)
    , m_fileRules(app.Profile().files)
    , m_wndStatusBar(*new CMyBarStatus(*this, this))
    , m_app(app)
    , m_mdiArea(new QMdiArea(this))
{
    m_app.m_pMainFrame = this;
    setObjectName(QStringLiteral("mainFrame"));
    m_mdiArea->setObjectName(QStringLiteral("pageArea"));
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    m_viewManager.SetTabCtrl(&m_wndTabCtrl);
    connect(&m_timers, &TimerSet::timeout, this, &CMainFrame::OnTimer);
    // The selected tab follows the active page; the caption names it.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        auto* frame = qobject_cast<CChildFrame*>(window);
        if (frame && m_wndTabCtrl.count() >= 2)
            m_viewManager.ActivateView(true, frame->GetActiveView());
        if (frame)
            connect(frame, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::OnUpdateFrameTitle,
                    Qt::UniqueConnection);
        OnUpdateFrameTitle();
    });
}

void CMainFrame::OnUpdateFrameTitle()
{
    // A maximised page puts its own caption into the window's title
    // ("LUMSAR - [page]"); a page in a frame of its own has its title added
    // here. Either way the page is named once.
    auto* frame = qobject_cast<CChildFrame*>(m_mdiArea->activeSubWindow());
    const bool named = frame && !frame->isMaximized() && frame->GetActiveDocument();
    const QString& title = m_app.Profile().strFrameTitle;
    setWindowTitle(named ? title + QStringLiteral(" - ") + frame->GetActiveDocument()->GetTitle() : title);
}

CMainFrame::~CMainFrame()
{
    m_timers.disconnect(this);
    // Pages go before the bars they have tabs in and before the engine they
    // read.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList())
        delete window;
    // The engine calls into this frame, its host, until it is gone: it goes
    // while the frame is still whole.
    m_engine.reset();
    if (m_app.m_pMainFrame == this)
        m_app.m_pMainFrame = nullptr;
}

bool CMainFrame::LoadFrame()
{
    PreCreateWindow();
    return OnCreate() == 0;
}

void CMainFrame::PreCreateWindow()
{
    setWindowTitle(m_app.Profile().strFrameTitle);
    // A hand-edited file may hold an address no drive can have: node 1 is
    // used then, and the user is told once the texts of the language are
    // loaded (OnCreate).
    m_replacedSettings.clear();
    m_nNodeAddress = ReadNodeAddress(m_app.SaveIniPath(), &m_replacedSettings);
}

void CMainFrame::ReportReplacedSettings(const QList<ReplacedSetting>& replaced)
{
    if (replaced.isEmpty())
        return;
    ShowFrameBox(ReplacedSettingsMessage(replaced, m_app.SaveIniPath(), m_app.m_strLanguage), m_app.m_strCapWarning,
                 MB_OK | MB_ICONWARNING);
}

void CMainFrame::LoadUiTexts()
{
    m_app.UiTextTable::LoadUiTexts(m_app.Profile().uiTexts(), m_app.m_strLanguage);
    m_app.m_qtTranslations.Install(m_app.m_strLanguage);
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& resourceText)
{
    QAction* action = menu->addAction(resourceText);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    m_commands.insert(id, action);
    return action;
}

void CMainFrame::BuildMenusAndToolbar()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    AddCommand(file, ID_FILE_UPLOAD, QStringLiteral("上传参数"));
    AddCommand(file, ID_FILE_DOWNLOAD, QStringLiteral("下载参数"));
    AddCommand(file, ID_FILE_OPEN_OFFLINE, QStringLiteral("离线打开文件"));
    AddCommand(file, ID_FILE_SAVE_OFFLINE, QStringLiteral("离线保存文件"));
    file->addSeparator();
    AddCommand(file, ID_APP_EXIT, QStringLiteral("退出(&X)"));
    QMenu* drive = menuBar()->addMenu(QStringLiteral("驱动(&D)"));
    AddCommand(drive, ID_DRIVE_COMM_SETTINGS, QStringLiteral("通信设置"));
    AddCommand(drive, ID_DRIVE_ONLINE, QStringLiteral("在线"));
    AddCommand(drive, ID_DRIVE_OFFLINE, QStringLiteral("离线"));
    drive->addSeparator();
    AddCommand(drive, ID_DRIVE_RESTORE_FACTORY, QStringLiteral("恢复出厂设置"));
    AddCommand(drive, ID_DRIVE_FAULT_RESET, QStringLiteral("故障复位"));
    AddCommand(drive, ID_DRIVE_SAVE_PARAMS, QStringLiteral("保存参数"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    AddCommand(view, ID_VIEW_TOOLBAR, QStringLiteral("工具栏(&T)"));
    AddCommand(view, ID_VIEW_STATUS_BAR, QStringLiteral("状态栏(&S)"));
    AddCommand(view, ID_VIEW_HIGH_SPEED, QStringLiteral("高速模式"))->setCheckable(true);
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    AddCommand(help, ID_APP_ABOUT, QStringLiteral("关于Soft"));
    AddCommand(help, ID_HELP_TEST, QStringLiteral("测试"));
    m_menus = {file, drive, view, help};
    for (QMenu* menu : m_menus)
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);

    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolBar"));
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_wndToolBar->setIconSize(QSize(30, 30));
    const int buttons[] = {ID_DRIVE_ONLINE,   ID_DRIVE_OFFLINE, ID_DRIVE_RESTORE_FACTORY,
                           ID_DRIVE_FAULT_RESET, ID_DRIVE_SAVE_PARAMS, ID_FILE_DOWNLOAD,
                           ID_FILE_UPLOAD,    ID_FILE_OPEN_OFFLINE, ID_FILE_SAVE_OFFLINE};
    const int icons[] = {132, 133, 134, 135, 136, 138, 137, 139, 140};
    for (int i = 0; i < 9; ++i) {
        QAction* action = m_commands.value(buttons[i]);
        action->setIcon(QIcon(QStringLiteral(":/icon/%1").arg(icons[i])));
        m_wndToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    connect(m_commands.value(ID_VIEW_TOOLBAR), &QAction::triggered, this,
            [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); });
    connect(m_commands.value(ID_VIEW_STATUS_BAR), &QAction::triggered, this,
            [this] { m_wndStatusBar.setVisible(!m_wndStatusBar.isVisible()); });
    connect(m_commands.value(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    const struct { int id; void (CMainFrame::*handler)(); } handlers[] = {
        {ID_DRIVE_ONLINE, &CMainFrame::OnDriveOnline},
        {ID_DRIVE_OFFLINE, &CMainFrame::OnDriveOffline},
        {ID_DRIVE_RESTORE_FACTORY, &CMainFrame::OnDriveRestoreFactory},
        {ID_DRIVE_FAULT_RESET, &CMainFrame::OnDriveFaultReset},
        {ID_DRIVE_SAVE_PARAMS, &CMainFrame::OnDriveSaveParams},
        {ID_DRIVE_COMM_SETTINGS, &CMainFrame::OnDriveCommSettings},
        {ID_FILE_UPLOAD, &CMainFrame::OnFileUpload},
        {ID_FILE_DOWNLOAD, &CMainFrame::OnFileDownload},
        {ID_FILE_OPEN_OFFLINE, &CMainFrame::OnFileOpenOffline},
        {ID_HELP_TEST, &CMainFrame::OnHelpTest},
        {ID_VIEW_HIGH_SPEED, &CMainFrame::OnViewHighSpeed},
    };
    for (const auto& h : handlers)
        connect(m_commands.value(h.id), &QAction::triggered, this, h.handler);
    connect(m_commands.value(ID_FILE_SAVE_OFFLINE), &QAction::triggered, this, [this] { OnFileSaveOffline(); });
    connect(m_commands.value(ID_APP_ABOUT), &QAction::triggered, this, [this] { m_app.OnAppAbout(); });
}

int CMainFrame::OnCreate()
{
    CKorvexApp& app = m_app;
    BuildMenusAndToolbar();
    setStatusBar(&m_wndStatusBar);

    // The launcher's choices, at most 9 characters each; nothing missing
    // is filled in from elsewhere.
    const QString choose = app.ChooseIniPath();
    const QString section = QStringLiteral("choose version");
    app.m_strUserVersion = Profile::GetPrivateProfileString(section, QStringLiteral("user version"), QString(), choose, 9);
    // An edition with a language of its own keeps it whatever the launcher chose.
    app.m_strLanguage = app.Profile().Language(
        Profile::GetPrivateProfileString(section, QStringLiteral("language selection"), QString(), choose, 9));
    app.m_nMachineModel = crt::atoi(Profile::GetPrivateProfileString(section, QStringLiteral("machine model"), QString(), choose, 9));

    LoadUiTexts();

    m_wndTreeBar.Create(QStringLiteral("菜单浏览页"), this, QSize(232, 200), true, 1157);
    m_wndTreeBar.OnCreate();
    addDockWidget(Qt::LeftDockWidgetArea, &m_wndTreeBar);

    for (int i = 0; i < 9; ++i)
        m_wndToolBar->actions().at(i)->setText(app.m_strCommand[i]);

    m_wndTabBar.Create(QStringLiteral("标签页"), this, QSize(100, 30), true, 124);
    m_wndTabBar.OnCreate(&m_wndTabCtrl);
    addDockWidget(Qt::TopDockWidgetArea, &m_wndTabBar);

    m_wndStatusBar.SetPaneText(CMyBarStatus::PaneLink, app.m_strStateOffline);
    m_wndStatusBar.SetPaneText(CMyBarStatus::PaneFault, app.m_strStateNormal);
    m_wndStatusBar.SetPaneText(CMyBarStatus::PaneTime, app.m_strTime);
    m_wndStatusBar.SetIdleText(app.Profile().strIdleText);

    m_timers.SetTimer(TIMER_STATUSBAR_REPAINT, 1000);
    RestoreMenuTexts();
    UpdateCommandUI();
    resize(1100, 760);
    ReportReplacedSettings(m_replacedSettings);
    return 0;
}

void CMainFrame::CreateEngine()
{
    // The engine lives as long as the frame; it loads the catalogue of the
    // chosen user version when it is created.
    m_engine = std::make_unique<CKorvexView>(this, m_app.Profile());
    connect(m_engine.get(), &CKorvexView::DriveRefused, this, &CMainFrame::OnDriveRefused);
    m_engine->OnInitialUpdate();
    m_engine->OnCreate();
}

AppSettings& CMainFrame::App()
{
    return m_app;
}

const UiTextTable& CMainFrame::Texts() const
{
    return m_app;
}

bool CMainFrame::IsListOpen(int nGroup) const
{
    return PageTree().IsPageOpen(nGroup);
}

void CMainFrame::FillList(int nGroup)
{
    if (IsListOpen(nGroup) && nGroup >= 0 && nGroup < 19 && m_app.m_pListView[nGroup])
        m_app.m_pListView[nGroup]->FillList();
}

void CMainFrame::RunPasswordDialog()
{
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    CDlgPassword dialog(*this, *engine, this);
    dialog.exec();
}

void CMainFrame::UpdateCommandUI()
{
    const CKorvexApp& app = m_app;
    const struct { int id; const QString* text; } texts[] = {
        {ID_DRIVE_ONLINE, &app.m_strCommand[0]},      {ID_DRIVE_OFFLINE, &app.m_strCommand[1]},
        {ID_DRIVE_RESTORE_FACTORY, &app.m_strCommand[2]}, {ID_DRIVE_FAULT_RESET, &app.m_strCommand[3]},
        {ID_DRIVE_SAVE_PARAMS, &app.m_strCommand[4]}, {ID_FILE_DOWNLOAD, &app.m_strCommand[5]},
        {ID_FILE_UPLOAD, &app.m_strCommand[6]},       {ID_FILE_OPEN_OFFLINE, &app.m_strCommand[7]},
        {ID_FILE_SAVE_OFFLINE, &app.m_strCommand[8]}, {ID_APP_EXIT, &app.m_strMenuItem[0]},
        {ID_DRIVE_COMM_SETTINGS, &app.m_strMenuItem[1]}, {ID_VIEW_TOOLBAR, &app.m_strMenuItem[2]},
        {ID_VIEW_STATUS_BAR, &app.m_strMenuItem[3]},  {ID_VIEW_HIGH_SPEED, &app.m_strMenuItem[4]},
        {ID_HELP_TEST, &app.m_strMenuItem[9]},        {ID_APP_ABOUT, &app.m_strMenuItem[8]},
    };
    for (const auto& t : texts)
        if (QAction* action = m_commands.value(t.id))
            action->setText(*t.text);
    m_commands.value(ID_DRIVE_ONLINE)->setEnabled(m_bOnline != 1);
    m_commands.value(ID_DRIVE_OFFLINE)->setEnabled(m_bOnline == 1);
    m_commands.value(ID_VIEW_HIGH_SPEED)->setChecked(m_bHighSpeed == 1);
}

void CMainFrame::RestoreMenuTexts()
{
    if (PageTree().AnyPageOpen())
        return;
    for (int i = 0; i < m_menus.size() && i < 4; ++i)
        m_menus[i]->setTitle(m_app.m_strMenuBar[i]);
}

void CMainFrame::OnTimer(int id)
{
    switch (id) {
    case TIMER_STATUS:
        OnStatusTick();
        break;
    case TIMER_PROMPT_KEEPALIVE:
        if (m_bPromptClosed == 1)
            m_timers.KillTimer(id);
        else if (CKorvexView* engine = Engine())
            engine->AdvanceRxByteCount();
        break;
    case TIMER_DOWNLOAD_KEEPALIVE:
        if (m_bDownloading == 0)
            m_timers.KillTimer(id);
        else if (CKorvexView* engine = Engine())
            engine->AdvanceRxByteCount();
        break;
    case TIMER_FAULT_REARM:
        if (CKorvexView* engine = Engine(); engine && engine->IsDriveHealthy()) {
            m_bFaultShown = 0;
            m_timers.KillTimer(id);
        } else {
            m_bFaultShown = 1;
        }
        break;
    case TIMER_STATUSBAR_REPAINT:
        m_wndStatusBar.DrawItem();
        UpdateCommandUI();
        break;
    case TIMER_CLOSE_SAVE:
        OnCloseSaveTick();
        break;
    default:
        break;
    }
}

void CMainFrame::OnStatusTick()
{
    const CKorvexApp& app = m_app;
    CKorvexView* engine = Engine();
    m_wndStatusBar.SetPaneText(CMyBarStatus::PaneTime, QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));

    // The fault pane, online or not.
    if (engine && !engine->IsDriveHealthy()) {
        const int n = crt::atoi(m_strFaultCode);
        QString text;
        if (n == 3)
            text = engine->IsDriveRunning() ? app.m_strFaultIs + QStringLiteral("F00") + m_strFaultCode : app.m_strNoFault;
        else if (n < 10)
            text = app.m_strFaultIs + QStringLiteral("F00") + m_strFaultCode;
        else
            text = app.m_strFaultIs + QStringLiteral("F0") + m_strFaultCode;
        m_wndStatusBar.SetPaneText(CMyBarStatus::PaneFault, text);
    } else {
        m_wndStatusBar.SetPaneText(CMyBarStatus::PaneFault, app.m_strNoFault);
    }

    if (m_bOnline == 0) {
        m_wndStatusBar.DrawItem();
        m_wndStatusBar.SetPaneText(CMyBarStatus::PaneLink, app.m_strStateOffline);
        // The question waits while another box is up, and is asked once
        // that box has been closed.
        // Time the link waits for a reply to the last connection's request
        // (its identification has not gone out yet) does not count.
        if (m_bConnecting == 1 && !IsBoxUp() && !(engine && engine->IsLinkHeldBack())) {
            ++m_nConnectTicks;
            if (m_nConnectTicks == 2 && m_bConnectPromptShown == 0) {
                const int answer = ShowFrameBox(app.m_strMsgConnectFailed, app.m_strCapCommLost,
                                                MB_YESNO | MB_ICONQUESTION);
                m_bPortFound = 0;
                if (answer == IDNO) {
                    m_nConnectTicks = 0;
                    m_bConnectPromptShown = 1;
                } else if (RunCommSettingsDialog()) {
                    m_nConnectTicks = 0;
                    m_bConnectPromptShown = 1;
                }
            }
        }
        return;
    }
    m_bConnecting = 0;
    if (engine)
        OnLinkSupervision(engine);
}

void CMainFrame::OnLinkSupervision(CKorvexView* engine)
{
    const CKorvexApp& app = m_app;
    // The link is stopped already; only its box is still to come.
    if (m_bLinkLossHeld) {
        ReportLinkLoss(engine);
        return;
    }
    // While the link-loss box is up the link is judged no more.
    if (m_bLinkLostShown == 1)
        return;
    switch (engine->JudgeLink()) {
    case CKorvexView::LinkVerdict::Alive:
        m_wndStatusBar.DrawItem();
        m_wndStatusBar.SetPaneText(CMyBarStatus::PaneLink, app.m_strStateOnline);
        ShowDriveFaultBox(engine);
        return;
    case CKorvexView::LinkVerdict::Quiet:
    case CKorvexView::LinkVerdict::Unsure:
        return;
    case CKorvexView::LinkVerdict::Lost:
        break;
    }
    m_wndStatusBar.DrawItem();
    m_wndStatusBar.SetPaneText(CMyBarStatus::PaneLink, app.m_strStateOffline);
    // Nothing more is sent once the link is declared lost, whether its box
    // comes now or later.
    engine->OnLinkDown();
    m_bLinkLossHeld = true;
    ReportLinkLoss(engine);
}

void CMainFrame::ReportLinkLoss(CKorvexView* engine)
{
    const CKorvexApp& app = m_app;
    if (IsBoxUp() || IsClosing())
        return;
    m_bLinkLossHeld = false;
    m_bLinkLostShown = 1;
    // A download the loss cut short is told in the same box.
    QString text = app.m_strMsgReconnect;
    const QString download = TakeCutShortDownloadText();
    if (!download.isEmpty())
        text += QStringLiteral("\r\n\r\n") + download;
    ShowFrameBox(text, app.m_strCapCommLost, MB_OK | MB_ICONERROR);
    m_bOnline = 0;
    m_bConnecting = 0;
    engine->RestartLinkSupervision();
    m_bLinkLostShown = 0;
    m_bPortFound = 0;
    m_wndStatusBar.DrawItem();
    // Online works the moment the box is closed.
    UpdateCommandUI();
}

void CMainFrame::ShowDriveFaultBox(CKorvexView* engine)
{
    const CKorvexApp& app = m_app;
    // Checked again at the next tick while another box is up.
    if (engine->IsDriveHealthy() || m_bFaultShown != 0 || IsBoxUp())
        return;
    const int n = crt::atoi(m_strFaultCode);
    QString message;
    if (n == 0)
        message = app.m_strMsgFaultCode + QStringLiteral("F003");
    else if (n == 3)
        message = engine->IsDriveRunning() ? app.m_strMsgFaultCode + QStringLiteral("F00") + m_strFaultCode : QString();
    else if (n < 10)
        message = app.m_strMsgFaultCode + QStringLiteral("F00") + m_strFaultCode;
    else if (n < 31)
        message = app.m_strMsgFaultCode + QStringLiteral("F0") + m_strFaultCode;
    else
        message = app.m_strMsgUnmaskedFaultCode + QStringLiteral("F0") + m_strFaultCode;
    if (message.isEmpty())
        return;  // nothing shown: the check stays armed
    m_bFaultShown = 1;
    ShowFrameBox(message, app.m_strCapWarning, MB_OK | MB_ICONERROR);
    m_timers.SetTimer(TIMER_FAULT_REARM, 500);
}

int CMainFrame::ShowFrameBox(const QString& text, const QString& caption, unsigned style)
{
    const QScopedValueRollback<int> up(m_nFrameBoxesUp, m_nFrameBoxesUp + 1);
    return ShowMessageBox(text, caption, style);
}

bool CMainFrame::IsBoxUp() const
{
    return m_nFrameBoxesUp > 0 || (m_engine && m_engine->IsReplyBoxUp());
}

bool CMainFrame::IsClosing() const
{
    return m_bQuitting || m_bCloseAfterDownload || m_bSaveOnClose == 1;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose(event);
}

void CMainFrame::OnClose(QCloseEvent* event)
{
    const CKorvexApp& app = m_app;
    if (m_bQuitting) {
        event->accept();
        return;
    }
    // Already closing once the download has ended: nothing more to ask.
    if (m_bCloseAfterDownload) {
        event->ignore();
        return;
    }
    if (m_bOnline == 1) {
        // A download in progress ends first, whatever the answer: the
        // question says so, and the download's end raises no box of its own
        // while it is asked. A loss of the link while it is asked is told
        // after the answer: in its own box when the user stays; when the
        // program ends, by the box that says what became of the download
        // or the save, if any.
        CKorvexView* engine = Engine();
        const bool download = engine && engine->IsDownloadPending();
        QString question = app.m_strMsgCloseSaveDrive;
        if (download) {
            engine->SetClosing(true);
            question += QStringLiteral("\r\n\r\n") + app.m_strMsgCloseWaitsForDownload;
        }
        const int answer = ShowFrameBox(question, app.m_strCapInfo, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            if (download)
                engine->SetClosing(false);
            event->ignore();
            return;
        }
        if (download) {
            event->ignore();
            CloseAfterDownload(answer == IDYES);
            return;
        }
        if (answer == IDYES) {
            // The window stays until the drive acknowledges the save.
            event->ignore();
            StartCloseSave();
            m_timers.SetTimer(TIMER_CLOSE_SAVE, 100);
            return;
        }
        ClosePort();
        m_bQuitting = true;
        event->accept();
        return;
    }
    const int answer = ShowFrameBox(app.m_strMsgCloseSaveFile, app.m_strCapInfo, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) {
        event->ignore();
        return;
    }
    // Saving that is cancelled or fails keeps the program open.
    if (answer == IDYES && !OnFileSaveOffline()) {
        event->ignore();
        return;
    }
    ClosePort();
    m_bQuitting = true;
    event->accept();
}

void CMainFrame::StartCloseSave()
{
    m_bSaveOnClose = 1;
    m_bSaveOnCloseDone = 0;
    m_bSaveOnCloseRefused = 0;
    m_nCloseSaveTicks = 0;
    // A lost link takes nothing more: the next tick says the save did not
    // reach the drive.
    if (CKorvexView* engine = Engine(); engine && !m_bLinkLossHeld)
        engine->PostControlWord(CMD_SAVE_PARAMS);
}

void CMainFrame::CloseAfterDownload(bool bSave)
{
    m_bCloseAfterDownload = true;
    m_bCloseSaveWanted = bSave;
    m_wndStatusBar.showMessage(m_app.m_strMsgCloseWaitsForDownload);
    m_timers.SetTimer(TIMER_CLOSE_SAVE, 100);
}

void CMainFrame::OnCloseSaveTick()
{
    CKorvexView* engine = Engine();
    if (m_bCloseAfterDownload) {
        // A box says what became of the download (the link was lost, or
        // Offline pressed): the program ends once it has been read.
        if (m_bLinkLostShown == 1 || m_bDownloadBoxShown)
            return;
        if (engine && engine->HasCutShortDownload()) {
            // Cut short (the drive stopped answering or refused a block):
            // nothing is saved; one box says how far it got, then the end.
            m_timers.KillTimer(TIMER_CLOSE_SAVE);
            EndCloseSave(TakeCutShortDownloadText());
            return;
        }
        if (engine && engine->IsDownloadPending())
            return;
        // The download has ended with its apply word (or the link ended
        // and its box has been read): save if asked to, then the end.
        m_bCloseAfterDownload = false;
        m_wndStatusBar.clearMessage();
        if (!m_bCloseSaveWanted || m_bOnline != 1) {
            m_timers.KillTimer(TIMER_CLOSE_SAVE);
            ClosePort();
            Quit();
            return;
        }
        StartCloseSave();
        return;
    }
    if (m_bSaveOnCloseDone == 1) {
        m_timers.KillTimer(TIMER_CLOSE_SAVE);
        ClosePort();
        Quit();
    } else if (m_bSaveOnCloseRefused == 1) {
        // The drive refused the save: the program says so and closes.
        m_timers.KillTimer(TIMER_CLOSE_SAVE);
        EndCloseSave(m_app.m_strMsgCloseSaveRefused);
    } else if (m_bSaveOnClose == 1 && m_bLinkLossHeld) {
        // The link was lost: the save cannot reach the drive any more.
        m_timers.KillTimer(TIMER_CLOSE_SAVE);
        EndCloseSave(m_app.m_strMsgCloseSaveTimeout);
    } else if (m_bSaveOnClose == 1) {
        if (engine)
            engine->AdvanceRxByteCount();
        // The drive gets a few seconds to confirm; then the program says
        // so and closes all the same.
        if (++m_nCloseSaveTicks >= kCloseSaveTicks) {
            m_timers.KillTimer(TIMER_CLOSE_SAVE);
            EndCloseSave(m_app.m_strMsgCloseSaveTimeout);
        }
    }
}

QString CMainFrame::TakeCutShortDownloadText()
{
    CKorvexView* engine = Engine();
    if (!engine || !engine->HasCutShortDownload())
        return QString();
    return engine->TakeCutShortDownload().Describe(m_app);
}

void CMainFrame::EndCloseSave(const QString& text)
{
    // The link is done with: while the last box is up no link-loss or
    // drive-fault box comes on top of it.
    m_bSaveOnClose = 0;
    ClosePort();
    m_bOnline = 0;
    m_bConnecting = 0;
    ShowFrameBox(text, m_app.m_strCapWarning, MB_OK | MB_ICONWARNING);
    Quit();
}

void CMainFrame::ClosePort()
{
    // A link closed on purpose needs no box for a loss found before.
    m_bLinkLossHeld = false;
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    engine->OnLinkDown();
    engine->ClosePort();
}

void CMainFrame::Quit()
{
    m_bQuitting = true;
    close();
    // The program ends with its window: a box still up somewhere (one that
    // came up while the save was waited for) goes with it instead of
    // keeping the program running behind a closed window.
    QCoreApplication::quit();
}
