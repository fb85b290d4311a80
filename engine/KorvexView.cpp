// The engine's link to the drive: starting and ending it, what the wire
// layer reports, the dispatch of replies, identification and the poll chain.
#include "engine/KorvexView.h"

#include <QPointer>
#include <algorithm>

#include "platform/Crt.h"
#include "engine/EngineMessages.h"
#include "engine/ValueHelpers.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"

namespace {

bool isDownloadState(int state)
{
    return state == SEQ_DOWNLOAD_BLOCK || state == SEQ_DOWNLOAD_LAST || state == SEQ_DOWNLOAD_CW_CLEAR ||
           state == SEQ_DOWNLOAD_CW_APPLY;
}

bool isMonitorState(int state)
{
    return state >= SEQ_MONITOR_CH1 && state <= SEQ_MONITOR_CH4;
}

} // namespace

CKorvexView::CKorvexView(EngineHost* host, const EditionProfile& profile, QObject* parent, LinkPlatform platform)
    : QObject(parent)
    , m_comm(nullptr, std::move(platform.line))
    , m_pHost(host)
    , m_profile(profile)
    , m_tables(profile.groups)
    , m_wire(m_comm, platform.time)
{
    connect(&m_wire, &WireLink::ReplyReceived, this, &CKorvexView::onWireReply);
    connect(&m_wire, &WireLink::ExceptionReceived, this, &CKorvexView::onWireException);
    connect(&m_wire, &WireLink::DriveHeard, this, &CKorvexView::AdvanceRxByteCount);
    connect(&m_wire, &WireLink::GaveUp, this, &CKorvexView::giveUpLink);
    connect(&m_wire, &WireLink::LineLost, this, &CKorvexView::giveUpLink);
}

int* CKorvexView::indexSlot(DriveValue value)
{
    switch (value) {
    case DV_RUNNING: return &m_nIdxRunning;
    case DV_DRIVE_HEALTHY: return &m_nIdxDriveHealthy;
    case DV_FAULT_CODE: return &m_nIdxFaultCode;
    case DV_OUTPUT_FREQ: return &m_nIdxOutputFreq;
    case DV_SET_FREQ: return &m_nIdxSetFreq;
    case DV_MAX_FREQ: return &m_nIdxMaxFreq;
    case DV_MOTOR_CURRENT: return &m_nIdxMotorCurrent;
    case DV_CONTROL_WORD: return &m_nIdxControlWord;
    case DV_REF_SOURCE: return &m_nIdxRefSource;
    case DV_CONTROL_MODE: return &m_nIdxControlMode;
    case DV_USER_CODE: return &m_nIdxUserCode;
    }
    return nullptr;
}

int CKorvexView::IndexOf(DriveValue value) const
{
    const int* slot = const_cast<CKorvexView*>(this)->indexSlot(value);
    return slot ? *slot : 0;
}

int CKorvexView::TerminalIndex(int i) const
{
    return i >= 0 && i < TERMINAL_INDEXES ? m_nIdxTerminal[i] : 0;
}

int CKorvexView::ShortcutTarget(int row) const
{
    return row >= 0 && row < WORK_TABLE_ROWS ? m_nShortcutTarget[row] : 0;
}

void CKorvexView::SetMonitorChannel(int i, int nSeq, int nRegister)
{
    if (i < 0 || i >= MONITOR_CHANNELS)
        return;
    m_nMonitorSeq[i] = nSeq;
    m_nMonitorRegister[i] = nRegister;
}

void CKorvexView::StartMonitor()
{
    m_bMonitorOn = 1;
    // A stop given earlier no longer applies to this recording.
    m_bMonitorStop = 0;
}

void CKorvexView::StopMonitorAfterCycle()
{
    m_bMonitorStop = 1;
}

void CKorvexView::EndMonitor()
{
    m_bMonitorOn = 0;
    m_bMonitorStop = 0;
}

CKorvexView::~CKorvexView()
{
    if (m_pHost && m_pHost->App().m_pKorvexView == this)
        m_pHost->App().m_pKorvexView = nullptr;
}

int CKorvexView::OnCreate()
{
    LoadCatalogue();
    return 0;
}

void CKorvexView::OnInitialUpdate()
{
    m_pHost->App().m_pKorvexView = this;
}

// ---------------------------------------------------------------- link

