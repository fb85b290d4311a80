// The poll cycle of each edition (the full edition's V2.09, the compact
// edition's V2.04) against the simulated drive through the pacing relay:
// the time of a whole cycle against what the line allows (the wire time of
// every request and reply plus the quiet 20 ms before each send), and the
// longest time the engine kept the event loop from running. Then, at
// 115200, each edition (the full edition also with its monitor recording
// four drive values, as the monitor page starts it) on faulty lines beside
// a sound one:
// - the requests it gets through in a while of polling, every third reply
//   with a bad CRC, or with its first byte (the node) spoiled; every tenth,
//   or every fourth reply lost (the drive answering and the reply never
//   arriving), with the line time each lost reply cost;
// - a download of the full edition's parameter set, sound and losing every
//   tenth reply;
// - the full edition with the monitor and a parameter written every 4 s,
//   the first byte of every third reply spoiled;
// - an adapter that echoes every frame and stops echoing halfway while the
//   port stays open, a parameter written every 2 s: what became of each
//   write, whether the link was lost, and the reads before and after.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/CatalogueModel.h"
#include "engine/EngineHost.h"
#include "engine/ValueHelpers.h"
#include "compact/CompactProfile.h"
#include "full/FullProfile.h"
#include "engine/KorvexView.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "engine/UiTextTable.h"
#include "bench/BenchHost.h"
#include "bench/EngineOnLine.h"
#include "bench/QuietUser.h"
#include "platform/Crt.h"
#include "tests/support/EngineProbe.h"

namespace {

// A whole cycle takes at most this much longer than what the line allows,
// and no event holds the GUI thread longer than this.
constexpr double RATIO_BOUND = 1.05;
constexpr double HOLD_BOUND_MS = 10;

// The faulty lines: each edition polls LINE_SECONDS on each, and gets
// through at least a share of the requests it gets through on a sound line
// (about 400).
const char* const LINE_SETTINGS = "115200,N,8,1";
constexpr int LINE_SECONDS = 10;
constexpr double BAD_CRC_SHARE = 0.9;
constexpr double SPOILED_NODE_SHARE = 0.7;
constexpr double TENTH_LOST_SHARE = 0.55;
constexpr double FOURTH_LOST_SHARE = 0.3;
// A reply lost by a prompt drive costs at most this much line time: the
// resend's time-out, followed from the drive's reply times, and no more.
constexpr double LOST_REPLY_MS = 250;
// A download losing replies takes at most the sound line's time and this
// much per reply lost: the whole second a write waits before it goes out
// again, and the resend's answer.
constexpr double DOWNLOAD_S_PER_LOST = 1.1;
constexpr int DOWNLOAD_LIMIT_MS = 120000;
// Polling with the monitor while a parameter is written every 4 s, every
// third reply's first byte spoiled: at least this share of the sound line's
// requests with the same writes.
constexpr int WRITING_SECONDS = 14;
constexpr int SPOILED_WRITE_EVERY_MS = 4000;
constexpr double SPOILED_WRITING_SHARE = 0.7;
// An echo that stops: echoing for ECHO_BEFORE_MS, then not for
// ECHO_AFTER_MS, a parameter written every ECHO_WRITE_EVERY_MS. No write
// goes out more often than this, and the reads after the stop reach at
// least this share of the sound line's.
constexpr int ECHO_BEFORE_MS = 6000;
constexpr int ECHO_AFTER_MS = 8000;
constexpr int ECHO_WRITE_EVERY_MS = 2000;
constexpr int ECHO_WRITES_END_MS = 5000;
constexpr int ECHO_MOST_SENDS = 2;
constexpr double ECHO_STOPPED_SHARE = 0.9;

// Times every event the GUI thread handles: the longest one is the longest
// time anything (here: the engine and its serial control) held the thread.
class TimingApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        const qint64 start = clock.nsecsElapsed();
        const bool result = QCoreApplication::notify(receiver, event);
        if (++depth == 1)
            longestNs = std::max(longestNs, clock.nsecsElapsed() - start);
        --depth;
        return result;
    }
    void resetLongest()
    {
        longestNs = 0;
        if (!clock.isValid())
            clock.start();
    }
    double longestMs() const { return longestNs / 1e6; }

