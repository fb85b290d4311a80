#pragma once
// What must hold throughout a scenario, judged from the drive's side (what
// went on the line, what the drive got, held and answered, and when) and
// from what the engine reports, never from the link's own bookkeeping:
//
// 1. No row of the value tables holds a value its register never held
//    (the texts the tables held before the link started count as held).
// 2. The identification slot holds the drive's identification or nothing.
// 3. A request the engine reports carried out is held by the drive.
// 4. The link is not lost (the link supervision's Lost, or the master
//    falling silent before the drive is online) while the drive answers
//    every request within the second after it takes it: only a line lost
//    shortly before, a drive that was late (took longer than that second,
//    or took the request late behind a late reply of its own), or a
//    request none of whose REPLY_ATTEMPTS sends got a sound reply within
//    the second after it excuses it; and the last only when no sound reply
//    at all came in the second after one of its sends, or none of its sends
//    was ever answered: a drive that queues the master's sends answers
//    them one after the other, later than a second after the sends that
//    waited, and is owed nothing more while its replies keep coming.
// 5. A posted write goes on the line at most REPLY_ATTEMPTS times (how
//    often each did is kept: WriteSends).
// 6. While the drive stays slow in a slow stretch, from the later of its
//    third second and the reply to the fifth read answered in it, at most
//    one read frame in ten sent is a resend; judged at the stretch's end,
//    on stretches with at least 20 read frames so judged and in which no
//    fault spoiled a frame (a lost request, a spoiled or late reply, a
//    late drive, a lost line, a frame of another node) from two seconds
//    before the stretch on: it judges the link's timer, not the faults.
//    Writes are timed apart, and too few to follow the drive.
//
// Each check returns the failure as text, empty when it holds.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <vector>

#include "engine/KorvexView.h"
#include "tests/scenario/ScenarioSetup.h"

class LineLog;
class ScenarioTrace;
class VirtualDrive;
class VirtualTime;

class ScenarioOracles
{
public:
    ScenarioOracles(CKorvexView& engine, VirtualDrive& drive, const LineLog& log, const VirtualTime& time,
                    ScenarioTrace& trace);

    // The link has not started: what the tables hold now counts as held,
    // and so does every value the drive's registers have held.
    void Start();
    // A register took a value (a write, or the drive itself).
    void RegisterChanged(int registerNumber, quint16 value);

    // 1 and 2; the rows past the catalogue only when bAllRows.
    QString CheckTables(bool bAllRows);

    // 3: what the user posted, and what the engine reports.
    void PostedWriteParam(int registerNumber, int rawValue);
    void PostedControl(int command);
    void PostedCoastStop();
    void PostedDownload(const QList<QString>& raw);
    QString CheckCarriedOut(const EngineRequest& request);

    // 4: a verdict that the link is lost, judged once the sends around it
    // are known (a few seconds later, or at the end with bFinal).
    void LinkLost(const QString& verdict);
    QString JudgeLosses(bool bFinal);

    // 5: the sends not checked yet.
    QString CheckSends();
    // How often each posted write's frame went on the line so far.
    const QHash<QByteArray, int>& WriteSends() const { return m_postedFrames; }

    // 6: the stretches judged once over (all with bFinal, the last one cut
    // at now).
    void SetStretches(const QList<SlowStretch>& stretches) { m_stretches = stretches; }
    QString JudgeStretches(bool bFinal);
    int StretchesJudged() const { return m_stretchesJudged; }

    // Where the events that show the last failure begin (-1: at its end).
    qint64 FailureFromUs() const { return m_failureFromUs; }

private:
    struct Loss
    {
        qint64 atUs;
        QString verdict;
    };
    struct Download
    {
        QList<QString> raw;
    };

    int controlWordRegister() const { return m_engine.Profile().registers.nControlWord; }
    QString rowText(int row) const;
    bool acceptedWrite(int value, qint64 sinceUs) const;
    // What excuses the loss; empty when nothing does.
    QString excuse(const Loss& loss) const;
    QString sendsAround(qint64 atUs) const;
    QByteArray downloadFrame(int block, const QList<QString>& raw) const;
    // How often one posting writes the frame (the same control word twice
    // in one step).
    int framesPerPosting(const QByteArray& frame) const;

    CKorvexView& m_engine;
    VirtualDrive& m_drive;
    const LineLog& m_log;
    const VirtualTime& m_time;
    ScenarioTrace& m_trace;

    // 1, 2
    std::vector<int> m_rowRegister;                // by row; 0: none
    QHash<int, QList<int>> m_registerRows;
    std::vector<QSet<QString>> m_acceptedRaw;      // by row, ALL_TABLE_ROWS
    std::vector<QSet<QString>> m_acceptedDisplay;
    std::vector<QString> m_seenRaw;                // the texts last looked at
    std::vector<QString> m_seenDisplay;

    // 3
    QHash<int, QList<qint64>> m_controlPostings;   // by command: posting times not yet reported
    QList<qint64> m_coastPostings;
    QList<Download> m_downloads;                   // posted, not yet reported
    struct Write
    {
        qint64 atUs;
        int value;
    };
    std::vector<Write> m_controlWordWrites;         // what the drive took into its control word

    // 4
    QList<Loss> m_losses;

    qint64 m_failureFromUs = -1;

    // 6
    QString judgeStretch(const SlowStretch& stretch, qint64 endUs);
    QList<SlowStretch> m_stretches;
    int m_stretchesJudged = 0;

    // 5
    size_t m_sendsChecked = 0;
    QHash<QByteArray, int> m_postedFrames;          // frames of one posting each: sends so far
};
