// The engine's link to the drive: the wire layer (one request at a time,
// sent after the quiet delay, its reply checked, sent again after a reply
// time-out), the byte handler, identification and the poll chain.
#include "engine/KorvexView.h"

#include <QPointer>
#include <algorithm>
#include <QSerialPort>
#include <cmath>

#include "platform/Crt.h"
#include "engine/EngineMessages.h"
#include "engine/GPulicClass.h"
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

enum class ReplyCheck { Incomplete, Reply, Exception, Bad };

// What the first len bytes of buf make of the reply to a request of the
// given node and function whose reply has length bytes: more to come, the
// reply, the drive's refusal, or no such reply. A reply must carry its
// node, its function (or the function's exception code), the byte count of
// a read and a sound CRC.
ReplyCheck checkReply(const BYTE* buf, int len, BYTE node, int function, int length)
{
    if (buf[0] != node)
        return ReplyCheck::Bad;
    if (len < 2)
        return ReplyCheck::Incomplete;
    auto crcOk = [&] {
        const unsigned short crc = CKorvexView::Crc16(buf, len - 2, 0xFFFF);
        return buf[len - 2] == (crc >> 8) && buf[len - 1] == (crc & 0xFF);
    };
    if (buf[1] == (function | FC_EXCEPTION)) {
        if (len < 5)
            return ReplyCheck::Incomplete;
        return crcOk() ? ReplyCheck::Exception : ReplyCheck::Bad;
    }
    if (buf[1] != function)
        return ReplyCheck::Bad;
    if (function == FC_READ_HOLDING_REGISTERS && len >= 3 && buf[2] != length - 5)
        return ReplyCheck::Bad;
    if (len < length)
        return ReplyCheck::Incomplete;
    return crcOk() ? ReplyCheck::Reply : ReplyCheck::Bad;
}

} // namespace

CKorvexView::CKorvexView(EngineHost* host, const EditionProfile& profile, QObject* parent)
    : QObject(parent)
    , m_pHost(host)
    , m_profile(profile)
    , m_tables(profile.groups)
{
    m_clock.start();
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &PreciseSingleShot::timeout, this, &CKorvexView::onSendDue);
    connect(&m_replyTimer, &QTimer::timeout, this, &CKorvexView::onReplyTimeout);
    connect(&m_comm, &CMSComm::OnComm, this, &CKorvexView::OnComm);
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
    cancelWire();
    dropWaitingRequests();
    abandonSequence();
    ++m_nChainGeneration;
    m_nRxLen = 0;
    m_nPollCycles = 0;
    if (!m_bDriveIdentified || !HasPollList()) {
        m_linkPhase = LINK_IDENTIFYING;
        m_nRequest = REQ_NONE;
        m_nSeqState = SEQ_IDENTIFY;
        SendRequest(m_profile.registers.nDriveId, 1);
    } else {
        m_linkPhase = LINK_ACTIVE;
        RestartPolling();
    }
    return true;
}

void CKorvexView::OnLinkDown()
{
    cancelWire();
    dropWaitingRequests();
    abandonSequence();
    ++m_nChainGeneration;
    m_linkPhase = LINK_IDLE;
}

void CKorvexView::AdvanceRxByteCount()
{
    if (++m_nRxByteCount == RX_COUNT_WRAP)
        m_nRxByteCount = 0;
}

void CKorvexView::RestartPollCycleCount()
{
    // Only while the chain waits for the first block's reply has nothing of
    // the cycle in progress been decoded; any other cycle in progress ends
    // with values decoded before, and its end does not count.
    const bool awaitingFirstBlock = m_nReadBlockCur == 0 && m_nSeqState == m_readBlocks[0].nRegister;
    m_nPollCycles = awaitingFirstBlock ? 0 : -1;
}

// ---------------------------------------------------------------- wire layer

void CKorvexView::sendFrame(const QByteArray& frameBytes, int nExpectedFunction, int nExpectedLength)
{
    m_replyTimer.stop();
    m_bAwaitingReply = false;
    m_bDiscarding = false;
    m_bGiveUpWhenQuiet = false;
    m_frame = frameBytes;
    m_nExpectedFunction = nExpectedFunction;
    m_nExpectedLength = nExpectedLength;
    m_nAttempt = 0;
    // The quiet delay, or what is left of a hold after a late reply.
    m_sendTimer.start(static_cast<int>(qMax<qint64>(SEND_DELAY_MS, m_nQuietUntilMs - m_clock.elapsed())));
}

