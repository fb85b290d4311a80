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
    m_bGiveUpWhenQuiet = false;
    m_frame = frame;
    m_nRequestId = ++m_nLastRequestId;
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
    // Bytes arrived meanwhile: the line must be quiet for the whole hold
    // after the last of them.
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
    putOnLine(now);
    m_nHoldMs = SEND_DELAY_MS;
    m_nRxLen = 0;
    m_nAwaitedStart = 0;
    m_bAwaitingReply = true;
    m_replyTimer.start(ReplyTimeoutMs());
}

void WireLink::putOnLine(qint64 now)
{
    forgetFramesBeyondReply(now);
    LineFrame* sent = lineFrame(m_nRequestId);
    if (!sent && m_nAttempt == 0 && !m_onLine.isEmpty()) {
        // The same frame as the one last put on the line, not answered yet:
        // the same question again, which a reply to either send answers.
        LineFrame& last = m_onLine.last();
        if (last.nId == m_nLineId && last.frame == m_frame && last.nExpiresMs == 0 && last.nUnanswered > 0) {
            last.nId = m_nRequestId;
            last.nFirstSendMs = now;
            sent = &last;
        }
    }
    if (!sent) {
        if (m_onLine.size() >= LINE_FRAMES)
            m_onLine.removeFirst();  // its reply would have come before all the others'
        LineFrame f;
        f.nId = m_nRequestId;
        f.frame = m_frame;
        f.strPort = m_comm.GetPortName();
        f.byNode = static_cast<BYTE>(m_frame.at(0));
        f.nFunction = m_nExpectedFunction;
        f.nLength = m_nExpectedLength;
        f.nFirstSendMs = now;
        m_onLine.append(f);
        sent = &m_onLine.last();
    }
    ++sent->nUnanswered;
    sent->nLastSendMs = now;
    m_nLineId = m_nRequestId;
    m_nLastSendMs = now;
}

void WireLink::forgetFramesBeyondReply(qint64 now)
{
    const QString port = m_comm.GetPortName();
    m_onLine.removeIf([&](const LineFrame& f) {
        return f.nUnanswered <= 0 || (f.nExpiresMs != 0 && now >= f.nExpiresMs) || f.strPort != port;
    });
}

WireLink::LineFrame* WireLink::lineFrame(quint64 nId)
{
    for (LineFrame& f : m_onLine)
        if (f.nId == nId)
            return &f;
    return nullptr;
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
    // The reply may still come, late. The line is held, and what arrives
    // dropped, until that reply has come or the line has been quiet for as
    // long as a reply may take after the time-out (when the owner gave the
    // request up before its time-out, after the time-out it would have
    // had). Should it come later still, it is credited to its frame all
    // the same.
    m_nHoldMs = ReplyTimeoutMs();
    const qint64 timedOutAt = qMax(m_clock.elapsed(), m_nLastSendMs + m_nHoldMs);
    m_nQuietUntilMs = qMax(m_nQuietUntilMs, timedOutAt + m_nHoldMs);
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
    m_bGiveUpWhenQuiet = false;
    m_frame.clear();
    m_nRequestId = 0;
}

int WireLink::ReplyTimeoutMs() const
{
    return replyTimeoutMs(m_frame.size(), m_nExpectedLength);
}

int WireLink::replyTimeoutMs(qsizetype nRequestBytes, int nReplyBytes) const
{
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    QString stopBits = QStringLiteral("1");
    CMSComm::ParseSettings(m_comm.GetSettings(), &baud, &parity, &dataBits, &stopBits);
    const double bitsPerChar = 1 + dataBits + (parity == 'N' ? 0 : 1) + crt::atof(stopBits);
    const double wireMs = (nRequestBytes + nReplyBytes) * bitsPerChar * 1000.0 / qMax(baud, 1);
    return static_cast<int>(std::ceil(wireMs)) + qMax(m_nReplyMarginMs, 0);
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
    const qint64 now = m_clock.elapsed();
    // The line is not quiet: nothing is sent until it has been for the hold.
    m_nQuietUntilMs = qMax(m_nQuietUntilMs, now + m_nHoldMs);
    if (m_nRxLen == RX_BUFFER_SIZE) {
        // No reply is this long: the oldest byte cannot belong to one.
        std::copy(m_byRxBuf + 1, m_byRxBuf + RX_BUFFER_SIZE, m_byRxBuf);
        --m_nRxLen;
        m_nAwaitedStart = qMax(0, m_nAwaitedStart - 1);
    }
    m_byRxBuf[m_nRxLen++] = b;
    if (m_bAwaitingReply)
        trackAwaitedReply();
    int length = 0;
    bool exception = false;
    const int answered = soundReplyEnd(now, &length, &exception);
    if (answered >= 0)
        credit(answered, length, exception);
}

