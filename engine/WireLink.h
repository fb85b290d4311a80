#pragma once
// The Modbus RTU wire to one drive: frames a request (node address, the
// request's function and data, CRC), keeps one request on the line at a
// time, sends it once the line has been quiet for the quiet delay, checks
// the reply (node, function, byte count, length, CRC, exception replies),
// sends the request again when its reply came spoiled or not at all, and
// gives up after the last attempt.
//
// Replies. A reply is found by its own shape, wherever it starts in what
// arrived since the send: the expected number of bytes from our node, with
// the request's function and byte count and a sound CRC, or the drive's
// 5-byte refusal. Noise or a broken frame before it does not hide it.
//
// Time-out and resends. A drive may take up to the link supervision's
// second to answer (committing a write to its memory takes a few hundred
// milliseconds), so the reply time-out is the wire time of the request and
// its reply plus that second. A reply that came spoiled answers its send:
// bytes as many as the reply and then the line quiet for the quiet delay,
// or the start of a reply from our node and then the line quiet for longer
// (a reply held up on its way is no reply cut short). The request then goes
// out again at once, not after the time-out; only a reply that never comes
// costs the time-out. Until the resend is on the line a sound reply is
// still taken, and a reply to any send of the request answers it.
//
// Late replies. The frame last put on the line stays listed until every
// send of it is answered or it can no longer be: the line has been quiet
// for the reply time-out after its last send (once one of its replies has
// come, the replies to its other sends are expected only about as far
// apart as the sends were). No other frame goes out before, so a late reply
// is never taken for the reply to a later request: when its own request was
// given up, it is dropped. A request the same as that frame, not yet
// answered, asks the same question again and goes out at once. The frame
// belongs to the device it went out on, whatever name opened it; on another
// device it is forgotten.
//
// Echo. Two-wire adapters without echo suppression hand back every frame
// sent. The first read after the port was opened shows whether the line
// does: its own frame comes back before the reply. On such a line the echo
// of every frame is dropped, never taken for a reply (a single write's echo
// has the shape of its reply) nor for a sign of the drive.
//
// The owner builds the request (function code and data), says whom it is
// for (SetNodeAddress) and hears back through the signals. The line
// settings are those of the serial control the link uses; they set the
// wire time of a request and its reply, and with it the reply time-out.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "engine/EngineTypes.h"
#include "engine/LinkTime.h"

class CMSComm;

class WireLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int RX_BUFFER_SIZE = 200;     // the longest reply taken
    static constexpr int SEND_DELAY_MS = 20;       // quiet line before every request
    // Quiet line after which a reply from our node that began but has not
    // reached its length is taken as cut short. Adapters hand bytes on in
    // bursts and a busy machine reads them late, so a pause inside a reply
    // is longer than the quiet delay.
    static constexpr int CUT_SHORT_QUIET_MS = 200;
    static constexpr int REPLY_ATTEMPTS = 3;       // sends of one request before giving up
    // Reply time-out beyond the frames' wire time: the second without a
    // byte after which the link supervision counts the link lost.
    static constexpr int REPLY_MARGIN_MS = 1000;

    // Whether the line hands back the frames sent, as far as known.
    enum class Echo { Unknown, Echoes, Clean };

    // The link talks through comm, which its owner opens and closes, and
    // keeps time by time (the system's when none is given).
    explicit WireLink(CMSComm& comm, LinkTime* time = nullptr, QObject* parent = nullptr);
    ~WireLink() override;

    // CRC-16 of Modbus (table method) of nLength bytes; the low 16 bits of
    // nInit seed it (0xFFFF). The result holds the byte sent first (the
    // CRC's low byte) in its high half.
    static unsigned short Crc16(const BYTE* p, int nLength, unsigned nInit);

    // The node address requests go to and replies are taken from (1 to 247).
    void SetNodeAddress(int nNode) { m_nNodeAddress = nNode; }
    int NodeAddress() const { return m_nNodeAddress; }
    // How long a reply may take beyond the wire time of the request and
    // the reply before the request goes out again.
    void SetReplyMarginMs(int nMs) { m_nReplyMarginMs = nMs; }
    int ReplyMarginMs() const { return m_nReplyMarginMs; }

    // Frames the request pdu (function code, then its data: 03 and 06 with
    // address and count or value, 16 with address, count, byte count and
    // values) for the node and sends it once the line is quiet and no
    // earlier frame may still be answered, in place of any request
    // scheduled or awaiting its reply. False, with nothing changed, when the
    // node or the request is not one the link can send or whose reply it
    // can take.
    bool Send(const QByteArray& pdu);
    // Nothing more is sent or taken for the request in progress; a reply
    // it may still get is dropped when it comes.
    void Cancel();

    // The serial control's event, and each byte it brings.
    void OnComm();
    void OnCommByte(BYTE b);

    // Bytes of replies taken from our node so far (the bytes of a reply
    // still being checked included).
    qint64 ReplyByteCount() const { return m_nReplyBytes; }
    // The reply time-out of the request in progress.
    int ReplyTimeoutMs() const;
    // What the reads since the port was opened showed of the line.
    Echo LineEcho() const { return m_echo; }

