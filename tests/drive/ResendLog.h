#pragma once
// Why a request went out again, as the simulated drive's log shows it. A
// link sends a request again when its answer did not come in time: the
// reply was lost or spoiled on the way, the drive never got the request,
// or the reply came after the master's time-out. The last is no fault of
// the link's: on a busy machine any reply may come that late. A test on a
// real line therefore never counts sends against a fixed number: it asks
// whether every send of a frame right after the same frame had its reason
// in the log, and counts what the requests came to.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/drive/SimulatedDrive.h"

// The descriptions below print as text when an assertion on them fails.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ResendLog {

using Frame = SimulatedDrive::Frame;

// Whether a reply's fault kept it from answering its request (every fault
// does, but where the test says otherwise).
using Spoils = std::function<bool(const Frame& reply)>;

inline bool anyFault(const Frame& reply)
{
    return reply.fault != SimulatedDrive::FaultKind::None;
}

// What became of the request with this number: the reply that answered it,
// or null when none was logged (the drive never got it, or dropped it).
inline const Frame* replyTo(const std::vector<Frame>& frames, int request)
{
    for (const Frame& f : frames) {
        if (!f.isRequest && f.request == request && request > 0)
            return &f;
    }
    return nullptr;
}

// Why the request logged as `sent` may have to go out again; empty when
// nothing in the log says it had to (its reply came in time, sound).
inline QString reasonToSendAgain(const std::vector<Frame>& frames, const Frame& sent, const Spoils& spoils = anyFault)
{
    if (sent.dropped)
        return QStringLiteral("the drive never got it");
    const Frame* reply = replyTo(frames, sent.request);
    if (!reply)
        return QStringLiteral("no reply");
    if (spoils(*reply))
        return QStringLiteral("its reply spoiled or lost");
    if (reply->overtaken)
        return QStringLiteral("its reply came after the master had sent on");
    return {};
}

// Why the request at index `at` of the requests logged went out again
// right after the same frame; empty when it is no such send, or nothing in
// the log says why. Besides its earlier send's fate: the frame before its
// run went out more than once, or its reply came after the master had sent
// on. The link then keeps that frame listed a while, and an answer to the
// request later than the drive's usual time may as well be that frame's
// late reply: a read goes out again.
inline QString reasonAt(const std::vector<Frame>& frames, const std::vector<Frame>& sent, size_t at,
                        const Spoils& spoils = anyFault)
{
    if (at == 0 || at >= sent.size() || sent[at].bytes != sent[at - 1].bytes)
        return {};
    const QString own = reasonToSendAgain(frames, sent[at - 1], spoils);
    if (!own.isEmpty())
        return own;
    size_t first = at - 1;
    while (first > 0 && sent[first - 1].bytes == sent[at].bytes)
        --first;
    if (first == 0)
        return {};
    const Frame& before = sent[first - 1];
    const Frame* beforeReply = replyTo(frames, before.request);
    if ((first >= 2 && sent[first - 2].bytes == before.bytes) || (beforeReply && beforeReply->overtaken))
        return QStringLiteral("the request before it still listed");
    return {};
}

// The first send of a frame right after the same frame whose earlier send
// had nothing in the log that made it go out again, described; empty when
// every such send had its reason.
inline QString firstNeedlessResend(const SimulatedDrive& drive, const Spoils& spoils = anyFault)
{
    const std::vector<Frame> frames = drive.frames();
    const std::vector<Frame> sent = drive.requests();
    for (size_t at = 1; at < sent.size(); ++at) {
        const Frame& f = sent[at];
        const Frame* before = &sent[at - 1];
        if (before->bytes == f.bytes && reasonAt(frames, sent, at, spoils).isEmpty()) {
            const Frame* reply = replyTo(frames, before->request);
            const double gapMs =
                reply ? std::chrono::duration<double, std::milli>(f.sent - reply->delivered).count() : 0.0;
            return QStringLiteral("%1 went out again %2 ms after its reply had come%3")
                .arg(QString::fromLatin1(f.bytes.toHex(' ')))
                .arg(gapMs, 0, 'f', 1)
                .arg(f.unreadAtMaster ? QStringLiteral(", bytes unread in the master's port") : QString());
        }
    }
    return {};
}

// The request frames from index `from` of the log on, each frame sent
// again right after itself for a reason the log shows counted once. (A
// frame repeated with no such reason is the sender's own repeat, kept.)
inline std::vector<QByteArray> requestsOnce(const SimulatedDrive& drive, int from = 0)
{
    const std::vector<Frame> frames = drive.frames();
    const std::vector<Frame> sent = drive.requests();
    std::vector<QByteArray> once;
    for (size_t at = size_t(qMax(from, 0)); at < sent.size(); ++at) {
        if (at > size_t(from) && !reasonAt(frames, sent, at).isEmpty())
            continue;
        once.push_back(sent[at].bytes);
    }
    return once;
}

// Whether a reply reached the master later than `limit` after its request
// reached the drive's side of the line. Beyond the late limit (twice the
// most a reply may take, after the send) the link no longer keeps the
// request's frame, and a request of the same shape then on the line takes
// the reply: on a busy machine that may put a value in another row, and
// only then is it no fault of the link's.
inline bool aReplyLaterThan(const SimulatedDrive& drive, SimulatedDrive::Clock::duration limit)
{
    const std::vector<Frame> frames = drive.frames();
    for (const Frame& reply : frames) {
        if (reply.isRequest || reply.bytes.isEmpty() || reply.request <= 0)
            continue;
        for (const Frame& request : frames) {
            if (request.isRequest && request.request == reply.request && reply.delivered - request.sent > limit)
                return true;
        }
    }
    return false;
}

// The late limit of a link whose most a reply may take is waitMaxMs.
inline SimulatedDrive::Clock::duration lateLimit(int waitMaxMs)
{
    return std::chrono::milliseconds(2 * waitMaxMs + 20);
}

// Sends of a frame right after the same frame, each with its reason.
inline int resends(const SimulatedDrive& drive)
{
    const std::vector<Frame> requests = drive.requests();
    int n = 0;
    for (size_t i = 1; i < requests.size(); ++i)
        n += requests[i].bytes == requests[i - 1].bytes;
    return n;
}

// Replies that came after the master had sent on from their request.
inline int overtakenReplies(const SimulatedDrive& drive)
{
    int n = 0;
    for (const Frame& f : drive.replies())
        n += f.overtaken;
    return n;
}

} // namespace ResendLog
