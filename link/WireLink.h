#pragma once
// The Modbus RTU wire to one drive. The owner hands it a request's function
// and data (Send); the link frames it (FrameCodec), keeps one request on
// the line at a time, sends it once the line is quiet, takes the drive's
// answer out of what comes back (ReplyReading), sends the request again
// when no answer came, and gives up after the last attempt. It credits
// every reply by one model of the drive (SendWindows): the drive takes what
// it reads in order and answers each request within the most a reply may
// take after it took it; a frame stays listed, holding every other request
// back, while a reply to one of its sends may still come.
// docs/WIRE_LINK.md holds the model and the rules that follow from it.
//
// One request goes through these steps:
//   due      waits for the quiet line, and for every listed frame, then
//            goes on the line;
//   on line  waits for its answer: a sound reply or the drive's refusal
//            answers the request at once. Our own echo, noise and other
//            nodes' frames shorter than the reply answer nothing. Our
//            node's spoiled reply, or bytes of the reply's length followed
//            by the quiet line, send it again at once. No answer within
//            the send's time-out (RetransmissionTimer, kept apart for
//            reads and writes): due again, or given up after
//            REPLY_ATTEMPTS sends.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "link/FrameCodec.h"
#include "link/LinkTime.h"
#include "link/ModbusRtu.h"
#include "link/ReplyReading.h"
#include "link/ReadBack.h"
#include "link/RetransmissionTimer.h"
#include "link/SendWindows.h"
#include "link/WireRequest.h"

class CMSComm;

class WireLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int RX_BUFFER_SIZE = FrameCodec::MAX_REPLY_LENGTH;  // the longest reply taken
    static constexpr int SEND_DELAY_MS = 20;       // quiet line before every request
    // Quiet line after which a reply from our node that began but has not
    // reached its length is taken as cut short. Adapters hand bytes on in
    // bursts and a busy machine reads them late, so a pause inside a reply
    // is longer than the quiet delay. A reply begun keeps its send waiting
    // up to this long past the send's time-out.
    static constexpr int CUT_SHORT_QUIET_MS = 200;
    static constexpr int REPLY_ATTEMPTS = 3;       // sends of one request before giving up
    // Bounds of the wait for an answer beyond the frames' wire time: a
    // prompt drive's lost reply costs little more than the floor; the
    // ceiling is the most a reply may take (the second without a reply
    // after which the link supervision counts the link lost), and the wait
    // until a reply has been measured.
    static constexpr int REPLY_WAIT_MIN_MS = 150;
    static constexpr int REPLY_WAIT_MAX_MS = 1000;
    // Room on the most a reply may take for bytes handed on late (adapters
    // that hold what they receive, a machine that reads the port late).
    static constexpr int REPLY_ROOM_MS = 50;
    // Room on an answer's time for the link's own timing, when it is held
    // against the drive's usual reply time: the link's clock counts whole
    // milliseconds, and a machine reads the port a few milliseconds late
    // now and then.
    static constexpr int CLOCK_ROOM_MS = 10;
    // A frame none of whose sends was answered (given up, cut off) may
    // still be answered this late after its last send, by a drive later
    // than the most a reply may take: its reply is dropped, never taken
    // for a later request's.
    static constexpr int LATE_REPLY_MAX_MS = 2 * REPLY_WAIT_MAX_MS;

    // Whether the line hands back the frames sent, as the last send that
    // showed it.
    enum class Echo { Unknown, Echoes, Clean };

    // The link talks through comm, which its owner opens and closes, and
    // keeps time by time (the system's when none is given).
    explicit WireLink(CMSComm& comm, LinkTime* time = nullptr, QObject* parent = nullptr);
    ~WireLink() override;

    static unsigned short Crc16(const BYTE* p, int nLength, unsigned nInit)
    {
        return FrameCodec::Crc16(p, nLength, nInit);
    }

    // The node address requests go to and replies are taken from (1 to 247).
    void SetNodeAddress(int nNode) { m_nNodeAddress = nNode; }
    int NodeAddress() const { return m_nNodeAddress; }
    // The most a reply may take beyond the frames' wire time.
    void SetReplyWaitMaxMs(int nMs);
    int ReplyWaitMaxMs() const { return m_readTimer.CeilingMs(); }

    // Frames the request pdu for the node and makes it due, in place of any
    // request due or awaiting its answer. False, with nothing changed, when
    // the node or the request is not one the link can send or whose reply
    // it can take.
    bool Send(const QByteArray& pdu);
    // Nothing more is sent or taken for the request in progress; a reply
    // it may still get is dropped when it comes.
    void Cancel();

    // The serial control's event: what came, or the line gone.
    void OnComm();

    // A request is in progress: it will be answered or given up. Its waits
    // (the quiet line, the frame before it, its time-outs) are the link's
    // own, no sign of a silent drive.
    bool Busy() const { return m_req.has_value(); }
    // The request in progress waits for replies to an earlier frame that
    // may still come; it has not gone out.
    bool HeldBack() const { return m_req && m_req->bHeldBack; }
    // Bytes of our node's replies (sound, refused or spoiled) so far.
    qint64 ReplyByteCount() const { return m_nReplyBytes; }
    // How long a send of the request in progress waits for its answer.
    int ReplyTimeoutMs() const;
    // What the sends since the port was opened showed of the line.
    Echo LineEcho() const { return m_echo; }
    // The drive's reply times to reads and to writes, as measured.
    const RetransmissionTimer& ReadTimer() const { return m_readTimer; }
    const RetransmissionTimer& WriteTimer() const { return m_writeTimer; }

