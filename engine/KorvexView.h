#pragma once
// The drive engine of either edition: it loads the parameter catalogue of
// the chosen user version into the working tables, owns the serial control,
// and runs the Modbus RTU master: identification of the drive, the poll
// chain that keeps the value tables current, and the request sequences
// (parameter writes, control words, register writes, downloads, enable and
// disable, jog, monitor channels) that pages and commands post to it.
//
// The engine is an object without a window. It reaches the main frame and
// the application object through EngineHost and the user through the
// message-box service, so it runs headless.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "engine/CatalogueModel.h"
#include "engine/CommSettings.h"
#include "engine/CutShortDownload.h"
#include "catalogue/CatalogueTables.h"
#include "engine/EditionProfile.h"
#include "engine/EngineHost.h"
#include "engine/EngineTypes.h"
#include "engine/ParameterTables.h"
#include "platform/MSComm.h"
#include "engine/WatchedSlots.h"
#include "link/WireLink.h"
#include "link/LinkTime.h"
#include "platform/SerialLine.h"

// Commands carried by a control-word request.
enum ControlCommand : int {
    CMD_FAULT_RESET,
    CMD_SAVE_PARAMS,
    CMD_FORWARD,
    CMD_REVERSE,
    CMD_JOG,
    CMD_STOP,
};

// The drive values the engine itself looks up in the whole-catalogue
// tables: their running numbers (PCOL_SEQ) are found when the catalogue is
// loaded.
enum DriveValue : int {
    DV_RUNNING,
    DV_DRIVE_HEALTHY,
    DV_FAULT_CODE,
    DV_OUTPUT_FREQ,
    DV_SET_FREQ,
    DV_MAX_FREQ,
    DV_MOTOR_CURRENT,
    DV_CONTROL_WORD,
    DV_REF_SOURCE,
    DV_CONTROL_MODE,
    DV_USER_CODE,
};

// What the engine's link runs on: the system's clock and serial ports
// unless others are given (tests run the link in a time and on a line of
// their own).
struct LinkPlatform
{
    LinkTime* time = nullptr;             // not owned; outlives the engine
    std::unique_ptr<SerialLine> line;     // the engine's serial control takes it
};

// One posted request with everything it needs, so that nothing posted later
// can change what it writes.
struct EngineRequest
{
    int nCode = REQ_NONE;
    int nRegister = 0;   // REQ_WRITE_PARAM, REQ_WRITE_REGISTER
    int nScale = 0;      // REQ_WRITE_PARAM
    int nValue = 0;      // REQ_WRITE_PARAM, REQ_WRITE_REGISTER
    BOOL bQuiet = 0;     // REQ_WRITE_REGISTER, REQ_ENABLE, REQ_DISABLE
    int nCommand = -1;   // REQ_CONTROL_WORD: a ControlCommand
    QList<QString> downloadRaw;  // REQ_DOWNLOAD: the raw texts by PCOL_SEQ
};

class CKorvexView : public QObject
{
    Q_OBJECT
public:
    static constexpr int RX_BUFFER_SIZE = WireLink::RX_BUFFER_SIZE;
    static constexpr int SEND_DELAY_MS = WireLink::SEND_DELAY_MS;     // quiet line before every request
    static constexpr int REPLY_ATTEMPTS = WireLink::REPLY_ATTEMPTS;   // sends of one request before giving up
    static constexpr int REPLY_WAIT_MAX_MS = WireLink::REPLY_WAIT_MAX_MS; // the most a reply may take beyond the wire time

    // The engine serves the edition of the profile (it keeps a copy) and
    // builds its parameter tables for the profile's group set.
    CKorvexView(EngineHost* host, const EditionProfile& profile, QObject* parent = nullptr,
                LinkPlatform platform = {});
    ~CKorvexView() override;

    // Creation: connects the serial control and loads the catalogue of the
    // application's user version. Returns 0.
    int OnCreate();
    // Makes the engine known to the application object.
    void OnInitialUpdate();

