#include "engine/WireLink.h"

#include <QSerialPort>
#include <algorithm>
#include <cmath>

#include "platform/Crt.h"
#include "platform/MSComm.h"

namespace {

// CRC-16 of Modbus by the table method: for each byte the high table gives
// the new high register, the low table the new low register.
struct CrcTables
{
    BYTE hi[256];
    BYTE lo[256];
    constexpr CrcTables()
        : hi()
        , lo()
    {
        for (int i = 0; i < 256; ++i) {
            unsigned crc = static_cast<unsigned>(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
            hi[i] = static_cast<BYTE>(crc & 0xFF);
            lo[i] = static_cast<BYTE>(crc >> 8);
        }
    }
};
constexpr CrcTables CRC_TABLES;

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
        const unsigned short crc = WireLink::Crc16(buf, len - 2, 0xFFFF);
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

// The length of the reply to the request pdu, or 0 when the link does not
// send such a request or cannot take its reply.
int replyLength(const QByteArray& pdu)
{
    if (pdu.size() < 5)
        return 0;
    const auto byte = [&](int i) { return static_cast<BYTE>(pdu.at(i)); };
    const int word = byte(3) * 256 + byte(4);  // count, or the value of a single write
    switch (byte(0)) {
    case FC_READ_HOLDING_REGISTERS:
        if (pdu.size() != 5 || word < 1 || 2 * word + 5 > WireLink::RX_BUFFER_SIZE)
            return 0;
        return 2 * word + 5;
    case FC_WRITE_SINGLE_REGISTER:
        return pdu.size() == 5 ? 8 : 0;
    case FC_WRITE_MULTIPLE_REGISTERS:
        if (word < 1 || pdu.size() < 6 || byte(5) != 2 * word || pdu.size() != 6 + 2 * word)
            return 0;
        return 8;
    default:
        return 0;
    }
}

} // namespace

WireLink::WireLink(CMSComm& comm, QObject* parent)
    : QObject(parent)
    , m_comm(comm)
{
    m_clock.start();
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &PreciseSingleShot::timeout, this, &WireLink::onSendDue);
    connect(&m_replyTimer, &QTimer::timeout, this, &WireLink::onReplyTimeout);
    connect(&m_comm, &CMSComm::OnComm, this, &WireLink::OnComm);
}

unsigned short WireLink::Crc16(const BYTE* p, int nLength, unsigned nInit)
{
    BYTE hi = static_cast<BYTE>((nInit >> 8) & 0xFF);
    BYTE lo = static_cast<BYTE>(nInit & 0xFF);
    for (int i = 0; i < nLength; ++i) {
        const BYTE index = hi ^ p[i];
        hi = lo ^ CRC_TABLES.hi[index];
        lo = CRC_TABLES.lo[index];
    }
    return static_cast<unsigned short>((hi << 8) | lo);
}

// ---------------------------------------------------------------- sending

bool WireLink::Send(const QByteArray& pdu)
{
    const int expectedLength = replyLength(pdu);
    if (m_nNodeAddress < 1 || m_nNodeAddress > 247 || expectedLength == 0)
        return false;
    QByteArray frame;
    frame.reserve(pdu.size() + 3);
    frame.append(static_cast<char>(m_nNodeAddress));
    frame.append(pdu);
    const unsigned short crc =
        Crc16(reinterpret_cast<const BYTE*>(frame.constData()), static_cast<int>(frame.size()), 0xFFFF);
    frame.append(static_cast<char>(crc >> 8));
    frame.append(static_cast<char>(crc & 0xFF));

    letAwaitedReplyPass();
    m_bDiscarding = false;
    m_bGiveUpWhenQuiet = false;
    m_frame = frame;
    m_nExpectedFunction = static_cast<BYTE>(pdu.at(0));
    m_nExpectedLength = expectedLength;
    m_nAttempt = 0;
    // The quiet delay, or what is left of a hold after a late reply.
    m_sendTimer.start(static_cast<int>(qMax<qint64>(SEND_DELAY_MS, m_nQuietUntilMs - m_clock.elapsed())));
    return true;
}

void WireLink::onSendDue()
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
        giveUp();
        return;
    }
    if (!m_comm.GetPortOpen() || !m_comm.SetOutput(m_frame)) {
        // The port was closed meanwhile: nothing can be sent.
        lineLost();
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
    m_replyTimer.start(ReplyTimeoutMs());
}