Q_SIGNALS:
    // A whole, sound reply to the request. Receivers may send the next request.
    void ReplyReceived(const QByteArray& reply);
    // The drive refused the request: the function it refused (without the
    // exception flag) and its exception code.
    void ExceptionReceived(int nFunction, int nCode);
    // Bytes of a reply from our node came (the link supervision counts them).
    void DriveHeard(int nBytes);
    // The last attempt got no answer: nothing more is sent.
    void GaveUp();
    // The line went away, or the port is closed: nothing can be sent.
    void LineLost();

private:
    using Request = WireRequest;
    // A frame put on the line, while a reply to one of its sends may still come.
    struct LineFrame
    {
        quint64 nRequest = 0;      // the request it goes out for
        QByteArray frame;
        ReplyShape shape;
        QString strDevice;         // the device it went out on
        SendWindows sends;
        bool bAnswered = false;    // its request got its answer
    };
    // What became of the request's last send: nothing yet, answered (the
    // answer has been handed over), due again, or given up.
    enum class Judged { Waiting, Answered, SendAgain, GivenUp };

    // Looks at where the request and the line stand, acts, and sets the
    // alarm for the next look.
    void step();
    Judged judgeSend(qint64 now);
    // A sound answer the bytes show, not yet taken (held for the quiet
    // line, or come before our echo).
    // bLast: the answer that ends with the last byte (else the line decides
    // once it is quiet).
    Judged judgeAnswer(LineFrame& f, const ReplyReading& reading, const ReplyReading::Piece& answer, qint64 now,
                       bool bLast);
    // On a line that echoes, the bytes from nStart on came before our echo:
    // the last send's reply comes after it.
    bool beforeOurEcho(const ReplyReading& reading, int nStart) const;
    // Our node's reply, spoiled or cut short, or bytes of a reply's length.
    Judged judgeSpoiled(LineFrame& f, const ReplyReading& reading, qint64 now);
    Judged judgeForeign(LineFrame& f, const ReplyReading& reading, qint64 now);
    void trySend(qint64 now);
    void putOnLine(qint64 now);
    // The last send got no sound answer (a spoiled one, or none in time).
    // It goes out again, or is given up. The read back after a single
    // write's lone copy hands over to the write, unless bReadAgain: then it
    // goes out again itself while it has sends left.
    Judged sendFailed(qint64 now, bool bReadAgain = false);
    // The write's send ended with its lone copy on a line that echoes: the
    // read back goes out before it is sent again (true).
    bool startReadBack(const ReplyReading& reading, qint64 now);
    // Where a single write's send on a line that echoes ended with one copy
    // of its frame, no read of its register out yet: the copy's end (-1:
    // not so).
    int loneCopyEnd(const ReplyReading& reading) const;
    // When the reply to the request, a single write on a line that echoes,
    // was due by the drive's usual time (-1: no read goes out before its
    // time-out).
    qint64 writeReplyDueMs(const LineFrame& f) const;
    // The single write waiting to go out again (or for the read back) got its
    // reply or refusal meanwhile: done, and that is returned (empty: not so).
    QByteArray writeAnsweredLate();
    // Hands the answer on: the reply, or the drive's refusal. The
    // receivers may send the next request.
    void handOn(const QByteArray& answer);
    // The read back's answer came, or the write's reply came late: the
    // write is confirmed (bWriteHeld: the register holds the value written,
    // or its reply came), or sent again.
    void endReadBack(qint64 now, bool bWriteHeld);
    // Bytes that came at atMs may be the reply to a send before the last
    // one, still unanswered: the last send waits on.
    bool earlierMayAnswer(const LineFrame& f, qint64 atMs) const;
    void waitOn(qint64 atMs);
    // The bytes judged, up to nJudged, answer no send of the request on
    // the line: it waits on for its answer (its reply may come as long
    // after atMs as a send waits; -1: no later than before).
    Judged waitOnFor(const ReplyReading& reading, int nJudged, qint64 atMs = -1);

    // A byte came; true when an answer to the request on the line ends
    // with it (it is judged at once).
    bool takeByte(BYTE b, qint64 now);
    void lookForLateAnswer(qint64 now, bool bLineQuiet);
    // The last nTail bytes that came end with a sound frame from the node.
    bool frameFromEnds(BYTE node, int nTail) const;
    // The bytes that came are the start of a listed frame of ours.
    bool startOfOurFrame() const;
    // An answer that came at atMs for the request of frame f, later than
    // the drive's usual time, is the late reply to another frame's send.
    const LineFrame* lateReplyOfAnother(const LineFrame& f, const QByteArray& answer, qint64 atMs,
                                        qint64* pSlowMs = nullptr) const;
    // The answer is a sound reply to frame f, or the drive's refusal of it.
    static bool answers(const LineFrame& f, const QByteArray& answer);
    void takeLateReply(const LineFrame& f, const QByteArray& answer, qint64 atMs);
    // The answer held was the late reply to another frame's send: that
    // send takes it, and the request waits on for its own.
    void releaseHeld(const LineFrame& f);
    // Holds the answer aside when it may be such a late reply (true).
    bool holdAsLateReply(const LineFrame& f, const ReplyReading::Piece& answer, qint64 atMs);
    // The answer piece at m_rx answers send nSend of frame f.
    // nStart: where it lies in what came since the send (-1: held aside).
    void credit(LineFrame& f, int nSend, const QByteArray& answer, int nStart, bool bRefusal, qint64 atMs);
    // What came since the send has been judged: nothing of it is looked at again.
    void dropReceived();
    // Forgets what was received before nEnd; the rest stays to be read.
    void dropReceivedBefore(int nEnd);
    void dropReceivedAt(int nStart, int nLength);
    // Forgets the bytes judged, up to nEnd, but for our echo among them.
    void dropJudged(const ReplyReading& reading, int nEnd);
    // When the byte before nEnd came.
    qint64 cameAt(int nEnd) const;

    // The frame of the request in progress, or nullptr.
    // The listed frame a request went out in (nullptr: none).
    LineFrame* frameOf(quint64 nRequest);
    LineFrame* current();
    ReplyReading readingOf(const LineFrame& f) const;
    // The most a reply to the frame may take after the drive took it, with
    // the frames' wire time and room.
    qint64 mostReplyMs(const QByteArray& frame, const ReplyShape& shape) const;
    // How soon the drive usually answers a request of that kind, with the
    // variation of its reply times (-1: no reply measured yet).
    double usualTimeMs(const ReplyShape& shape) const;
    // What the windows of the frame's sends are made of.
    SendWindows::Times timesOf(const QByteArray& frame, const ReplyShape& shape) const;
    // ... with the drive's usual time for it (-1: not known).
    SendWindows::Times timesOf(const QByteArray& frame, const ReplyShape& shape, double usual) const;
    SendWindows::Times timesOf(const LineFrame& f) const;
    // Which send of f an answer that came at atMs answers.
    int answering(const LineFrame& f, qint64 atMs, bool bLastMay) const;
    // Until when the frame holds every other request back (0: now).
    qint64 listedUntil(const LineFrame& f);
    // A frame went out: the value a single write writes.
    void noteWritten(const QByteArray& frame);
    // Frame f is forgotten once no reply can come for any of its sends.
    void forgetIfDone(const LineFrame& f);
    // Frames no reply can come for any more are forgotten.
    void forgetFrames(qint64 now);
    // The drive's reply times: a reply to a frame sent once, or the first
    // answer when every send was answered.
    void measure(const LineFrame& f, qint64 nAnswerBytes);
    // When our echo of the send on the line has surely come, if the line echoes.
    qint64 echoDueMs() const;
    void judgeEcho(bool bEchoed);
    void heard(int nBytes);
    void wake(qint64 at);
    // The device the port is, whatever name opened it.
    QString device();
    const RetransmissionTimer& timerFor(const ReplyShape& shape) const;
    RetransmissionTimer& timerFor(const ReplyShape& shape);
    // How long a send of the request waits for its answer.
    int sendTimeoutMs(const Request& r) const;
    // The wire time of a frame and its reply, whole milliseconds.
    int wireCeilMs(const QByteArray& frame, const ReplyShape& shape) const;
    double wireMs(qsizetype nRequestBytes, int nReplyBytes) const;

    CMSComm& m_comm;
    std::unique_ptr<LinkTime> m_ownTime;
    LinkTime& m_time;                 // the link's time, in ms
    std::unique_ptr<LinkAlarm> m_alarm;
    qint64 m_nWakeMs = -1;            // the next look, while a step works it out

    int m_nNodeAddress = 1;
    quint64 m_nLastRequestId = 0;
    std::optional<Request> m_req;
    // The read back after a single write's lone copy on a line that
    // echoes, while it is out (the request on the line is the read): the
    // write waits in it.
    std::optional<ReadBack> m_readBack;
    // Frames replies may still come for: while one is on the port's device,
    // it is the only one (it holds every other request back).
    std::vector<LineFrame> m_frames;
    RetransmissionTimer m_readTimer;
    RetransmissionTimer m_writeTimer;

    // What came since the last send (the latest of it), and when each byte came.
    QByteArray m_rx;
    std::vector<qint64> m_rxAt;
    bool m_bRxSinceSend = false;     // m_rx holds all that came since the send
    int m_nRxSilent = 0;             // bytes at its end that came while no request was on the line
    bool m_bSendEchoJudged = false;  // the last send showed whether the line echoes
    qint64 m_nLastByteMs = -1000000;
    qint64 m_nReplyBytes = 0;
    // The value the last single write that went out to each register
    // wrote, by node and register.
    QHash<quint32, quint16> m_lastWritten;
    // When our node's sound frame came that no listed frame took (-1: none
    // since): the drive answers sends the link no longer knows of.
    qint64 m_nUnownedAnswerMs = -1;

    Echo m_echo = Echo::Unknown;
    qint64 m_nEchoDelayMs = 0;       // the longest our echo came after its frame's wire time
    quint64 m_nEchoOpenCount = 0;
    QString m_strDevice;
    quint64 m_nDeviceOpenCount = 0;
};
