#include "link/SendWindows.h"

#include <algorithm>

void SendWindows::Sent(qint64 atMs, bool bTimedOut)
{
    if (!m_sends.empty())
        m_sends.back().timedOut = bTimedOut;
    m_sends.push_back({atMs});
}

int SendWindows::Answers() const
{
    int n = 0;
    for (const Send& s : m_sends)
        n += s.answeredMs >= 0;
    return n;
}

qint64 SendWindows::FirstAnswerMs() const
{
    for (const Send& s : m_sends)
        if (s.answeredMs >= 0)
            return s.answeredMs;
    return -1;
}

qint64 SendWindows::Until(int i, const Times& t) const
{
    // No request goes out while the drive may still answer another: the
    // first send is taken as it goes out. Each later one is taken once the
    // drive is done with the one before: when that one was answered, or,
    // unanswered, at the latest when the most a reply may take has passed.
    // The drive is late, if at all, with the send it answers next: the
    // earliest one still unanswered, or any whose earlier sends it never
    // got.
    int next = 0;
    while (next < i && Resolved(next))
        ++next;
    qint64 busyUntil = m_sends.front().atMs;
    for (int j = 0;; ++j) {
        const Send& s = m_sends[size_t(j)];
        const qint64 taken = qMax(s.atMs, busyUntil);
        if (j == i)
            return std::max({taken + (j == next ? qMax(t.mostMs, t.lateMs) : t.mostMs), s.atMs + t.lateMs, s.usualUntilMs});
        busyUntil = s.answeredMs >= 0 ? s.answeredMs : s.passed ? taken : taken + t.mostMs;
    }
}

qint64 SendWindows::usualForLast(qint64 atMs, const Times& t) const
{
    // Within the drive's usual time of the last send, when the sends before
    // it still unanswered had waited longer than that time, and its room,
    // before the last went out. Not after two sends that each waited their
    // whole time-out, answered since or not: two replies lost in a row are
    // rare, a drive that turned slow is not, and it answers the first of
    // them still unanswered now. Before any
    // reply has been measured, an answer as soon as a prompt drive gives
    // one shows the drive's usual time.
    const int last = Count() - 1;
    const qint64 lastAt = m_sends.back().atMs;
    if (Resolved(last) || atMs < lastAt)
        return -1;
    qint64 usual = t.usualMs;
    qint64 room = t.usualRoomMs;
    if (usual < 0) {
        if (atMs - lastAt > t.promptMs)
            return -1;
        usual = atMs - lastAt;
        room = usual / 4;
    } else if (atMs > t.UsualEndMs(lastAt)) {
        return -1;
    }
    int timedOut = 0;
    for (int i = 0; i < last; ++i) {
        timedOut += At(i).timedOut ? 1 : 0;
        if (Resolved(i))
            continue;
        if (lastAt - At(i).atMs <= usual + room)
            return -1;
    }
    return timedOut < 2 ? usual + room : -1;
}

int SendWindows::Answering(qint64 atMs, const Times& t, bool bLastMay) const
{
    const int last = Count() - 1;
    if (last < 0)
        return -1;
    if (bLastMay && usualForLast(atMs, t) >= 0)
        return last;
    const int latest = bLastMay ? last : last - 1;
    // The earliest send still unanswered whose window holds it.
    for (int i = 0; i <= latest; ++i)
        if (!Resolved(i) && At(i).atMs <= atMs && atMs <= Until(i, t))
            return i;
    // Later than any window: the earliest send it can answer, so that the
    // sends after it stay listed as long as they may.
    for (int i = 0; i <= latest; ++i)
        if (!Resolved(i) && At(i).atMs <= atMs)
            return i;
    return -1;
}

int SendWindows::EarlierHolding(qint64 atMs, const Times& t) const
{
    for (int i = 0; i + 1 < Count(); ++i)
        if (!Resolved(i) && At(i).atMs <= atMs && atMs <= Until(i, t))
            return i;
    return -1;
}

void SendWindows::Answer(int i, qint64 atMs, const Times& t)
{
    // The last send answered in the drive's usual time: the sends before it
    // got no reply in theirs, lost on its way, or the drive was late with
    // them and then answers each in turn in its usual time after this
    // answer. Any other answer leaves the sends before it without a reply
    // to come.
    const qint64 usual = i == Count() - 1 ? usualForLast(atMs, t) : -1;
    qint64 until = atMs;
    for (int j = 0; j < i; ++j) {
        if (Resolved(j))
            continue;
        // Only a send that waited its whole time-out may have been one the
        // drive was late with; bytes that sent one out again at once were
        // most likely its reply, spoiled.
        if (usual >= 0 && At(j).timedOut) {
            until += usual;
            m_sends[size_t(j)].usualUntilMs = until;
            // Had that answer been this send's, the drive took this long.
            m_sends[size_t(j)].unansweredMs = atMs - At(j).atMs;
        } else {
            m_sends[size_t(j)].passed = true;
        }
    }
    m_sends[size_t(i)].answeredMs = atMs;
}

qint64 SendWindows::HoldUntil(const Times& t) const
{
    qint64 until = -1;
    for (int i = 0; i < Count(); ++i)
        if (!Resolved(i))
            until = qMax(until, At(i).usualUntilMs >= 0 ? At(i).usualUntilMs : Until(i, t));
    return until;
}

qint64 SendWindows::KeepUntil(const Times& t) const
{
    qint64 until = -1;
    for (int i = 0; i < Count(); ++i)
        if (!Resolved(i))
            until = qMax(until, Until(i, t));
    if (usualHeld() >= 0)
        until = qMax(until, m_sends.back().answeredMs + t.mostMs);
    return until;
}

int SendWindows::usualHeld() const
{
    for (int i = 0; i < Count(); ++i)
        if (At(i).usualUntilMs >= 0 && !Resolved(i))
            return i;
    return -1;
}

bool SendWindows::LateAfterUsual(qint64 atMs, const Times& t, qint64* pSlowMs) const
{
    // The drive late with it answers it within the most a reply may take
    // after the answer to the last; as slow as it was with it, or as this
    // reply shows.
    const int i = usualHeld();
    const qint64 beforeMs = m_sends.back().answeredMs;
    if (i < 0 || atMs > beforeMs + t.mostMs)
        return false;
    if (pSlowMs)
        *pSlowMs = std::max(atMs - beforeMs, At(i).unansweredMs);
    return true;
}

bool SendWindows::LateDueNear(qint64 atMs, const Times& t, qint64* pSlowMs) const
{
    // A drive late with it, as slow as it was with it, answers it that long
    // after the answer to the last.
    const int i = usualHeld();
    if (i < 0)
        return false;
    const qint64 beforeMs = m_sends.back().answeredMs;
    const qint64 dueMs = beforeMs + At(i).unansweredMs;
    const qint64 roomMs = std::max(t.usualMs + t.usualRoomMs, At(i).unansweredMs / 4);
    if (atMs < dueMs - roomMs || atMs > dueMs + roomMs)
        return false;
    if (pSlowMs)
        *pSlowMs = std::max(At(i).unansweredMs, atMs - beforeMs);
    return true;
}

void SendWindows::PassUsualHeld()
{
    for (Send& s : m_sends)
        if (s.answeredMs < 0 && s.usualUntilMs >= 0)
            s.passed = true;
}

void SendWindows::PassSentBefore(qint64 atMs)
{
    for (Send& s : m_sends)
        if (s.answeredMs < 0 && s.atMs < atMs)
            s.passed = true;
}