bool CKorvexView::StartCommunication()
{
    const int node = frame().m_nNodeAddress;
    if (node < 1 || node > 247) {
        ShowMessageBox(EngineMessage(MSG_NODE_ADDRESS_RANGE, m_pHost->App().m_strLanguage),
                       m_pHost->Texts().m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    m_wire.Cancel();
    dropWaitingRequests();
    abandonSequence();
    ++m_nChainGeneration;
    m_bLinkCheckDeferred = false;
    m_nRxLen = 0;
    m_nPollCycles = 0;
    m_nPollCyclesSinceChange = 0;
    // Whatever answers now is identified before anything else: since the
    // last connect the drive, the port or the node address may have changed.
    m_bDriveIdentified = false;
    m_linkPhase = LINK_IDENTIFYING;
    m_nRequest = REQ_NONE;
    m_nSeqState = SEQ_IDENTIFY;
    SendRequest(m_profile.registers.nDriveId, 1);
    return true;
}

void CKorvexView::OnLinkDown()
{
    m_wire.Cancel();
    dropWaitingRequests();
    abandonSequence();
    ++m_nChainGeneration;
    m_linkPhase = LINK_IDLE;
    m_bDriveIdentified = false;
}

void CKorvexView::AdvanceRxByteCount(int nSteps)
{
    m_nRxByteCount = static_cast<int>((static_cast<qint64>(m_nRxByteCount) + qMax(nSteps, 0)) % RX_COUNT_WRAP);
}

void CKorvexView::RestartPollCycleCount()
{
    // Only while the chain waits for the first block's reply has nothing of
    // the cycle in progress been decoded; any other cycle in progress ends
    // with values decoded before, and its end does not count.
    const bool awaitingFirstBlock = m_nReadBlockCur == 0 && m_nSeqState == m_readBlocks[0].nRegister;
    m_nPollCycles = awaitingFirstBlock ? 0 : -1;
    m_nPollCyclesSinceChange = qMin(m_nPollCyclesSinceChange, m_nPollCycles);
}

// ---------------------------------------------------------------- wire layer

void CKorvexView::onWireReply(const QByteArray& reply)
{
    m_nRxLen = static_cast<int>(qMin<qsizetype>(reply.size(), RX_BUFFER_SIZE));
    std::copy(reply.constData(), reply.constData() + m_nRxLen, m_byRxBuf);
    // A whole, sound reply from our drive: the link is up (whether the
    // drive is one of ours, the identification decides).
    if (m_linkPhase == LINK_ACTIVE)
        frame().m_bOnline = 1;
    dispatchReply();
}

void CKorvexView::onWireException()
{
    if (m_linkPhase == LINK_ACTIVE)
        frame().m_bOnline = 1;
    onExceptionReply();
}

void CKorvexView::giveUpLink()
{
    // The drive does not answer, or the line is gone: the chain stops here
    // and the main frame's link supervision reports the loss.
    m_wire.Cancel();
    dropWaitingRequests();
    abandonSequence();
    ++m_nChainGeneration;
}

// ---------------------------------------------------------------- receive path

int CKorvexView::ClassifySeqState(int nState)
{
    if (nState == SEQ_IDENTIFY)
        return SEQ_IDENTIFY;
    if (nState < 9000)
        return SEQ_POLL;
    return nState;
}

void CKorvexView::dispatchReply()
{
    switch (ClassifySeqState(m_nSeqState)) {
    case SEQ_IDENTIFY:
        onIdentifyReply();
        break;
    case SEQ_POLL: {
        const QString* table = frame().m_bHighSpeed == 1 ? m_tables.allParamsH() : m_tables.allParamsN();
        if (m_nReadBlockCur < 0 || m_nReadBlockCur >= m_nReadBlockCount || m_nReadBlockNext < 0 ||
            m_nReadBlockNext >= m_nReadBlockCount)
            break;
        const RegisterBlock& cur = m_readBlocks[m_nReadBlockCur];
        const RegisterBlock& next = m_readBlocks[m_nReadBlockNext];
        OnReadReply(cur.nCount, cur.nSeq, m_tables.allRaw(), m_tables.allDisplay(), table, next.nRegister,
                    next.nCount);
        break;
    }
    default:
        if (isMonitorState(m_nSeqState))
            onMonitorChannelReply();
        else
            onSequenceReply();
        break;
    }
}

void CKorvexView::onIdentifyReply()
{
    if (m_nRxLen != 7)
        return;
    const int value = m_byRxBuf[3] * 256 + m_byRxBuf[4];
    const QString text = crt::format("%d", value);
    m_tables.allRaw()[IDENTIFICATION_SLOT] = text;
    m_tables.allDisplay()[IDENTIFICATION_SLOT] = FormatByScale(1, text);
    if (value == m_profile.nDriveIdValue) {
        frame().m_bOnline = 1;
        m_bDriveIdentified = true;
        m_linkPhase = LINK_ACTIVE;
        RestartPolling();
        return;
    }
    refuseDrive();
}

void CKorvexView::refuseDrive()
{
    // Not a drive of this edition: it is never polled or written, and the
    // connect attempt ends here with the one box that says so.
    frame().m_bOnline = 0;
    m_linkPhase = LINK_REFUSED;
    dropWaitingRequests();
    m_nSeqState = 0;
    showReplyBox(m_pHost->Texts().m_strMsgDriveMismatch, QString(), MB_OK, false, nullptr);
    Q_EMIT DriveRefused();
}

void CKorvexView::onExceptionReply()
{
    if (m_nSeqState == SEQ_IDENTIFY) {
        // A drive that refuses the identification read is not one of ours.
        refuseDrive();
        return;
    }
    // The save that closing the program waits for is refused: the close
    // sequence says so in its own box and ends the program, so no box of
    // the engine's is left behind it.
    if (frame().m_bSaveOnClose == 1 && m_current.nCode == REQ_CONTROL_WORD && m_current.nCommand == CMD_SAVE_PARAMS) {
        abandonSequence();
        frame().m_bSaveOnCloseRefused = 1;
        return;
    }
    const bool download =
        isDownloadState(m_nSeqState) || m_nRequest == REQ_DOWNLOAD || frame().m_bDownloading == 1;
    abandonSequence();
    const UiTextTable& t = m_pHost->Texts();
    if (!download) {
        showReplyBox(t.m_strMsgModifyFailed, t.m_strCapWarning, MB_OK | MB_ICONWARNING, true,
                     [this] { RestartPolling(); });
        return;
    }
    // The refused block (or apply word) ends the download: the box says how
    // far it got.
    if (m_cutShortDownload.IsCutShort())
        m_cutShortDownload.bRefused = true;
    if (m_bClosing && m_cutShortDownload.IsCutShort()) {
        // The program closes: the main frame says it in the box before the
        // end, and the drive keeps being polled meanwhile.
        RestartPolling();
        return;
    }
    QString text = t.m_strMsgDownloadRange;
    if (m_cutShortDownload.IsCutShort())
        text += QStringLiteral("\r\n\r\n") + TakeCutShortDownload().Describe(t);
    showReplyBox(text, t.m_strCapWarning, MB_OK | MB_ICONWARNING, true, [this] { RestartPolling(); });
}

void CKorvexView::showReplyBox(const QString& text, const QString& caption, unsigned style, bool bKeepAlive,
                               std::function<void()> then)
{
    if (bKeepAlive) {
        m_pHost->SetFrameTimer(TIMER_PROMPT_KEEPALIVE, 50);
        frame().m_bPromptClosed = 0;
    }
    m_bKeepAliveBySequence = false;
    ++m_nOpenBoxes;
    const int generation = m_nChainGeneration;
    callLater([this, text, caption, style, bKeepAlive, then, generation] {
        QPointer<CKorvexView> self(this);
        ShowMessageBox(text, caption, style);
        if (!self)
            return;
        --m_nOpenBoxes;
        if (bKeepAlive)
            frame().m_bPromptClosed = 1;
        // The link went down or was started again while the box was up:
        // what the box would have continued no longer applies.
        if (generation != m_nChainGeneration)
            return;
        if (then)
            then();
    });
}

void CKorvexView::callLater(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// ---------------------------------------------------------------- poll chain

void CKorvexView::RestartPolling()
{
    m_nRequest = REQ_NONE;
    m_current = EngineRequest();
    m_cwFrames.clear();
    m_nMonitorStep = 0;
    // Only an identified drive is polled, and only with a catalogue to poll.
    if (!m_bDriveIdentified || m_linkPhase != LINK_ACTIVE || !HasPollList()) {
        m_wire.Cancel();
        return;
    }
    m_nSeqState = m_readBlocks[0].nRegister;
    SendRequest(m_readBlocks[0].nRegister, m_readBlocks[0].nCount);
    m_nReadBlockCur = 0;
    m_nReadBlockNext = 1;
}

void CKorvexView::OnReadReply(int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay, const QString* pTable,
                              int nNextRegister, int nNextCount)
{
    DecodeReadReply(nCount, nFirstSeq, pRaw, pDisplay, pTable, nNextRegister, nNextCount);
    if (m_bMonitorOn == 1 && m_nReadBlockNext >= 0 && m_nReadBlockNext < m_nReadBlockCount) {
        m_nMonitorStep = m_nSeqState;
        m_nMonitorResumeRegister = m_readBlocks[m_nReadBlockNext].nRegister;
        m_nMonitorResumeCount = m_readBlocks[m_nReadBlockNext].nCount;
    }
}

void CKorvexView::DecodeReadReply(int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay,
                                  const QString* pTable, int nNextRegister, int nNextCount)
{
    if (m_nRxLen != 2 * nCount + 5)
        return;
    DecodeValues(nCount, nFirstSeq, pRaw, pDisplay, pTable);

    if (!m_requests.isEmpty()) {
        startNextRequest();
        return;
    }
    const bool inChannelSeries = isMonitorState(m_nSeqState);
    if (m_bMonitorOn == 0 && !inChannelSeries) {
        continuePolling(nNextRegister, nNextCount, false);
    } else {
        const int step = m_nMonitorStep;
        if (step >= SEQ_MONITOR_CH1 && step <= SEQ_MONITOR_CH3) {
            sendMonitorChannelRead(step - SEQ_MONITOR_CH1 + 1);
        } else if (step != 0 && !(step >= SEQ_WRITE_PARAM && step <= SEQ_MONITOR_CH4) && step < 9000 &&
                   m_bMonitorOn == 1 && !inChannelSeries) {
            sendMonitorChannelRead(0);
        } else {
            continuePolling(nNextRegister, nNextCount, true);
        }
    }

    // The drive asks for its user code (P10.06): once per connect. An
    // edition without a user code never asks.
    const QString* p10 = m_profile.registers.nUserCode > 0 ? m_tables.raw(10) : nullptr;
    if (p10 && p10[5] != QLatin1String("0") && frame().m_bPasswordAsked == 0) {
        frame().m_bPasswordAsked = 1;
        callLater([this] { m_pHost->RunPasswordDialog(); });
    }
}

void CKorvexView::DecodeValues(int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay,
                               const QString* pTable)
{
    for (int i = 0; i < nCount && 4 + 2 * i < RX_BUFFER_SIZE; ++i) {
        int word = m_byRxBuf[3 + 2 * i] * 256 + m_byRxBuf[4 + 2 * i];
        const int row = nFirstSeq + i;
        if (row < 0 || row >= ALL_TABLE_ROWS)
            continue;
        // A row the catalogue does not have is an empty row: unsigned, no scale.
        const QString* params = m_tables.allRow(pTable, row);
        if (crt::atof(params[PCOL_MIN]) < 0.0 && word >= 0x8000)
            word -= 0x10000;
        const QString text = crt::format("%d", word);
        pRaw[row] = text;
        pDisplay[row] = FormatByScale(UnitToScale(params[PCOL_UNIT]), text);
    }
}

void CKorvexView::continuePolling(int nNextRegister, int nNextCount, bool bMonitorCycleEnd)
{
    m_nSeqState = nNextRegister;
    SendRequest(nNextRegister, nNextCount);
    m_nReadBlockCur += 1;
    m_nReadBlockNext = (m_nReadBlockCur == m_nReadBlockCount - 1) ? 0 : m_nReadBlockCur + 1;
    if (m_profile.nMidCycleRefreshBlock > 0 && m_nReadBlockCur == m_profile.nMidCycleRefreshBlock)
        RefreshViews();  // mid-cycle refresh
    if (m_nReadBlockCur >= m_nReadBlockCount) {
        // The cycle's last reply is decoded and block 0 is on its way.
        m_nReadBlockCur = 0;
        m_nReadBlockNext = 1;
        ++m_nPollCycles;
        ++m_nPollCyclesSinceChange;
        RefreshViews();
        if (frame().m_bFaultResetPending == 1) {
            frame().m_bFaultResetPending = 0;
            callLater([this] { m_pHost->ShowFaultResetResult(); });
        }
        if (bMonitorCycleEnd && m_bMonitorStop == 1) {
            m_bMonitorOn = 0;
            m_bMonitorStop = 0;
        }
    }
}

void CKorvexView::sendMonitorChannelRead(int k)
{
    // The reply goes to the row of the register read now, whatever the
    // channel points to by the time it comes.
    m_nSeqState = SEQ_MONITOR_CH1 + k;
    m_nMonitorReadSeq = m_nMonitorSeq[k];
    SendRequest(m_nMonitorRegister[k], 1);
}

void CKorvexView::onMonitorChannelReply()
{
    const int k = m_nSeqState - SEQ_MONITOR_CH1;
    const QString* table = frame().m_bHighSpeed == 1 ? m_tables.allParamsH() : m_tables.allParamsN();
    int nextRegister;
    int nextCount;
    if (k < 3) {
        m_nMonitorStep = m_nSeqState;
        nextRegister = m_nMonitorRegister[k + 1];
        nextCount = 1;
    } else {
        m_nMonitorStep = 0;
        nextRegister = m_nMonitorResumeRegister;
        nextCount = m_nMonitorResumeCount;
    }
    DecodeReadReply(1, m_nMonitorReadSeq, m_tables.allRaw(), m_tables.allDisplay(), table, nextRegister, nextCount);
}