    // The edition the engine serves.
    const EditionProfile& Profile() const { return m_profile; }
    // The parameter tables the engine fills; pages, dialogs and commands
    // are handed them.
    ParameterTables& Tables() { return m_tables; }
    const ParameterTables& Tables() const { return m_tables; }
    // The look-up indexes the full scales of watched slots read.
    FullScaleIndexes ScaleIndexes() const { return {m_nIdxMaxFreq, m_nIdxMotorCurrent}; }

    // ---- Catalogue loader ----
    // Loads the profile's user version that the application's settings name
    // (no tables when none matches) with the profile's drive-model tables.
    void LoadCatalogue();
    // The same with given tables; version may be nullptr.
    void LoadCatalogueFrom(const UserVersion* version, const DriveModelTables& models);
    // Distributes the values, updates the drive state and refills the open
    // group pages.
    void RefreshViews();

    // ---- Link ----
    // Starts talking to the drive on the open port: identifies it first,
    // at every connect, and polls it once it has answered as a drive of
    // this edition; nothing else is sent before. Refuses (with a message) a
    // node address outside 1 to 247.
    bool StartCommunication();
    // The port was closed or the link declared lost: any sequence in
    // progress is abandoned and nothing more is sent.
    void OnLinkDown();
    // One keep-alive step of the main frame's timers: the received-byte
    // counter advances as if a byte had come.
    void AdvanceRxByteCount(int nSteps = 1);
    // Whether reply bytes (or keep-alive steps) came since the last look;
    // each look takes them.
    bool TakeLinkActivity();
    // Whether bytes have come from the port that are not handled yet.
    bool InputWaiting() const;
    // The request to go out waits for replies to an earlier one that may
    // still come (a read cut off by going offline, a request given up).
    bool IsLinkHeldBack() const { return m_wire.HeldBack(); }
    // The link supervision starts afresh: the next look finds activity.
    void RestartLinkSupervision();
    // The link supervision's look, once a second while online: the drive
    // was heard (or a keep-alive step came); the drive is quiet and need
    // not be heard (nothing to poll); bytes wait that the program has not
    // handled yet (it was held up), so the judgement waits one look; or
    // the link is lost.
    enum class LinkVerdict { Alive, Quiet, Unsure, Lost };
    LinkVerdict JudgeLink();

    // ---- Port ----
    bool IsPortOpen() const { return m_comm.GetPortOpen(); }
    // Opens the port with the settings (the port left open is reused);
    // false with the port layer's reason in *error when it cannot be opened.
    bool OpenPort(const SavedCommSettings& settings, QString* error);
    // Drops what is still to be sent and closes the port.
    void ClosePort();
    // The values read so far no longer count as the drive's (the speed set
    // changed their units): m_nPollCycles counts again from the first poll
    // cycle that decodes every block from now on.
    void RestartPollCycleCount();
    // The drive on the link in progress answered the identification as a
    // drive of this edition.
    bool IsDriveIdentified() const { return m_bDriveIdentified; }
    // The catalogue gives read blocks to poll. Without them (no catalogue
    // for the user version) the drive is identified and then left quiet.
    bool HasPollList() const { return m_nReadBlockCount >= 2; }

    // ---- Posting requests ----
    // A request waits its turn behind the one in progress and starts after
    // the next complete read reply. A stop or coast stop goes before every
    // waiting request and cancels waiting run and jog commands. When the
    // link ends (offline, lost, the drive refused) or starts anew, every
    // waiting request is dropped except the stops.
    void PostWriteParam(int nRegister, int nScale, int nValue);
    void PostLoadDefault();
    void PostControlWord(ControlCommand command);
    void PostWriteRegister(int nRegister, int nValue, BOOL bQuiet);
    void PostCoastStop();
    // Writes the download blocks with the main frame's m_strDownloadRaw as it
    // stands now.
    void PostDownload();
    // Enable saves the present reference source and control mode for Disable.
    void PostEnable(int nSavedRefSource, int nSavedControlMode);
    void PostDisable();
    int WaitingRequestCount() const { return static_cast<int>(m_requests.size()); }
    const QList<EngineRequest>& WaitingRequests() const { return m_requests; }

