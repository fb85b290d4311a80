#include "engine/WireLink.h"

#include <QFileInfo>
#include <QSerialPort>
#include <algorithm>
#include <cmath>

#include "platform/Crt.h"
#include "engine/SystemLinkTime.h"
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

WireLink::WireLink(CMSComm& comm, LinkTime* time, QObject* parent)
    : QObject(parent)
    , m_comm(comm)
    , m_ownTime(time ? nullptr : std::make_unique<SystemLinkTime>())
    , m_time(time ? *time : *m_ownTime)
    , m_sendTimer(m_time.NewAlarm())
    , m_replyTimer(m_time.NewAlarm())
{
    connect(m_sendTimer.get(), &LinkAlarm::Rang, this, &WireLink::onSendDue);
    connect(m_replyTimer.get(), &LinkAlarm::Rang, this, &WireLink::onReplyTimeout);
    connect(&m_comm, &CMSComm::OnComm, this, &WireLink::OnComm);
}

WireLink::~WireLink() = default;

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

void WireLink::startSendTimer(qint64 ms)
{
    m_sendTimer->SetAt(m_time.NowMs() + ms);
}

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

    abandonRequest();
    m_frame = frame;
    m_nRequestId = ++m_nLastRequestId;
    m_nExpectedFunction = static_cast<BYTE>(pdu.at(0));
    m_nExpectedLength = expectedLength;
    m_nAttempt = 0;
    startSendTimer(static_cast<int>(qMax<qint64>(SEND_DELAY_MS, m_nQuietUntilMs - m_time.NowMs())));
    return true;
}

void WireLink::onSendDue()
{
    // Bytes arrived meanwhile: the line must be quiet for the quiet delay
    // after the last of them.
    qint64 now = m_time.NowMs();
    if (now < m_nQuietUntilMs) {
        startSendTimer(static_cast<int>(m_nQuietUntilMs - now));
        return;
    }
    // Bytes that have come and not been handled yet (the event loop was
    // busy): the line is not quiet, and they are handled first.
    if (m_comm.BytesWaiting() > 0) {
        startSendTimer(1);
        return;
    }
    const quint64 request = m_nRequestId;
    // What was kept back as our echo and never came whole is data.
    releaseHeldEcho();
    if (m_frame.isEmpty() || m_nRequestId != request)
        return;
    if (m_bAwaitingReply && !m_bResendDue) {
        // The line went quiet after bytes came. A reply that arrived whole
        // but spoiled, or began and was cut short, answers the send; stray
        // bytes do not, and the reply is still awaited.
        const qint64 wait = spoiledReplyAfter(now);
        if (wait < 0)
            return;
        if (wait > 0) {
            startSendTimer(static_cast<int>(wait));
            return;
        }
        lastSendFailed(true);
    }
    if (m_bGiveUpWhenQuiet) {
        giveUp();
        return;
    }
    if (!m_bAwaitingReply) {
        // A new request waits while the frame before it may still be answered.
        if (const qint64 wait = lineBusyFor(now); wait > 0) {
            startSendTimer(static_cast<int>(wait));
            return;
        }
    }
    // The time of the send is taken before the frame is handed on: the
    // program may be held up between the two (a busy machine), and a reply
    // must never seem to have come sooner after the send than the line
    // could carry it.
    now = m_time.NowMs();
    if (!m_comm.GetPortOpen() || !m_comm.SetOutput(m_frame)) {
        // The port was closed meanwhile: nothing can be sent.
        lineLost();
        return;
    }
    // The frame goes on the line now, not at the next turn of the event loop.
    m_comm.Flush();
    putOnLine(now);
}

void WireLink::putOnLine(qint64 now)
{
    if (!m_line || m_line->nId != m_nRequestId) {
        LineFrame f;
        f.nId = m_nRequestId;
        f.frame = m_frame;
        f.strDevice = device();
        f.byNode = static_cast<BYTE>(m_frame.at(0));
        f.nFunction = m_nExpectedFunction;
        f.nLength = m_nExpectedLength;
        f.nFirstSendMs = now;
        m_line = f;
    }
    ++m_line->nUnanswered;
    m_line->nLastSendMs = now;
    m_nRxLen = 0;
    m_nAwaitedStart = 0;
    m_bReplyBegun = false;
    m_bAwaitingReply = true;
    m_bResendDue = false;
    // Our own frame may come back first. Only a read shows whether it
    // does: a write's echo looks like its reply.
    if (m_comm.OpenCount() != m_nEchoOpenCount) {
        m_nEchoOpenCount = m_comm.OpenCount();
        m_echo = Echo::Unknown;
    }
    m_echoFrame = m_frame;
    m_bEchoSeen = false;
    const bool mayEcho =
        m_echo == Echo::Echoes || (m_echo == Echo::Unknown && m_nExpectedFunction == FC_READ_HOLDING_REGISTERS);
    m_nEchoMatched = mayEcho ? 0 : -1;
    m_replyTimer->SetAt(m_time.NowMs() + ReplyTimeoutMs());
}