void WireLink::trackAwaitedReply()
{
    // Only the bytes of what may be the reply from our node count as signs
    // of the link: noise and another node's frames do not. Where the bytes
    // so far cannot begin the reply, it may begin at a later one.
    const BYTE node = static_cast<BYTE>(m_frame.at(0));
    while (m_nAwaitedStart < m_nRxLen &&
           checkReply(m_byRxBuf + m_nAwaitedStart, m_nRxLen - m_nAwaitedStart, node, m_nExpectedFunction,
                      m_nExpectedLength) == ReplyCheck::Bad)
        ++m_nAwaitedStart;
    if (m_nAwaitedStart < m_nRxLen) {
        ++m_nReplyBytes;
        Q_EMIT ReplyByteTaken();
    }
}

int WireLink::soundReplyEnd(qint64 now, int* pLength, bool* pException) const
{
    // The oldest frame on the line whose reply, or refusal, ends with the
    // byte just received.
    constexpr int EXCEPTION_LENGTH = 5;
    for (int i = 0; i < m_onLine.size(); ++i) {
        const LineFrame& f = m_onLine[i];
        if (f.nUnanswered <= 0 || (f.nExpiresMs != 0 && now >= f.nExpiresMs))
            continue;
        if (m_nRxLen >= f.nLength &&
            checkReply(m_byRxBuf + m_nRxLen - f.nLength, f.nLength, f.byNode, f.nFunction, f.nLength) ==
                ReplyCheck::Reply) {
            *pLength = f.nLength;
            *pException = false;
            return i;
        }
        if (m_nRxLen >= EXCEPTION_LENGTH &&
            checkReply(m_byRxBuf + m_nRxLen - EXCEPTION_LENGTH, EXCEPTION_LENGTH, f.byNode, f.nFunction,
                       f.nLength) == ReplyCheck::Exception) {
            *pLength = EXCEPTION_LENGTH;
            *pException = true;
            return i;
        }
    }
    return -1;
}

void WireLink::credit(int nFrame, int nLength, bool bException)
{
    const qint64 now = m_clock.elapsed();
    const QByteArray reply(reinterpret_cast<const char*>(m_byRxBuf + m_nRxLen - nLength), nLength);
    m_nRxLen = 0;
    m_nAwaitedStart = 0;
    // Frames sent before the one answered will not be answered now.
    m_onLine.remove(0, nFrame);
    LineFrame& f = m_onLine.first();
    --f.nUnanswered;
    const bool awaited = m_bAwaitingReply && f.nId == m_nRequestId;
    const bool lineFrame = f.nId == m_nLineId;
    const qint64 others = f.nUnanswered;
    if (others == 0) {
        m_onLine.removeFirst();
    } else if (f.nExpiresMs == 0) {
        // The frame went out more than once and this reply may answer any
        // of those sends: the others' replies follow it about as far apart
        // as the sends were, if at all.
        f.nExpiresMs = now + (f.nLastSendMs - f.nFirstSendMs) + replyTimeoutMs(f.frame.size(), f.nLength);
    }
    if (!awaited) {
        // A late reply, dropped. When it was the last the hold waited for,
        // the line only needs its quiet delay.
        if (lineFrame && others == 0)
            allRepliesSeen();
        return;
    }
    m_replyTimer.stop();
    m_bAwaitingReply = false;
    if (others > 0) {
        // Nothing else is sent until the replies to its other sends have
        // passed, or can no longer be expected.
        m_nHoldMs = ReplyTimeoutMs();
        m_nQuietUntilMs = qMax(m_nQuietUntilMs, m_onLine.first().nExpiresMs);
    }
    // The receivers may send the next request: nothing here is touched after.
    if (bException)
        Q_EMIT ExceptionReceived(static_cast<BYTE>(reply.at(1)) & ~FC_EXCEPTION, static_cast<BYTE>(reply.at(2)));
    else
        Q_EMIT ReplyReceived(reply);
}
