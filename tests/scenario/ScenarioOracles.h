#pragma once
// What must hold throughout a scenario, judged from the drive's side (what
// went on the line, what the drive got, held and answered, and when) and
// from what the engine reports (its signals, and the boxes it raises
// through the scripted responder), never from the link's own bookkeeping:
//
// 1. No row of the value tables holds a value its register never held
//    (the texts the tables held before the link started count as held).
// 2. The identification slot holds the drive's identification or nothing.
// 3. A request the engine reports carried out is held by the drive: a
//    write's value; every word of a command's frames, in their order,
//    taken into the control word since the command was posted (a jog's and
//    a stop's too); the apply word after a parameter that needs it and
//    after a download. Only a single write's echo that came back alone
//    while nothing but single writes went out since the adapter's echo
//    began (where the link cannot know it, see LineLog::EchoStarts), up
//    to that write's last send, is excused: the link cannot tell it from
//    the drive's reply.
// 4. The link is not lost (the link supervision's Lost, or the master
//    falling silent before the drive is online) while the drive answers
//    every request within the second after it takes it. Only a line lost
//    shortly before excuses it, or the request that caused the loss (the
//    last one the master sent before it): the drive took it behind frames
//    whose echoes were taken for its replies (see 3), or was late with it
//    (took longer than that second, or took it late behind a late reply
//    of its own), or none of its REPLY_ATTEMPTS sends got a sound reply
//    within the second after it, and then either no sound reply at all
//    came in the second after one of its sends or none of its sends was
//    ever answered: a drive that queues the master's sends answers them
//    one after the other, later than a second after the sends that
//    waited, and is owed nothing more while its replies keep coming.
// 5. A posted write goes on the line at most REPLY_ATTEMPTS times (how
//    often each did is kept: WriteSends).
// 6. While the drive stays slow in a slow stretch, from the later of its
//    third second and the reply to the fifth read answered in it, at most
//    one read frame in ten sent is a resend (the link's read of a single
//    write's register counts as neither); judged at the stretch's end, on
//    stretches with at least 20 read frames so judged and in which no
//    fault spoiled a frame (a lost request, a spoiled or late reply, a
//    late drive, a lost line, a changed adapter or an echo begun where the
//    link cannot know it, a frame of another node) from two seconds
//    before the stretch on: it judges the link's timer, not the faults.
//    Writes are timed apart, and too few to follow the drive.
// 7. A row never goes back: once it showed a value its register took at
//    some time (or the engine reported a write of that register carried
//    out), it never shows a value the register held only before then.
// 8. Every posted request ends with a word to the user: carried out (the
//    engine's report), refused (the box that says so), cut short by the
//    link's end (the user's Offline, a lost link, the drive refused), or
//    replaced by a later posting of its kind (a stop cancels waiting runs
//    and jogs, and ends a jog in progress): the engine never goes back to
//    reading while one it took out of its list is still open, and every
//    posting has ended by the run's end, or within the rules' bound for
//    it after that (EndBoundUs: the run goes on, the user posting nothing
//    more, while the link is wanted). The box of a refusal shows only when
//    the drive refused one of the sends since the engine took the
//    request.
// 9. The drive never takes a run or jog word nobody asked for: once a stop
//    is reported carried out, only a run or jog command posted after that
//    stop's posting may put one in its control word (an apply word writes
//    back the control word as the drive last reported it, and is left to
//    oracle 1).
// 10. The box that the drive is not of this edition shows only when the
//     drive refused the identification read since the link was last
//     started (its register always holds the edition's identification).
// 11. The master is never silent longer than the rules allow
//     (SilenceBoundUs) while the user wants the link and the port is open:
//     after a request the drive answered within the second and in time,
//     or after one it did not (the link sends it again, or gives up and
//     the main frame's supervision calls the link lost). A line lost or an
//     adapter changed excuses no more than that.
//
// Each check returns the failure as text, empty when it holds.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "engine/KorvexView.h"
#include "tests/scenario/ScenarioSetup.h"

class LineLog;
class ScenarioTrace;
class UiTextTable;
class VirtualDrive;
class VirtualTime;

