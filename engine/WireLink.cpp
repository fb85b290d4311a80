#include "engine/WireLink.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "engine/EchoFilter.h"
#include "engine/SystemLinkTime.h"
#include "platform/Crt.h"
#include "platform/MSComm.h"

namespace {

// What came since a send is kept up to this many bytes: the longest reply
// behind the echo of the longest frame, with stray bytes.
constexpr int RX_KEEP = 2 * FrameCodec::MAX_REPLY_LENGTH + 64;

const BYTE* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const BYTE*>(a.constData());
}

int sizeOf(const QByteArray& a)
{
    return static_cast<int>(a.size());
}

} // namespace

WireLink::WireLink(CMSComm& comm, LinkTime* time, QObject* parent)
    : QObject(parent)
    , m_comm(comm)
    , m_ownTime(time ? nullptr : std::make_unique<SystemLinkTime>())
    , m_time(time ? *time : *m_ownTime)
    , m_alarm(m_time.NewAlarm())
    , m_readTimer(REPLY_WAIT_MIN_MS, REPLY_WAIT_MAX_MS)
    , m_writeTimer(REPLY_WAIT_MIN_MS, REPLY_WAIT_MAX_MS)
{
    connect(m_alarm.get(), &LinkAlarm::Rang, this, &WireLink::step);
    connect(&m_comm, &CMSComm::OnComm, this, &WireLink::OnComm);
}

WireLink::~WireLink() = default;

void WireLink::SetReplyWaitMaxMs(int nMs)
{
    m_readTimer.SetCeiling(nMs);
    m_writeTimer.SetCeiling(nMs);
}

// ---------------------------------------------------------------- requests

bool WireLink::Send(const QByteArray& pdu)
{
    const QByteArray frame = FrameCodec::Frame(m_nNodeAddress, pdu);
    if (frame.isEmpty())
        return false;
    const qint64 now = m_time.NowMs();
    Request r;
    r.nId = ++m_nLastRequestId;
    r.frame = frame;
    r.shape = FrameCodec::ShapeOf(frame);
    r.nQuietFromMs = now;
    r.nEarliestMs = now + SEND_DELAY_MS;  // every request waits the quiet delay first
    m_req = r;
    step();
    return true;
}

void WireLink::Cancel()
{
    // The frame stays listed: a reply to it may still come, and is dropped.
    m_req.reset();
    m_alarm->Stop();
}

int WireLink::ReplyTimeoutMs() const
{
    if (!m_req)
        return 0;
    const RetransmissionTimer& timer =
        m_req->shape.function == FC_READ_HOLDING_REGISTERS ? m_readTimer : m_writeTimer;
    return timer.TimeoutMs() + static_cast<int>(std::ceil(wireMs(m_req->frame.size(), m_req->shape.length)));
}

RetransmissionTimer& WireLink::timerFor(const ReplyShape& shape)
{
    return shape.function == FC_READ_HOLDING_REGISTERS ? m_readTimer : m_writeTimer;
}

// ---------------------------------------------------------------- the steps

void WireLink::step()
{
    const qint64 now = m_time.NowMs();
    m_nWakeMs = -1;
    const quint64 before = m_req ? m_req->nId : 0;
    bool lost = false;
    if (m_req && m_req->bOnLine)
        judgeSend(now);
    const bool gaveUp = before != 0 && !m_req;
    if (m_req && !m_req->bOnLine) {
        trySend(now);
        lost = !m_req;
    }
    if (m_nWakeMs >= 0)
        m_alarm->SetAt(m_nWakeMs);
    else
        m_alarm->Stop();
    // The receivers may send the next request: nothing here is touched after.
    if (gaveUp)
        Q_EMIT GaveUp();
    else if (lost)
        Q_EMIT LineLost();
}

void WireLink::wake(qint64 at)
{
    m_nWakeMs = m_nWakeMs < 0 ? at : qMin(m_nWakeMs, at);
}

void WireLink::judgeSend(qint64 now)
{
    const Request& r = *m_req;
    // A reply from our node begun after our echo: it may still be coming,
    // or have come spoiled.
    const int from = echoEnd();
    const int n = sizeOf(m_rx);
    int begun = -1;
    for (int i = from; i + 1 < n; ++i) {
        if (FrameCodec::Read(bytesOf(m_rx) + i, n - i, r.shape) != FrameCodec::Reading::NotAReply) {
            begun = i;
            break;
        }
    }
    if (begun >= 0) {
        // Whole but spoiled once the line is quiet; short of its length,
        // cut short once the line has been quiet for longer (a pause inside
        // a reply is no cut). Its bytes keep the send waiting past its
        // time-out only for as long as such a pause.
        const bool whole =
            FrameCodec::Read(bytesOf(m_rx) + begun, n - begun, r.shape) != FrameCodec::Reading::Partial;
        const qint64 quietAt = m_nLastByteMs + (whole ? SEND_DELAY_MS : CUT_SHORT_QUIET_MS);
        const qint64 latest = r.nTimeoutAtMs + CUT_SHORT_QUIET_MS;
        if (now < quietAt && now < latest) {
            wake(qMin(quietAt, latest));
            return;
        }
        // The drive answered this send, spoiled: the request goes out again.
        ++m_line->nAnswers;
        heard(n - begun);
        sendFailed(now);
        return;
    }
    if (now < r.nTimeoutAtMs) {
        wake(r.nTimeoutAtMs);
        return;
    }
    // No answer in time: the drive may have become slower.
    timerFor(r.shape).Backoff();
    sendFailed(now);
}

