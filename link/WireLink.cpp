#include "link/WireLink.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "link/EchoFilter.h"
#include "link/SystemLinkTime.h"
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
    , m_writeTimer(REPLY_WAIT_MAX_MS, REPLY_WAIT_MAX_MS)
{
    connect(m_alarm.get(), &LinkAlarm::Rang, this, &WireLink::step);
    connect(&m_comm, &CMSComm::OnComm, this, &WireLink::OnComm);
}

WireLink::~WireLink() = default;

void WireLink::SetReplyWaitMaxMs(int nMs)
{
    m_readTimer.SetCeiling(nMs);
    // A write sent again is carried out again: it waits the whole of the
    // most a reply may take, whatever earlier writes took.
    m_writeTimer.SetCeiling(nMs);
    m_writeTimer.SetFloor(nMs);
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
    return m_req ? sendTimeoutMs(*m_req) : 0;
}

int WireLink::sendTimeoutMs(const Request& r) const
{
    return timerFor(r.shape).TimeoutMs() + wireCeilMs(r.frame, r.shape);
}

int WireLink::wireCeilMs(const QByteArray& frame, const ReplyShape& shape) const
{
    return static_cast<int>(std::ceil(wireMs(frame.size(), shape.length)));
}

const RetransmissionTimer& WireLink::timerFor(const ReplyShape& shape) const
{
    return shape.function == FC_READ_HOLDING_REGISTERS ? m_readTimer : m_writeTimer;
}

RetransmissionTimer& WireLink::timerFor(const ReplyShape& shape)
{
    return const_cast<RetransmissionTimer&>(std::as_const(*this).timerFor(shape));
}

// ---------------------------------------------------------------- the steps

