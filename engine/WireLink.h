#pragma once
// The Modbus RTU wire to one drive: frames a request (node address, the
// request's function and data, CRC), keeps one request on the line at a
// time, sends it once the line has been quiet for the quiet delay, checks
// the reply (node, function, byte count, length, CRC, exception replies),
// sends the request again after a reply time-out and gives up after the
// last attempt.
//
// A reply is found by its own shape, wherever it starts in what arrived:
// the expected number of bytes from our node, with the request's function
// and byte count and a sound CRC. Noise, a broken frame or the rest of
// another reply before it does not hide it, whether a silence parted them
// on the line or they arrived together.
//
// A reply is credited only to the request it answers. Drives answer in the
// order they are asked: a reply goes to the oldest frame on the line whose
// reply it can be (same node, function and length), and the frames sent
// before that one will not be answered any more. A frame whose reply has
// not come stays on the line when it is given up (its time-out, the owner
// cancelled it or sent another in its place, the link gave up, the port was
// closed and opened again), however late its reply comes: that reply is
// dropped, never taken for the reply of a frame sent after it. Once a frame
// sent more than once has had one reply, the replies to its other sends are
// expected only as far apart as the sends were; the line is held for them
// meanwhile. After a time-out or a cut-off the line is held as well, its
// bytes dropped, until the late reply has come or the line has been quiet
// for as long as a reply may take (every byte restarts the hold); nothing
// else goes out meanwhile.
//
// The owner builds the request (function code and data), says whom it is
// for (SetNodeAddress) and hears back through the signals. The line
// settings are those of the serial control the link uses; they set the
// wire time of a request and its reply, and with it the reply time-out.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "engine/EngineTypes.h"
#include "engine/PreciseSingleShot.h"

class CMSComm;

class WireLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int RX_BUFFER_SIZE = 200;     // the longest reply taken
    static constexpr int SEND_DELAY_MS = 20;       // quiet line before every request
    static constexpr int REPLY_ATTEMPTS = 3;       // sends of one request before giving up
    static constexpr int REPLY_MARGIN_MS = 250;    // reply time-out beyond the frames' wire time
    static constexpr int LINE_FRAMES = 16;         // frames kept on the line awaiting a reply, at most

    // The link talks through comm, which its owner opens and closes.
    explicit WireLink(CMSComm& comm, QObject* parent = nullptr);

    // CRC-16 of Modbus (table method) of nLength bytes; the low 16 bits of
    // nInit seed it (0xFFFF). The result holds the byte sent first (the
    // CRC's low byte) in its high half.
    static unsigned short Crc16(const BYTE* p, int nLength, unsigned nInit);

    // The node address requests go to and replies are taken from (1 to 247).
    void SetNodeAddress(int nNode) { m_nNodeAddress = nNode; }
    int NodeAddress() const { return m_nNodeAddress; }
    // How long a reply may be late beyond the wire time of the request and
    // the reply before the request goes out again.
    void SetReplyMarginMs(int nMs) { m_nReplyMarginMs = nMs; }
    int ReplyMarginMs() const { return m_nReplyMarginMs; }

    // Frames the request pdu (function code, then its data: 03 and 06 with
    // address and count or value, 16 with address, count, byte count and
    // values) for the node and sends it once the line is quiet, in place of
    // any request scheduled or awaiting its reply (a reply still awaited
    // is let pass as after its time-out). A request the same as the frame
    // last put on the line, still unanswered, asks the same question again:
    // a reply to either send answers it. False, with nothing changed, when
    // the node or the request is not one the link can send or whose reply
    // it can take.
    bool Send(const QByteArray& pdu);
    // Nothing more is sent or taken for the request in progress; a reply
    // it still awaits is let pass as after its time-out.
    void Cancel();

    // The serial control's event, and each byte it brings.
    void OnComm();
    void OnCommByte(BYTE b);

    // Bytes of replies taken from our node so far (the bytes of a reply
    // still being checked included).
    qint64 ReplyByteCount() const { return m_nReplyBytes; }
    // The reply time-out of the request in progress.
    int ReplyTimeoutMs() const;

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
    // The last attempt got no reply: nothing more is sent.
    void GaveUp();
    // The line went away, or the port is closed: nothing can be sent.
    void LineLost();

private:
    // A frame put on the line whose replies have not all come.
    struct LineFrame
    {
        quint64 nId = 0;         // the request it was sent for
        QByteArray frame;        // as it went out
        QString strPort;         // the port it went out on
        BYTE byNode = 0;         // what its reply looks like
        int nFunction = 0;
        int nLength = 0;
        int nUnanswered = 0;     // sends whose replies have not come
        qint64 nFirstSendMs = 0;
        qint64 nLastSendMs = 0;
        // 0 while no reply has come: its reply is awaited however late.
        // Once one has come, the replies to its other sends are no longer
        // expected from this time on.
        qint64 nExpiresMs = 0;
    };

    void onSendDue();
    void onReplyTimeout();
    // The reply awaited is no longer taken (its time-out, or the owner
    // gave the request up): it is followed as a late reply, and nothing is
    // sent until it has come or can no longer be expected.
    void letAwaitedReplyPass();
    // The frame of the request goes on the line: its reply is now awaited.
    void putOnLine(qint64 now);
    // Frames whose replies can no longer come: the replies to the other
    // sends of a frame answered long enough ago, and frames sent on
    // another port.
    void forgetFramesBeyondReply(qint64 now);
    LineFrame* lineFrame(quint64 nId);
    // The bytes received so far: the reply awaited so far (each of its
    // bytes is a sign of the link), and a sound reply ending with the last
    // byte, credited to the frame it answers.
    void trackAwaitedReply();
    int soundReplyEnd(qint64 now, int* pLength, bool* pException) const;
    void credit(int nFrame, int nLength, bool bException);
    // The replies to every send of the frame last put on the line have come.
    void allRepliesSeen();
    void giveUp();
    void lineLost();
    // The reply time-out of a request of this many bytes with a reply of
    // that many.
    int replyTimeoutMs(qsizetype nRequestBytes, int nReplyBytes) const;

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
    bool m_bGiveUpWhenQuiet = false;  // the last send timed out: no more sends
    PreciseSingleShot m_sendTimer;  // the quiet line before a send
    QTimer m_replyTimer;
    QElapsedTimer m_clock;          // the link's time, in ms
    qint64 m_nQuietUntilMs = 0;     // nothing is sent before this
    int m_nHoldMs = SEND_DELAY_MS;  // quiet the line needs after a byte
    // The frames on the line, oldest first, and the one put on it last
    // (whose late replies a hold waits for).
    QList<LineFrame> m_onLine;
    quint64 m_nLineId = 0;
    qint64 m_nLastSendMs = 0;
    // The bytes received since the last send or the last reply found, the
    // latest RX_BUFFER_SIZE of them; from m_nAwaitedStart on they may
    // still be the reply awaited.
    BYTE m_byRxBuf[RX_BUFFER_SIZE] = {};
    int m_nRxLen = 0;
    int m_nAwaitedStart = 0;
};