void WireLink::sendFailed(qint64 now)
{
    Request& r = *m_req;
    r.bOnLine = false;
    if (r.nSends >= REPLY_ATTEMPTS) {
        m_req.reset();
        return;
    }
    r.nQuietFromMs = now;
    r.nEarliestMs = now;
}

void WireLink::trySend(qint64 now)
{
    Request& r = *m_req;
    // The frame before, while a reply to it may still come: its reply must
    // not be taken for this request's.
    if (m_line && m_line->nRequest != r.nId) {
        const qint64 until = lineFrameUntil(now);
        if (until <= now) {
            m_line.reset();
        } else if (!m_line->bAnswered && m_line->frame == r.frame) {
            // The same question again: a reply to either send answers it.
            m_line->nRequest = r.nId;
        } else {
            r.nQuietFromMs = until;
            wake(until);
            return;
        }
    }
    // The line quiet for the quiet delay. A line that never goes quiet is
    // waited for no longer than an answer is: the request goes out, and the
    // link gives up in time.
    const qint64 waitLimit = qMax(r.nEarliestMs, r.nQuietFromMs + timerFor(r.shape).TimeoutMs());
    const qint64 quietAt = qMax(r.nEarliestMs, m_nLastByteMs + SEND_DELAY_MS);
    if (now < quietAt && now < waitLimit) {
        wake(qMin(quietAt, waitLimit));
        return;
    }
    // Bytes that came and have not been handled yet (the program was held
    // up): the line is not quiet, and they are handled first.
    if (m_comm.BytesWaiting() > 0 && now < waitLimit) {
        wake(now + 1);
        return;
    }
    if (!m_comm.GetPortOpen() || !m_comm.SetOutput(r.frame)) {
        // The port was closed meanwhile: nothing can be sent.
        m_req.reset();
        return;
    }
    // On the line now, not at the next turn of the event loop. The time of
    // the send was taken before the frame was handed on: a program held up
    // in between never finds a reply sooner after its send than it came.
    m_comm.Flush();
    putOnLine(now);
}

void WireLink::putOnLine(qint64 now)
{
    Request& r = *m_req;
    if (!m_line || m_line->nRequest != r.nId) {
        LineFrame f;
        f.nRequest = r.nId;
        f.frame = r.frame;
        f.shape = r.shape;
        f.strDevice = device();
        f.nFirstSendMs = now;
        f.nLastSendMs = now;
        m_line = f;
    }
    LineFrame& f = *m_line;
    f.nLastSendMs = now;
    ++f.nSends;
    ++r.nSends;
    r.bOnLine = true;
    r.nTimeoutAtMs = now + timerFor(r.shape).TimeoutMs() +
                     static_cast<qint64>(std::ceil(wireMs(r.frame.size(), r.shape.length)));
    m_rx.clear();
    m_nEchoTaken = 0;
    // A line opened anew may be another adapter.
    if (m_comm.OpenCount() != m_nEchoOpenCount) {
        m_nEchoOpenCount = m_comm.OpenCount();
        m_echo = Echo::Unknown;
    }
    wake(r.nTimeoutAtMs);
}

qint64 WireLink::lineFrameUntil(qint64 now)
{
    Q_UNUSED(now);
    if (!m_line)
        return 0;
    const LineFrame& f = *m_line;
    if (f.strDevice != device() || f.nAnswers >= f.nSends)
        return 0;
    if (f.bAnswered)
        return f.nHoldUntilMs;
    // Given up or cut off: a reply may come for as long as the drive may
    // take to answer the last send.
    return f.nLastSendMs + m_readTimer.CeilingMs() + SEND_DELAY_MS +
           static_cast<qint64>(std::ceil(wireMs(f.frame.size(), f.shape.length)));
}

// ---------------------------------------------------------------- receiving

void WireLink::OnComm()
{
    const short event = m_comm.GetCommEvent();
    if (event == CMSComm::comEventLineLost) {
        // The device went away: nothing more can be sent.
        m_req.reset();
        m_alarm->Stop();
        Q_EMIT LineLost();
        return;
    }
    if (event != CMSComm::comEvReceive)
        return;
    const QByteArray input = m_comm.GetInput();
    const qint64 now = m_time.NowMs();
    for (char c : input)
        takeByte(static_cast<BYTE>(c), now);
    step();
}