void WireLink::onReplyTimeout()
{
    if (!m_bAwaitingReply)
        return;
    // The frame goes out again once its reply has passed, or can no longer
    // be expected.
    letAwaitedReplyPass();
    if (++m_nAttempt >= REPLY_ATTEMPTS)
        m_bGiveUpWhenQuiet = true;
    m_sendTimer.start(m_nHoldMs);
}

void WireLink::letAwaitedReplyPass()
{
    if (!m_bAwaitingReply)
        return;
    m_replyTimer.stop();
    m_bAwaitingReply = false;
    // The reply may still come, late. It is let pass: the line is held,
    // discarding what arrives, until that reply has come or the line has
    // been quiet for as long as a reply may take after the time-out (when
    // the owner gave the request up before its time-out, after the time-out
    // it would have had). What has come of it so far is followed on.
    m_nLateLen = m_bDiscarding ? 0 : m_nRxLen;
    std::copy(m_byRxBuf, m_byRxBuf + m_nLateLen, m_byLateBuf);
    m_bLateBad = m_bDiscarding;
    m_nHoldMs = ReplyTimeoutMs();
    const qint64 timedOutAt = qMax(m_clock.elapsed(), m_nLastSendMs + m_nHoldMs);
    m_nQuietUntilMs = qMax(m_nQuietUntilMs, timedOutAt + m_nHoldMs);
}

void WireLink::onLineByte(BYTE b)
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

void WireLink::allRepliesSeen()
{
    // Nothing more is expected: the line only needs its quiet delay.
    m_nHoldMs = SEND_DELAY_MS;
    m_nQuietUntilMs = m_clock.elapsed() + SEND_DELAY_MS;
    if (m_sendTimer.isActive())
        m_sendTimer.start(SEND_DELAY_MS);
}

void WireLink::giveUp()
{
    Cancel();
    Q_EMIT GaveUp();
}

void WireLink::lineLost()
{
    Cancel();
    Q_EMIT LineLost();
}

void WireLink::Cancel()
{
    m_sendTimer.stop();
    letAwaitedReplyPass();
    m_bDiscarding = false;
    m_bGiveUpWhenQuiet = false;
    m_frame.clear();
}

void WireLink::discardReply()
{
    // The rest of this reply is ignored; the request goes out again when the
    // reply time-out expires.
    m_bDiscarding = true;
}

int WireLink::ReplyTimeoutMs() const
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

void WireLink::replyComplete(bool bException)
{
    m_replyTimer.stop();
    m_bAwaitingReply = false;
    if (--m_nUnanswered > 0) {
        // The frame went out more than once and this reply may answer any of
        // those sends: the others' replies may still come. The line is held
        // until they have passed, or until they can no longer be expected
        // (they follow this one about as far apart as the sends were),
        // before anything else is sent.
        m_nHoldMs = ReplyTimeoutMs();
        m_nQuietUntilMs = m_clock.elapsed() + (m_nLastSendMs - m_nFirstSendMs) + m_nHoldMs;
    }
    // The receivers may send the next request: nothing here is touched after.
    if (bException)
        Q_EMIT ExceptionReceived(m_byRxBuf[1] & ~FC_EXCEPTION, m_byRxBuf[2]);
    else
        Q_EMIT ReplyReceived(QByteArray(reinterpret_cast<const char*>(m_byRxBuf), m_nRxLen));
}

// ---------------------------------------------------------------- receiving

void WireLink::OnComm()
{
    const short event = m_comm.GetCommEvent();
    if (event == CMSComm::comEventLineLost) {
        // The device went away: nothing more can be sent.
        lineLost();
        return;
    }
    if (event != CMSComm::comEvReceive)
        return;
    const QByteArray input = m_comm.GetInput();
    for (char c : input)
        OnCommByte(static_cast<BYTE>(c));
}

void WireLink::OnCommByte(BYTE b)
{
    // Bytes that no request awaits, or that follow a reply already found
    // bad, never reach the reply buffer. Only the bytes of a reply from our
    // node count as signs of the link: noise and another node's frames do not.
    if (!m_bAwaitingReply || m_bDiscarding) {
        onLineByte(b);
        return;
    }
    if (m_nRxLen >= RX_BUFFER_SIZE) {
        discardReply();
        return;
    }
    m_byRxBuf[m_nRxLen++] = b;
    const ReplyCheck check = checkReply(m_byRxBuf, m_nRxLen, m_byLineNode, m_nLineFunction, m_nLineLength);
    if (check == ReplyCheck::Bad) {
        discardReply();
        return;
    }
    ++m_nReplyBytes;
    Q_EMIT ReplyByteTaken();
    if (check != ReplyCheck::Incomplete)
        replyComplete(check == ReplyCheck::Exception);
}
