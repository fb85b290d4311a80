// The main frame's drive and view commands: online and offline, factory
// settings, fault reset, saving in the drive, the serial settings, the test
// write and the high-speed switch. Commands never send frames: they post
// requests that the engine starts after its next complete poll reply.
#include "shell/MainFrm.h"

#include <QAction>

#include "engine/CommSettings.h"
#include "engine/CountCommNum.h"
#include "dialogs/DlgComSet.h"
#include "dialogs/DlgTest.h"
#include "shell/Korvex.h"
#include "engine/KorvexView.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"

bool CMainFrame::RunCommSettingsDialog()
{
    CDlgComSet dialog(*this, m_app.SaveIniPath(), m_app.Profile().nDefaultBaudIndex, this);
    return dialog.exec() == QDialog::Accepted;
}

void CMainFrame::OnDriveOnline()
{
    const CKorvexApp& app = m_app;
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    m_bConnecting = 1;
    m_bPortFound = 0;
    m_bConnectPromptShown = 0;
    m_bLinkLostShown = 0;
    m_bLinkLossHeld = false;
    m_nConnectTicks = 0;
    m_bPasswordAsked = 0;
    m_bOnline = 0;

    // The port keys are read again at every online command; the node
    // address is the frame's.
    SavedCommSettings saved;
    saved.nNodeAddress = m_nNodeAddress;
    QList<ReplacedSetting> replaced;
    ReadPortSettings(saved, app.SaveIniPath(), app.Profile().nDefaultBaudIndex, &replaced);
    ReportReplacedSettings(replaced);
    CommSettings settings;
    GetCommSettings(saved.nPort, saved.nBaudRate, saved.nParity, saved.nDataBits, saved.nStopBits, settings);

    if (engine->IsPortOpen()) {
        engine->OnLinkDown();
        engine->ClosePort();
    }
    RefreshComPortList(*this, settings.port, saved.strPortPath);
    if (m_bPortFound == 0) {
        m_bConnectPromptShown = 1;
        if (ShowFrameBox(app.m_strMsgConnectFailed, app.m_strCapCommLost, MB_YESNO | MB_ICONQUESTION) == IDYES)
            RunCommSettingsDialog();
        return;
    }
    QString portError;
    if (!engine->OpenPort(saved, &portError)) {
        // Busy, no permission, or gone since the list was made: say why.
        m_bConnecting = 0;
        m_bConnectPromptShown = 1;
        if (ShowFrameBox(app.m_strMsgPortOpenFailed + portError + QStringLiteral("\r\n\r\n") +
                             app.m_strMsgConnectFailed,
                         app.m_strCapCommLost, MB_YESNO | MB_ICONQUESTION) == IDYES)
            RunCommSettingsDialog();
        return;
    }
    // Every connect identifies the drive before anything else is sent.
    if (!engine->StartCommunication()) {
        m_bConnecting = 0;
        engine->ClosePort();
        return;
    }
    m_timers.SetTimer(TIMER_STATUS, 1000);
    UpdateCommandUI();
}

void CMainFrame::OnDriveOffline()
{
    m_bConnecting = 0;
    ClosePort();
    m_bOnline = 0;
    UpdateCommandUI();
    // Going offline cut a download short: the user learns how far it got.
    const QString download = TakeCutShortDownloadText();
    if (!download.isEmpty()) {
        m_bDownloadBoxShown = true;
        ShowFrameBox(download, m_app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        m_bDownloadBoxShown = false;
    }
}

void CMainFrame::OnDriveRefused()
{
    // The engine's box says why; the connect attempt ends here, without a
    // second box for a drive that did answer: offline, and Online can be
    // pressed again.
    OnDriveOffline();
}

bool CMainFrame::CheckOnlineAndStopped()
{
    const CKorvexApp& app = m_app;
    CKorvexView* engine = Engine();
    if (m_bOnline != 1) {
        ShowFrameBox(app.m_strMsgNotOnline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!engine)
        return false;
    if (engine->IsDriveRunning()) {
        ShowFrameBox(app.m_strMsgDriveRunning, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void CMainFrame::OnDriveRestoreFactory()
{
    if (CheckOnlineAndStopped())
        Engine()->PostLoadDefault();
}

void CMainFrame::OnDriveSaveParams()
{
    if (CheckOnlineAndStopped())
        Engine()->PostControlWord(CMD_SAVE_PARAMS);
}

void CMainFrame::OnDriveFaultReset()
{
    const CKorvexApp& app = m_app;
    CKorvexView* engine = Engine();
    if (m_bOnline != 1) {
        ShowFrameBox(app.m_strMsgNotOnline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!engine || engine->IsDriveHealthy()) {
        ShowFrameBox(app.m_strMsgNoFaultToReset, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    engine->PostControlWord(CMD_FAULT_RESET);
}

void CMainFrame::ShowFaultResetResult()
{
    const CKorvexApp& app = m_app;
    CKorvexView* engine = Engine();
    m_timers.SetTimer(TIMER_PROMPT_KEEPALIVE, 50);
    m_bPromptClosed = 0;
    m_bReqFaultReset = 0;
    m_bFaultResetPending = 0;
    // The drive's present trip decides, read once.
    const int index = engine ? engine->IndexOf(DV_FAULT_CODE) : 0;
    const bool cleared =
        engine && index >= 0 && index < ALL_TABLE_ROWS && engine->Tables().allDisplay()[index] == QLatin1String("0");
    ShowFrameBox(cleared ? app.m_strMsgResetOk : app.m_strMsgResetFailed, app.m_strCapInfo,
                 MB_OK | MB_ICONINFORMATION);
    m_bPromptClosed = 1;
}

void CMainFrame::OnDriveCommSettings()
{
    RunCommSettingsDialog();
}

void CMainFrame::OnHelpTest()
{
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    CDlgTest dialog(*this, *engine, this);
    dialog.exec();
}

void CMainFrame::OnViewHighSpeed()
{
    const CKorvexApp& app = m_app;
    const BOOL wasHighSpeed = m_bHighSpeed;
    if (m_bHighSpeed == 0) {
        if (ShowFrameBox(app.m_strMsgCheckHighMode, app.AppTitle(), MB_OK) == IDOK)
            m_bHighSpeed = 1;
    } else {
        m_bHighSpeed = 0;
    }
    // Values decoded with the other set's units are not the drive's values
    // in this set: an upload waits for a complete poll cycle again.
    if (m_bHighSpeed != wasHighSpeed)
        if (CKorvexView* engine = Engine())
            engine->RestartPollCycleCount();
    UpdateCommandUI();
}