private:
    QElapsedTimer clock;
    qint64 longestNs = 0;
    int depth = 0;
};


struct Result
{
    bool ok = false;
    double loadMs = 0;    // creating the engine: the catalogue of its version
    double measured = 0;  // seconds per cycle
    double bound = 0;
    double maxBlockMs = 0;
};

// Opens the engine's port on the drive's line and starts the link.
bool connectTo(CKorvexView& engine, const SimulatedDrive& drive, const char* settings)
{
    CMSComm& port = EngineProbe::Port(engine);
    port.SetPortName(drive.portPath());
    port.SetInputMode(1);
    port.SetRThreshold(1);
    port.SetInputLen(0);
    port.SetSettings(QString::fromLatin1(settings));
    return port.SetPortOpen(true) && engine.StartCommunication();
}

Result runAt(const EditionProfile& profile, const char* version, const char* settings, int cycles)
{
    Result result;
    SimulatedDrive::Options options;
    options.settings = QString::fromLatin1(settings);
    SimulatedDrive drive(options);
    if (!drive.isRunning()) {
        std::fprintf(stderr, "simulated drive: %s\n", qPrintable(drive.errorString()));
        return result;
    }
    BenchHost host;
    host.app.m_strUserVersion = QString::fromLatin1(version);
    CKorvexView engine(&host, profile);
    engine.OnInitialUpdate();
    QElapsedTimer load;
    load.start();
    engine.OnCreate();
    const double loadMs = load.nsecsElapsed() / 1e6;
    auto* timing = static_cast<TimingApplication*>(QCoreApplication::instance());
    timing->resetLongest();
    for (int k = 0; k < engine.Tables().allRows(); ++k)
        drive.setRegister(CodeToRegister(ParamCell(engine.Tables().allParamsN(), k, PCOL_CODE)), (k * 977) & 0xFFFF);
    drive.setRegister(profile.registers.nDriveId, profile.nDriveIdValue);
    const int blocks = engine.ReadBlockCount();
    if (blocks <= 0)
        return result;
    if (!connectTo(engine, drive, settings))
        return result;

    // Identification, one cycle to settle, then the measured cycles.
    const int requestsNeeded = 1 + blocks * (cycles + 1) + 1;
    const int timeoutMs = 3000 * (cycles + 2);
    if (!spinUntil([&] { return drive.requestCount() >= requestsNeeded; }, timeoutMs))
        return result;
    EngineProbe::Port(engine).SetPortOpen(false);

    const std::vector<SimulatedDrive::Frame> frames = drive.frames();
    std::vector<SimulatedDrive::Frame> requests;
    for (const auto& f : frames)
        if (f.isRequest)
            requests.push_back(f);
    // Cycle starts: the reads of block 0, the first one after identification skipped.
    const int first = 1 + blocks;
    const int lastStart = first + blocks * cycles;
    using namespace std::chrono;
    const double elapsed = duration<double>(requests[lastStart].sent - requests[first].sent).count();
    result.measured = elapsed / cycles;

    // What the line needs for one cycle.
    int chars = 0;
    for (int b = 0; b < engine.ReadBlockCount(); ++b)
        chars += 8 + 2 * engine.ReadBlock(b).nCount + 5;
    result.bound = duration<double>(drive.wireTime(chars)).count() +
                   engine.ReadBlockCount() * CKorvexView::SEND_DELAY_MS / 1000.0;
    result.loadMs = loadMs;
    result.maxBlockMs = std::max(loadMs, timing->longestMs());
    result.ok = true;
    return result;
}

using Fault = SimulatedDrive::Fault;
using Frames = std::vector<SimulatedDrive::Frame>;

// A fault pattern that spoils every `n`th reply with `fault`, the others sound.
std::vector<Fault> everyNth(int n, const Fault& fault)
{
    std::vector<Fault> pattern(n);
    pattern.back() = fault;
    return pattern;
}

int requestsIn(const Frames& frames)
{
    return static_cast<int>(
        std::count_if(frames.begin(), frames.end(), [](const SimulatedDrive::Frame& f) { return f.isRequest; }));
}

// The replies the drive made that never reached the master.
int repliesLostIn(const Frames& frames)
{
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const SimulatedDrive::Frame& f) {
        return !f.isRequest && f.fault == SimulatedDrive::FaultKind::Silence;
    }));
}

