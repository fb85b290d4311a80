#include "link/WireLink.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "link/EchoFilter.h"
#include "link/ReplyReading.h"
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

// The 16-bit word at byte i of the frame.
quint16 wordAt(const QByteArray& frame, int i)
{
    return static_cast<quint16>((static_cast<BYTE>(frame.at(i)) << 8) | static_cast<BYTE>(frame.at(i + 1)));
}

// The node and register a single write frame names.
quint32 registerKey(const QByteArray& frame)
{
    return (static_cast<quint32>(static_cast<BYTE>(frame.at(0))) << 16) + wordAt(frame, 2);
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
    if (r.shape.function == FC_WRITE_SINGLE_REGISTER) {
        const auto last = m_lastWritten.constFind(registerKey(frame));
        r.bWrittenBefore = last != m_lastWritten.constEnd() && *last == wordAt(frame, 4);
    }
    m_req = r;
    m_readBack.reset();
    step();
    return true;
}

void WireLink::Cancel()
{
    // The frame stays listed: a reply to it may still come, and is dropped.
    m_req.reset();
    m_readBack.reset();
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

qint64 WireLink::mostReplyMs(const QByteArray& frame, const ReplyShape& shape) const
{
    return ReplyWaitMaxMs() + wireCeilMs(frame, shape) + REPLY_ROOM_MS;
}

double WireLink::usualTimeMs(const ReplyShape& shape) const
{
    // Until a reply of its kind has been measured, the other kind's: the
    // same drive on the same line.
    const double usual = timerFor(shape).ReplyTimeMs();
    if (usual >= 0)
        return usual;
    return (&timerFor(shape) == &m_readTimer ? m_writeTimer : m_readTimer).ReplyTimeMs();
}

SendWindows::Times WireLink::timesOf(const QByteArray& frame, const ReplyShape& shape) const
{
    return timesOf(frame, shape, usualTimeMs(shape));
}

SendWindows::Times WireLink::timesOf(const QByteArray& frame, const ReplyShape& shape, double usual) const
{
    SendWindows::Times t;
    // The drive's usual time, and a quarter of it as room: it is a guess.
    t.usualMs = usual < 0 ? -1 : static_cast<qint64>(std::ceil(usual + wireMs(frame.size(), shape.length)));
    t.usualRoomMs = usual < 0 ? 0 : static_cast<qint64>(std::ceil(usual / 4));
    t.clockRoomMs = CLOCK_ROOM_MS;
    t.mostMs = mostReplyMs(frame, shape);
    t.lateMs = 2 * ReplyWaitMaxMs() + SEND_DELAY_MS + wireCeilMs(frame, shape);
    // Nothing measured yet: the least a send waits is what a prompt drive takes.
    t.promptMs = REPLY_WAIT_MIN_MS + wireCeilMs(frame, shape);
    return t;
}

SendWindows::Times WireLink::timesOf(const LineFrame& f) const
{
    return timesOf(f.frame, f.shape);
}

int WireLink::answering(const LineFrame& f, qint64 atMs, bool bLastMay) const
{
    return f.sends.Answering(atMs, timesOf(f), bLastMay);
}

bool WireLink::earlierMayAnswer(const LineFrame& f, qint64 atMs) const
{
    return f.sends.EarlierHolding(atMs, timesOf(f)) >= 0;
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
    QByteArray done;
    if (m_req && !m_req->bOnLine) {
        done = writeAnsweredLate();
        if (done.isEmpty()) {
            trySend(now);
            lost = !m_req;
        }
    }
    if (m_nWakeMs >= 0)
        m_alarm->SetAt(m_nWakeMs);
    else
        m_alarm->Stop();
    // The receivers may send the next request: nothing here is touched after.
    if (!done.isEmpty())
        handOn(done);
    else if (gaveUp)
        Q_EMIT GaveUp();
    else if (lost)
        Q_EMIT LineLost();
}

QByteArray WireLink::writeAnsweredLate()
{
    const QByteArray reply = m_readBack ? m_readBack->Write().lateReply : m_req->lateReply;
    if (!reply.isEmpty()) {
        m_req.reset();
        m_readBack.reset();
    }
    return reply;
}

void WireLink::wake(qint64 at)
{
    m_nWakeMs = m_nWakeMs < 0 ? at : qMin(m_nWakeMs, at);
}

ReplyReading WireLink::readingOf(const LineFrame& f) const
{
    ReplyReading::Context c;
    c.frame = f.frame;
    c.shape = f.shape;
    c.bSinceSend = m_bRxSinceSend;
    c.bMayEcho = m_echo != Echo::Clean;
    c.bEchoes = m_echo == Echo::Echoes;
    return ReplyReading(m_rx, c);
}

WireLink::Judged WireLink::judgeSend(qint64 now)
{
    LineFrame* f = current();
    if (!f)
        return sendFailed(now);
    // Bytes wait to be read (the program was held up): no time runs out,
    // nor does the line go quiet, before they are judged. An answer known
    // by its last byte is taken all the same.
    bool refusal = false;
    if (m_comm.BytesWaiting() > 0 && FrameCodec::AnswerEnding(bytesOf(m_rx), sizeOf(m_rx), f->shape, &refusal) < 0) {
        wake(now + 1);
        return Judged::Waiting;
    }
    if (m_req->nHeldAtMs >= 0) {
        // No answer behind the one held: it was the request's own.
        if (now >= m_req->nHeldUntilMs && m_req->bHeldOurs) {
            const int send = answering(*f, m_req->nHeldAtMs, true);
            m_alarm->Stop();
            const QByteArray held = m_req->held;
            credit(*f, qMax(send, 0), held, -1, m_req->bHeldRefusal, m_req->nHeldAtMs);
            return Judged::Answered;
        }
        // Nor when it may as well be the other read's, of other registers:
        // the read goes out again (a drive busy with the other send throws
        // it away). Its time-out has come. A send answered so is none the
        // drive left unanswered: it counts not towards giving the read up.
        if (now >= m_req->nHeldUntilMs) {
            if (m_req->shape.function == FC_READ_HOLDING_REGISTERS)
                --m_req->nSends;
            releaseHeld(*f);
        } else
            wake(m_req->nHeldUntilMs);
    }
    const ReplyReading reading = readingOf(*f);
    if (const std::optional<ReplyReading::Piece> answer = reading.LastAnswer())
        return judgeAnswer(*f, reading, *answer, now, true);
    if (const ReplyReading::Piece* reply = reading.Reply()) {
        if (reply->kind == ReplyReading::Kind::Answer)
            return judgeAnswer(*f, reading, *reply, now, false);
        return judgeSpoiled(*f, reading, now);
    }
    const Judged judged = judgeForeign(*f, reading, now);
    if (judged != Judged::Waiting || now < m_req->nTimeoutAtMs) {
        if (judged != Judged::Waiting)
            return judged;
        // A single write's lone copy on a line that echoes, and its reply
        // due by the drive's usual time: the read goes out now, and the
        // write, should it go out again, waits its whole time-out still.
        const qint64 due = writeReplyDueMs(*f);
        if (due >= 0 && now >= due && now >= m_nLastByteMs + SEND_DELAY_MS && startReadBack(readingOf(*f), now))
            return Judged::SendAgain;
        wake(due > now ? qMin(due, m_req->nTimeoutAtMs) : m_req->nTimeoutAtMs);
        return judged;
    }
    // No answer in time: the drive may have become slower.
    timerFor(m_req->shape).Backoff();
    m_req->bTimedOut = true;
    bool readAgain = false;
    if (m_readBack && m_bRxSinceSend) {
        bool echoStopped = false;
        readAgain = m_readBack->Unanswered(m_rx, m_readBack->Write().nSends >= REPLY_ATTEMPTS, m_req->nSends == 1,
                                           &echoStopped) == ReadBack::Verdict::ReadAgain;
        if (echoStopped)
            judgeEcho(false);
    }
    if (startReadBack(readingOf(*f), now))
        return Judged::SendAgain;
    return sendFailed(now, readAgain);
}

qint64 WireLink::writeReplyDueMs(const LineFrame& f) const
{
    // Not on the last send: given up, the write would be given up before
    // its reply can no longer come.
    const Request& r = *m_req;
    if (m_readBack || r.shape.function != FC_WRITE_SINGLE_REGISTER || m_echo != Echo::Echoes ||
        r.nSends >= REPLY_ATTEMPTS)
        return -1;
    // The drive's usual time for writes, or for reads when that is longer:
    // writes are few, and a drive turned slow since the last shows it in
    // the reads' time.
    if (!m_readTimer.Measured())
        return -1;
    const SendWindows::Times t =
        timesOf(f.frame, f.shape, qMax(usualTimeMs(f.shape), m_readTimer.ReplyTimeMs()));
    return t.UsualEndMs(r.nSentMs) + SEND_DELAY_MS;
}

int WireLink::loneCopyEnd(const ReplyReading& reading) const
{
    if (m_readBack || m_req->shape.function != FC_WRITE_SINGLE_REGISTER || m_echo != Echo::Echoes || !m_bRxSinceSend)
        return -1;
    return ReadBack::LoneCopyEnd(reading);
}

bool WireLink::startReadBack(const ReplyReading& reading, qint64 now)
{
    const Request& r = *m_req;
    const int copyEnd = loneCopyEnd(reading);
    if (copyEnd < 0)
        return false;
    Request read;
    read.nId = ++m_nLastRequestId;
    read.frame = ReadBack::ReadOf(r.frame);
    read.shape = FrameCodec::ShapeOf(read.frame);
    read.nQuietFromMs = now;
    read.nEarliestMs = now;
    Request write = r;
    write.bOnLine = false;
    write.bTimedOut = true;  // it goes out again only once its time-out is over
    m_readBack.emplace(write, cameAt(copyEnd), read.nId);
    m_req = read;
    return true;
}

WireLink::Judged WireLink::judgeAnswer(LineFrame& f, const ReplyReading& reading, const ReplyReading::Piece& answer,
                                       qint64 now, bool bLast)
{
    const qint64 at = cameAt(answer.end);
    const qint64 quietAt = m_nLastByteMs + SEND_DELAY_MS;
    bool lastMay = true;
    if (beforeOurEcho(reading, answer.start)) {
        // The reply to the last send comes after its echo: this one answers
        // an earlier send (held up on its way), or is none of ours. Unless
        // no copy of our frame comes at all by the time it was due: the
        // echo has stopped, and the line is judged clean at this send.
        if (answering(f, at, false) >= 0) {
            lastMay = false;
        } else if (now < quietAt || (now < echoDueMs() && !reading.EchoWithin(answer.end, sizeOf(m_rx)))) {
            wake(now < quietAt ? quietAt : echoDueMs());
            return Judged::Waiting;
        } else if (reading.EchoWithin(answer.end, sizeOf(m_rx))) {
            dropReceivedAt(answer.start, answer.end - answer.start);
            wake(now);
            return Judged::Waiting;
        } else {
            judgeEcho(false);
            m_bSendEchoJudged = true;
        }
    } else if (!bLast && now < quietAt) {
        // An answer is known by its last byte. Any other (bytes behind it,
        // or bytes that may be our own frame coming back) waits: the line
        // decides once it is quiet.
        wake(quietAt);
        return Judged::Waiting;
    }
    if (lastMay && holdAsLateReply(f, answer, at)) {
        wake(now);
        return Judged::Waiting;
    }
    const int send = answering(f, at, lastMay);
    if (send < 0) {
        dropReceivedAt(answer.start, answer.end - answer.start);
        wake(now);
        return Judged::Waiting;
    }
    m_alarm->Stop();
    credit(f, send, m_rx.mid(answer.start, answer.end - answer.start), answer.start, answer.refusal, at);
    return Judged::Answered;
}

bool WireLink::beforeOurEcho(const ReplyReading& reading, int nStart) const
{
    return m_echo == Echo::Echoes && m_bRxSinceSend && !reading.EchoBefore(nStart);
}

WireLink::Judged WireLink::judgeSpoiled(LineFrame& f, const ReplyReading& reading, qint64 now)
{
    Request& r = *m_req;
    const ReplyReading::Piece& reply = *reading.Reply();
    // Whole but spoiled once the line is quiet; short of its length, cut
    // short once the line has been quiet for longer (a pause inside a
    // reply is no cut). Its bytes keep the send waiting past its time-out
    // only for as long as such a pause.
    const bool whole = reply.kind == ReplyReading::Kind::Spoiled;
    const qint64 quietAt = m_nLastByteMs + (whole ? SEND_DELAY_MS : CUT_SHORT_QUIET_MS);
    const qint64 latest = r.nTimeoutAtMs + CUT_SHORT_QUIET_MS;
    if (now < quietAt && now < latest) {
        wake(qMin(quietAt, latest));
        return Judged::Waiting;
    }
    const int n = sizeOf(m_rx);
    const qint64 at = cameAt(whole ? reply.end : n);
    heard(n - reply.start);
    const int judged = whole ? reply.end : n;
    // Bytes that begin right after our echo (or at the start) are surely
    // our node's reply: the drive answered a send, spoiled. Behind other
    // bytes they may as well be another node's, and answer no send, so
    // that a reply to it that comes after all is never taken for a later
    // request's.
    if (reading.ReplyRightAfterEcho()) {
        // Behind an answer held, the drive's reply to the request: the one
        // held was the late reply to another frame's send.
        releaseHeld(f);
        // The read after a single write's lone copy answered, spoiled, with
        // no copy of its frame before it: the line echoes no more. The
        // write, should it go out again, is told by its reply.
        if (m_readBack && m_echo == Echo::Echoes && m_bRxSinceSend &&
            ReadBack::SpoiledShowsEchoStopped(reading, reply.start))
            judgeEcho(false);
        // On a line that echoes, bytes before our echo answer an earlier send.
        const bool lastMay = !beforeOurEcho(reading, reply.start);
        // It tells nothing: an earlier send still unanswered whose window
        // holds it takes it before the last (no reply in the drive's usual
        // time of the last send ends that send, nor the request with it).
        const int earlier = f.sends.EarlierHolding(at, timesOf(f));
        const int send = earlier >= 0 ? earlier : answering(f, at, lastMay);
        if (send >= 0 && send + 1 < f.sends.Count()) {
            // An earlier send's reply: the last send's answer is still to
            // come. Bytes behind it may be its start, handed on with it by
            // an adapter that holds the rest: they are kept.
            f.sends.Answer(send, at, timesOf(f));
            measure(f, f.shape.length);
            return waitOnFor(reading, judged, at);
        }
        if (send >= 0) {
            f.sends.Answer(send, at, timesOf(f));
            measure(f, f.shape.length);
        }
        dropReceived();
        // The read after a single write's lone copy goes out again: its
        // reply, spoiled, tells nothing of the write.
        return sendFailed(now, true);
    }
    if (earlierMayAnswer(f, at))
        return waitOnFor(reading, judged, at);
    // On its last send they leave it waiting for its answer, as another
    // node's frame does.
    if (r.nSends >= REPLY_ATTEMPTS && now < r.nTimeoutAtMs)
        return waitOnFor(reading, judged);
    dropReceived();
    // The read after a single write's lone copy goes out again itself:
    // bytes that may be another node's tell nothing of the write.
    return sendFailed(now, true);
}

WireLink::Judged WireLink::judgeForeign(LineFrame& f, const ReplyReading& reading, qint64 now)
{
    Request& r = *m_req;
    // Bytes of the reply's length, whatever they begin with, then the quiet
    // line: the reply spoiled on its way (the line's turn-round spoils its
    // first bytes most), or another node's frame. The request goes out
    // again at once, but for its last send, which waits for a sound answer;
    // the send stays unanswered. Another node's whole frame leaves it
    // waiting on. On a line that may echo, bytes that end
    // with the start of our frame are followed by the rest of our echo,
    // held up on its way: the line is not quiet yet. On a line that echoes
    // the reply comes after our echo: bytes before it are another node's
    // (our echo held up behind them by the adapter).
    const int foreign = reading.ForeignBytes();
    const bool echoBegun = m_echo != Echo::Clean && reading.EndsWithOurFrameBegun();
    const bool echoAwaited = m_echo == Echo::Echoes && !reading.EchoBefore(sizeOf(m_rx));
    if (echoBegun || echoAwaited || foreign < r.shape.length)
        return Judged::Waiting;
    const qint64 quietAt = m_nLastByteMs + SEND_DELAY_MS;
    if (now < quietAt) {
        if (quietAt < r.nTimeoutAtMs)
            wake(quietAt);
        return Judged::Waiting;
    }
    // Another node's whole frame (its CRC right) is no reply of ours
    // spoiled: the drive has yet to answer, and the send waits on. Behind a
    // single write's lone copy on a line that echoes they tell nothing of
    // the write: the copy may be its reply, and the read of its register
    // tells once due.
    if (loneCopyEnd(reading) >= 0)
        return Judged::Waiting;
    const int echoEnd = reading.EchoEndBefore(sizeOf(m_rx));
    if (FrameCodec::WholeFrame(bytesOf(m_rx) + echoEnd, sizeOf(m_rx) - echoEnd)) {
        dropJudged(reading, sizeOf(m_rx));
        return Judged::Waiting;
    }
    // While an earlier send is unanswered they may as well have been its
    // reply: the last send waits on.
    if (earlierMayAnswer(f, m_nLastByteMs)) {
        waitOn(m_nLastByteMs);
    } else if (r.nSends < REPLY_ATTEMPTS) {
        dropReceived();
        return sendFailed(now);
    }
    dropJudged(reading, sizeOf(m_rx));
    return Judged::Waiting;
}

WireLink::Judged WireLink::waitOnFor(const ReplyReading& reading, int nJudged, qint64 atMs)
{
    if (atMs >= 0)
        waitOn(atMs);
    dropJudged(reading, nJudged);
    wake(m_req->nTimeoutAtMs);
    return Judged::Waiting;
}

void WireLink::waitOn(qint64 atMs)
{
    // The drive took the last send at the latest when it answered the one
    // before: its answer may come as long after that as a send waits (the
    // most a reply may take, for the last send).
    Request& r = *m_req;
    const qint64 wait = r.nSends >= REPLY_ATTEMPTS ? mostReplyMs(r.frame, r.shape) : sendTimeoutMs(r);
    r.nTimeoutAtMs = qMax(r.nTimeoutAtMs, atMs + wait);
}

void WireLink::dropReceived()
{
    m_rx.clear();
    m_rxAt.clear();
    m_bRxSinceSend = false;
    m_nRxSilent = 0;
}

void WireLink::dropReceivedBefore(int nEnd)
{
    if (nEnd >= sizeOf(m_rx)) {
        dropReceived();
        return;
    }
    // What is left came since the send too.
    m_rx.remove(0, nEnd);
    m_rxAt.erase(m_rxAt.begin(), m_rxAt.begin() + nEnd);
}

void WireLink::dropJudged(const ReplyReading& reading, int nEnd)
{
    // Our echo stays: a single write's copy that comes after it is its reply.
    const int echoEnd = reading.EchoEndBefore(nEnd);
    if (echoEnd == 0)
        dropReceivedBefore(nEnd);
    else
        dropReceivedAt(echoEnd, nEnd - echoEnd);
}

void WireLink::dropReceivedAt(int nStart, int nLength)
{
    m_rx.remove(nStart, nLength);
    m_rxAt.erase(m_rxAt.begin() + nStart, m_rxAt.begin() + nStart + nLength);
}

qint64 WireLink::cameAt(int nEnd) const
{
    return nEnd > 0 && size_t(nEnd) <= m_rxAt.size() ? m_rxAt[size_t(nEnd - 1)] : m_nLastByteMs;
}

WireLink::Judged WireLink::sendFailed(qint64 now, bool bReadAgain)
{
    qint64 earliest = now;
    if (m_readBack && !(bReadAgain && m_req->nSends < REPLY_ATTEMPTS)) {
        // The read told nothing: the write goes out again, once its reply
        // can no longer come.
        m_req = m_readBack->Write();
        m_readBack.reset();
        earliest = qMax(now, m_req->nTimeoutAtMs);
    }
    Request& r = *m_req;
    r.bOnLine = false;
    if (r.nSends >= REPLY_ATTEMPTS) {
        m_req.reset();
        return Judged::GivenUp;
    }
    r.nQuietFromMs = now;
    r.nEarliestMs = earliest;
    return Judged::SendAgain;
}

void WireLink::trySend(qint64 now)
{
    Request& r = *m_req;
    // A listed frame holds back every request: the drive answers one
    // request after the other, so a request sent meanwhile waits behind
    // those replies, and its own reply or refusal could be taken for one
    // of theirs.
    // Bytes that came while the master was silent, all that is kept,
    // judged once the line is quiet.
    const qint64 quietMs = m_nLastByteMs + SEND_DELAY_MS;
    if (!m_rx.isEmpty() && m_nRxSilent >= sizeOf(m_rx) && now >= quietMs)
        lookForLateAnswer(now, true);
    // Our node's sound frame that came while the master was silent and no
    // listed frame took: the reply to a send the link forgot, or took as
    // answered (a single write whose echo, begun just then, was taken for
    // its reply). The drive works through sends the link does not know of.
    if (m_nRxSilent > 0 && now >= quietMs && frameFromEnds(r.shape.node, qMin(m_nRxSilent, sizeOf(m_rx)))) {
        m_nUnownedAnswerMs = m_nLastByteMs;
        dropReceived();
    }
    forgetFrames(now);
    r.bHeldBack = false;
    for (LineFrame& f : m_frames) {
        // The read back goes out while the write it is for waits.
        if (f.nRequest == r.nId || (m_readBack && f.nRequest == m_readBack->Write().nId))
            continue;
        const qint64 holdUntil = listedUntil(f);
        if (!f.bAnswered && f.frame == r.frame && f.shape.function == FC_READ_HOLDING_REGISTERS) {
            // The same question again: a reply to any of its sends answers
            // it. A write asked again is carried out after it was asked:
            // only its own send's reply confirms it.
            f.nRequest = r.nId;
            continue;
        }
        if (holdUntil <= now)
            continue;
        r.bHeldBack = true;
        r.nQuietFromMs = holdUntil;
        wake(!m_rx.isEmpty() && now < quietMs ? qMin(quietMs, holdUntil) : holdUntil);
        return;
    }
    // The drive, answering sends the link does not know of, may have more
    // of them to answer: the request waits until it had its usual time for
    // the next (a reply to one of them could be taken for the request's),
    // for no longer than a reply may take (the master is not silent while
    // the drive works through a long queue).
    if (m_nUnownedAnswerMs >= 0) {
        const SendWindows::Times t = timesOf(r.frame, r.shape);
        if (r.nUnownedHeldFromMs < 0)
            r.nUnownedHeldFromMs = now;
        const qint64 until = qMin(r.nUnownedHeldFromMs + t.mostMs,
                                  t.usualMs < 0 ? m_nUnownedAnswerMs + t.mostMs : t.UsualEndMs(m_nUnownedAnswerMs));
        if (now < until) {
            r.bHeldBack = true;
            r.nQuietFromMs = until;
            wake(until);
            return;
        }
        m_nUnownedAnswerMs = -1;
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
    f->sends.Sent(now, r.bTimedOut);
    noteWritten(r.frame);
    r.bTimedOut = false;
    ++r.nSends;
    r.bOnLine = true;
    r.nSentMs = now;
    // The last send waits the most a reply may take, whatever the drive
    // took before: the link never gives up on a drive that answers within it.
    r.nTimeoutAtMs = now + (r.nSends >= REPLY_ATTEMPTS ? qMax<qint64>(sendTimeoutMs(r), mostReplyMs(r.frame, r.shape))
                                                      : sendTimeoutMs(r));
    // The read back waits at least as long as the write's lone copy took,
    // and a quarter more: had the copy been the write's reply, the drive
    // takes that long now.
    if (m_readBack) {
        const qint64 copyMs = m_readBack->CopyAtMs() - m_readBack->Write().nSentMs;
        r.nTimeoutAtMs = qMax(r.nTimeoutAtMs, now + copyMs + copyMs / 4 + wireCeilMs(r.frame, r.shape));
    }
    m_rx.clear();
    m_rxAt.clear();
    m_bRxSinceSend = true;
    m_nRxSilent = 0;
    m_bSendEchoJudged = false;
    // A line opened anew may be another adapter.
    if (m_comm.OpenCount() != m_nEchoOpenCount) {
        m_nEchoOpenCount = m_comm.OpenCount();
        m_echo = Echo::Unknown;
        m_nEchoDelayMs = 0;
    }
    wake(r.nTimeoutAtMs);
}

void WireLink::noteWritten(const QByteArray& frame)
{
    if (static_cast<BYTE>(frame.at(1)) == FC_WRITE_SINGLE_REGISTER)
        m_lastWritten.insert(registerKey(frame), wordAt(frame, 4));
}

WireLink::LineFrame* WireLink::current()
{
    return m_req ? frameOf(m_req->nId) : nullptr;
}

WireLink::LineFrame* WireLink::frameOf(quint64 nRequest)
{
    for (LineFrame& f : m_frames)
        if (f.nRequest == nRequest)
            return &f;
    return nullptr;
}

qint64 WireLink::listedUntil(const LineFrame& f)
{
    // The replies to sends made while the port was on another device never
    // come at all.
    if (f.strDevice != device())
        return 0;
    return qMax<qint64>(f.sends.HoldUntil(timesOf(f)), 0);
}

void WireLink::forgetFrames(qint64 now)
{
    const quint64 awaited = m_req ? m_req->nId : 0;
    const quint64 parked = m_readBack ? m_readBack->Write().nId : 0;
    std::erase_if(m_frames, [&](const LineFrame& f) {
        return f.nRequest != awaited && f.nRequest != parked &&
               (f.strDevice != device() || f.sends.KeepUntil(timesOf(f)) <= now);
    });
}

const WireLink::LineFrame* WireLink::lateReplyOfAnother(const LineFrame& f, const QByteArray& answer, qint64 atMs,
                                                        qint64* pSlowMs) const
{
    // An answer in the drive's usual time (with its room) is the
    // request's own, unless it came about when a drive late with the
    // other frame's send would answer it. A read's answer to the same
    // frame answers the same question either way: it is the request's.
    const SendWindows::Times t = timesOf(f);
    const bool usual = t.usualMs >= 0 && atMs <= t.UsualEndMs(f.sends.Last().atMs);
    for (const LineFrame& g : m_frames) {
        if (&g == &f || g.strDevice != f.strDevice || !answers(g, answer) ||
            (g.frame == f.frame && f.shape.function == FC_READ_HOLDING_REGISTERS))
            continue;
        if (usual ? g.sends.LateDueNear(atMs, timesOf(g), pSlowMs) : g.sends.LateAfterUsual(atMs, timesOf(g), pSlowMs))
            return &g;
    }
    return nullptr;
}

bool WireLink::answers(const LineFrame& f, const QByteArray& answer)
{
    bool refusal = false;
    return FrameCodec::AnswerEnding(bytesOf(answer), sizeOf(answer), f.shape, &refusal) == 0;
}

void WireLink::measure(const LineFrame& f, qint64 nAnswerBytes)
{
    // Only the reply to a frame sent once tells how long the drive took, or
    // the first answer when every send was answered, each in turn.
    const SendWindows& s = f.sends;
    if (s.Count() == 1 && s.At(0).answeredMs >= 0 && f.bAnswered) {
        timerFor(f.shape).Sample(static_cast<double>(s.At(0).answeredMs - s.At(0).atMs) -
                                 wireMs(f.frame.size(), static_cast<int>(nAnswerBytes)));
    } else if (s.Count() > 1 && s.AllAnswered()) {
        timerFor(f.shape).Sample(static_cast<double>(s.FirstAnswerMs() - s.At(0).atMs) -
                                 wireMs(f.frame.size(), f.shape.length));
    }
}

// ---------------------------------------------------------------- receiving

void WireLink::OnComm()
{
    const short event = m_comm.GetCommEvent();
    if (event == CMSComm::comEventLineLost) {
        // The device went away: nothing more can be sent.
        m_req.reset();
        m_readBack.reset();
        m_alarm->Stop();
        Q_EMIT LineLost();
        return;
    }
    if (event != CMSComm::comEvReceive)
        return;
    const QByteArray input = m_comm.GetInput();
    const qint64 now = m_time.NowMs();
    for (char c : input) {
        // A whole answer is known by its last byte: judged at once.
        if (takeByte(static_cast<BYTE>(c), now))
            step();
    }
    step();
}

bool WireLink::takeByte(BYTE b, qint64 now)
{
    m_nLastByteMs = now;
    m_rx.append(static_cast<char>(b));
    m_rxAt.push_back(now);
    if (m_rx.size() > RX_KEEP) {
        const int drop = sizeOf(m_rx) - RX_KEEP;
        m_rx.remove(0, drop);
        m_rxAt.erase(m_rxAt.begin(), m_rxAt.begin() + drop);
        m_bRxSinceSend = false;
    }
    LineFrame* f = m_req && m_req->bOnLine ? current() : nullptr;
    if (!f) {
        ++m_nRxSilent;
        lookForLateAnswer(now, false);
        return false;
    }
    m_nRxSilent = 0;
    // While the read back is out, a copy of the write it is for is the
    // write's reply, late: its echo came before. Its refusal, late, refuses
    // it: the read's own reply may still come, and its frame stays listed.
    if (m_readBack) {
        int start = 0;
        switch (m_readBack->LateWriteAnswer(m_rx, &start)) {
        case ReadBack::WriteAnswer::Reply:
            m_readBack->SetCopyAtMs(now);
            dropReceived();
            m_alarm->Stop();
            endReadBack(now, true);
            return false;
        case ReadBack::WriteAnswer::Refusal:
            m_readBack->Write().lateReply = m_rx.mid(start);
            if (LineFrame* w = frameOf(m_readBack->Write().nId)) {
                w->sends.Answer(w->sends.Count() - 1, now, timesOf(*w));
                w->bAnswered = true;
            }
            heard(sizeOf(m_rx) - start);
            dropReceived();
            m_req = m_readBack->Write();
            m_readBack.reset();
            m_req->bOnLine = false;
            return false;
        case ReadBack::WriteAnswer::None:
            break;
        }
    }
    // Our frame come back whole before anything else shows the line
    // echoes, as soon as it has. A single write's copy may as well be its
    // reply, and a block write's reply is the start of its frame: those
    // are judged with the answer.
    if (m_bRxSinceSend && !m_bSendEchoJudged && f->shape.function != FC_WRITE_SINGLE_REGISTER) {
        const auto copy = EchoFilter::Leading(bytesOf(m_rx), sizeOf(m_rx), f->frame);
        if (copy && copy->bWhole) {
            judgeEcho(true);
            m_bSendEchoJudged = true;
            m_nEchoDelayMs = qMax(m_nEchoDelayMs, now - m_req->nSentMs - static_cast<qint64>(wireMs(f->frame.size(), 0)));
        }
    }
    bool refusal = false;
    return FrameCodec::AnswerEnding(bytesOf(m_rx), sizeOf(m_rx), f->shape, &refusal) >= 0;
}

void WireLink::takeLateReply(const LineFrame& f, const QByteArray& answer, qint64 atMs)
{
    // The reply a drive late with an earlier request's send sends now: it
    // answers that send, and the request on the line waits on for its own.
    // (A frame it leaves with nothing to come is forgotten before the next
    // send: f is one of them, still in use.)
    for (LineFrame& g : m_frames) {
        if (&g == &f || !answers(g, answer) || g.strDevice != f.strDevice || !g.sends.LateAfterUsual(atMs, timesOf(g)))
            continue;
        const int send = answering(g, atMs, true);
        if (send >= 0)
            g.sends.Answer(send, atMs, timesOf(g));
        heard(sizeOf(answer));
        return;
    }
}

void WireLink::releaseHeld(const LineFrame& f)
{
    Request& r = *m_req;
    if (r.nHeldAtMs < 0)
        return;
    takeLateReply(f, r.held, r.nHeldAtMs);
    r.nHeldAtMs = -1;
    r.held.clear();
}

bool WireLink::holdAsLateReply(const LineFrame& f, const ReplyReading::Piece& answer, qint64 atMs)
{
    Request& r = *m_req;
    // A second answer: the one held was the late reply to the other frame's
    // send, and this one is the request's own, or the drive's late reply to
    // the next such send.
    releaseHeld(f);
    qint64 slowMs = 0;
    const QByteArray bytes = m_rx.mid(answer.start, answer.end - answer.start);
    const LineFrame* other = lateReplyOfAnother(f, bytes, atMs, &slowMs);
    if (!other)
        return false;
    // It may be the late reply to another frame's send, the request's own
    // queued behind it, about as long after as the drive was slow with
    // that one (a drive slowing down: up to twice as long); or the
    // request's own, late, with none behind it. Held until then.
    r.held = bytes;
    r.bHeldRefusal = answer.refusal;
    // With none behind it, it is the request's own when nothing tells the
    // two apart: the other frame is the same write (a single write's reply
    // names its register and value); a block write's reply tells its
    // registers, not its values (a write is not sent again on a guess). So
    // it is when it came after the request's send in a quarter of the time
    // the drive would have taken for the other's: as prompt as it was is
    // far likelier than as slow.
    r.bHeldOurs = other->frame == f.frame || f.shape.function == FC_WRITE_MULTIPLE_REGISTERS ||
                  4 * (atMs - f.sends.Last().atMs) <= slowMs;
    r.nHeldAtMs = atMs;
    r.nHeldUntilMs = atMs + 2 * slowMs;
    r.nTimeoutAtMs = qMax(r.nTimeoutAtMs, r.nHeldUntilMs);
    dropReceivedAt(answer.start, answer.end - answer.start);
    return true;
}

void WireLink::lookForLateAnswer(qint64 now, bool bLineQuiet)
{
    // A late reply to a frame answered, given up or cut off, sound or
    // spoiled: dropped. The newest frame first.
    for (size_t i = m_frames.size(); i-- > 0;) {
        LineFrame& f = m_frames[i];
        if (f.strDevice != device())
            continue;
        bool refusal = false;
        int start = FrameCodec::AnswerEnding(bytesOf(m_rx), sizeOf(m_rx), f.shape, &refusal);
        // Our node's reply of the frame's shape with a wrong CRC, alone on
        // a line quiet since, while the master is silent: its reply too,
        // spoiled. (The start of a longer frame, our own coming back or
        // another node's, is no reply: the line decides once quiet. So is
        // the start of a frame of ours whose rest the adapter holds back
        // longer than the quiet.)
        const int n = sizeOf(m_rx);
        const bool spoiled = start < 0 && bLineQuiet && n == f.shape.length && !startOfOurFrame() &&
                             FrameCodec::Read(bytesOf(m_rx), n, f.shape) == FrameCodec::Reading::Spoiled;
        if (spoiled)
            start = 0;
        if (start < 0)
            continue;
        const int length = n - start;
        const qint64 at = bLineQuiet ? m_nLastByteMs : now;
        const int send = answering(f, at, true);
        if (send >= 0) {
            f.sends.Answer(send, at, timesOf(f));
            if (f.sends.Count() > 1)
                measure(f, length);
            // The reply to a single write waiting to go out again (or its
            // refusal): it goes out no more. Spoiled, it tells not which:
            // the write goes out again as it would have.
            Request* w = m_readBack ? &m_readBack->Write() : m_req ? &*m_req : nullptr;
            if (!spoiled && w && !w->bOnLine && f.nRequest == w->nId &&
                f.shape.function == FC_WRITE_SINGLE_REGISTER) {
                w->lateReply = m_rx.mid(start, length);
                f.bAnswered = true;
            }
        }
        heard(length);
        dropReceivedAt(start, length);
        forgetIfDone(f);
        return;
    }
}

bool WireLink::startOfOurFrame() const
{
    for (const LineFrame& g : m_frames)
        if (g.frame.startsWith(m_rx))
            return true;
    return false;
}

bool WireLink::frameFromEnds(BYTE node, int nTail) const
{
    const BYTE* bytes = bytesOf(m_rx);
    const int n = sizeOf(m_rx);
    for (int length = FrameCodec::EXCEPTION_LENGTH; length <= qMin(nTail, FrameCodec::MAX_REPLY_LENGTH); ++length)
        if (bytes[n - length] == node && FrameCodec::WholeFrame(bytes + n - length, length))
            return true;
    return false;
}

void WireLink::credit(LineFrame& f, int nSend, const QByteArray& answer, int nStart, bool bRefusal, qint64 atMs)
{
    const int nLength = sizeOf(answer);
    // Whether the line echoes, as the first answer after a send shows: a
    // copy of the frame came before it. A lone copy of a single write
    // shows nothing, nor does one after an earlier send still unanswered
    // (the drive's reply to that send, spoiled or not, is such a copy).
    bool earlierUnanswered = false;
    for (int i = 0; i + 1 < f.sends.Count(); ++i)
        earlierUnanswered = earlierUnanswered || !f.sends.Resolved(i);
    // A copy of the frame before the answer. A read's frame never comes
    // back as a reply: before the answer to the read after a write's lone
    // copy it is the echo, whatever went before.
    const bool judgesEcho = nStart >= 0 && m_bRxSinceSend && !m_bSendEchoJudged && !earlierUnanswered;
    const bool copyBefore =
        nStart > 0 && m_bRxSinceSend && (judgesEcho || m_readBack) && readingOf(f).CopyRightBefore(nStart);
    if (judgesEcho) {
        // Our whole frame before it (behind another node's frame too), or
        // its start stopped short right where the answer begins, shows the
        // echo; other bytes before it (another node's frame that begins
        // like ours) leave the line unjudged.
        if (copyBefore) {
            judgeEcho(true);
        } else if (nStart == 0 && (bRefusal || answer != f.frame)) {
            judgeEcho(false);
        }
    }
    m_bSendEchoJudged = true;
    dropReceived();
    // An answer in the drive's usual time to the last send: the drive, late
    // with another frame's send, would have answered that one first.
    const SendWindows::Times t = timesOf(f);
    if (nSend == f.sends.Count() - 1 && t.usualMs >= 0 && atMs <= t.UsualEndMs(f.sends.Last().atMs)) {
        for (LineFrame& g : m_frames)
            if (&g != &f)
                g.sends.PassUsualHeld();
    }
    f.sends.Answer(nSend, atMs, timesOf(f));
    f.bAnswered = true;
    measure(f, nLength);
    heard(nLength);
    const qint64 sentMs = f.sends.At(nSend).atMs;
    // Sent more than once, the frame stays listed while replies to its
    // other sends may still come.
    forgetIfDone(f);
    if (m_readBack) {
        // Answered with no echo, the echo has stopped: the write's lone copy
        // was its reply, or its echo with the reply lost. The drive,
        // answering in order, answers none of the write's sends before the
        // read any more (a reply that comes now is the one sent next).
        const bool echoStopped = m_echo == Echo::Clean && !copyBefore;
        if (echoStopped) {
            for (LineFrame& g : m_frames)
                if (g.nRequest == m_readBack->Write().nId)
                    g.sends.PassSentBefore(sentMs);
        }
        const ReadBack::Verdict verdict = m_readBack->Answered(answer, copyBefore, echoStopped);
        // Its sends so far told nothing on a line that echoed: on the line
        // found clean it goes out with two sends left (its reply spoiled on
        // one of them, the other tells).
        if (verdict == ReadBack::Verdict::WriteAgainTwoLeft)
            m_readBack->Write().nSends = qMin(m_readBack->Write().nSends, REPLY_ATTEMPTS - 2);
        endReadBack(m_time.NowMs(), verdict == ReadBack::Verdict::Done);
        return;
    }
    m_req.reset();
    // The receivers may send the next request: nothing here is touched after.
    handOn(answer);
}

void WireLink::handOn(const QByteArray& answer)
{
    if ((static_cast<BYTE>(answer.at(1)) & FC_EXCEPTION) != 0)
        Q_EMIT ExceptionReceived(static_cast<BYTE>(answer.at(1)) & ~FC_EXCEPTION, static_cast<BYTE>(answer.at(2)));
    else
        Q_EMIT ReplyReceived(answer);
}

void WireLink::endReadBack(qint64 now, bool bWriteHeld)
{
    const qint64 copyAtMs = m_readBack->CopyAtMs();
    LineFrame* f = bWriteHeld ? frameOf(m_readBack->Write().nId) : nullptr;
    if (!f) {
        // The line echoes on: the copy was the write's echo, and it goes
        // out again, or is given up. So it does when the write's frame is
        // gone (the port changed meanwhile).
        if (sendFailed(now) == Judged::GivenUp) {
            Q_EMIT GaveUp();
            return;
        }
        m_alarm->SetAt(now);
        return;
    }
    // The register read back holds the value written, or the write's own
    // reply came late, behind its echo.
    m_readBack.reset();
    m_req.reset();
    f->sends.Answer(f->sends.Count() - 1, copyAtMs, timesOf(*f));
    f->bAnswered = true;
    const QByteArray reply = f->frame;
    forgetIfDone(*f);
    heard(sizeOf(reply));
    Q_EMIT ReplyReceived(reply);
}

void WireLink::forgetIfDone(const LineFrame& f)
{
    if (f.sends.KeepUntil(timesOf(f)) >= 0)
        return;
    const quint64 id = f.nRequest;
    std::erase_if(m_frames, [id](const LineFrame& g) { return g.nRequest == id; });
}

qint64 WireLink::echoDueMs() const
{
    // Our echo comes as the frame goes out, handed on as late as the line's
    // echoes have come, and the quiet delay more.
    const qint64 wire = static_cast<qint64>(std::ceil(wireMs(m_req->frame.size(), 0)));
    return m_req->nSentMs + wire + m_nEchoDelayMs + SEND_DELAY_MS;
}

void WireLink::judgeEcho(bool bEchoed)
{
    m_echo = bEchoed ? Echo::Echoes : Echo::Clean;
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
