#pragma once
// What a scenario is played with, drawn from its random choices: the
// edition, the drive's node, the line (baud rate and parity, bytes paced
// at the baud rate as on an RS-485 line or handed on at once as USB CDC
// devices, gateways and virtual ports do, and the echo of a two-wire
// adapter), how fast the drive answers, the faults that now and then
// spoil a frame, and how long the scenario runs. The drive's and the
// adapter's later kinds (reply times that change, a drive that throws away
// what comes while it is busy, slow long reads, slow writes and commits, an
// adapter that holds bytes, a spoiled reply head) are drawn after the
// rest from a generator of their own, so that a seed that draws none of
// them plays as it did before they came; so are the newer kinds after
// them (a drive that turns slower from one reply to the next, a reply time
// that rises over seconds, an adapter whose echo stops or starts, a spoiled
// data byte, the adapter plugged in again under another device name), from
// a generator of their own again; and so are the newest kinds after those
// (an adapter whose echo comes and goes from one frame to the next, or
// that echoes reads and not single writes).
#include <QList>
#include <QString>
#include <QtGlobal>

class ScenarioRandom;

enum class ScenarioEdition { Full, Compact };

// How an adapter without echo suppression hands the master's own frames back.
enum class EchoMode {
    None,
    EveryFrame,        // every frame
    ZeroBefore,        // every echo preceded by a 00 byte
    FirstNotEchoed,    // the line's first frame not echoed, every later one
    FirstEchoCutHead,  // the first echo misses its first byte
    FfBeforeSome,      // ff before about 30 % of the echoes
    AfterFirstRead,    // after each opening, the echo begins after the first read
    ComesAndGoes,      // each frame echoed or not, at random (echoPerMille of them echoed)
    NotSingleWrites,   // every frame echoed but single writes
};

enum class LineFault {
    LostRequest,  // the drive never gets the request
    BadCrc,       // the reply's CRC is spoiled
    CutShort,     // the reply ends early
    OtherNode,    // the reply comes from another node (sound CRC)
    Refusal,      // the drive refuses the request (exception reply)
    Split,        // the reply comes in pieces with pauses between them
    NoiseBefore,  // stray bytes before the reply
    LateReply,    // the reply comes later than a second
    Unsolicited,  // now and then a frame of another node on the line
    LineLoss,     // now and then the port goes away and is made anew
    SpoiledHead,  // the reply's node, function or byte count byte is spoiled
    SpoiledData,  // one data byte of the reply is spoiled, its CRC left as it was
};

// A stretch of the scenario in which the drive is slow to answer every
// request (busy with something of its own), prompt before and after.
struct SlowStretch
{
    qint64 fromUs = 0;
    qint64 toUs = 0;
    int delayMs = 0;
};

// A drive that turns slower from one reply to the next (busy saving its
// parameters; a radio or cellular link whose queue builds): from fromUs on,
// steadyReplies replies at startMs, then each growthPercent % slower than
// the one before until the next would take longer than endMs; then prompt
// again.
struct SlowingRun
{
    qint64 fromUs = 0;
    int startMs = 0;
    int steadyReplies = 0;
    int growthPercent = 0;
    int endMs = 0;
};

// A reply time that rises over seconds: from the drive's own at fromUs to
// topMs at peakUs, held there until fallFromUs, then back to the drive's
// own at toUs (at once when toUs is fallFromUs).
struct RampUp
{
    qint64 fromUs = 0;
    qint64 peakUs = 0;
    qint64 fallFromUs = 0;
    qint64 toUs = 0;
    int topMs = 0;
};

// The adapter's echo changes while the port stays open (an adapter with
// automatic direction control plugged in again behind the same port name;
// a repeater switched off or on).
struct EchoChange
{
    qint64 atUs = 0;
    EchoMode echo = EchoMode::None;
};

// The adapter goes away and comes back after absentMs under another device
// name (udev names it anew after a replug): what it held is lost, the drive
// goes on as before.
struct Replug
{
    qint64 atUs = 0;
    int absentMs = 0;
};

struct ScenarioSetup
{
    quint64 seed = 0;  // 0: the choices came from a fuzzer's input
    ScenarioEdition edition = ScenarioEdition::Full;
    int node = 1;
    int baud = 9600;
    char parity = 'N';
    bool paced = true;
    int fifoBytes = 1;        // a paced line hands on bytes in groups of up to this many
    bool slow = false;        // a slow drive: its reply times below, else 0 to 5 ms
    int readDelayMs = 0;
    int writeDelayMs = 0;
    int jitterMs = 0;
    EchoMode echo = EchoMode::None;
    QList<LineFault> faults;  // the faults drawn from
    int faultPerMille = 0;    // chance of a fault on one frame
    int durationS = 60;

    // Drawn after the rest, from a generator of their own.
    bool discardsWhenBusy = false;  // else requests that come while it is busy wait their turn
    QList<SlowStretch> stretches;   // slow stretches, in time order
    int stretchJitterMs = 0;
    bool cleanStretches = false;    // no fault (spoiled frame, lost line, frame of another node) from two seconds before a stretch to its end
    int longReadAbove = 0;          // reads of more than this many registers (0: none) ...
    int longReadMs = 0;             // ... take this long
    int slowWritesMs = 0;           // writes take this long (0: as the drive's other requests)
    int commitPerMille = 0;         // chance that a single write takes 800 ms or 1000 to 1200 ms
    int holdMs = 0;                 // the adapter hands on what it holds every holdMs (0: at once) ...
    int holdBytes = 0;              // ... or once it holds this many bytes

    // Drawn after those, from a generator of their own again.
    QList<SlowingRun> slowingRuns;  // in time order
    QList<RampUp> ramps;            // in time order, apart
    QList<EchoChange> echoChanges;  // in time order
    QList<Replug> replugs;          // in time order
    bool scopeOnline = false;       // the user starts the scope at every Online

    // Drawn after those, from a generator of their own again: the adapter
    // echoes as ComesAndGoes or NotSingleWrites from the start, or from an
    // echo change on (in echoChanges).
    int echoPerMille = 0;           // where the echo comes and goes: the chance that a frame is echoed

    // The edition alone, as the first choice of a seed.
    static ScenarioEdition DrawEdition(ScenarioRandom& random);
    // The rest, after the edition; maxDurationS bounds the run.
    static ScenarioSetup Draw(ScenarioRandom& random, ScenarioEdition edition, int maxDurationS);

    // The slow stretch at that time, or null.
    const SlowStretch* StretchAt(qint64 atUs) const;
    // Whether frames may be spoiled at that time.
    bool FaultsAt(qint64 atUs) const;
    // When the stretch free of faults about that time ends (-1: none).
    qint64 CleanUntil(qint64 atUs) const;
    bool Has(LineFault fault) const { return faults.contains(fault); }
    int BitsPerChar() const { return 1 + 8 + (parity == 'N' ? 0 : 1) + 1; }
    // Microseconds one character takes on the line.
    qint64 CharUs() const { return (1000000LL * BitsPerChar() + baud - 1) / baud; }
    QString Describe() const;
private:
    static void drawLaterKinds(ScenarioRandom random, ScenarioSetup& s);
    static void drawNewerKinds(ScenarioRandom random, ScenarioSetup& s);
    static void drawNewestKinds(ScenarioRandom random, ScenarioSetup& s);
public:
    static QString Name(LineFault fault);
    static QString Name(EchoMode echo);
};