class ScenarioOracles
{
public:
    ScenarioOracles(CKorvexView& engine, const UiTextTable& texts, VirtualDrive& drive, const LineLog& log,
                    const VirtualTime& time, ScenarioTrace& trace, const ScenarioSetup& setup);

    // The link has not started: what the tables hold now counts as held,
    // and so does every value the drive's registers have held.
    void Start();
    // A register took a value (a write, or the drive itself).
    void RegisterChanged(int registerNumber, quint16 value);

    // 1, 2 and 7; the rows past the catalogue only when bAllRows.
    QString CheckTables(bool bAllRows);

    // 3, 8: what the user posts, as post() posts it to the engine (the
    // request's code and the fields of its kind say what), and what the
    // engine reports. A write's frame, and a download's values, are told
    // first (5).
    void Post(const EngineRequest& request, const std::function<void()>& post);
    void PostedWriteParam(int registerNumber, int rawValue);
    void PostedDownload(const QList<QString>& raw);
    QString CheckCarriedOut(const EngineRequest& request);
    // 8, 10: a box came up.
    QString BoxShown(const QString& text);
    // 8: the link ended (Offline, lost, the drive refused, Online again):
    // what the engine had taken is cut short.
    void LinkEnded(const QString& why);
    // 8, 10: the link was started (Online).
    void LinkStarted();
    // 8: what the engine waits to start, against what was posted; after
    // every event.
    void FollowRequests();

    // 8: at the run's end, how long the rules allow the postings not yet
    // ended to take while the link is wanted (0: every posting has ended),
    // and the failure once the run has waited waitedUs of that past its
    // end (endUs) and one is still open.
    qint64 EndBoundUs() const;
    QString CheckEnded(qint64 endUs, qint64 waitedUs);

    // 4: a verdict that the link is lost, judged once the sends around it
    // are known (a few seconds later, or at the end with bFinal).
    void LinkLost(const QString& verdict);
    QString JudgeLosses(bool bFinal);

    // 5, 8, 9: the sends not checked yet, and the words the drive took.
    QString CheckSends();
    // How often each posted write's frame went on the line so far.
    const QHash<QByteArray, int>& WriteSends() const { return m_postedFrames; }

    // 6: the stretches judged once over (all with bFinal, the last one cut
    // at now).
    void SetStretches(const QList<SlowStretch>& stretches) { m_stretches = stretches; }
    QString JudgeStretches(bool bFinal);
    int StretchesJudged() const { return m_stretchesJudged; }

    // 11: the master's silence now, with the user wanting the link since
    // wantedSinceUs (-1: not wanted, or the port is closed).
    QString CheckSilence(qint64 wantedSinceUs);
    // The longest the master may be silent after its last send, by the
    // link's rules: the drive answered the last request (bAnswered), or not.
    qint64 SilenceBoundUs(bool bAnswered) const;

    // Where the events that show the last failure begin (-1: at its end).
    qint64 FailureFromUs() const { return m_failureFromUs; }

private:
    struct Loss
    {
        qint64 atUs;
        QString verdict;
        qint64 linkStartedUs;  // the link lost was started then
    };
    struct Download
    {
        QList<QString> raw;
    };
    // What the register held from fromUs to toUs (excluded).
    struct Epoch
    {
        quint16 value;
        qint64 fromUs;
        qint64 toUs;
    };
    // A posted request: waiting in the engine's list, taken out of it
    // (started, or dropped by the link's end), or ended with a word.
    struct Posting
    {
        enum State { Waiting, Taken, Ended };
        EngineRequest request;
        qint64 postedUs = 0;
        quint64 order = 0;    // posted after every posting of a lower order
        qint64 takenUs = -1;
        State state = Waiting;
        bool joined = false;  // it joined the request in progress, taken at takenUs
    };