qint64 WireLink::lineBusyFor(qint64 now)
{
    if (!m_line)
        return 0;
    if (m_line->strDevice != device() || now >= lineFrameUntil()) {
        // Another device, or no reply can come any more.
        m_line.reset();
        return 0;
    }
    if (m_line->nExpiresMs == 0 && m_line->frame == m_frame) {
        // The same question again, not answered yet: a reply to either
        // send answers it.
        m_line->nId = m_nRequestId;
        m_line->nFirstSendMs = now;
        return 0;
    }
    return lineFrameUntil() - now;
}

qint64 WireLink::lineFrameUntil() const
{
    if (!m_line || m_line->nUnanswered <= 0)
        return 0;
    if (m_line->nExpiresMs != 0)
        return m_line->nExpiresMs;
    // The line quiet for as long as a reply may take after the last send.
    return qMax(m_line->nLastSendMs, m_nLastByteMs) + replyTimeoutMs(m_line->frame.size(), m_line->nLength);
}

void WireLink::lineFree()
{
    m_line.reset();
    if (!m_frame.isEmpty() && !m_bAwaitingReply)
        startSendTimer(static_cast<int>(qMax<qint64>(0, m_nQuietUntilMs - m_time.NowMs())));
}

QString WireLink::device()
{
    if (m_strDevice.isEmpty() || m_comm.OpenCount() != m_nDeviceOpenCount) {
        m_nDeviceOpenCount = m_comm.OpenCount();
        const QString name = m_comm.GetPortName();
        const QString canonical = QFileInfo(name).canonicalFilePath();
        m_strDevice = canonical.isEmpty() ? name : canonical;
    }
    return m_strDevice;
}

void WireLink::onReplyTimeout()
{
    if (!m_bAwaitingReply || m_bResendDue)
        return;
    // No reply: the frame goes out again once the line is quiet. A reply to
    // the send that timed out, should it still come, answers the request.
    lastSendFailed(false);
    startSendTimer(static_cast<int>(qMax<qint64>(0, m_nQuietUntilMs - m_time.NowMs())));
}

void WireLink::lastSendFailed(bool bAnswered)
{
    if (bAnswered && m_line && m_line->nId == m_nRequestId)
        m_line->nUnanswered = qMax(0, m_line->nUnanswered - 1);
    m_replyTimer->Stop();
    m_bResendDue = true;
    if (++m_nAttempt >= REPLY_ATTEMPTS)
        m_bGiveUpWhenQuiet = true;
}

qint64 WireLink::spoiledReplyAfter(qint64 now) const
{
    // Our node and the request's function (or its refusal) at the start of
    // what may still be the reply: it may be on its way yet.
    if (m_nRxLen - m_nAwaitedStart >= 2)
        return qMax<qint64>(0, m_nLastByteMs + CUT_SHORT_QUIET_MS - now);
    // As many bytes as the reply, whatever they are, or the start of a
    // reply that can no longer become it.
    if (m_nRxLen >= m_nExpectedLength || m_bReplyBegun)
        return 0;
    return -1;
}

void WireLink::abandonRequest()
{
    m_replyTimer->Stop();
    m_bAwaitingReply = false;
    m_bResendDue = false;
    m_bGiveUpWhenQuiet = false;
}

void WireLink::finishRequest()
{
    m_sendTimer->Stop();
    abandonRequest();
    m_frame.clear();
    m_nRequestId = 0;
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
    finishRequest();
}

int WireLink::ReplyTimeoutMs() const
{
    return replyTimeoutMs(m_frame.size(), m_nExpectedLength);
}

double WireLink::wireMs(qsizetype nRequestBytes, int nReplyBytes) const
{
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    QString stopBits = QStringLiteral("1");
    CMSComm::ParseSettings(m_comm.GetSettings(), &baud, &parity, &dataBits, &stopBits);
    const double bitsPerChar = 1 + dataBits + (parity == 'N' ? 0 : 1) + crt::atof(stopBits);
    return (nRequestBytes + nReplyBytes) * bitsPerChar * 1000.0 / qMax(baud, 1);
}