    // ---- Downloads ----
    // A download runs, or waits its turn.
    bool IsDownloadPending() const;
    // The download that ended before its end (the link ended or was lost,
    // the drive stopped answering or refused a block), kept until taken:
    // whoever says that the link ended says how far the download got. The
    // box of a refusal says it itself and takes it.
    bool HasCutShortDownload() const { return m_cutShortDownload.IsCutShort(); }
    CutShortDownload TakeCutShortDownload();
    // The program is about to close, or closes once the download in
    // progress has ended: meanwhile the end of a download raises no box (the
    // main frame says what became of it before the program ends). Set back
    // (the user stayed), the box held back comes up.
    void SetClosing(bool bClosing);
    // A box about a reply (a refusal, a download's end, a save) is up or
    // about to come up.
    bool IsReplyBoxUp() const { return m_nOpenBoxes > 0; }

    // ---- Frames ----
    // The Modbus CRC of a frame.
    static unsigned short Crc16(const BYTE* p, int nLength, unsigned nInit)
    {
        return WireLink::Crc16(p, nLength, nInit);
    }

    // ---- Receive path ----
    // The serial control's event, handled by the wire layer, which hands
    // over whole replies.
    void OnComm() { m_wire.OnComm(); }

    // ---- What the drive reports ----
    // The running and healthy flags as the last decoded values give them.
    bool IsDriveRunning() const { return m_bDriveRunning == 1; }
    bool IsDriveHealthy() const { return m_bDriveHealthy == 1; }
    // Poll cycles that decoded every block since the link was started or
    // the count restarted: below 1 the value tables do not yet hold the
    // drive's values.
    int PollCycles() const { return m_nPollCycles; }
    // The same, counted again from every request that sets parameters: below
    // 1 the tables may still hold a value from before the change.
    int PollCyclesSinceChange() const { return m_nPollCyclesSinceChange; }
    // Where a drive value stands in the whole-catalogue tables (its PCOL_SEQ
    // running number); 0 when the loaded catalogue lacks it.
    int IndexOf(DriveValue value) const;
    // The same for terminal i (0 to TERMINAL_INDEXES - 1) of the terminal
    // lamps.
    static constexpr int TERMINAL_INDEXES = 14;
    int TerminalIndex(int i) const;
    // The register a shortcut row of the first group stands for (0 when the
    // row is no shortcut).
    int ShortcutTarget(int row) const;
    // The read blocks of the poll chain and the write blocks of a download,
    // both built from the loaded catalogue.
    int ReadBlockCount() const { return m_nReadBlockCount; }
    const RegisterBlock& ReadBlock(int b) const { return m_readBlocks[b]; }
    int WriteBlockCount() const { return m_nWriteBlockCount; }
    const RegisterBlock& WriteBlock(int b) const { return m_writeBlocks[b]; }

    // ---- Monitor channels ----
    // While the monitor runs, every poll cycle also reads its channels.
    static constexpr int MONITOR_CHANNELS = 4;
    // Channel i reads the register into the slot with running number nSeq.
    void SetMonitorChannel(int i, int nSeq, int nRegister);
    void StartMonitor();
    // The channels are read to the end of the cycle in progress, then the
    // monitor stops.
    void StopMonitorAfterCycle();
    // The monitor stops now; a series of channel reads in progress is
    // finished first.
    void EndMonitor();
    bool IsMonitorOn() const { return m_bMonitorOn == 1; }
    bool IsMonitorStopping() const { return m_bMonitorStop == 1; }

    // The most a reply may take beyond the wire time of the request and the
    // reply before the request goes out again, and the wait for a reply
    // until one has been measured.
    void SetReplyWaitMax(int ms) { m_wire.SetReplyWaitMaxMs(ms); }

Q_SIGNALS:
    // The drive acknowledged what a posted request asked for: the request
    // has been carried out (a request abandoned or dropped never reports).
    // A jog reports when the drive first acknowledged the jog word, and its
    // end as a stop (CMD_STOP). Reported from the reply handling: receivers
    // must not open modal boxes or dialogs.
    void RequestCarriedOut(const EngineRequest& request);
    // The drive that answered the identification is not one of this
    // edition's (or refused the read): the link has ended, nothing more is
    // sent, and the box that says so follows once the reply handling has
    // returned.
    void DriveRefused();

private:
    // Tests look at the sequence state through this.
    friend class EngineProbe;