Q_SIGNALS:
    // A whole, sound reply to the request (its node, function, byte count,
    // length and CRC are right). Receivers may send the next request.
    void ReplyReceived(const QByteArray& reply);
    // The drive refused the request: the function it refused (without the
    // exception flag) and its exception code.
    void ExceptionReceived(int nFunction, int nCode);
    // One byte of a reply from our node was taken (the link supervision
    // counts them).
    void ReplyByteTaken();
    // The last attempt got no sound reply: nothing more is sent.
    void GaveUp();
    // The line went away, or the port is closed: nothing can be sent.
    void LineLost();

private:
    // The frame last put on the line, while a reply to it may still come.
    struct LineFrame
    {
        quint64 nId = 0;         // the request it was sent for
        QByteArray frame;        // as it went out
        QString strDevice;       // the device it went out on
        BYTE byNode = 0;         // what its reply looks like
        int nFunction = 0;
        int nLength = 0;
        int nUnanswered = 0;     // sends whose replies (sound, refused or spoiled) have not come
        qint64 nFirstSendMs = 0;
        qint64 nLastSendMs = 0;
        // 0 while no reply has come. Once one has, the replies to its other
        // sends are no longer expected from this time on.
        qint64 nExpiresMs = 0;
    };

    void startSendTimer(qint64 ms);
    void onSendDue();
    void onReplyTimeout();
    // The request in progress is no longer awaited; its frame stays listed.
    void abandonRequest();
    // The request was answered: it is done with.
    void finishRequest();
    // The last send got no sound reply (a spoiled one when bAnswered):
    // the frame goes out again when the line is quiet, or the link gives
    // up after the last attempt.
    void lastSendFailed(bool bAnswered);
    // How long the line must yet stay quiet before what came since the send
    // is taken as a spoiled reply to it; -1 when it is no reply at all.
    qint64 spoiledReplyAfter(qint64 now) const;
    // The frame of the request goes on the line: its reply is now awaited.
    void putOnLine(qint64 now);
    // How long a new request must wait for the listed frame (0: not at all).
    qint64 lineBusyFor(qint64 now);
    // When the listed frame can no longer be answered.
    qint64 lineFrameUntil() const;
    // The listed frame needs nothing more: a waiting request may go.
    void lineFree();
    // The device the port is, whatever name opened it.
    QString device();
    void takeByte(BYTE b);
    // Bytes kept back as the start of our echo that did not come whole:
    // they are data after all.
    void releaseHeldEcho();
    // The bytes received so far: the reply awaited so far (each of its
    // bytes is a sign of the link), and a sound reply ending with the last
    // byte, credited to the listed frame.
    void trackAwaitedReply();
    bool soundReplyEnd(int* pLength, bool* pException) const;
    void credit(int nLength, bool bException);
    void giveUp();
    void lineLost();
    // The reply time-out of a request of this many bytes with a reply of
    // that many, and the bare wire time of the two.
    int replyTimeoutMs(qsizetype nRequestBytes, int nReplyBytes) const;
    double wireMs(qsizetype nRequestBytes, int nReplyBytes) const;

    CMSComm& m_comm;
    int m_nNodeAddress = 1;
    int m_nReplyMarginMs = REPLY_MARGIN_MS;
    qint64 m_nReplyBytes = 0;

    QByteArray m_frame;          // request frame scheduled or awaiting its reply
    quint64 m_nRequestId = 0;    // that request (0: none)
    quint64 m_nLastRequestId = 0;
    int m_nExpectedFunction = 0;
    int m_nExpectedLength = 0;
    int m_nAttempt = 0;          // sends of m_frame so far, less one
    bool m_bAwaitingReply = false;
    bool m_bResendDue = false;        // the last send failed: again once the line is quiet
    bool m_bGiveUpWhenQuiet = false;  // the last attempt failed: no more sends
    std::unique_ptr<LinkTime> m_ownTime;
    LinkTime& m_time;                 // the link's time, in ms
    std::unique_ptr<LinkAlarm> m_sendTimer;   // the quiet line before a send, and after a reply's bytes
    std::unique_ptr<LinkAlarm> m_replyTimer;
    qint64 m_nQuietUntilMs = 0;       // nothing is sent before this
    qint64 m_nLastByteMs = -1;
    std::optional<LineFrame> m_line;
    // The device of the port, found again when it is opened anew.
    QString m_strDevice;
    quint64 m_nDeviceOpenCount = 0;
    // The echo of the frame last sent: what is known of the line, the bytes
    // of the echo kept back so far (-1: none expected).
    Echo m_echo = Echo::Unknown;
    quint64 m_nEchoOpenCount = 0;
    QByteArray m_echoFrame;
    int m_nEchoMatched = -1;
    bool m_bEchoSeen = false;
    // The bytes received since the last send or the last reply found, the
    // latest RX_BUFFER_SIZE of them; from m_nAwaitedStart on they may
    // still be the reply awaited.
    BYTE m_byRxBuf[RX_BUFFER_SIZE] = {};
    int m_nRxLen = 0;
    int m_nAwaitedStart = 0;
    // Our node and the request's function (or its refusal) came since the send.
    bool m_bReplyBegun = false;
};