void WireLink::takeByte(BYTE b, qint64 now)
{
    m_nLastByteMs = now;
    m_rx.append(static_cast<char>(b));
    if (m_rx.size() > RX_KEEP) {
        const int drop = sizeOf(m_rx) - RX_KEEP;
        m_rx.remove(0, drop);
        m_nEchoTaken = qMax(0, m_nEchoTaken - drop);
    }
    if (!m_line)
        return;
    if (m_line->strDevice != device()) {
        // The frame went out on another device: nothing here answers it.
        m_line.reset();
        return;
    }
    bool refusal = false;
    const int start = FrameCodec::AnswerEnding(bytesOf(m_rx), sizeOf(m_rx), m_line->shape, &refusal);
    if (start < m_nEchoTaken)
        return;
    if (!refusal && m_rx.size() - start == m_line->frame.size() && m_rx.mid(start) == m_line->frame) {
        // A single write's reply is a copy of its frame, as is its echo.
        // After another copy it is the reply; alone, it is the echo on a
        // line that echoes, and the reply is still to come.
        const auto before = EchoFilter::Leading(bytesOf(m_rx), start, m_line->frame);
        if (m_nEchoTaken == 0 && !(before && before->Sure()) && m_echo == Echo::Echoes) {
            m_nEchoTaken = sizeOf(m_rx);
            return;
        }
    }
    credit(start, refusal, now);
}

int WireLink::echoEnd() const
{
    int end = m_nEchoTaken;
    if (!m_line)
        return end;
    const auto copy = EchoFilter::Leading(bytesOf(m_rx), sizeOf(m_rx), m_line->frame);
    // A whole copy of our frame is our echo. On a line that may echo, so is
    // one begun or stopped short; on a line that does not, such bytes may
    // be the start of the drive's reply.
    if (copy && (copy->bWhole || (m_echo != Echo::Clean && (copy->bOpen || copy->Sure()))))
        end = qMax(end, copy->nEnd);
    return end;
}

void WireLink::credit(int nStart, bool bRefusal, qint64 now)
{
    LineFrame& f = *m_line;
    const QByteArray answer = m_rx.mid(nStart);
    // Whether the line echoes, as this frame shows: a copy of it came
    // before the answer. A lone copy of a single write shows nothing.
    const auto before = EchoFilter::Leading(bytesOf(m_rx), nStart, f.frame);
    const bool copyBefore = m_nEchoTaken > 0 || (before && before->Sure());
    if (copyBefore)
        m_echo = Echo::Echoes;
    else if (bRefusal || answer != f.frame)
        m_echo = Echo::Clean;
    m_rx.clear();
    m_nEchoTaken = 0;
    ++f.nAnswers;
    heard(sizeOf(answer));

    if (!m_req || m_req->nId != f.nRequest) {
        // A late reply to a frame answered, given up or cut off: dropped.
        if (f.nAnswers >= f.nSends)
            m_line.reset();
        return;
    }
    RetransmissionTimer& timer = timerFor(f.shape);
    const double wire = wireMs(f.frame.size(), sizeOf(answer));
    // Only the reply to a frame sent once tells how long the drive took.
    if (f.nSends == 1)
        timer.Sample(static_cast<double>(now - f.nLastSendMs) - wire);
    f.bAnswered = true;
    if (f.nAnswers < f.nSends) {
        // The request went out more than once and one answer came: it may
        // be the reply to any of its sends, and replies to the others may
        // follow. An answer that came within the drive's usual reply time
        // after the last send may still be an earlier send's: the last
        // send's then follows within that time. One that came later shows
        // the drive answering late: the others follow about as far apart as
        // the sends were.
        const double usual = timer.ReplyTimeMs() + wire;
        if (timer.Measured() && now - f.nLastSendMs <= usual)
            f.nHoldUntilMs = f.nLastSendMs + static_cast<qint64>(std::ceil(usual)) + SEND_DELAY_MS;
        else
            f.nHoldUntilMs = now + qMin<qint64>(f.nLastSendMs - f.nFirstSendMs, timer.CeilingMs()) +
                             REPLY_SPREAD_MS + static_cast<qint64>(std::ceil(wire));
    }
    if (f.nAnswers >= f.nSends)
        m_line.reset();
    m_req.reset();
    // The receivers may send the next request: nothing here is touched after.
    if (bRefusal)
        Q_EMIT ExceptionReceived(static_cast<BYTE>(answer.at(1)) & ~FC_EXCEPTION, static_cast<BYTE>(answer.at(2)));
    else
        Q_EMIT ReplyReceived(answer);
}

void WireLink::heard(int nBytes)
{
    m_nReplyBytes += nBytes;
    Q_EMIT DriveHeard(nBytes);
}

// ---------------------------------------------------------------- the line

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

double WireLink::wireMs(qsizetype nRequestBytes, int nReplyBytes) const
{
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    QString stopBits = QStringLiteral("1");
    CMSComm::ParseSettings(m_comm.GetSettings(), &baud, &parity, &dataBits, &stopBits);
    const double bitsPerChar = 1 + dataBits + (parity == 'N' ? 0 : 1) + crt::atof(stopBits);
    return static_cast<double>(nRequestBytes + nReplyBytes) * bitsPerChar * 1000.0 / qMax(baud, 1);
}