void WireLink::step()
{
    const qint64 now = m_time.NowMs();

    m_nWakeMs = -1;
    bool gaveUp = false;
    bool lost = false;
    if (m_req && m_req->bOnLine) {
        switch (judgeSend(now)) {
        case Judged::Answered:
            // The receivers have had the answer and may have sent the next
            // request, which has set its own alarm.
            return;
        case Judged::GivenUp:
            gaveUp = true;
            break;
        case Judged::Waiting:
        case Judged::SendAgain:
            break;
        }
    }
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

WireLink::Judged WireLink::judgeSend(qint64 now)
{
    const Request& r = *m_req;
    // A reply from our node begun after our echo: it may still be coming,
    // or have come spoiled.
    const int from = echoEnd();
    const int n = sizeOf(m_rx);
    int begun = -1;
    for (int i = from; i + 1 < n; ++i) {
        const FrameCodec::Reading reading = FrameCodec::Read(bytesOf(m_rx) + i, n - i, r.shape);
        if (reading == FrameCodec::Reading::NotAReply)
            continue;
        if (reading != FrameCodec::Reading::Reply && reading != FrameCodec::Reading::Refusal) {
            // Our frame coming back behind more than stray bytes (another
            // node's frame): as many of its bytes as a reply has, and more,
            // are no reply spoiled.
            const int copy = EchoFilter::RunLength(bytesOf(m_rx) + i, n - i, r.frame);
            if (copy >= r.shape.length && copy > 0) {
                i += copy - 1;
                continue;
            }
        } else if (!echoCameBefore(r.frame, i)) {
            // Our whole frame behind other bytes that begins like an answer
            // is our echo (but for a single write, whose reply is such a
            // copy); cut short, it is on a line that may echo.
            const int copy = EchoFilter::RunLength(bytesOf(m_rx) + i, n - i, r.frame);
            if (copy == sizeOf(r.frame) && r.shape.function != FC_WRITE_SINGLE_REGISTER) {
                i += copy - 1;
                continue;
            }
            if (LineEcho() != Echo::Clean && ourFrameBegunAt(r.frame, i))
                break;
        }
        begun = i;
        break;
    }
    if (begun >= 0) {
        const FrameCodec::Reading reading = FrameCodec::Read(bytesOf(m_rx) + begun, n - begun, r.shape);
        if (reading == FrameCodec::Reading::Reply || reading == FrameCodec::Reading::Refusal) {
            // A sound answer that looked like the start of our own frame
            // coming back: on a line that does not echo it is the answer,
            // once the line is quiet (on a line that may echo, the start of
            // our frame with no echo of ours before it was passed over).
            if (now < m_nLastByteMs + SEND_DELAY_MS) {
                wake(m_nLastByteMs + SEND_DELAY_MS);
                return Judged::Waiting;
            }
            const int length =
                reading == FrameCodec::Reading::Reply ? r.shape.length : FrameCodec::EXCEPTION_LENGTH;
            for (size_t i = 0; i < m_frames.size(); ++i)
                if (m_frames[i].nRequest == r.nId) {
                    m_alarm->Stop();
                    credit(i, begun, length, reading == FrameCodec::Reading::Refusal, now);
                    return Judged::Answered;
                }
        }
        // Whole but spoiled once the line is quiet; short of its length,
        // cut short once the line has been quiet for longer (a pause inside
        // a reply is no cut). Its bytes keep the send waiting past its
        // time-out only for as long as such a pause.
        const bool whole = reading != FrameCodec::Reading::Partial;
        const qint64 quietAt = m_nLastByteMs + (whole ? SEND_DELAY_MS : CUT_SHORT_QUIET_MS);
        const qint64 latest = r.nTimeoutAtMs + CUT_SHORT_QUIET_MS;
        if (now < quietAt && now < latest) {
            wake(qMin(quietAt, latest));
            return Judged::Waiting;
        }
        // The drive answered this send, spoiled: the request goes out again.
        // Bytes that begin right after our echo are surely our node's reply
        // and answer the send; behind other bytes they may as well be
        // another node's that look like ours, and the send stays
        // unanswered, so that a reply to it that comes after all is never
        // taken for a later request's.
        heard(n - begun);
        const bool ours = begun == from;
        if (earlierSendUnanswered(m_nLastByteMs)) {
            // The reply to an earlier send, spoiled: the drive answers the
            // sends in turn, and the last one's answer is still to come,
            // up to the drive's present reply time after this one. Bytes
            // behind the spoiled reply may be its start, handed on with it
            // by an adapter that holds the rest: they are kept.
            if (ours)
                noteAnswer(*current(), now);
            waitOnAfterEarlierReply(now);
            int judged = n;
            if (whole) {
                const bool refusal = static_cast<BYTE>(m_rx.at(begun + 1)) == (r.shape.function | FC_EXCEPTION);
                judged = begun + (refusal ? FrameCodec::EXCEPTION_LENGTH : r.shape.length);
            }
            dropReceivedBefore(judged);
            wake(m_req->nTimeoutAtMs);
            return Judged::Waiting;
        }
        if (ours)
            noteAnswer(*current(), now);
        dropReceived();
        // Bytes behind other bytes leave the last send waiting for its
        // answer, as another node's frame does.
        if (!ours && r.nSends >= REPLY_ATTEMPTS && now < r.nTimeoutAtMs) {
            wake(r.nTimeoutAtMs);
            return Judged::Waiting;
        }
        return sendFailed(now);
    }
    // Bytes of the reply's length, whatever they begin with, then the quiet
    // line: the reply spoiled on its way (the line's turn-round spoils its
    // first bytes most), or another node's frame. The request goes out
    // again at once, but for its last send, which waits for a sound answer;
    // the send stays unanswered.
    // On a line that may echo, bytes that end with the start of our frame
    // are followed by the rest of our echo, held up on its way: the line
    // is not quiet yet.
    const bool echoBegun = LineEcho() != Echo::Clean && endsWithOurFrameBegun();
    // On a line that echoes, the reply comes after our echo: bytes before
    // it are another node's (our echo held up behind them by the adapter).
    const int foreign = foreignBytes(from);
    const bool echoAwaited = LineEcho() == Echo::Echoes && from == 0 && foreign == sizeOf(m_rx);
    if (!echoBegun && !echoAwaited && foreign >= r.shape.length) {
        const qint64 quietAt = m_nLastByteMs + SEND_DELAY_MS;
        if (now >= quietAt) {
            // While an earlier send is unanswered they may as well have
            // been its reply: the last send waits on.
            if (earlierSendUnanswered(m_nLastByteMs))
                waitOnAfterEarlierReply(now);
            else if (r.nSends < REPLY_ATTEMPTS)
                return sendFailed(now);
            dropReceived();
        } else if (quietAt < r.nTimeoutAtMs) {
            wake(quietAt);
            return Judged::Waiting;
        }
    }
    if (now < r.nTimeoutAtMs) {
        wake(r.nTimeoutAtMs);
        return Judged::Waiting;
    }
    // No answer in time: the drive may have become slower.
    timerFor(r.shape).Backoff();
    // Answers came, and no echo before them or since: the line has
    // stopped echoing.
    if (m_bAnswerBeforeEcho && !m_bSendEchoJudged && !echoCameBefore(r.frame, sizeOf(m_rx)))
        judgeEcho(false);
    return sendFailed(now);
}

bool WireLink::ourFrameBegunAt(const QByteArray& frame, int nFrom) const
{
    const qsizetype length = m_rx.size() - nFrom;
    return length > 0 && length < frame.size() && frame.startsWith(m_rx.mid(nFrom));
}

bool WireLink::endsWithOurFrameBegun() const
{
    const QByteArray& frame = m_req->frame;
    for (qsizetype k = qMin(m_rx.size(), frame.size() - 1); k >= 1; --k)
        if (m_rx.right(k) == frame.left(k))
            return true;
    return false;
}

int WireLink::foreignBytes(int from) const
{
    const QByteArray& frame = m_req->frame;
    const int n = sizeOf(m_rx);
    int count = 0;
    for (int i = from; i < n;) {
        // Our own frame coming back behind them is no part of them.
        const int copy = EchoFilter::RunLength(bytesOf(m_rx) + i, n - i, frame);
        if (copy >= EchoFilter::MIN_CUT) {
            i += copy;
            continue;
        }
        ++count;
        ++i;
    }
    return count;
}

void WireLink::waitOnAfterEarlierReply(qint64 now)
{
    // The drive answers the sends in turn: the last send's answer may come
    // up to the drive's present reply time after this one (as long as since
    // the first send, while no answer has come).
    const LineFrame& f = *current();
    const qint64 driveMs = f.nAnswers > 0 ? f.nDriveMs : qMin<qint64>(now - f.sendTimes.front(), mostDriveMs(f));
    const qint64 next = driveMs + roomFor(driveMs) + wireCeilMs(m_req->frame, m_req->shape);
    m_req->nTimeoutAtMs = qMax(m_req->nTimeoutAtMs, now + qMax<qint64>(sendTimeoutMs(*m_req), next));
}

bool WireLink::earlierSendUnanswered(qint64 atMs)
{
    const LineFrame* f = current();
    if (!f || f->nAnswers >= f->nSends - 1)
        return false;
    // The drive takes each send once it has answered the one before, and
    // answers it within the most a reply may take: the sends before the
    // last still unanswered are answered, in turn, within that each after
    // the latest answer (or the first send), and never before the send
    // before the last went out. Bytes that came later are no reply to any.
    const qint64 sent = f->sendTimes[size_t(f->nSends - 2)];
    const qint64 from = qMax(sent, f->nAnswers > 0 ? f->nLastAnswerMs : f->sendTimes.front());
    const qint64 unanswered = f->nSends - 1 - f->nAnswers;
    const qint64 wire = wireCeilMs(f->frame, f->shape);
    return atMs <= from + unanswered * (ReplyWaitMaxMs() + wire + roomFor(ReplyWaitMaxMs()));
}

void WireLink::dropReceived()
{
    m_rx.clear();
    m_bRxSinceSend = false;
    m_nEchoTaken = 0;
}

void WireLink::dropReceivedBefore(int nEnd)
{
    if (nEnd >= sizeOf(m_rx)) {
        dropReceived();
        return;
    }
    // What is left came since the send too.
    m_rx.remove(0, nEnd);
    m_nEchoTaken = 0;
}

WireLink::Judged WireLink::sendFailed(qint64 now)
{
    Request& r = *m_req;
    r.bOnLine = false;
    if (r.nSends >= REPLY_ATTEMPTS) {
        m_req.reset();
        return Judged::GivenUp;
    }
    r.nQuietFromMs = now;
    r.nEarliestMs = now;
    return Judged::SendAgain;
}

void WireLink::trySend(qint64 now)
{
    Request& r = *m_req;
    // A frame replies to which may still come holds back every request:
    // the drive answers one request after the other, so a request sent
    // meanwhile waits behind those replies, and its own reply or refusal
    // could be taken for one of theirs.
    forgetAnsweredFrames(now);
    r.bHeldBack = false;
    for (LineFrame& f : m_frames) {
        if (f.nRequest == r.nId)
            continue;
        if (!f.bAnswered && f.frame == r.frame && f.strDevice == device() &&
            f.shape.function == FC_READ_HOLDING_REGISTERS) {
            // The same question again: a reply to either send answers it.
            // A write asked again is carried out after it was asked: only
            // its own send's reply confirms it.
            f.nRequest = r.nId;
            continue;
        }
        r.bHeldBack = true;
        r.nQuietFromMs = frameUntil(f);
        wake(r.nQuietFromMs);
        return;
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
    LineFrame* f = current();
    if (!f) {
        LineFrame added;
        added.nRequest = r.nId;
        added.frame = r.frame;
        added.shape = r.shape;
        added.strDevice = device();
        m_frames.push_back(added);
        f = &m_frames.back();
    }
    f->sendTimes.push_back(now);
    ++f->nSends;
    ++r.nSends;
    r.bOnLine = true;
    // The last send waits the most a reply may take, whatever the drive
    // took before: the link never gives up on a drive that answers within it.
    r.nTimeoutAtMs = now + (r.nSends >= REPLY_ATTEMPTS ? qMax(sendTimeoutMs(r), ReplyWaitMaxMs() + wireCeilMs(r.frame, r.shape))
                                                      : sendTimeoutMs(r));
    m_rx.clear();
    m_bRxSinceSend = true;
    m_bSendEchoJudged = false;
    m_nEchoTaken = 0;
    m_bAnswerBeforeEcho = false;
    // A line opened anew may be another adapter.
    if (m_comm.OpenCount() != m_nEchoOpenCount) {
        m_nEchoOpenCount = m_comm.OpenCount();
        m_nEchoHistory = 0;
        m_nEchoJudged = 0;
    }
    wake(r.nTimeoutAtMs);
}

WireLink::LineFrame* WireLink::current()
{
    if (!m_req)
        return nullptr;
    for (LineFrame& f : m_frames)
        if (f.nRequest == m_req->nId)
            return &f;
    return nullptr;
}

qint64 WireLink::frameUntil(const LineFrame& f)
{
    if (f.strDevice != device() || f.nAnswers >= f.nSends)
        return 0;
    if (f.nAnswers == 0)
        return lateUntil(f);
    // The drive answers one send after the other: each send still
    // unanswered may be answered up to the drive's present reply time
    // after the answer before it, with room for its reply times to vary.
    const RetransmissionTimer& timer = timerFor(f.shape);
    // The drive's usual time covers how much its reply times vary (the
    // most a reply may take, until one has been measured).
    const double usual = timer.ReplyTimeMs() + wireMs(f.frame.size(), f.shape.length);
    const qint64 each = f.bAnswerBeforeEcho ? mostDriveMs(f)
                                            : qMax<qint64>(f.nDriveMs, static_cast<qint64>(std::ceil(usual)));
    const qint64 room = roomFor(each);
    // The drive takes each send once it has answered the one before, and
    // answers it within the most a reply may take: the last send's reply
    // comes within that for each send after it went out (the replies to
    // sends made while the port was closed never come at all).
    const qint64 wire = wireCeilMs(f.frame, f.shape);
    const qint64 latest = f.sendTimes.back() + f.nSends * (ReplyWaitMaxMs() + wire + room);
    const qint64 left = f.nSends - f.nAnswers;
    const qint64 until = qMin(latest, f.nLastAnswerMs + left * (each + room));
    if (f.bAnswered)
        return until;
    // Its request was cut off or given up with a send unanswered: the
    // drive may have turned slower since it last answered (nothing has
    // measured it since), and answers each send left within the most a
    // reply may take, in turn, once it took the last one.
    const qint64 most = ReplyWaitMaxMs() + wire + roomFor(ReplyWaitMaxMs());
    return qMax(until, qMax(f.sendTimes.back(), f.nLastAnswerMs) + left * most);
}

qint64 WireLink::mostDriveMs(const LineFrame& f) const
{
    // A drive answers each request within the most a reply may take after
    // it took it: an answer later than that after a send it can have
    // answered waited behind the replies to earlier sends, and tells no
    // longer reply time.
    return ReplyWaitMaxMs() + wireCeilMs(f.frame, f.shape);
}

qint64 WireLink::roomFor(qint64 nReplyMs)
{
    // A drive's reply times vary from one request to the next by a share
    // of themselves (a quarter covers most drives' jitter).
    return qMax<qint64>(REPLY_SPREAD_MS, nReplyMs / 4);
}

qint64 WireLink::lateUntil(const LineFrame& f) const
{
    // Twice the most a reply may take (LATE_REPLY_MAX_MS as the link is set
    // up); a drive that queues what it reads while busy answers each send
    // of the frame in turn, each within the most a reply may take after
    // the one before.
    const qint64 wire = wireCeilMs(f.frame, f.shape);
    const qint64 queued = f.sendTimes.front() + f.nSends * (ReplyWaitMaxMs() + wire + roomFor(ReplyWaitMaxMs()));
    return qMax(queued, f.sendTimes.back() + 2 * ReplyWaitMaxMs() + SEND_DELAY_MS + wire);
}

void WireLink::noteAnswer(LineFrame& f, qint64 now)
{
    ++f.nAnswers;
    // The first answer may be the first send's: the drive may now take as
    // long as since then. Later answers come one reply time apart.
    const qint64 took = f.nFirstAnswerMs < 0 ? now - f.sendTimes.front() : now - f.nLastAnswerMs;
    f.nDriveMs = qMin<qint64>(qMax(f.nDriveMs, took), mostDriveMs(f));
    if (f.nFirstAnswerMs < 0)
        f.nFirstAnswerMs = now;
    f.nLastAnswerMs = now;
    if (f.nSends > 1 && f.nAnswers == f.nSends) {
        // Every send answered, each once and in turn: the first answer was
        // the first send's, and tells how long the drive took.
        timerFor(f.shape).Sample(static_cast<double>(f.nFirstAnswerMs - f.sendTimes.front()) -
                                 wireMs(f.frame.size(), f.shape.length));
    }
}

void WireLink::forgetAnsweredFrames(qint64 now)
{
    const quint64 awaited = m_req ? m_req->nId : 0;
    std::erase_if(m_frames, [&](const LineFrame& f) { return f.nRequest != awaited && frameUntil(f) <= now; });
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
        m_bRxSinceSend = false;
        m_nEchoTaken = qMax(0, m_nEchoTaken - drop);
    }
    // Our frame come back whole before anything else shows the line
    // echoes, as soon as it has. A single write's copy may as well be its
    // reply, and a block write's reply is the start of its frame: those
    // are judged with the answer.
    if (m_bRxSinceSend && !m_bSendEchoJudged) {
        if (const LineFrame* f = current(); f && f->shape.function != FC_WRITE_SINGLE_REGISTER) {
            const auto copy = EchoFilter::Leading(bytesOf(m_rx), sizeOf(m_rx), f->frame);
            if (copy && copy->bWhole) {
                judgeEcho(true);
                m_bSendEchoJudged = true;
            }
        }
    }
    // The newest frame first: the request on the line.
    for (size_t i = m_frames.size(); i-- > 0;) {
        const LineFrame& f = m_frames[i];
        if (f.strDevice != device())
            continue;
        bool refusal = false;
        const int start = FrameCodec::AnswerEnding(bytesOf(m_rx), sizeOf(m_rx), f.shape, &refusal);
        if (start < m_nEchoTaken)
            continue;
        const int length = sizeOf(m_rx) - start;
        if (m_bRxSinceSend && !refusal) {
            const auto copy = EchoFilter::Leading(bytesOf(m_rx), sizeOf(m_rx), f.frame);
            if (length == f.frame.size() && m_rx.mid(start) == f.frame) {
                // A single write's reply is a copy of its frame, as is its
                // echo. After another copy it is the reply; alone, it is the
                // echo on a line that echoes, and the reply is still to come.
                // The copy before it: whole, or stopped short right where
                // this one begins (bytes of another frame that happen to
                // begin like ours are no copy).
                const auto before = EchoFilter::Leading(bytesOf(m_rx), start, f.frame);
                const bool copyBefore = before && (before->bWhole || (before->Sure() && before->nEnd == start));
                if (m_nEchoTaken == 0 && !copyBefore && LineEcho() == Echo::Echoes) {
                    m_nEchoTaken = sizeOf(m_rx);
                    return;
                }
            } else if ((copy && copy->nStart <= start && copy->nEnd == sizeOf(m_rx)) ||
                       (ourFrameBegunAt(f.frame, start) && !echoCameBefore(f.frame, start))) {
                // Bytes of our own frame coming back that look like a reply
                // (behind another node's frame too): never taken for one
                // here (the line decides once quiet).
                return;
            }
        }
        if (m_req && f.nRequest == m_req->nId && m_bRxSinceSend && LineEcho() == Echo::Echoes &&
            !echoCameBefore(f.frame, start)) {
            // On a line that echoes, the reply to the last send comes after
            // its echo: an answer before it is an earlier send's, held up on
            // its way (an adapter that hands bytes on in lumps), or, after a
            // frame sent once, no answer of ours. An earlier send's answers
            // the same question; how soon the last send's answer comes after
            // it, it does not tell.
            if (f.nSends > 1) {
                m_frames[i].bAnswerBeforeEcho = true;
                m_bSendEchoJudged = true;
                credit(i, start, length, refusal, now);
                return;
            }
            m_bAnswerBeforeEcho = true;
            m_rx.remove(start, length);
            return;
        }
        credit(i, start, length, refusal, now);
        return;
    }
}

bool WireLink::echoCameBefore(const QByteArray& frame, int nEnd) const
{
    if (m_nEchoTaken > 0)
        return true;
    // At the start after stray bytes, or behind another node's frame: whole
    // (its first bytes may be missing), or enough of its start.
    const int size = sizeOf(frame);
    for (int i = 0; i < nEnd; ++i) {
        if (EchoFilter::RunLength(bytesOf(m_rx) + i, nEnd - i, frame) >= EchoFilter::MIN_CUT)
            return true;
        for (int j = 1; j <= EchoFilter::MAX_MISSING && j < size; ++j)
            if (EchoFilter::RunLength(bytesOf(m_rx) + i, nEnd - i, frame, j) == size - j)
                return true;
    }
    return false;
}

int WireLink::echoEnd()
{
    int end = m_nEchoTaken;
    const LineFrame* f = current();
    if (!f || !m_bRxSinceSend)
        return end;
    const auto copy = EchoFilter::Leading(bytesOf(m_rx), sizeOf(m_rx), f->frame);
    // A whole copy of our frame is our echo. On a line that may echo, so is
    // one begun or stopped short; on a line that does not, such bytes may
    // be the start of the drive's reply.
    if (copy && (copy->bWhole || (LineEcho() != Echo::Clean && (copy->bOpen || copy->Sure()))))
        end = qMax(end, copy->nEnd);
    return end;
}

void WireLink::judgeEcho(bool bEchoed)
{
    m_nEchoHistory = ((m_nEchoHistory << 1) | (bEchoed ? 1u : 0u)) & ((1u << ECHO_HISTORY) - 1);
    m_nEchoJudged = qMin(m_nEchoJudged + 1, ECHO_HISTORY);
}

WireLink::Echo WireLink::LineEcho() const
{
    if (m_nEchoHistory != 0)
        return Echo::Echoes;
    return m_nEchoJudged > 0 ? Echo::Clean : Echo::Unknown;
}

void WireLink::credit(size_t nFrame, int nStart, int nLength, bool bRefusal, qint64 now)
{
    LineFrame& f = m_frames[nFrame];
    const QByteArray answer = m_rx.mid(nStart, nLength);
    const bool awaited = m_req && m_req->nId == f.nRequest;
    // Whether the line echoes, as the first answer after a send shows: a
    // copy of the frame came before it. A lone copy of a single write
    // shows nothing, nor does one after an earlier send still unanswered
    // (the drive's reply to that send, spoiled or not, is such a copy).
    if (awaited && m_bRxSinceSend && !m_bSendEchoJudged && f.nAnswers >= f.nSends - 1) {
        // Our whole frame anywhere before it (behind another node's frame
        // too), or its start stopped short right where the answer begins,
        // shows the echo; other bytes before it (another node's frame that
        // begins like ours) leave the line unjudged.
        const auto before = EchoFilter::Leading(bytesOf(m_rx), nStart, f.frame);
        const bool copyBefore = before && (before->bWhole || (before->Sure() && before->nEnd == nStart));
        if (m_nEchoTaken > 0 || copyBefore || m_rx.left(nStart).contains(f.frame))
            judgeEcho(true);
        else if (nStart == 0 && (bRefusal || answer != f.frame))
            judgeEcho(false);
    }
    if (awaited)
        m_bSendEchoJudged = true;
    if (awaited || !m_bRxSinceSend) {
        m_bRxSinceSend = false;
        m_rx.clear();
        m_nEchoTaken = 0;
    } else {
        // A late reply to an earlier frame, among what came since the send:
        // the rest is still looked at for our echo, and only what comes
        // after our echo answers a single write on a line that echoes.
        m_rx.remove(nStart, nLength);
    }
    const bool sentOnce = f.nSends == 1;
    const qint64 lastSendMs = f.sendTimes.back();
    noteAnswer(f, now);
    heard(sizeOf(answer));

    if (!awaited) {
        // A late reply to a frame answered, given up or cut off: dropped.
        if (f.nAnswers >= f.nSends)
            m_frames.erase(m_frames.begin() + static_cast<std::ptrdiff_t>(nFrame));
        return;
    }
    // Only the reply to a frame sent once tells at once how long the drive
    // took.
    if (sentOnce)
        timerFor(f.shape).Sample(static_cast<double>(now - lastSendMs) - wireMs(f.frame.size(), sizeOf(answer)));
    f.bAnswered = true;
    // Sent more than once, the frame stays listed while replies to its
    // other sends may still come.
    if (f.nAnswers >= f.nSends)
        m_frames.erase(m_frames.begin() + static_cast<std::ptrdiff_t>(nFrame));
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
