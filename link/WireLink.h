#pragma once
// The Modbus RTU wire to one drive. The owner hands it a request's function
// and data (Send); the link frames it (FrameCodec), keeps one request on
// the line at a time, sends it once the line is quiet, takes the drive's
// answer out of what comes back, sends the request again when no answer
// came, and gives up after the last attempt. docs/WIRE_LINK.md holds its
// rules as a table, each with the line fault it answers.
//
// One request goes through these steps:
//   due      waits for the quiet line, and for every frame before it while
//            a reply to one of its sends may still come (a drive answers
//            one request after the other: a request sent meanwhile waits
//            behind those replies, and its own reply could be taken for
//            one of theirs), then goes on the line;
//   on line  waits for its answer: a sound reply or the drive's refusal
//            answers the request at once. Our own echo, noise and other
//            nodes' frames shorter than the reply answer nothing. Bytes of
//            the reply's length followed by the quiet line answer the send
//            spoiled: the request is due again at once. No answer within
//            the send's time-out (RetransmissionTimer, kept apart for
//            reads and writes): due again, or given up after
//            REPLY_ATTEMPTS sends.
// A frame sent more than once stays listed until each of its sends has
// been answered or can no longer be, at the reply time the drive shows
// now: the answer's delay after the first send, for each send still
// unanswered.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "link/ModbusRtu.h"
#include "link/FrameCodec.h"
#include "link/LinkTime.h"
#include "link/RetransmissionTimer.h"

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
    // is longer than the quiet delay.
    static constexpr int CUT_SHORT_QUIET_MS = 200;
    static constexpr int REPLY_ATTEMPTS = 3;       // sends of one request before giving up
    // Bounds of the wait for an answer beyond the frames' wire time: a
    // prompt drive's lost reply costs little more than the floor; the
    // ceiling is the second without a reply after which the link
    // supervision counts the link lost, and the wait until a reply has
    // been measured.
    static constexpr int REPLY_WAIT_MIN_MS = 150;
    static constexpr int REPLY_WAIT_MAX_MS = 1000;
    // Room beyond the drive's present reply time for the next reply to a
    // frame sent more than once (at least this, or a quarter of that time).
    static constexpr int REPLY_SPREAD_MS = 10;
    // A request given up or cut off may still be answered this late (twice
    // the second of the link supervision) after its last send: its reply is
    // dropped, never taken for a later request's.
    static constexpr int LATE_REPLY_MAX_MS = 2 * REPLY_WAIT_MAX_MS;
    // Frames whose echo the line's echo is judged by.
    static constexpr int ECHO_HISTORY = 4;

    // Whether the line hands back the frames sent: it does when one of the
    // last ECHO_HISTORY frames whose echo could be told came back.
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
    // What the frames since the port was opened showed of the line.
    Echo LineEcho() const;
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
    // The request in progress.
    struct Request
    {
        quint64 nId = 0;
        QByteArray frame;
        ReplyShape shape;
        int nSends = 0;            // sends so far
        bool bOnLine = false;      // its last send awaits its answer
        bool bHeldBack = false;    // it waits for an earlier frame's replies
        qint64 nEarliestMs = 0;    // the soonest its next send may go
        qint64 nQuietFromMs = 0;   // since when it waits for the quiet line
        qint64 nTimeoutAtMs = 0;   // on line: when that send has waited long enough
    };
    // A frame put on the line, while a reply to it may still come.
    struct LineFrame
    {
        quint64 nRequest = 0;      // the request it went out for
        QByteArray frame;
        ReplyShape shape;
        QString strDevice;         // the device it went out on
        int nSends = 0;
        // Answers that came from our node (sound, refused, or spoiled but
        // surely ours): each answers one send. Bytes that may as well have
        // been another node's answer none, though they send the request
        // again.
        int nAnswers = 0;
        std::vector<qint64> sendTimes;  // when each send went out (one at least)
        qint64 nFirstAnswerMs = -1;
        qint64 nLastAnswerMs = -1;
        // The longest the drive now takes to answer one of its sends, as
        // the answers so far show.
        qint64 nDriveMs = 0;
        bool bAnswered = false;    // its request got its answer
        // An answer came before the echo of its last send (an earlier
        // send's): the drive's present reply time is not known.
        bool bAnswerBeforeEcho = false;
    };
    // Looks at where the request and the line stand, acts, and sets the
    // alarm for the next look.
    void step();
    // What became of the request's last send: nothing yet, answered (the
    // answer has been handed over), due again, or given up.
    enum class Judged { Waiting, Answered, SendAgain, GivenUp };
    Judged judgeSend(qint64 now);
    void trySend(qint64 now);
    void putOnLine(qint64 now);
    // The last send got no sound answer (a spoiled one, or none in time).
    Judged sendFailed(qint64 now);
    // The frame of the request on the line has a send before the last one
    // that no answer came for, and bytes that came at atMs may still be its reply.
    bool earlierSendUnanswered(qint64 atMs);
    // Bytes that may be the reply to an earlier send came: the last send
    // waits on for the drive's present reply time after them.
    void waitOnAfterEarlierReply(qint64 now);
    // What came since the send has been judged: nothing of it is looked at again.
    void dropReceived();
    // Forgets what was received before nEnd; the rest stays to be read.
    void dropReceivedBefore(int nEnd);
    // What came ends with the first bytes of the request's frame.
    // Whether what came from nFrom on is the start of frame, cut short.
    bool ourFrameBegunAt(const QByteArray& frame, int nFrom) const;
    // Whether a copy of frame, or its start, came before byte nEnd.
    bool echoCameBefore(const QByteArray& frame, int nEnd) const;
    bool endsWithOurFrameBegun() const;
    // What came after our echo that is not our frame: how many bytes.
    int foreignBytes(int from) const;
    void takeByte(BYTE b, qint64 now);
    // The reply or refusal of nLength bytes at m_rx[nStart] answers the frame.
    void credit(size_t nFrame, int nStart, int nLength, bool bRefusal, qint64 now);
    // The frame of the request on the line, or nullptr.
    LineFrame* current();
    // The copy of the current frame at the start of what came, when it is
    // the echo: where it ends.
    int echoEnd();
    // When replies to the frame no longer come (0: now).
    qint64 frameUntil(const LineFrame& f);
    // Room beyond a reply time for the next reply.
    qint64 mostDriveMs(const LineFrame& f) const;
    static qint64 roomFor(qint64 nReplyMs);
    // When replies to a frame no answer has come for no longer come.
    qint64 lateUntil(const LineFrame& f) const;
    // An answer to the frame came now.
    void noteAnswer(LineFrame& f, qint64 now);
    // Frames no reply can come for any more are forgotten.
    void forgetAnsweredFrames(qint64 now);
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
    // Frames replies may still come for: while one is on the port's device,
    // it is the only one (it holds every other request back).
    std::vector<LineFrame> m_frames;
    RetransmissionTimer m_readTimer;
    RetransmissionTimer m_writeTimer;

    // What came since the last send (the latest of it), and how much of it
    // was taken as our echo: a lone copy of a single write on an echoing line.
    QByteArray m_rx;
    bool m_bRxSinceSend = false;  // m_rx holds all that came since the send
    bool m_bSendEchoJudged = false;  // the last send showed whether the line echoes
    int m_nEchoTaken = 0;
    bool m_bAnswerBeforeEcho = false;  // an answer came before the last send's echo
    qint64 m_nLastByteMs = -1000000;
    qint64 m_nReplyBytes = 0;

    // The last frames whose echo could be told, newest in the lowest bit:
    // 1 where it came back.
    unsigned m_nEchoHistory = 0;
    int m_nEchoJudged = 0;
    quint64 m_nEchoOpenCount = 0;
    QString m_strDevice;
    quint64 m_nDeviceOpenCount = 0;
};
