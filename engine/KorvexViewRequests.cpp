// The engine's request sequences: posting, starting after a read reply,
// the handling of each reply, and the request frames.
#include <algorithm>
#include <utility>

#include "platform/Crt.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"

namespace {

bool isRunCommand(const EngineRequest& r)
{
    return r.nCode == REQ_CONTROL_WORD &&
           (r.nCommand == CMD_FORWARD || r.nCommand == CMD_REVERSE || r.nCommand == CMD_JOG);
}

// A stop command, or a write of the stop or coast-stop word into the control
// word register nControlWord.
bool isStopRequest(const EngineRequest& r, int nControlWord)
{
    return (r.nCode == REQ_CONTROL_WORD && r.nCommand == CMD_STOP) ||
           (r.nCode == REQ_WRITE_REGISTER && r.nRegister == nControlWord &&
            (r.nValue == CW_STOP || r.nValue == CW_COAST));
}

// Whether a newly posted request takes the place of the one waiting last:
// the same kind of request to the same target (a second Apply of the edit
// dialog, another step of the set frequency).
bool replacesLast(const EngineRequest& last, const EngineRequest& r, int nControlWord)
{
    if (last.nCode != r.nCode)
        return false;
    switch (r.nCode) {
    case REQ_WRITE_PARAM:
        return last.nRegister == r.nRegister;
    case REQ_WRITE_REGISTER:
        // Writes of the control word are commands, each carried out.
        return last.nRegister == r.nRegister && r.nRegister != nControlWord && last.bQuiet == r.bQuiet;
    case REQ_CONTROL_WORD:
        return last.nCommand == r.nCommand;
    case REQ_LOAD_DEFAULT:
    case REQ_DOWNLOAD:
    case REQ_ENABLE:
    case REQ_DISABLE:
        return true;
    default:
        return false;
    }
}

// Whether a request sets parameters of the drive; a control word, also one
// written to its register by hand (the coast stop), only commands it.
bool setsParameters(const EngineRequest& r, int nControlWord)
{
    switch (r.nCode) {
    case REQ_WRITE_PARAM:
    case REQ_LOAD_DEFAULT:
    case REQ_DOWNLOAD:
    case REQ_ENABLE:
    case REQ_DISABLE:
        return true;
    case REQ_WRITE_REGISTER:
        return r.nRegister != nControlWord;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- posting

void CKorvexView::PostWriteParam(int nRegister, int nScale, int nValue)
{
    EngineRequest r;
    r.nCode = REQ_WRITE_PARAM;
    r.nRegister = nRegister;
    r.nScale = nScale;
    r.nValue = nValue;
    postRequest(std::move(r), false);
}

void CKorvexView::PostLoadDefault()
{
    EngineRequest r;
    r.nCode = REQ_LOAD_DEFAULT;
    r.nRegister = m_profile.registers.nLoadDefault;
    r.nValue = 1;
    postRequest(std::move(r), false);
}

void CKorvexView::PostControlWord(ControlCommand command)
{
    EngineRequest r;
    r.nCode = REQ_CONTROL_WORD;
    r.nCommand = command;
    postRequest(std::move(r), command == CMD_STOP);
}

void CKorvexView::PostWriteRegister(int nRegister, int nValue, BOOL bQuiet)
{
    EngineRequest r;
    r.nCode = REQ_WRITE_REGISTER;
    r.nRegister = nRegister;
    r.nValue = nValue;
    r.bQuiet = bQuiet;
    const bool stop = isStopRequest(r, m_profile.registers.nControlWord);
    postRequest(std::move(r), stop);
}

bool CKorvexView::TakeLinkActivity()
{
    if (m_nRxByteCount == m_nRxByteCountSeen)
        return false;
    m_nRxByteCountSeen = m_nRxByteCount;
    return true;
}

bool CKorvexView::InputWaiting() const
{
    return m_comm.BytesWaiting() > 0;
}

void CKorvexView::RestartLinkSupervision()
{
    m_nRxByteCountSeen = 10;
    m_nRxByteCount = 0;
    m_bLinkCheckDeferred = false;
}

CKorvexView::LinkVerdict CKorvexView::JudgeLink()
{
    // A request the link still works on is answered or given up in time:
    // its waits are the link's own, no sign of a silent drive.
    if (TakeLinkActivity() || m_wire.Busy()) {
        m_bLinkCheckDeferred = false;
        return LinkVerdict::Alive;
    }
    // With nothing to poll the drive is quiet once identified: that is no
    // lost link.
    if (!HasPollList())
        return LinkVerdict::Quiet;
    // Bytes that came while the program was held up (a loaded machine) and
    // are not handled yet may be the drive's answer: the link is judged at
    // the next look, once they are. Bytes still all there is then are no
    // answer.
    if (!m_bLinkCheckDeferred && InputWaiting()) {
        m_bLinkCheckDeferred = true;
        return LinkVerdict::Unsure;
    }
    m_bLinkCheckDeferred = false;
    return LinkVerdict::Lost;
}

bool CKorvexView::OpenPort(const SavedCommSettings& settings, QString* error)
{
    ConfigureCommPort(m_comm, settings);
    if (m_comm.GetPortOpen() || m_comm.SetPortOpen(true))
        return true;
    if (error)
        *error = m_comm.LastError();
    return false;
}

void CKorvexView::ClosePort()
{
    if (!m_comm.GetPortOpen())
        return;
    m_comm.SetOutBufferCount(0);
    m_comm.SetPortOpen(false);
}

void CKorvexView::PostCoastStop()
{
    PostWriteRegister(m_profile.registers.nControlWord, CW_COAST, 1);
}

void CKorvexView::PostDownload()
{
    EngineRequest r;
    r.nCode = REQ_DOWNLOAD;
    r.downloadRaw = QList<QString>(std::begin(frame().m_strDownloadRaw), std::end(frame().m_strDownloadRaw));
    postRequest(std::move(r), false);
}

void CKorvexView::PostEnable(int nSavedRefSource, int nSavedControlMode)
{
    m_nSavedRefSource = nSavedRefSource;
    m_nSavedControlMode = nSavedControlMode;
    EngineRequest r;
    r.nCode = REQ_ENABLE;
    r.bQuiet = 1;
    postRequest(std::move(r), false);
}

void CKorvexView::PostDisable()
{
    EngineRequest r;
    r.nCode = REQ_DISABLE;
    r.bQuiet = 1;
    postRequest(std::move(r), false);
}

void CKorvexView::postRequest(EngineRequest request, bool bPriority)
{
    const int controlWord = m_profile.registers.nControlWord;
    auto isStop = [controlWord](const EngineRequest& r) { return isStopRequest(r, controlWord); };
    if (bPriority) {
        // The user's stop wins over every run or jog command not yet carried
        // out, and ends a jog in progress.
        m_requests.removeIf(isRunCommand);
        if (m_nRequest == REQ_CONTROL_WORD && m_current.nCommand == CMD_JOG) {
            frame().m_bReqJog = 0;
            frame().m_bReqStop = 1;
            if (request.nCode == REQ_CONTROL_WORD)
                return;  // the jog sequence ends with the stop itself
        }
        qsizetype at = 0;
        while (at < m_requests.size() && isStop(m_requests[at])) {
            if (m_requests[at].nCode == request.nCode && m_requests[at].nValue == request.nValue &&
                m_requests[at].nCommand == request.nCommand)
                return;  // the same stop already waits
            ++at;
        }
        m_requests.insert(at, std::move(request));
        return;
    }
    if (!m_requests.isEmpty() && !isStop(m_requests.last()) && replacesLast(m_requests.last(), request, controlWord)) {
        m_requests.last() = std::move(request);
        return;
    }
    m_requests.append(std::move(request));
}

void CKorvexView::dropWaitingRequests()
{
    // Nothing posted for a link that has ended is carried out on the next
    // one, minutes later and maybe on another drive; only the user's stop
    // still goes out, first thing. A stop the drive has not seen through
    // yet is kept too: a stop sequence in progress, or a jog being stopped.
    const int controlWord = m_profile.registers.nControlWord;
    auto isStop = [controlWord](const EngineRequest& r) { return isStopRequest(r, controlWord); };
    EngineRequest cut;
    if (m_nRequest != REQ_NONE && isStop(m_current)) {
        cut = m_current;
    } else if (m_nRequest == REQ_CONTROL_WORD && m_current.nCommand == CMD_JOG && frame().m_bReqStop == 1) {
        cut.nCode = REQ_CONTROL_WORD;
        cut.nCommand = CMD_STOP;
    }
    m_requests.removeIf([&](const EngineRequest& r) { return !isStop(r); });
    if (cut.nCode != REQ_NONE) {
        const bool waiting = std::any_of(m_requests.cbegin(), m_requests.cend(), [&](const EngineRequest& r) {
            return r.nCode == cut.nCode && r.nValue == cut.nValue && r.nCommand == cut.nCommand;
        });
        if (!waiting)
            m_requests.prepend(cut);
    }
}

// ---------------------------------------------------------------- starting

void CKorvexView::setCommandFlags(int nCommand)
{
    clearCommandFlags();
    MainFrameState& f = frame();
    switch (nCommand) {
    case CMD_FAULT_RESET: f.m_bReqFaultReset = 1; break;
    case CMD_SAVE_PARAMS: f.m_bReqSaveParams = 1; break;
    case CMD_FORWARD: f.m_bReqForward = 1; break;
    case CMD_REVERSE: f.m_bReqReverse = 1; break;
    case CMD_JOG: f.m_bReqJog = 1; break;
    case CMD_STOP: f.m_bReqStop = 1; break;
    default: break;
    }
}

void CKorvexView::clearCommandFlags()
{
    MainFrameState& f = frame();
    f.m_bReqFaultReset = 0;
    f.m_bReqSaveParams = 0;
    f.m_bReqForward = 0;
    f.m_bReqReverse = 0;
    f.m_bReqJog = 0;
    f.m_bReqStop = 0;
    f.m_bReqApply = 0;
}

void CKorvexView::startNextRequest()
{
    m_current = m_requests.takeFirst();
    m_bJogReported = false;
    m_nRequest = m_current.nCode;
    // The values read so far are no longer all the drive's: an upload waits
    // for a poll cycle that reads every block after the writes (every
    // sequence ends by polling from the first block).
    if (setsParameters(m_current, m_profile.registers.nControlWord))
        m_nPollCyclesSinceChange = qMin(m_nPollCyclesSinceChange, 0);
    switch (m_current.nCode) {
    case REQ_WRITE_PARAM:
        m_nSeqState = SEQ_WRITE_PARAM;
        SendRequest(m_current.nRegister, m_current.nValue);
        break;
    case REQ_LOAD_DEFAULT:
        m_nSeqState = SEQ_WRITE_PARAM;
        SendRequest(m_profile.registers.nLoadDefault, 1);
        break;
    case REQ_CONTROL_WORD:
        setCommandFlags(m_current.nCommand);
        startControlWords(controlWordFrames([&](const ControlWordStrategy& s) {
            return s.CommandFrames(m_current.nCommand);
        }));
        break;
    case REQ_WRITE_REGISTER:
        m_nWriteRegister = m_current.nRegister;
        m_nWriteValue = m_current.nValue;
        m_bQuietWrite = m_current.bQuiet;
        m_nSeqState = SEQ_WRITE_REGISTER;
        SendRequest(m_nWriteRegister, m_nWriteValue);
        break;
    case REQ_DOWNLOAD: {
        m_downloadRaw = std::move(m_current.downloadRaw);
        m_downloadRaw.resize(ALL_TABLE_ROWS);
        m_nWriteBlockIndex = 1;
        if (m_nWriteBlockCount < 1) {
            RestartPolling();  // nothing to write
            break;
        }
        m_cutShortDownload = CutShortDownload();
        m_bDownloadOkHeld = false;
        m_bDownloadRuns = true;
        frame().m_bDownloading = 1;
        m_pHost->SetFrameTimer(TIMER_DOWNLOAD_KEEPALIVE, 500);
        m_nSeqState = m_nWriteBlockCount == 1 ? SEQ_DOWNLOAD_LAST : SEQ_DOWNLOAD_BLOCK;
        const RegisterBlock& b = m_writeBlocks[0];
        SendWriteBlock(b.nRegister, b.nCount, m_downloadRaw.constData(), b.nSeq);
        break;
    }
    case REQ_ENABLE:
        m_bQuietWrite = m_current.bQuiet;
        m_nSeqState = SEQ_ENABLE;
        SendRequest(m_profile.registers.nControlMode, m_profile.registers.nControlModeSerial);
        break;
    case REQ_DISABLE:
        m_bQuietWrite = m_current.bQuiet;
        m_nSeqState = SEQ_DISABLE;
        SendRequest(m_profile.registers.nControlMode, m_nSavedControlMode);
        break;
    default:
        RestartPolling();
        break;
    }
}

void CKorvexView::abandonSequence()
{
    MainFrameState& f = frame();
    if (m_bDownloadRuns) {
        m_cutShortDownload = downloadProgress();
        m_bDownloadRuns = false;
    }
    if (m_nRequest == REQ_DOWNLOAD || f.m_bDownloading == 1 || m_nSeqState == SEQ_DOWNLOAD_BLOCK ||
        m_nSeqState == SEQ_DOWNLOAD_LAST || m_nSeqState == SEQ_DOWNLOAD_CW_CLEAR ||
        m_nSeqState == SEQ_DOWNLOAD_CW_APPLY) {
        f.m_bDownloading = 0;
        m_pHost->KillFrameTimer(TIMER_DOWNLOAD_KEEPALIVE);
        m_nWriteBlockIndex = 1;
        f.m_bReqApply = 0;
        m_downloadRaw.clear();
    }
    if (m_nRequest == REQ_CONTROL_WORD)
        clearCommandFlags();
    if (m_bKeepAliveBySequence) {
        m_bKeepAliveBySequence = false;
        if (m_nOpenBoxes == 0)
            f.m_bPromptClosed = 1;
    }
    m_nRequest = REQ_NONE;
    m_current = EngineRequest();
    m_cwFrames.clear();
    if (m_nSeqState >= 9000 || m_nSeqState == SEQ_IDENTIFY)
        m_nSeqState = 0;
}

// ---------------------------------------------------------------- downloads

bool CKorvexView::IsDownloadPending() const
{
    return m_bDownloadRuns || std::any_of(m_requests.cbegin(), m_requests.cend(),
                                          [](const EngineRequest& r) { return r.nCode == REQ_DOWNLOAD; });
}

CutShortDownload CKorvexView::TakeCutShortDownload()
{
    return std::exchange(m_cutShortDownload, CutShortDownload());
}

void CKorvexView::SetClosing(bool bClosing)
{
    m_bClosing = bClosing;
    if (bClosing)
        return;
    const UiTextTable& t = m_pHost->Texts();
    if (std::exchange(m_bDownloadOkHeld, false)) {
        showReplyBox(t.m_strMsgDownloadOk, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION, true, nullptr);
    } else if (m_cutShortDownload.IsCutShort() && m_cutShortDownload.bRefused) {
        showReplyBox(t.m_strMsgDownloadRange + QStringLiteral("\r\n\r\n") + TakeCutShortDownload().Describe(t),
                     t.m_strCapWarning, MB_OK | MB_ICONWARNING, true, nullptr);
    }
}

FileLineRange CKorvexView::fileLines(int nFirstSeq, int nLastSeq) const
{
    const QString* table = m_tables.allParamsN();
    FileLineRange lines;
    if (nFirstSeq < 0 || nLastSeq < nFirstSeq || nLastSeq >= ALL_TABLE_ROWS)
        return lines;
    lines.nFirst = nFirstSeq + 1;
    lines.nLast = nLastSeq + 1;
    lines.strFirstCode = ParamCell(table, nFirstSeq, PCOL_CODE);
    lines.strLastCode = ParamCell(table, nLastSeq, PCOL_CODE);
    return lines;
}

CutShortDownload CKorvexView::downloadProgress() const
{
    // Each block goes out once the one before it is confirmed: the block
    // last sent is the one on its way.
    CutShortDownload cut;
    cut.nBlocks = m_nWriteBlockCount;
    int confirmed = 0;
    switch (m_nSeqState) {
    case SEQ_DOWNLOAD_BLOCK: confirmed = m_nWriteBlockIndex - 1; break;
    case SEQ_DOWNLOAD_LAST: confirmed = m_nWriteBlockCount - 1; break;
    case SEQ_DOWNLOAD_CW_CLEAR:
    case SEQ_DOWNLOAD_CW_APPLY: confirmed = m_nWriteBlockCount; break;
    default: break;
    }
    cut.nBlocksConfirmed = qBound(0, confirmed, m_nWriteBlockCount);
    if (cut.nBlocksConfirmed > 0) {
        const RegisterBlock& last = m_writeBlocks[cut.nBlocksConfirmed - 1];
        cut.confirmed = fileLines(m_writeBlocks[0].nSeq, last.nSeq + last.nCount - 1);
    }
    if (cut.nBlocksConfirmed < m_nWriteBlockCount) {
        const RegisterBlock& pending = m_writeBlocks[cut.nBlocksConfirmed];
        cut.pending = fileLines(pending.nSeq, pending.nSeq + pending.nCount - 1);
    }
    return cut;
}

// ---------------------------------------------------------------- replies

void CKorvexView::onSequenceReply()
{
    MainFrameState& f = frame();
    const UiTextTable& t = m_pHost->Texts();
    const int function = m_byRxBuf[1];
    const bool writeEcho = function == FC_WRITE_SINGLE_REGISTER && m_nRxLen == 8;
    const bool blockReply = function == FC_WRITE_MULTIPLE_REGISTERS && m_nRxLen == 8;

    switch (m_nSeqState) {
    case SEQ_WRITE_PARAM: {
        if (!writeEcho)
            return;
        const int written = m_current.nCode == REQ_LOAD_DEFAULT ? m_profile.registers.nLoadDefault : m_current.nRegister;
        if (!m_profile.IsReapplyParam(written))
            Q_EMIT RequestCarriedOut(m_current);
        if (m_profile.IsReapplyParam(written)) {
            // The drive takes the new value over only with the apply word;
            // the result box comes after it.
            m_pHost->SetFrameTimer(TIMER_PROMPT_KEEPALIVE, 50);
            f.m_bPromptClosed = 0;
            m_bKeepAliveBySequence = true;
            f.m_bReqApply = 1;
            m_nRequest = REQ_CONTROL_WORD;
            const unsigned polled = static_cast<unsigned>(crt::atoi(m_tables.allRaw()[m_nIdxControlWord]));
            startControlWords(controlWordFrames([polled](const ControlWordStrategy& s) {
                return s.ApplyFrames(polled);
            }));
            return;
        }
        showReplyBox(t.m_strMsgModifyOk, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION, true,
                     [this] { RestartPolling(); });
        return;
    }
    case SEQ_CW_CLEAR:
    case SEQ_CW_APPLY:
    case SEQ_CW_COMMAND:
    case SEQ_JOG:
    case SEQ_DOWNLOAD_CW_CLEAR:
    case SEQ_DOWNLOAD_CW_APPLY:
        onControlWordReply(writeEcho, blockReply);
        return;
    case SEQ_WRITE_REGISTER: {
        if (!writeEcho)
            return;
        Q_EMIT RequestCarriedOut(m_current);
        if (m_bQuietWrite == 1) {
            RestartPolling();
            return;
        }
        showReplyBox(t.m_strMsgModifyOk, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION, true, [this] {
            m_pHost->KillFrameTimer(TIMER_PROMPT_KEEPALIVE);
            RestartPolling();
        });
        return;
    }
    case SEQ_ENABLE:
    case SEQ_DISABLE: {
        if (!writeEcho)
            return;
        const RegisterMap& r = m_profile.registers;
        const int value = m_nSeqState == SEQ_ENABLE ? r.nRefSourceSerial : m_nSavedRefSource;
        m_nRequest = REQ_WRITE_REGISTER;
        m_nSeqState = SEQ_WRITE_REGISTER;
        m_nWriteRegister = r.nRefSource;
        m_nWriteValue = value;
        SendRequest(r.nRefSource, value);
        return;
    }
    case SEQ_DOWNLOAD_BLOCK: {
        if (!blockReply)
            return;
        if (m_nWriteBlockIndex < 0 || m_nWriteBlockIndex >= m_nWriteBlockCount) {
            abandonSequence();
            RestartPolling();
            return;
        }
        const RegisterBlock& b = m_writeBlocks[m_nWriteBlockIndex];
        SendWriteBlock(b.nRegister, b.nCount, m_downloadRaw.constData(), b.nSeq);
        m_nWriteBlockIndex += 1;
        if (m_nWriteBlockIndex == m_nWriteBlockCount) {
            m_nWriteBlockIndex = 1;
            m_nSeqState = SEQ_DOWNLOAD_LAST;
        }
        return;
    }
    case SEQ_DOWNLOAD_LAST: {
        if (m_nRxLen != 8)
            return;
        f.m_bDownloading = 0;
        m_downloadRaw.clear();
        f.m_bReqApply = 1;
        m_nRequest = REQ_CONTROL_WORD;
        startControlWords(controlWordFrames([](const ControlWordStrategy& s) { return s.DownloadApplyFrames(); }));
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------- control words

QList<ControlWordFrame> CKorvexView::controlWordFrames(
    const std::function<QList<ControlWordFrame>(const ControlWordStrategy&)>& frames) const
{
    return m_profile.controlWords ? frames(*m_profile.controlWords) : QList<ControlWordFrame>();
}

void CKorvexView::startControlWords(QList<ControlWordFrame> frames)
{
    m_cwFrames = std::move(frames);
    m_nCwFrame = 0;
    if (m_cwFrames.isEmpty()) {
        // The edition has no frames for this step: nothing is sent.
        abandonSequence();
        RestartPolling();
        return;
    }
    sendControlWordFrame();
}

void CKorvexView::sendControlWordFrame()
{
    ControlWordFrame& f = m_cwFrames[m_nCwFrame];
    // The repeated frame of a jog or a stop follows the flags as they stand
    // now: a stop posted during a jog turns the jog word into the stop word.
    if (f.nSeqState == SEQ_JOG && m_nRequest == REQ_CONTROL_WORD && (frame().m_bReqJog == 1 || frame().m_bReqStop == 1)) {
        const QList<ControlWordFrame> repeated =
            controlWordFrames([&](const ControlWordStrategy& s) {
                return s.CommandFrames(frame().m_bReqJog == 1 ? CMD_JOG : CMD_STOP);
            });
        if (!repeated.isEmpty())
            f = repeated.last();
    }
    m_nSeqState = f.nSeqState;
    if (f.bBlock)
        SendControlWord(f.nWord);
    else
        SendRequest(m_profile.registers.nControlWord, static_cast<int>(f.nWord));
}

void CKorvexView::onControlWordReply(bool bWriteEcho, bool bBlockReply)
{
    if (m_nCwFrame < 0 || m_nCwFrame >= m_cwFrames.size())
        return;
    MainFrameState& f = frame();
    const ControlWordFrame sent = m_cwFrames[m_nCwFrame];
    if (sent.bBlock ? !bBlockReply : !bWriteEcho)
        return;

    if (m_nCwFrame + 1 < m_cwFrames.size()) {
        // The next frame goes out while the step's flag still stands.
        const bool wanted = f.m_bReqFaultReset == 1 || f.m_bReqSaveParams == 1 || f.m_bReqApply == 1 ||
                            f.m_bReqForward == 1 || f.m_bReqReverse == 1 || f.m_bReqJog == 1 || f.m_bReqStop == 1;
        if (!wanted) {
            RestartPolling();  // no command left: back to polling rather than waiting
            return;
        }
        ++m_nCwFrame;
        sendControlWordFrame();
        return;
    }

    const UiTextTable& t = m_pHost->Texts();
    switch (sent.nSeqState) {
    case SEQ_JOG: {
        // The jog word goes out again while the jog is held; the stop word
        // until the drive echoes it.
        const int echoed = m_byRxBuf[4] * 256 + m_byRxBuf[5];
        if (echoed == CW_JOG && !m_bJogReported && m_current.nCommand == CMD_JOG) {
            m_bJogReported = true;
            Q_EMIT RequestCarriedOut(m_current);
        }
        if (f.m_bReqJog == 1) {
            sendControlWordFrame();
        } else if (f.m_bReqStop == 1) {
            if (echoed == 0) {
                f.m_bReqStop = 0;
                EngineRequest stop;
                stop.nCode = REQ_CONTROL_WORD;
                stop.nCommand = CMD_STOP;
                Q_EMIT RequestCarriedOut(stop);
                RestartPolling();
            } else {
                sendControlWordFrame();
            }
        } else {
            RestartPolling();
        }
        return;
    }
    case SEQ_DOWNLOAD_CW_APPLY:
    case SEQ_DOWNLOAD_CW_CLEAR:
        m_bDownloadRuns = false;
        Q_EMIT RequestCarriedOut(m_current);
        if (m_bClosing) {
            // The program closes: the box would only stand in its way.
            m_bDownloadOkHeld = true;
            f.m_bReqApply = 0;
            RestartPolling();
            return;
        }
        showReplyBox(t.m_strMsgDownloadOk, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION, true, [this] {
            m_nRequest = REQ_NONE;
            frame().m_bReqApply = 0;
            RestartPolling();
        });
        return;
    default:
        break;
    }

    // The command word (or the apply step's last word) is acknowledged.
    Q_EMIT RequestCarriedOut(m_current);
    if (f.m_bReqFaultReset == 1)
        f.m_bFaultResetPending = 1;
    auto finish = [this] {
        clearCommandFlags();
        RestartPolling();
    };
    if (f.m_bReqSaveParams == 1) {
        if (f.m_bSaveOnClose == 1) {
            f.m_bSaveOnCloseDone = 1;
            finish();
        } else {
            showReplyBox(t.m_strMsgSaveOk, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION, true, finish);
        }
        return;
    }
    if (f.m_bReqApply == 1) {
        showReplyBox(t.m_strMsgModifyOk, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION, true, finish);
        return;
    }
    finish();
}

// ---------------------------------------------------------------- frames

namespace {

void appendWord(QByteArray& frame, unsigned word)
{
    frame.append(static_cast<char>((word >> 8) & 0xFF));
    frame.append(static_cast<char>(word & 0xFF));
}

} // namespace

void CKorvexView::sendFrame(const QByteArray& pdu)
{
    m_nRxLen = 0;
    m_wire.SetNodeAddress(frame().m_nNodeAddress);
    if (!m_wire.Send(pdu))
        refuseFrame();
}

void CKorvexView::refuseFrame()
{
    // A frame that cannot be built ends the sequence rather than leaving it
    // waiting for a reply that cannot come.
    m_wire.Cancel();
    abandonSequence();
}

void CKorvexView::SendRequest(int nRegister, int nValue)
{
    if (m_nRequest == REQ_DOWNLOAD) {
        m_nRxLen = 0;
        return;
    }
    const bool read = m_nRequest == REQ_NONE;
    // A read reply must fit the reply buffer.
    if (read && (nValue < 1 || 2 * nValue + 5 > RX_BUFFER_SIZE)) {
        refuseFrame();
        return;
    }
    QByteArray pdu;
    pdu.append(static_cast<char>(read ? FC_READ_HOLDING_REGISTERS : FC_WRITE_SINGLE_REGISTER));
    appendWord(pdu, static_cast<unsigned>(nRegister - 1));
    appendWord(pdu, static_cast<unsigned>(nValue));
    sendFrame(pdu);
}

void CKorvexView::SendControlWord(unsigned nWord)
{
    // The word and its enable register, which follows it.
    const RegisterMap& r = m_profile.registers;
    if (r.nControlWord < 1 || r.nControlWordEnable != r.nControlWord + 1) {
        refuseFrame();
        return;
    }
    QByteArray pdu;
    pdu.append(static_cast<char>(FC_WRITE_MULTIPLE_REGISTERS));
    appendWord(pdu, static_cast<unsigned>(r.nControlWord - 1));
    appendWord(pdu, 2);
    pdu.append(static_cast<char>(4));
    appendWord(pdu, nWord);
    appendWord(pdu, 1);
    sendFrame(pdu);
}

void CKorvexView::SendWriteBlock(int nRegister, int nCount, const QString* pValues, int nFirst)
{
    // A write block carries at most 55 registers (120-byte frame).
    if (nCount < 1 || 2 * nCount + 9 > 120 || nFirst < 0 || nFirst + nCount > ALL_TABLE_ROWS) {
        refuseFrame();
        return;
    }
    QByteArray pdu;
    pdu.append(static_cast<char>(FC_WRITE_MULTIPLE_REGISTERS));
    appendWord(pdu, static_cast<unsigned>(nRegister - 1));
    appendWord(pdu, static_cast<unsigned>(nCount));
    pdu.append(static_cast<char>(2 * nCount));
    for (int i = 0; i < nCount; ++i)
        appendWord(pdu, static_cast<unsigned>(crt::atoi(pValues[nFirst + i])));
    sendFrame(pdu);
}