    int controlWordRegister() const { return m_engine.Profile().registers.nControlWord; }
    QString rowText(int row) const;
    void acceptValue(int registerNumber, quint16 value);
    bool acceptedWrite(int value, qint64 sinceUs) const;
    // The words taken into the control word since sinceUs include these,
    // in this order.
    bool wordsTaken(const QList<unsigned>& words, qint64 sinceUs) const;
    // The last send so far was a single write, and so was every frame since
    // the adapter's echo began: an echo alone is taken for the reply.
    // Why a request's outcome is excused by a reply the drive sent later
    // than a second to one of the sends since sinceUs (empty: none was).
    QString lateReplySince(qint64 sinceUs) const;
    QString echoJustBegan(qint64 untilUs = -1) const;
    // Why a write's report is excused by a single write of a value its
    // register held that the link took from its echoes (empty: none was).
    QString sameValueTakenFromCopies(qint64 sinceUs) const;
    // Why a reply taken now is excused by the drive late with a send made
    // before the adapter was pulled out (empty: it was not).
    QString lateAcrossReplug() const;
    // ... or by the drive's last answer, given later than the late limit
    // after its send.
    QString lateBeyondListing() const;
    // A failure let pass, and why, in the trace.
    void noteExcused(const QString& failure, const QString& why);
    // What excuses the loss; empty when nothing does.
    QString excuse(const Loss& loss) const;
    QString sendsAround(qint64 atUs) const;
    QByteArray downloadFrame(int block, const QList<QString>& raw) const;
    // How often one posting writes the frame (the same control word twice
    // in one step).
    int framesPerPosting(const QByteArray& frame) const;
    // 7
    QString checkRowGoesBack(int row, const QString& raw);
    void reportedWritten(int registerNumber, const QString& why);
    // 8
    static bool sameRequest(const EngineRequest& a, const EngineRequest& b);
    QString describe(const EngineRequest& r) const;
    // The oldest posting taken and not ended that r is (nullptr: none).
    Posting* takenPosting(const EngineRequest& r);
    // The requests the link sends for the posting, and the read the
    // engine makes before it starts the next.
    int linkRequestsOf(const EngineRequest& r) const;
    // 9
    QString checkRunWord(quint16 word);

    CKorvexView& m_engine;
    const UiTextTable& m_texts;
    VirtualDrive& m_drive;
    const LineLog& m_log;
    const VirtualTime& m_time;
    ScenarioTrace& m_trace;
    const ScenarioSetup& m_setup;

    // 1, 2
    std::vector<int> m_rowRegister;                // by row; 0: none
    QHash<int, QList<int>> m_registerRows;
    std::vector<QSet<QString>> m_acceptedRaw;      // by row, ALL_TABLE_ROWS
    std::vector<QSet<QString>> m_acceptedDisplay;
    std::vector<QString> m_seenRaw;                // the texts last looked at
    std::vector<QString> m_seenDisplay;

    // 3
    QList<Download> m_downloads;                   // posted, not yet reported
    struct Write
    {
        qint64 atUs;
        int value;
    };
    std::vector<Write> m_controlWordWrites;         // what the drive took into its control word

    // 4
    QList<Loss> m_losses;
    qint64 m_echoTakenForReplyUs = -1;              // the last time oracle 3 excused an echo taken for a reply

    qint64 m_failureFromUs = -1;

    // 6
    QString judgeStretch(const SlowStretch& stretch, qint64 endUs);
    QList<SlowStretch> m_stretches;
    int m_stretchesJudged = 0;

    // 5
    size_t m_sendsChecked = 0;
    QHash<QByteArray, int> m_postedFrames;          // frames of one posting each: sends so far

    // 7
    bool m_bStarted = false;
    QHash<int, std::vector<Epoch>> m_epochs;        // by register, in time order
    std::vector<qint64> m_rowFloorUs;               // by row: what it shows is no older than this
    std::vector<QString> m_rowFloorWhy;

    // 8
    std::vector<Posting> m_postings;
    qint64 m_linkStartedUs = 0;

    // 9
    qint64 m_stopReportedUs = -1;                   // the latest stop reported carried out ...
    qint64 m_stopPostedUs = -1;                     // ... and when it was posted
    quint64 m_stopPostedOrder = 0;                  // ... and in which order
    QHash<int, qint64> m_lastCommandUs;             // by command: when it was last posted
    QHash<int, quint64> m_lastCommandOrder;         // ... and in which order
    quint64 m_postingCount = 0;                     // postings so far
    unsigned m_firstRunBits = 0;                    // the run bits it held when the link started
    QString m_failure9;                             // a run word found wrong as the drive took it
};