    enum LinkPhase { LINK_IDLE, LINK_IDENTIFYING, LINK_REFUSED, LINK_ACTIVE };

    // ---- Catalogue loader steps ----
    void CopyCatalogueTable(QString* raw, QString* display, QString* workN, QString* workH, int rows,
                            const ConstTable& catN, const ConstTable& catH);
    void ApplyDriveModel(const DriveModelTables& models);
    void BuildPollLists(int rows, const QString* work, RegisterBlock* readList, RegisterBlock* writeList);
    // Appends a download block of the catalogue, less the edition's command
    // rows (the parts on either side of them as blocks of their own).
    void AppendWriteBlock(const RegisterBlock& block, RegisterBlock* writeList);
    void IndexShortcuts();
    void GatherTables();
    void DistributeValues();
    void UpdateDerivedState();

    // ---- Frames: the request's function code and data go to the wire
    // layer, which adds the node address and the CRC and sends the frame.
    void SendRequest(int nRegister, int nValue);
    void SendControlWord(unsigned nWord);
    void SendWriteBlock(int nRegister, int nCount, const QString* pValues, int nFirst);

    // ---- Poll chain ----
    static int ClassifySeqState(int nState);
    void RestartPolling();
    void OnReadReply(int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay, const QString* pTable,
                     int nNextRegister, int nNextCount);
    void DecodeReadReply(int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay, const QString* pTable,
                         int nNextRegister, int nNextCount);
    // The values of the read reply in the buffer into the value tables, each
    // signed and scaled by its row of pTable.
    void DecodeValues(int nCount, int nFirstSeq, QString* pRaw, QString* pDisplay, const QString* pTable);

    MainFrameState& frame() const { return m_pHost->Frame(); }

    // Hands the request pdu to the wire layer for the frame state's node;
    // a request the wire cannot send ends the sequence.
    void sendFrame(const QByteArray& pdu);
    void refuseFrame();
    // What the wire layer reports: a whole, sound reply; the drive's
    // refusal; the drive has stopped answering, or the line is gone (the
    // chain ends here).
    void onWireReply(const QByteArray& reply);
    void onWireException();
    void giveUpLink();

    void dispatchReply();
    void onIdentifyReply();
    void refuseDrive();
    void onExceptionReply();
    void onSequenceReply();
    void sendMonitorChannelRead(int k);
    void onMonitorChannelReply();
    void continuePolling(int nNextRegister, int nNextCount, bool bMonitorCycleEnd);

    void postRequest(EngineRequest request, bool bPriority);
    // Drops every waiting request but the stops; a stop cut off in progress
    // waits again, first.
    void dropWaitingRequests();
    void startNextRequest();
    void setCommandFlags(int nCommand);
    void clearCommandFlags();
    // The sequence in progress ends without completing: its flags, the
    // download state and the keep-alive are cleared; a download in progress
    // is kept as cut short.
    void abandonSequence();
    // How far the download in progress has got, by its state.
    CutShortDownload downloadProgress() const;
    FileLineRange fileLines(int nFirstSeq, int nLastSeq) const;
    // A modal box raised by a reply, shown once the byte handling has
    // returned; then() runs after OK. With bKeepAlive the main frame's
    // keep-alive runs while the box is up.
    void showReplyBox(const QString& text, const QString& caption, unsigned style, bool bKeepAlive,
                      std::function<void()> then);
    void callLater(std::function<void()> fn);

    // The control-word frames of the edition's strategy (none without one),
    // and the step that sends them one after the other.
    QList<ControlWordFrame> controlWordFrames(
        const std::function<QList<ControlWordFrame>(const ControlWordStrategy&)>& frames) const;
    void startControlWords(QList<ControlWordFrame> frames);
    void sendControlWordFrame();
    void onControlWordReply(bool bWriteEcho, bool bBlockReply);

