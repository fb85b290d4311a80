#pragma once
// The drive as the link takes it to be, and what that makes of a frame
// sent more than once. The drive takes the requests it reads one after
// the other, answers each within the most a reply may take after it took
// it, and may lose or spoil a request or a reply. A frame's send is taken
// when it went out, or, while the drive is busy with the send before it,
// when that one is answered (at the latest when the most a reply may take
// has passed). A drive may be late with the send it answers next, beyond
// the most a reply may take, up to a late limit. So the reply to each send
// still unanswered can come in a window: from its send to the most a reply
// may take after the drive can have taken it, and at least to the late
// limit after the send itself (the sends before it may never have reached
// the drive); for the earliest send still unanswered, to the late limit
// after the drive can have taken it. Modbus RTU
// does not say which send a reply answers; the windows do:
//   - an answer that came within the drive's usual reply time of the last
//     send, when every earlier send still unanswered had waited longer
//     than that time (with room) before the last went out, and no two
//     earlier sends waited their whole time-out, answered since or not (a
//     drive turned slow), answers the
//     last send; should the drive have been late with the one before, it
//     answers it within its usual time after that answer: it holds the
//     line that long. Later, while the drive may still answer it, a reply
//     of its shape that comes later than the drive's usual time for the
//     request then on the line may be its;
//   - any other answer answers the earliest send still unanswered whose
//     window holds it;
//   - the drive answers in order: once a send is answered, the sends
//     before it still unanswered never will be.
// A send still unanswered holds the line until its window closes.
#include <QtGlobal>
#include <vector>

class SendWindows
{
public:
    struct Send
    {
        qint64 atMs = 0;         // when it went out
        qint64 answeredMs = -1;  // when its answer came (-1: none yet)
        bool passed = false;     // a later send was answered first: its reply never comes
        // The last send was answered in the drive's usual time: should the
        // drive have been late with this one, its reply comes by then
        // (-1: not so).
        qint64 usualUntilMs = -1;
        qint64 unansweredMs = 0;  // ... and how long the drive took for it, had that answer been its
        bool timedOut = false;    // the next send went out when it had waited its whole time-out
    };

    // A send went out; bTimedOut: the one before had waited its whole
    // time-out (else it went out again at once, on bytes that may have been
    // its reply spoiled).
    void Sent(qint64 atMs, bool bTimedOut = true);
    int Count() const { return static_cast<int>(m_sends.size()); }
    const Send& At(int i) const { return m_sends[size_t(i)]; }
    const Send& Last() const { return m_sends.back(); }
    // Its answer came, or it never will.
    bool Resolved(int i) const { return At(i).answeredMs >= 0 || At(i).passed; }
    int Answers() const;
    // Every send was answered, each in turn.
    bool AllAnswered() const { return Answers() == Count(); }
    // When the first answer came (-1: none yet).
    qint64 FirstAnswerMs() const;

    // What the windows are made of: the drive's usual reply time with its
    // variation (-1: not known yet), the most a reply may take after the
    // drive took the request, and the latest a late drive's reply comes
    // after it took it (each with the frames' wire time and room).
    struct Times
    {
        qint64 usualMs = 0;
        qint64 usualRoomMs = 0;  // room on the usual time, a guess of the drive's
        qint64 mostMs = 0;
        qint64 lateMs = 0;
        qint64 clockRoomMs = 0;  // room on an answer's time for the link's own timing
        // While the usual time is not known: an answer to the last send that
        // came this soon (a prompt drive's) shows it.
        qint64 promptMs = 0;

        // The end of the drive's usual time after fromMs: its usual time
        // with the room on it, and the room for the link's own timing (-1:
        // not known). An answer by then came within the usual time; a
        // reply is due by then.
        qint64 UsualEndMs(qint64 fromMs) const
        {
            return usualMs < 0 ? -1 : fromMs + usualMs + usualRoomMs + clockRoomMs;
        }
    };
    // When the reply to send i can come no longer.
    qint64 Until(int i, const Times& t) const;
    // Which send an answer that came at atMs answers (-1: none). bLastMay:
    // the answer may be the last send's (it did not come before that
    // send's echo).
    int Answering(qint64 atMs, const Times& t, bool bLastMay) const;
    // The earliest send before the last, still unanswered, whose window
    // holds atMs (-1: none): bytes that came then may be its reply.
    int EarlierHolding(qint64 atMs, const Times& t) const;
    // Send i was answered at atMs.
    void Answer(int i, qint64 atMs, const Times& t);
    // When no reply to a send still unanswered can come any more, as far
    // as holding the line goes: its window's end, or the end of the usual
    // time after an answer to the last send in the drive's usual time
    // (-1: every send is resolved).
    qint64 HoldUntil(const Times& t) const;
    // When the frame is forgotten: the end of the last window of a send
    // still unanswered, the usual time after such an answer not counted;
    // with a send left by an answer in the usual time, the most a reply
    // may take after that answer (had it been the send's left, the reply
    // to the last may come until then).
    qint64 KeepUntil(const Times& t) const;
    // The send left unanswered by an answer to the last send in the
    // drive's usual time (an answer holds at most one such send: not after
    // two sends that waited their whole time-out) may still be answered at
    // atMs, by a drive late with it that answers it within the most a reply
    // may take after that answer: a reply of this frame's shape that came
    // then to a later request, beyond that request's usual time, may be
    // this send's. *pSlowMs: how long the drive took for it, had the answer
    // been its own, or this one shows.
    bool LateAfterUsual(qint64 atMs, const Times& t, qint64* pSlowMs = nullptr) const;
    // ... and a reply that came at atMs, however soon after the request
    // then sent, is about when a drive late with it, as slow as it was
    // with it, answers it: after the answer to the last, as long as it
    // took for it (with the usual time and its room, or a quarter of that,
    // whichever is more).
    bool LateDueNear(qint64 atMs, const Times& t, qint64* pSlowMs = nullptr) const;
    // A later request was answered in the drive's usual time: a drive late
    // with those sends would have answered them before it.
    void PassUsualHeld();
    // Another request sent at atMs was answered: the drive, answering in
    // order, answers none of the sends before it any more.
    void PassSentBefore(qint64 atMs);

private:
    // The drive's usual time (with its room) by which an answer that came
    // at atMs answers the last send (-1: it does not).
    qint64 usualForLast(qint64 atMs, const Times& t) const;
    // The send left unanswered by the answer in the usual time (-1: none).
    int usualHeld() const;

    std::vector<Send> m_sends;
};