void CKorvexView::onSendDue()
{
    if (m_frame.isEmpty())
        return;
    // Bytes that no reply took arrived meanwhile: the line must be quiet
    // for the whole hold after the last of them.
    const qint64 now = m_clock.elapsed();
    if (now < m_nQuietUntilMs) {
        m_sendTimer.start(static_cast<int>(m_nQuietUntilMs - now));
        return;
    }
    if (m_bGiveUpWhenQuiet) {
        giveUpLink();
        return;
    }
    if (!m_comm.GetPortOpen() || !m_comm.SetOutput(m_frame)) {
        // The port was closed meanwhile: nothing can be sent.
        giveUpLink();
        return;
    }
    // The frame goes on the line now, not at the next turn of the event loop.
    if (QSerialPort* port = m_comm.port())
        port->flush();
    if (m_nAttempt == 0) {
        // Replies to an earlier frame that never came within its hold are
        // no longer expected.
        m_nFirstSendMs = now;
        m_nUnanswered = 0;
    }
    m_nLastSendMs = now;
    ++m_nUnanswered;
    m_byLineNode = static_cast<BYTE>(m_frame.at(0));
    m_nLineFunction = m_nExpectedFunction;
    m_nLineLength = m_nExpectedLength;
    m_nHoldMs = SEND_DELAY_MS;
    m_nRxLen = 0;
    m_nLateLen = 0;
    m_bLateBad = false;
    m_bDiscarding = false;
    m_bAwaitingReply = true;
    m_replyTimer.start(replyTimeoutMs());
}

void CKorvexView::onReplyTimeout()
{
    if (!m_bAwaitingReply)
        return;
    m_bAwaitingReply = false;
    // The reply may still come, late. It is let pass: the line is held,
    // discarding what arrives, until that reply has come or the line has
    // been quiet for as long as a reply may take; only then does the frame
    // go out again. What has come of it so far is followed on.
    m_nLateLen = m_bDiscarding ? 0 : m_nRxLen;
    std::copy(m_byRxBuf, m_byRxBuf + m_nLateLen, m_byLateBuf);
    m_bLateBad = m_bDiscarding;
    m_nHoldMs = replyTimeoutMs();
    m_nQuietUntilMs = qMax(m_nQuietUntilMs, m_clock.elapsed() + m_nHoldMs);
    if (++m_nAttempt >= REPLY_ATTEMPTS)
        m_bGiveUpWhenQuiet = true;
    m_sendTimer.start(m_nHoldMs);
}

void CKorvexView::onLineByte(BYTE b)
{
    m_nQuietUntilMs = qMax(m_nQuietUntilMs, m_clock.elapsed() + m_nHoldMs);
    if (m_nUnanswered <= 0 || m_bLateBad)
        return;
    if (m_nLateLen >= RX_BUFFER_SIZE) {
        m_bLateBad = true;
        return;
    }
    m_byLateBuf[m_nLateLen++] = b;
    switch (checkReply(m_byLateBuf, m_nLateLen, m_byLineNode, m_nLineFunction, m_nLineLength)) {
    case ReplyCheck::Incomplete:
        return;
    case ReplyCheck::Bad:
        m_bLateBad = true;
        return;
    case ReplyCheck::Reply:
    case ReplyCheck::Exception:
        // A late reply, dropped.
        m_nLateLen = 0;
        if (--m_nUnanswered == 0)
            allRepliesSeen();
        return;
    }
}

void CKorvexView::allRepliesSeen()
{
    // Nothing more is expected: the line only needs its quiet delay.
    m_nHoldMs = SEND_DELAY_MS;
    m_nQuietUntilMs = m_clock.elapsed() + SEND_DELAY_MS;
    if (m_sendTimer.isActive())
        m_sendTimer.start(SEND_DELAY_MS);
}

void CKorvexView::giveUpLink()
{
    // The drive does not answer: the chain stops here and the main frame's
    // link supervision reports the loss.
    cancelWire();
    dropWaitingRequests();
    abandonSequence();
    ++m_nChainGeneration;
}

void CKorvexView::cancelWire()
{
    m_sendTimer.stop();
    m_replyTimer.stop();
    m_bAwaitingReply = false;
    m_bDiscarding = false;
    m_bGiveUpWhenQuiet = false;
    m_frame.clear();
}

void CKorvexView::discardReply()
{
    // The rest of this reply is ignored; the request goes out again when the
    // reply time-out expires.
    m_bDiscarding = true;
}

int CKorvexView::replyTimeoutMs() const
{
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    QString stopBits = QStringLiteral("1");
    CMSComm::ParseSettings(m_comm.GetSettings(), &baud, &parity, &dataBits, &stopBits);
    const double bitsPerChar = 1 + dataBits + (parity == 'N' ? 0 : 1) + crt::atof(stopBits);
    const double wireMs = (m_frame.size() + m_nExpectedLength) * bitsPerChar * 1000.0 / qMax(baud, 1);
    return static_cast<int>(std::ceil(wireMs)) + qMax(m_nReplyMarginMs, 0);
}

void CKorvexView::replyComplete(bool bException)
{
    m_replyTimer.stop();
    m_bAwaitingReply = false;
    // A whole, sound reply from our drive: the link is up (whether the
    // drive is one of ours, the identification decides).
    if (m_linkPhase == LINK_ACTIVE)
        frame().m_bOnline = 1;
    if (--m_nUnanswered > 0) {
        // The frame went out more than once and this reply may answer any of
        // those sends: the others' replies may still come. The line is held
        // until they have passed, or until they can no longer be expected
        // (they follow this one about as far apart as the sends were),
        // before anything else is sent.
        m_nHoldMs = replyTimeoutMs();
        m_nQuietUntilMs = m_clock.elapsed() + (m_nLastSendMs - m_nFirstSendMs) + m_nHoldMs;
    }
    if (bException)
        onExceptionReply();
    else
        dispatchReply();
}