int WireLink::replyTimeoutMs(qsizetype nRequestBytes, int nReplyBytes) const
{
    return static_cast<int>(std::ceil(wireMs(nRequestBytes, nReplyBytes))) + qMax(m_nReplyMarginMs, 0);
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
    const qint64 now = m_time.NowMs();
    // A frame given up that can no longer be answered is forgotten before
    // this byte counts as a sign of the line.
    if (m_line && !(m_bAwaitingReply && m_line->nId == m_nRequestId) &&
        (now >= lineFrameUntil() || m_line->strDevice != device()))
        lineFree();
    m_nLastByteMs = now;
    // The line is not quiet: nothing is sent until it has been.
    m_nQuietUntilMs = qMax(m_nQuietUntilMs, now + SEND_DELAY_MS);
    if (m_nEchoMatched >= 0) {
        if (m_nEchoMatched < m_echoFrame.size() && b == static_cast<BYTE>(m_echoFrame.at(m_nEchoMatched))) {
            // Our own frame coming back: neither a reply nor a sign of the drive.
            if (++m_nEchoMatched == m_echoFrame.size()) {
                m_nEchoMatched = -1;
                m_bEchoSeen = true;
                m_echo = Echo::Echoes;
            } else if (m_bAwaitingReply && !m_sendTimer->IsSet()) {
                startSendTimer(SEND_DELAY_MS);
            }
            return;
        }
        releaseHeldEcho();
    }
    takeByte(b);
}

void WireLink::releaseHeldEcho()
{
    if (m_nEchoMatched < 0)
        return;
    const QByteArray held = m_echoFrame.left(m_nEchoMatched);
    m_nEchoMatched = -1;
    for (char c : held)
        takeByte(static_cast<BYTE>(c));
}

void WireLink::takeByte(BYTE b)
{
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
    if (m_line && soundReplyEnd(&length, &exception)) {
        credit(length, exception);
        return;
    }
    // Whether what came answers the send is decided once the line is quiet.
    if (m_bAwaitingReply && !m_sendTimer->IsSet())
        startSendTimer(SEND_DELAY_MS);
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
        if (m_nRxLen - m_nAwaitedStart >= 2)
            m_bReplyBegun = true;
        ++m_nReplyBytes;
        Q_EMIT ReplyByteTaken();
    }
}

bool WireLink::soundReplyEnd(int* pLength, bool* pException) const
{
    // The listed frame's reply, or refusal, ending with the byte just received.
    constexpr int EXCEPTION_LENGTH = 5;
    const LineFrame& f = *m_line;
    if (f.nUnanswered <= 0 && !(m_bAwaitingReply && f.nId == m_nRequestId))
        return false;
    if (m_nRxLen >= f.nLength &&
        checkReply(m_byRxBuf + m_nRxLen - f.nLength, f.nLength, f.byNode, f.nFunction, f.nLength) ==
            ReplyCheck::Reply) {
        *pLength = f.nLength;
        *pException = false;
        return true;
    }
    if (m_nRxLen >= EXCEPTION_LENGTH &&
        checkReply(m_byRxBuf + m_nRxLen - EXCEPTION_LENGTH, EXCEPTION_LENGTH, f.byNode, f.nFunction, f.nLength) ==
            ReplyCheck::Exception) {
        *pLength = EXCEPTION_LENGTH;
        *pException = true;
        return true;
    }
    return false;
}

void WireLink::credit(int nLength, bool bException)
{
    const qint64 now = m_time.NowMs();
    LineFrame& f = *m_line;
    // A reply complete before the last send could have been answered is
    // not its reply: an earlier send's, or, with no earlier send waiting,
    // a stray one of a frame forgotten.
    const bool beforeLastSend = now + 1 < f.nLastSendMs + wireMs(f.frame.size(), nLength);
    if (beforeLastSend && f.nUnanswered <= 1) {
        m_nRxLen = 0;
        m_nAwaitedStart = 0;
        return;
    }
    const QByteArray reply(reinterpret_cast<const char*>(m_byRxBuf + m_nRxLen - nLength), nLength);
    m_nRxLen = 0;
    m_nAwaitedStart = 0;
    f.nUnanswered = qMax(0, f.nUnanswered - 1);
    const bool awaited = m_bAwaitingReply && f.nId == m_nRequestId;
    if (f.nUnanswered > 0 && f.nExpiresMs == 0) {
        // The frame went out more than once and this reply may answer any
        // of those sends: the others' replies follow it about as far apart
        // as the sends were, if at all.
        f.nExpiresMs = now + (f.nLastSendMs - f.nFirstSendMs) + replyTimeoutMs(f.frame.size(), f.nLength);
    }
    if (!awaited) {
        // A late reply to a request given up: dropped. When it was the last
        // the frame waited for, the next request need not wait.
        if (f.nUnanswered == 0)
            lineFree();
        return;
    }
    if (f.nUnanswered == 0)
        m_line.reset();
    // A read answered without its frame coming back first: the line does
    // not echo.
    if (m_echo == Echo::Unknown && m_nExpectedFunction == FC_READ_HOLDING_REGISTERS && !m_bEchoSeen && !bException)
        m_echo = Echo::Clean;
    finishRequest();
    // The receivers may send the next request: nothing here is touched after.
    if (bException)
        Q_EMIT ExceptionReceived(static_cast<BYTE>(reply.at(1)) & ~FC_EXCEPTION, static_cast<BYTE>(reply.at(2)));
    else
        Q_EMIT ReplyReceived(reply);
}
