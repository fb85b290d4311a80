#pragma once
// The line between the master's port and the drive in a scenario: the
// master's frames go on it paced at the baud rate or at once, come back as
// the adapter echoes them, and reach the drive, which answers one request
// at a time, promptly or slowly, through its own transmitter; faults spoil
// a frame now and then, frames of another node pass, the port goes away
// and is made anew (under its name, or under another after a replug), and
// the adapter's echo stops or starts. Everything that went on the line goes into the
// line log and the trace.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

#include "tests/scenario/LineLog.h"
#include "tests/scenario/ScenarioSetup.h"

class ScenarioRandom;
class ScenarioTrace;
class VirtualDrive;
class VirtualLine;
class VirtualTime;

class ScenarioWire
{
public:
    // later draws the choices of the setup's later kinds, newer those of
    // its newer kinds, newest those of its newest kinds, random the rest.
    ScenarioWire(VirtualTime& time, VirtualLine& line, VirtualDrive& drive, ScenarioRandom& random,
                 ScenarioRandom& later, ScenarioRandom& newer, ScenarioRandom& newest, const ScenarioSetup& setup,
                 ScenarioTrace& trace, LineLog& log);

    // The frames of another node, the losses of the port, its replugs and
    // the changes of the adapter's echo, from now to the end of the
    // scenario.
    void StartLineFaults(qint64 untilUs);

private:
    struct Received
    {
        int send = 0;
        QByteArray frame;
        qint64 takenUs = -1;
        bool late = false;  // the drive answers later than a second after taking it
    };
    struct Piece
    {
        QByteArray bytes;
        qint64 gapBeforeUs = 0;
    };

    void onMasterWrite(const QByteArray& frame);
    QByteArray echoOf(const QByteArray& frame);
    // The bytes reach the master from atUs on, paced as the line paces them
    // and handed on as the adapter hands them on; the time the last of them
    // has come off the line (*wireEndUs) and reached the master at the
    // latest (returned).
    qint64 feed(qint64 atUs, const QByteArray& bytes, qint64* wireEndUs = nullptr);
    // The adapter that holds bytes: they come to it, it hands them on.
    void adapterTakes(quint64 session, const QByteArray& bytes);
    void handOn();
    qint64 nextTick(qint64 atUs) const;
    void driveReceives(int send, const QByteArray& frame);
    void driveTakesNext();
    void driveAnswers(const Received& r, std::optional<LineFault> fault);
    // The drive side puts the pieces on the line once it is free; the time
    // the last byte has come off the line (*wireEndUs) and reached the
    // master at the latest (returned).
    // send: the master's send the pieces answer (-1: none).
    qint64 transmit(const QList<Piece>& pieces, qint64* wireEndUs = nullptr, int send = -1);
    // The reply to send replyTo met the master's send on the line.
    void collided(int replyTo, int send);
    void garbled(int send);
    qint64 wireUs(qsizetype bytes) const { return m_setup.paced ? bytes * m_setup.CharUs() : 0; }
    static int replyLength(const QByteArray& request);
    void unsolicitedFrame(qint64 untilUs);
    void loseLine(qint64 untilUs);
    void replug(const Replug& replug);
    void changeEcho(EchoMode echo);
    // The reply time of the newer kinds (a drive turning slower reply by
    // reply, a reply time rising over seconds) for a request taken now,
    // over the drive's own (ownUs); none when neither is under way.
    std::optional<qint64> newerDelayUs(qint64 nowUs, qint64 ownUs);

    VirtualTime& m_time;
    VirtualLine& m_line;
    VirtualDrive& m_drive;
    ScenarioRandom& m_random;
    ScenarioRandom& m_later;
    ScenarioRandom& m_newer;
    ScenarioRandom& m_newest;
    const ScenarioSetup& m_setup;
    ScenarioTrace& m_trace;
    LineLog& m_log;

    QList<LineFault> m_replyFaults;    // the faults of the setup that spoil a reply
    QHash<int, LineFault> m_faultOf;  // sends whose reply is spoiled
    QByteArray m_lastFrame;           // the frame of the last send
    QByteArray m_lateFrame;           // the frame of the last send, when its reply comes late
    QList<Received> m_queue;          // requests the drive has yet to take
    bool m_driveBusy = false;
    bool m_backlogLate = false;       // the drive has been late since its queue last ran empty
    QByteArray m_held;                // bytes the adapter holds
    quint64 m_heldSession = 0;
    std::vector<std::function<void()>> m_onHandOn;  // run once it hands them on
    bool m_tickPending = false;
    qint64 m_txFreeUs = 0;            // the drive side's transmitter is free from then on
    qint64 m_txFromUs = 0;            // ... and busy since then
    int m_txSend = -1;                // the send whose reply it puts on the line
    QSet<int> m_collided;             // sends whose reply met a frame of the master's on the line
    QSet<int> m_garbled;              // sends that met another node's frame on the line
    qint64 m_masterBusyUntilUs = 0;   // the master's last frame is on the line until then
    int m_masterSend = -1;
    int m_framesOnLine = 0;
    QSet<quint64> m_sessionsWithRead; // line sessions whose first read has gone out
    EchoMode m_echo;                  // how the adapter echoes now
    // The last frame other than a single write came back echoed: the link
    // can know the line echoes (a single write's echo alone looks like its
    // reply). The echo begun for single writes where it cannot is logged
    // once, until another frame goes out.
    bool m_echoShown = false;
    int m_echoShownBy = -1;  // the send whose echo (or its absence) set it
    bool m_echoStartLogged = false;
    int m_devices = 0;                // device names the adapter has had after the first
    bool m_adapterOut = false;        // the adapter is pulled out, not plugged in again yet
    // The drive turning slower reply by reply: the run under way (-1:
    // none), the next run, the replies of the run so far and the last one's
    // time.
    int m_slowingRun = -1;
    int m_nextSlowingRun = 0;
    int m_slowingReplies = 0;
    double m_slowingMs = 0;
};