bool isRead(const SimulatedDrive::Frame& f)
{
    return f.isRequest && f.bytes.size() > 1 && f.bytes[1] == 0x03;
}

// What went on the line while an edition polled (and wrote, when asked):
// the requests, the replies lost and the links found lost.
struct LineRun
{
    bool ok = false;
    int requests = 0;
    int repliesLost = 0;
    int writesDone = 0;
    int linkLosses = 0;
};

// The edition online, then `seconds` of polling with every reply taking the
// faults of the pattern in turn, and a parameter written every
// `writeEveryMs` when that is given.
LineRun pollOn(const BenchEdition& edition, const std::vector<Fault>& faults, int seconds, int writeEveryMs = 0)
{
    LineRun run;
    EngineOnLine line(edition, LINE_SETTINGS);
    if (!line.online())
        return run;
    if (writeEveryMs > 0)
        line.startWriting(writeEveryMs);
    line.drive.clearLog();
    line.drive.setFaultPattern(faults);
    spinFor(seconds * 1000);
    const Frames frames = line.drive.frames();
    run.requests = requestsIn(frames);
    run.repliesLost = repliesLostIn(frames);
    run.writesDone = line.writesDone();
    run.linkLosses = line.linkLosses;
    run.ok = true;
    return run;
}

// The share of the sound line's requests a faulty line got through, and
// the line time each reply lost cost: the time the faulty line took beyond
// what the sound line takes for the requests it got answered (a send whose
// reply was lost, and the resend it takes, are both the loss's), per reply
// lost.
double shareOf(const LineRun& faulty, const LineRun& sound)
{
    return sound.requests > 0 ? double(faulty.requests) / sound.requests : 0.0;
}
double msPerReplyLost(const LineRun& faulty, const LineRun& sound, int seconds)
{
    if (faulty.repliesLost <= 0 || sound.requests <= 0)
        return 0;
    const double answeredShare = double(faulty.requests - faulty.repliesLost) / sound.requests;
    return 1000.0 * seconds * (1.0 - answeredShare) / faulty.repliesLost;
}

// Said beside a figure when the link supervision found the link lost on
// the way (nothing more is sent after that).
QByteArray linksLost(int count)
{
    return count > 0 ? QByteArrayLiteral("; the link found lost, nothing sent after it") : QByteArray();
}

const char* under(bool met)
{
    return met ? "" : "  UNDER BOUND";
}
const char* over(bool met)
{
    return met ? "" : "  OVER BOUND";
}

// A download of the edition's whole parameter set (every download block of
// its catalogue, with the values the tables hold), started as the user
// starts one once the file is read: its time from the start to the drive's
// confirmation of the apply word.
struct DownloadRun
{
    bool ok = false;
    double seconds = 0;
    int requests = 0;
    int repliesLost = 0;
    int linkLosses = 0;
};

DownloadRun downloadOn(const BenchEdition& edition, const std::vector<Fault>& faults)
{
    DownloadRun run;
    EngineOnLine line(edition, LINE_SETTINGS);
    if (!line.online())
        return run;
    const ParameterTables& tables = line.engine.Tables();
    for (int k = 0; k < tables.allRows(); ++k)
        line.host.frame.m_strDownloadRaw[k] = tables.allRaw()[k];
    line.drive.clearLog();
    line.drive.setFaultPattern(faults);
    QElapsedTimer clock;
    clock.start();
    line.engine.PostDownload();
    const bool done = spinUntil(
        [&] {
            return std::any_of(line.carriedOut.begin(), line.carriedOut.end(),
                               [](const EngineRequest& r) { return r.nCode == REQ_DOWNLOAD; });
        },
        DOWNLOAD_LIMIT_MS);
    run.seconds = clock.nsecsElapsed() / 1e9;
    const Frames frames = line.drive.frames();
    run.requests = requestsIn(frames);
    run.repliesLost = repliesLostIn(frames);
    run.linkLosses = line.linkLosses;
    run.ok = done;
    return run;
}

