#pragma once
// The Modbus RTU wire to one drive: frames a request (node address, the
// request's function and data, CRC), keeps one request on the line at a
// time, sends it once the line has been quiet for the quiet delay, checks
// the reply (node, function, byte count, length, CRC, exception replies),
// sends the request again after a reply time-out and gives up after the
// last attempt.
//
// A reply is credited only to the request it answers. After a time-out the
// reply may still come: the line is held, its bytes dropped, until it has
// come or can no longer be expected (every byte no reply takes restarts the
// hold); a request sent more than once holds the line after its reply until
// the replies to its other sends have passed. Nothing else goes out
// meanwhile, so a late reply is never taken for the reply to the request
// sent after it.
//
// The owner builds the request (function code and data), says whom it is
// for (SetNodeAddress) and hears back through the signals. The line
// settings are those of the serial control the link uses; they set the
// wire time of a request and its reply, and with it the reply time-out.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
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
    // is let pass as after its time-out). False, with nothing changed, when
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
    void onSendDue();
    void onReplyTimeout();
    // The reply awaited is no longer taken (its time-out, or the owner
    // gave the request up): it is followed as a late reply, and nothing is
    // sent until it has come or can no longer be expected.
    void letAwaitedReplyPass();
    // A byte no reply takes: the line is not quiet, and it may belong to a
    // late reply to the frame last sent.
    void onLineByte(BYTE b);
    // The replies to every send of the frame last sent have come.
    void allRepliesSeen();
    void giveUp();
    void lineLost();
    void discardReply();
    void replyComplete(bool bException);

    CMSComm& m_comm;
    int m_nNodeAddress = 1;
    int m_nReplyMarginMs = REPLY_MARGIN_MS;
    qint64 m_nReplyBytes = 0;

    QByteArray m_frame;          // request frame scheduled or awaiting its reply
    int m_nExpectedFunction = 0;
    int m_nExpectedLength = 0;
    int m_nAttempt = 0;          // sends of m_frame so far, less one
    bool m_bAwaitingReply = false;
    bool m_bDiscarding = false;
    bool m_bGiveUpWhenQuiet = false;  // the last send timed out: no more sends
    PreciseSingleShot m_sendTimer;  // the quiet line before a send
    QTimer m_replyTimer;
    QElapsedTimer m_clock;          // the link's time, in ms
    qint64 m_nQuietUntilMs = 0;     // nothing is sent before this
    int m_nHoldMs = SEND_DELAY_MS;  // quiet the line needs after a byte no reply took
    // The reply being assembled.
    BYTE m_byRxBuf[RX_BUFFER_SIZE] = {};
    int m_nRxLen = 0;
    // The frame last put on the line: what its replies look like, when it
    // went out, and how many of its sends have had no reply yet.
    BYTE m_byLineNode = 0;
    int m_nLineFunction = 0;
    int m_nLineLength = 0;
    qint64 m_nFirstSendMs = 0;
    qint64 m_nLastSendMs = 0;
    int m_nUnanswered = 0;
    // A late reply to it, assembled while the line is held.
    BYTE m_byLateBuf[RX_BUFFER_SIZE] = {};
    int m_nLateLen = 0;
    bool m_bLateBad = false;     // bytes that are no such reply came: the hold runs its full time
};