    int* indexSlot(DriveValue value);

    int m_nRxLen = 0;
    BYTE m_byRxBuf[RX_BUFFER_SIZE] = {};
    int m_nRequest = REQ_NONE;  // the request in progress; post with the Post functions
    CMSComm m_comm;
    int m_nSeqState = 0;
    int m_nRxByteCount = 0;     // bytes of the drive's replies, and keep-alive steps
    int m_nRxByteCountSeen = 10;
    bool m_bLinkCheckDeferred = false;  // the last look found only unhandled bytes
    int m_nPollCycles = 0;      // complete poll cycles since the link was started
    int m_nPollCyclesSinceChange = 0;  // ... and since the last request that set parameters
    int m_nWriteValue = 0;      // value of the register write in progress
    int m_nWriteRegister = 0;   // its register
    RegisterBlock m_readBlocks[REGISTER_BLOCK_LIST];
    RegisterBlock m_writeBlocks[REGISTER_BLOCK_LIST];
    int m_nWriteBlockIndex = 1;
    int m_nReadBlockCount = 0;
    int m_nWriteBlockCount = 0;
    int m_nReadBlockCur = 0;
    int m_nReadBlockNext = 1;
    BOOL m_bQuietWrite = 0;
    BOOL m_bMonitorOn = 0;
    BOOL m_bMonitorStop = 0;
    int m_nMonitorStep = 0;
    int m_nMonitorResumeRegister = 0;
    int m_nMonitorResumeCount = 0;
    int m_nSavedRefSource = 0;
    int m_nSavedControlMode = 0;
    BOOL m_bDriveRunning = 0;
    int m_nIdxRunning = 0;
    int m_nIdxTerminal[TERMINAL_INDEXES] = {};
    int m_nIdxOutputFreq = 0;
    int m_nIdxSetFreq = 0;
    int m_nIdxFaultCode = 0;
    int m_nIdxUserCode = 0;
    int m_nIdxRefSource = 0;
    int m_nIdxControlMode = 0;
    int m_nIdxMaxFreq = 0;
    int m_nIdxDriveHealthy = 0;
    BOOL m_bDriveHealthy = 1;
    int m_nIdxMotorCurrent = 0;
    int m_nIdxControlWord = 0;
    int m_nShortcutTarget[WORK_TABLE_ROWS] = {};
    int m_nMonitorSeq[MONITOR_CHANNELS] = {};
    int m_nMonitorRegister[MONITOR_CHANNELS] = {};
    int m_nMonitorReadSeq = 0;  // the row the channel read on the line goes to

    EngineHost* m_pHost;
    const EditionProfile m_profile;
    ParameterTables m_tables;
    LinkPhase m_linkPhase = LINK_IDLE;
    bool m_bDriveIdentified = false;

    WireLink m_wire;             // on m_comm, so declared after it

    QList<EngineRequest> m_requests;  // waiting requests, oldest first
    EngineRequest m_current;          // the request in progress
    QList<QString> m_downloadRaw;     // values of the download in progress
    bool m_bDownloadRuns = false;     // from its first block until the drive confirmed its apply word
    CutShortDownload m_cutShortDownload;  // the download last cut short, until taken
    bool m_bClosing = false;          // the program closes: a download's end raises no box
    bool m_bDownloadOkHeld = false;   // a download ended while closing: its success box held back
    int m_nOpenBoxes = 0;             // reply boxes shown or about to be
    int m_nChainGeneration = 0;       // changes whenever the chain is stopped or started anew
    bool m_bKeepAliveBySequence = false;  // a sequence runs the prompt keep-alive without a box
    bool m_bJogReported = false;          // the jog in progress has been reported carried out
    QList<ControlWordFrame> m_cwFrames;   // control-word frames of the sequence in progress
    int m_nCwFrame = 0;                   // ... the one awaiting its reply
};