// An edition online through an adapter that echoes every frame, with a
// parameter written every 2 s, whose echo stops halfway (the port staying
// open); with `echo` false the same on a sound line. Reads per second and
// reads sent again (the same read twice in a row) before and after the
// stop, and what became of each write.
struct EchoRun
{
    bool ok = false;
    double readsBefore = 0;  // per second
    double readsAfter = 0;
    int resendsBefore = 0;
    int resendsAfter = 0;
    int writes = 0;
    int writesDoneOnce = 0;
    int mostSendsOfAWrite = 0;
    int linkLosses = 0;
};

EchoRun echoStopsOn(const BenchEdition& edition, bool echo)
{
    using Clock = SimulatedDrive::Clock;
    EchoRun run;
    EngineOnLine line(edition, LINE_SETTINGS);
    line.drive.setEcho(echo);
    if (!line.online())
        return run;
    line.drive.clearLog();
    line.startWriting(ECHO_WRITE_EVERY_MS);
    const Clock::time_point start = Clock::now();
    spinFor(ECHO_BEFORE_MS);
    const Clock::time_point stop = Clock::now();
    line.drive.setEcho(false);
    spinFor(ECHO_AFTER_MS);
    const Clock::time_point end = Clock::now();
    line.stopWriting();
    // The writes still under way end within three sends' seconds.
    line.writesEnd(ECHO_WRITES_END_MS);

    const Frames frames = line.drive.frames();
    const SimulatedDrive::Frame* previous = nullptr;
    int readsBefore = 0;
    int readsAfter = 0;
    for (const SimulatedDrive::Frame& f : frames) {
        if (!f.isRequest)
            continue;
        const bool resent = previous && previous->bytes == f.bytes;
        previous = &f;
        if (!isRead(f) || f.sent >= end)
            continue;
        (f.sent < stop ? readsBefore : readsAfter) += 1;
        if (resent)
            (f.sent < stop ? run.resendsBefore : run.resendsAfter) += 1;
    }
    using seconds = std::chrono::duration<double>;
    run.readsBefore = readsBefore / seconds(stop - start).count();
    run.readsAfter = readsAfter / seconds(end - stop).count();
    run.writes = static_cast<int>(line.written.size());
    for (const int value : line.written) {
        run.writesDoneOnce += line.timesDone(value) == 1;
        run.mostSendsOfAWrite = std::max(run.mostSendsOfAWrite, line.timesSent(value, frames));
    }
    run.linkLosses = line.linkLosses;
    run.ok = true;
    return run;
}
} // namespace