// ---------------------------------------------------------------- receive path

void CKorvexView::OnComm()
{
    const short event = m_comm.GetCommEvent();
    if (event == CMSComm::comEventLineLost) {
        // The device went away: nothing more can be sent; the link
        // supervision finds the silence.
        giveUpLink();
        return;
    }
    if (event != CMSComm::comEvReceive)
        return;
    const QByteArray input = m_comm.GetInput();
    for (char c : input)
        OnCommByte(static_cast<BYTE>(c));
}

void CKorvexView::OnCommByte(BYTE b)
{
    // Bytes that no request awaits, or that follow a reply already found
    // bad, never reach the reply buffer. Only the bytes of a reply from our
    // drive count as signs of the link (the link supervision watches the
    // count): noise and another node's frames do not.
    if (!m_bAwaitingReply || m_bDiscarding) {
        onLineByte(b);
        return;
    }
    if (m_nRxLen >= RX_BUFFER_SIZE) {
        discardReply();
        return;
    }
    m_byRxBuf[m_nRxLen++] = b;
    switch (checkReply(m_byRxBuf, m_nRxLen, m_byLineNode, m_nLineFunction, m_nLineLength)) {
    case ReplyCheck::Incomplete:
        AdvanceRxByteCount();
        return;
    case ReplyCheck::Bad:
        discardReply();
        return;
    case ReplyCheck::Reply:
        AdvanceRxByteCount();
        replyComplete(false);
        return;
    case ReplyCheck::Exception:
        AdvanceRxByteCount();
        replyComplete(true);
        return;
    }
}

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
    m_strReplyValue[0] = crt::format("%d", value);
    m_tables.allRaw()[IDENTIFICATION_SLOT] = m_strReplyValue[0];
    m_tables.allDisplay()[IDENTIFICATION_SLOT] = FormatByScale(1, m_strReplyValue[0]);
    if (value == m_profile.nDriveIdValue) {
        frame().m_bOnline = 1;
        m_bDriveIdentified = true;
        m_linkPhase = LINK_ACTIVE;
        RestartPolling();
        return;
    }
    // Not a drive of this edition: it is never polled or written.
    frame().m_bOnline = 0;
    m_linkPhase = LINK_REFUSED;
    dropWaitingRequests();
    m_nSeqState = 0;
    showReplyBox(m_pHost->Texts().m_strMsgDriveMismatch, QString(), MB_OK, false, nullptr);
}

void CKorvexView::onExceptionReply()
{
    if (m_nSeqState == SEQ_IDENTIFY) {
        // A drive that refuses the identification read is not one of ours.
        frame().m_bOnline = 0;
        m_linkPhase = LINK_REFUSED;
        dropWaitingRequests();
        m_nSeqState = 0;
        showReplyBox(m_pHost->Texts().m_strMsgDriveMismatch, QString(), MB_OK, false, nullptr);
        return;
    }
    const bool download =
        isDownloadState(m_nSeqState) || m_nRequest == REQ_DOWNLOAD || frame().m_bDownloading == 1;
    abandonSequence();
    const UiTextTable& t = m_pHost->Texts();
    showReplyBox(download ? t.m_strMsgDownloadRange : t.m_strMsgModifyFailed, t.m_strCapWarning,
                 MB_OK | MB_ICONWARNING, true, [this] { RestartPolling(); });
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
    m_nMonitorStep = 0;
    // Only an identified drive is polled, and only with a catalogue to poll.
    if (!m_bDriveIdentified || m_linkPhase != LINK_ACTIVE || !HasPollList()) {
        cancelWire();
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
            m_nSeqState = step + 1;
            SendRequest(nNextRegister, nNextCount);
        } else if (step != 0 && !(step >= SEQ_WRITE_PARAM && step <= SEQ_MONITOR_CH4) && step < 9000 &&
                   m_bMonitorOn == 1 && !inChannelSeries) {
            m_nSeqState = SEQ_MONITOR_CH1;
            SendRequest(m_nMonitorRegister[0], 1);
        } else {
            continuePolling(nNextRegister, nNextCount, true);
        }
    }

    // The drive asks for its user code (P10.06): once per connect.
    const QString* p10 = m_tables.raw(10);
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
        if (i < 100)
            m_strReplyValue[i] = text;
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
    if (m_nReadBlockCur == 20)
        RefreshViews();  // mid-cycle refresh
    if (m_nReadBlockCur >= m_nReadBlockCount) {
        // The cycle's last reply is decoded and block 0 is on its way.
        m_nReadBlockCur = 0;
        m_nReadBlockNext = 1;
        ++m_nPollCycles;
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
    DecodeReadReply(1, m_nMonitorSeq[k], m_tables.allRaw(), m_tables.allDisplay(), table, nextRegister, nextCount);
}