int main(int argc, char** argv)
{
    TimingApplication app(argc, argv);
    QuietUser user;
    double worstBlock = 0;
    double firstLoadMs = -1;
    const EditionProfile full = FullProfile();
    const EditionProfile compact = CompactProfile();
    const struct
    {
        const EditionProfile& profile;
        const char* version;
        const char* settings;
        const char* name;
        int cycles;
    } rates[] = {{full, "V2.09", "9600,N,8,1", "V2.09 9600 8N1", 3},
                 {full, "V2.09", "115200,N,8,1", "V2.09 115200 8N1", 10},
                 {compact, "V2.04", "9600,N,8,1", "V2.04 9600 8N1", 3},
                 {compact, "V2.04", "115200,N,8,1", "V2.04 115200 8N1", 10}};
    for (const auto& r : rates) {
        const Result res = runAt(r.profile, r.version, r.settings, r.cycles);
        if (!res.ok) {
            std::printf("poll-cycle %s: not measured (the simulated drive did not run)\n", r.name);
            continue;
        }
        if (firstLoadMs < 0)
            firstLoadMs = res.loadMs;
        const double ratio = res.measured / res.bound;
        std::printf("poll-cycle %s: measured %.3f s, bound %.3f s, ratio %.3f (bound %.2f)%s\n", r.name,
                    res.measured, res.bound, ratio, RATIO_BOUND, ratio <= RATIO_BOUND ? "" : "  OVER BOUND");
        worstBlock = std::max(worstBlock, res.maxBlockMs);
    }
    const BenchEdition compactEdition{compact, "V2.04", 106, false, "V2.04 115200 8N1"};
    const BenchEdition fullEdition{full, "V2.09", 102, false, "V2.09 115200 8N1"};
    const BenchEdition fullMonitor{full, "V2.09", 102, true, "V2.09 115200 8N1 with the monitor recording"};

    // Polling on faulty lines, each beside the same edition's sound line;
    // the lines that lose replies also give the line time a lost reply costs.
    const struct
    {
        const char* name;
        std::vector<Fault> faults;
        double soundShare;  // bound: at least this share of the sound line's requests
        bool lossy;         // bound: each reply lost costs at most LOST_REPLY_MS of line time
    } lines[] = {{"every third reply with a bad CRC", everyNth(3, Fault::badCrc()), BAD_CRC_SHARE, false},
                 {"every third reply with its first byte (node) spoiled", everyNth(3, Fault::spoiledByte(0)),
                  SPOILED_NODE_SHARE, false},
                 {"every tenth reply lost", everyNth(10, Fault::silence()), TENTH_LOST_SHARE, true},
                 {"every fourth reply lost", everyNth(4, Fault::silence()), FOURTH_LOST_SHARE, true}};
    for (const BenchEdition* e : {&compactEdition, &fullEdition, &fullMonitor}) {
        const LineRun sound = pollOn(*e, {}, LINE_SECONDS);
        if (!sound.ok) {
            std::printf("requests %s: not measured (the simulated drive did not run)\n", e->name);
            continue;
        }
        std::printf("requests %s, sound line: measured %d requests in %d s%s\n", e->name, sound.requests,
                    LINE_SECONDS, linksLost(sound.linkLosses).constData());
        std::fflush(stdout);
        for (const auto& l : lines) {
            const LineRun faulty = pollOn(*e, l.faults, LINE_SECONDS);
            if (!faulty.ok) {
                std::printf("requests %s, %s: not measured (the simulated drive did not run)\n", e->name, l.name);
                continue;
            }
            const double share = shareOf(faulty, sound);
            std::printf("requests %s, %s: measured %d requests in %d s (%.2f x the sound line's %d%s), "
                        "bound at least %.2f x the sound line%s\n",
                        e->name, l.name, faulty.requests, LINE_SECONDS, share, sound.requests,
                        linksLost(faulty.linkLosses).constData(), l.soundShare, under(share >= l.soundShare));
            if (l.lossy) {
                const double ms = msPerReplyLost(faulty, sound, LINE_SECONDS);
                std::printf("lost reply %s, %s: line time per reply lost measured %.0f ms (%d requests in %d s, "
                            "%d replies lost, against the sound line's %d), bound at most %.0f ms%s\n",
                            e->name, l.name, ms, faulty.requests, LINE_SECONDS, faulty.repliesLost,
                            sound.requests, LOST_REPLY_MS, over(ms <= LOST_REPLY_MS));
            }
            std::fflush(stdout);
        }
    }

    // A download of the full edition's parameter set, sound and losing
    // every tenth reply: each reply lost costs at most the whole second a
    // write waits and the resend's answer.
    {
        const char* name = "download V2.09 115200 8N1, the whole parameter set";
        const DownloadRun sound = downloadOn(fullEdition, {});
        const DownloadRun lossy = downloadOn(fullEdition, everyNth(10, Fault::silence()));
        if (!sound.ok || !lossy.ok) {
            std::printf("%s: not measured (the simulated drive did not run, or a download did not end: "
                        "sound %s, lossy %s; links lost %d, %d)\n",
                        name, sound.ok ? "ended" : "did not end", lossy.ok ? "ended" : "did not end",
                        sound.linkLosses, lossy.linkLosses);
        } else {
            const double bound = sound.seconds + DOWNLOAD_S_PER_LOST * lossy.repliesLost;
            std::printf("%s, sound line: measured %.2f s (%d requests%s)\n", name, sound.seconds, sound.requests,
                        linksLost(sound.linkLosses).constData());
            std::printf("%s, every tenth reply lost: measured %.2f s (%d requests, %d replies lost%s), bound at "
                        "most the sound line's %.2f s + %.1f s x %d replies lost = %.2f s%s\n",
                        name, lossy.seconds, lossy.requests, lossy.repliesLost, linksLost(lossy.linkLosses).constData(),
                        sound.seconds, DOWNLOAD_S_PER_LOST, lossy.repliesLost, bound, over(lossy.seconds <= bound));
        }
        std::fflush(stdout);
    }

    // Spoiled first bytes with a parameter written meanwhile, beside the
    // sound line with the same writes.
    {
        const char* name = "requests V2.09 115200 8N1 with the monitor recording, a parameter written every 4 s";
        const LineRun sound = pollOn(fullMonitor, {}, WRITING_SECONDS, SPOILED_WRITE_EVERY_MS);
        const LineRun spoiled =
            pollOn(fullMonitor, everyNth(3, Fault::spoiledByte(0)), WRITING_SECONDS, SPOILED_WRITE_EVERY_MS);
        if (!sound.ok || !spoiled.ok) {
            std::printf("%s: not measured (the simulated drive did not run)\n", name);
        } else {
            const double share = shareOf(spoiled, sound);
            std::printf("%s, sound line: measured %d requests in %d s (%d writes done%s)\n", name, sound.requests,
                        WRITING_SECONDS, sound.writesDone, linksLost(sound.linkLosses).constData());
            std::printf("%s, every third reply with its first byte (node) spoiled: measured %d requests in %d s "
                        "(%.2f x the sound line's %d; %d writes done%s), bound at least %.2f x the sound line%s\n",
                        name, spoiled.requests, WRITING_SECONDS, share, sound.requests, spoiled.writesDone,
                        linksLost(spoiled.linkLosses).constData(), SPOILED_WRITING_SHARE,
                        under(share >= SPOILED_WRITING_SHARE));
        }
        std::fflush(stdout);
    }

    // An adapter whose echo stops while the port stays open, a parameter
    // written every 2 s.
    for (const BenchEdition* e : {&compactEdition, &fullMonitor}) {
        const EchoRun sound = echoStopsOn(*e, false);
        const EchoRun echo = echoStopsOn(*e, true);
        if (!sound.ok || !echo.ok) {
            std::printf("echo stops %s: not measured (the simulated drive did not run)\n", e->name);
            continue;
        }
        std::printf("echo stops %s after %.0f s, a parameter written every 2 s: %d writes, %d reported done "
                    "exactly once (bound all)%s; most sends of one write %d (bound at most %d)%s; links lost %d "
                    "(bound 0)%s; reads sent again after the echo stopped %d (bound at most 1)%s, before %d\n",
                    e->name, ECHO_BEFORE_MS / 1000.0, echo.writes, echo.writesDoneOnce,
                    under(echo.writesDoneOnce == echo.writes), echo.mostSendsOfAWrite, ECHO_MOST_SENDS,
                    over(echo.mostSendsOfAWrite <= ECHO_MOST_SENDS), echo.linkLosses, over(echo.linkLosses == 0),
                    echo.resendsAfter, over(echo.resendsAfter <= 1), echo.resendsBefore);
        const double before = sound.readsBefore > 0 ? echo.readsBefore / sound.readsBefore : 0;
        const double after = sound.readsAfter > 0 ? echo.readsAfter / sound.readsAfter : 0;
        std::printf("echo stops %s: reads measured %.1f/s while the line echoed (%.2f x the sound line's %.1f/s), "
                    "%.1f/s after the echo stopped (%.2f x the sound line's %.1f/s), bound at least %.2f x the sound "
                    "line after%s\n",
                    e->name, echo.readsBefore, before, sound.readsBefore, echo.readsAfter, after, sound.readsAfter,
                    ECHO_STOPPED_SHARE, under(after >= ECHO_STOPPED_SHARE));
        std::printf("echo stops %s, sound line with the same writes: %d writes, %d reported done exactly once, "
                    "most sends of one write %d, links lost %d, reads sent again %d\n",
                    e->name, sound.writes, sound.writesDoneOnce, sound.mostSendsOfAWrite, sound.linkLosses,
                    sound.resendsBefore + sound.resendsAfter);
        std::fflush(stdout);
    }

    std::printf("load-catalogue V2.09, first load in a fresh process (first-touch page faults included): "
                "measured %.2f ms, bound 5 ms%s\n",
                firstLoadMs, firstLoadMs <= 5 ? "" : "  OVER BOUND");
    std::printf("gui-thread longest hold (loading, then polling): measured %.2f ms, bound %.0f ms%s\n", worstBlock,
                HOLD_BOUND_MS, worstBlock <= HOLD_BOUND_MS ? "" : "  OVER BOUND");
    return 0;
}
