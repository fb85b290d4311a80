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
// Then the first lost reply of a connection beside a later one, and
// replies that name another write, each paced and with bytes handed on at
// once:
// - the first single write after going online with its reply lost, and
//   the identification read with its reply lost: from the first send to
//   the next request, beside a later write's or read's;
// - a download whose first block's reply is lost, beside the sound one;
// - an adapter that hands back reads and never single writes: the full
//   edition with the monitor and a parameter written every 2 s (what
//   became of each write), and the compact edition's Run forward (how often
//   the run word went out);
// - a single write answered twice, the next single write (to another
//   register) refused: what the user is told of that one.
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
// The first lost reply of a connection costs what a later one does. The
// first single write after going online whose reply is lost goes out again
// after the whole second, and its resend's answer is taken at once: the
// next request goes out within this long of the write's first send. The
// identification read whose reply is lost costs its time-out, the
// resend's answer and the quiet delay. A download whose first block's
// reply is lost costs DOWNLOAD_S_PER_LOST per reply lost.
constexpr double FIRST_WRITE_LOST_S = 1.15;
// An adapter that hands back reads and never single writes, a parameter
// written every ECHO_WRITE_EVERY_MS for this long: each write reported
// done once, none sent more than ECHO_MOST_SENDS times, the link kept; a
// run word sent once.
constexpr int READS_ECHOED_MS = 14000;
constexpr int RUN_WORD_MOST_SENDS = 1;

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

DownloadRun downloadOn(const BenchEdition& edition, const std::vector<Fault>& faults, bool pacing = true,
                       bool firstBlockLost = false)
{
    DownloadRun run;
    EngineOnLine line(edition, LINE_SETTINGS, pacing);
    if (!line.online())
        return run;
    const ParameterTables& tables = line.engine.Tables();
    for (int k = 0; k < tables.allRows(); ++k)
        line.host.frame.m_strDownloadRaw[k] = tables.allRaw()[k];
    line.drive.clearLog();
    line.drive.setFaultPattern(faults);
    if (firstBlockLost)
        line.drive.queueFaultFor(FC_WRITE_MULTIPLE_REGISTERS, Fault::silence());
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

// ---- What one lost (or doubled) reply cost, request by request, from the
// drive's log. Each runs paced and with bytes handed on at once.

using Clock = SimulatedDrive::Clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const char* pacingName(bool pacing)
{
    return pacing ? "paced" : "at once";
}

// A request's sends in a row, from the drive's log: when its frame first
// went out and last went out, when the answer to its last send reached
// the master, and when the next request (another frame) went out.
struct Sends
{
    bool found = false;
    bool answered = false;
    bool nextFound = false;
    int count = 0;
    Clock::time_point first;
    Clock::time_point last;
    Clock::time_point answer;
    Clock::time_point next;

    double toNextMs() const { return msBetween(first, next); }
    // Where that time went: the sends, the answer, the wait for the next request.
    QByteArray parts() const
    {
        return QString::asprintf("%d sends, the last %.1f ms after the first, its answer %.1f ms after it, the next "
                                 "request %.1f ms after that",
                                 count, msBetween(first, last), answered ? msBetween(last, answer) : -1.0,
                                 answered ? msBetween(answer, next) : -1.0)
            .toLatin1();
    }
};

// The sends of the request logged at `at` (its first send), and of the same
// frame right after it.
Sends sendsFrom(const Frames& frames, size_t at)
{
    Sends s;
    if (at >= frames.size() || !frames[at].isRequest)
        return s;
    const QByteArray& request = frames[at].bytes;
    s.found = true;
    s.first = frames[at].sent;
    for (size_t i = at; i < frames.size(); ++i) {
        const SimulatedDrive::Frame& f = frames[i];
        if (f.isRequest && f.bytes != request) {
            s.next = f.sent;
            s.nextFound = true;
            break;
        }
        if (f.isRequest) {
            ++s.count;
            s.last = f.sent;
            s.answered = false;
        } else if (!f.bytes.isEmpty() && !f.repeated) {
            s.answer = f.delivered;
            s.answered = true;
        }
    }
    return s;
}

constexpr size_t NOT_LOGGED = size_t(-1);

// Where the frame first went out.
size_t firstSendOf(const Frames& frames, const QByteArray& request)
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].isRequest && frames[i].bytes == request)
            return i;
    return NOT_LOGGED;
}

// The send whose reply was the first one lost.
size_t firstLostReplysSend(const Frames& frames)
{
    size_t request = NOT_LOGGED;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].isRequest)
            request = i;
        else if (frames[i].fault == SimulatedDrive::FaultKind::Silence)
            return request;
    }
    return NOT_LOGGED;
}

// The link's wire time of a request and its reply, as it reckons it for a
// time-out (the line settings' character time, whether or not the line
// paces bytes), in whole milliseconds up.
int linkWireMs(int chars)
{
    const double bits = SimulatedDrive::bitsPerChar(QString::fromLatin1(LINE_SETTINGS));
    return static_cast<int>(std::ceil(chars * bits * 1000.0 / 115200));
}

// The first single write after going online with its reply lost, then a
// sound write, then a later write with its reply lost: each lost write
// from its first send to the next request.
struct LostWriteRun
{
    bool ok = false;
    Sends first;
    Sends later;
    int firstDone = 0;  // times reported done
    int laterDone = 0;
    int linkLosses = 0;
};

LostWriteRun lostWritesOn(const BenchEdition& edition, bool pacing)
{
    LostWriteRun run;
    EngineOnLine line(edition, LINE_SETTINGS, pacing);
    if (!line.online())
        return run;
    line.drive.clearLog();
    // A write, its reply lost when asked, until it is reported done and the
    // next request has gone out.
    bool ended = true;
    const auto write = [&](bool lost, int* done) {
        if (lost)
            line.drive.queueFaultFor(FC_WRITE_SINGLE_REGISTER, Fault::silence());
        const int value = line.writeOne();
        const QByteArray frame = line.writeFrame(value);
        Sends s;
        ended = spinUntil([&] {
                    const Frames frames = line.drive.frames();
                    s = sendsFrom(frames, firstSendOf(frames, frame));
                    return s.nextFound && line.timesDone(value) > 0;
                }) && ended;
        *done = line.timesDone(value);
        return s;
    };
    run.first = write(true, &run.firstDone);
    int soundDone = 0;
    write(false, &soundDone);
    run.later = write(true, &run.laterDone);
    run.linkLosses = line.linkLosses;
    run.ok = ended;
    return run;
}

// The identification read on going online with its reply lost, from its
// first send to the next request, beside a sound connection's; then a
// later read with its reply lost beside the reads answered meanwhile (the
// median from a read's send to the next request).
struct LostReadRun
{
    bool ok = false;
    Sends identification;
    Sends soundIdentification;
    Sends later;
    double soundReadMs = 0;
    int linkLosses = 0;
};

LostReadRun lostReadsOn(const BenchEdition& edition, bool pacing)
{
    LostReadRun run;
    {
        EngineOnLine sound(edition, LINE_SETTINGS, pacing);
        if (!sound.online())
            return run;
        run.soundIdentification = sendsFrom(sound.drive.frames(), 0);
    }
    EngineOnLine line(edition, LINE_SETTINGS, pacing);
    line.drive.queueFaultFor(FC_READ_HOLDING_REGISTERS, Fault::silence());
    if (!line.online())
        return run;
    run.identification = sendsFrom(line.drive.frames(), 0);
    line.drive.clearLog();
    spinFor(1000);
    line.drive.queueFaultFor(FC_READ_HOLDING_REGISTERS, Fault::silence());
    Frames frames;
    size_t lost = NOT_LOGGED;
    const bool ended = spinUntil([&] {
        frames = line.drive.frames();
        lost = firstLostReplysSend(frames);
        return lost != NOT_LOGGED && sendsFrom(frames, lost).nextFound;
    });
    run.later = sendsFrom(frames, lost);
    std::vector<double> sound;
    for (size_t i = 0; i < frames.size() && i < lost; ++i) {
        if (!isRead(frames[i]))
            continue;
        const Sends s = sendsFrom(frames, i);
        if (s.count == 1 && s.nextFound)
            sound.push_back(s.toNextMs());
    }
    if (!sound.empty()) {
        std::nth_element(sound.begin(), sound.begin() + sound.size() / 2, sound.end());
        run.soundReadMs = sound[sound.size() / 2];
    }
    run.linkLosses = line.linkLosses;
    run.ok = ended && run.identification.nextFound && !sound.empty();
    return run;
}

// An adapter that hands back reads (and block writes) and never single
// writes, the whole run, a parameter written every 2 s: what became of
// each write.
struct ReadsEchoedRun
{
    bool ok = false;
    int writes = 0;
    int writesDoneOnce = 0;
    int mostSendsOfAWrite = 0;
    int linkLosses = 0;
};

const SimulatedDrive::EchoOptions READS_ECHOED{.singleWritesEchoed = false};

ReadsEchoedRun readsEchoedOn(const BenchEdition& edition, bool pacing)
{
    ReadsEchoedRun run;
    EngineOnLine line(edition, LINE_SETTINGS, pacing);
    line.drive.setEcho(READS_ECHOED);
    if (!line.online())
        return run;
    line.drive.clearLog();
    line.startWriting(ECHO_WRITE_EVERY_MS);
    spinFor(READS_ECHOED_MS);
    line.stopWriting();
    line.writesEnd(ECHO_WRITES_END_MS);
    const Frames frames = line.drive.frames();
    run.writes = static_cast<int>(line.written.size());
    for (const int value : line.written) {
        run.writesDoneOnce += line.timesDone(value) == 1;
        run.mostSendsOfAWrite = std::max(run.mostSendsOfAWrite, line.timesSent(value, frames));
    }
    run.linkLosses = line.linkLosses;
    run.ok = true;
    return run;
}

// Run forward right after going online through the same adapter: how often
// the run word went on the line.
struct RunWordRun
{
    bool ok = false;
    bool done = false;
    int sends = 0;
    int linkLosses = 0;
};

RunWordRun runForwardOn(const BenchEdition& edition, bool pacing)
{
    RunWordRun run;
    EngineOnLine line(edition, LINE_SETTINGS, pacing);
    line.drive.setEcho(READS_ECHOED);
    if (!line.online())
        return run;
    line.drive.clearLog();
    line.engine.PostControlWord(CMD_FORWARD);
    const QByteArray runWord = ModbusFrame::writeSingleRequest(1, edition.profile.registers.nControlWord, CW_RUN_FWD);
    const auto done = [&] {
        return std::any_of(line.carriedOut.begin(), line.carriedOut.end(), [](const EngineRequest& r) {
            return r.nCode == REQ_CONTROL_WORD && r.nCommand == CMD_FORWARD;
        });
    };
    // Until it is reported done and the next request has gone out, or the
    // link ends it.
    const bool ended = spinUntil([&] {
        const Frames frames = line.drive.frames();
        return (done() && sendsFrom(frames, firstSendOf(frames, runWord)).nextFound) || line.linkLosses > 0;
    });
    const Frames frames = line.drive.frames();
    run.sends = static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const SimulatedDrive::Frame& f) {
        return f.isRequest && f.bytes == runWord;
    }));
    run.done = done();
    run.linkLosses = line.linkLosses;
    run.ok = ended;
    return run;
}

// Enable: the control mode, then the reference source, each a single
// write. The drive answers the first twice, its second reply coming
// behind the next request, and refuses the second: what the user is told.
struct AnsweredTwiceRun
{
    bool ok = false;
    bool refused = false;       // the box that the drive refused the change
    bool done = false;          // reported carried out
    bool landedOnLine = false;  // the second reply came while the refused write was on the line
    int linkLosses = 0;
};

AnsweredTwiceRun answeredTwiceOn(const BenchEdition& edition, bool pacing, const QuietUser& user)
{
    AnsweredTwiceRun run;
    EngineOnLine line(edition, LINE_SETTINGS, pacing);
    if (!line.online())
        return run;
    const RegisterMap& r = edition.profile.registers;
    line.drive.refuseWrite(r.nRefSource, r.nRefSourceSerial, 4);
    line.drive.clearLog();
    const qsizetype boxesBefore = user.shown.size();
    line.drive.queueFaultFor(FC_WRITE_SINGLE_REGISTER, Fault::twice());
    line.engine.PostEnable(0, 0);
    const QString failed = line.host.texts.m_strMsgModifyFailed;
    const auto refused = [&] { return user.shown.mid(boxesBefore).contains(failed); };
    const auto done = [&] {
        return std::any_of(line.carriedOut.begin(), line.carriedOut.end(),
                           [](const EngineRequest& e) { return e.nCode == REQ_ENABLE; });
    };
    // Until it is told, and the drive has been polled through twice since.
    const bool ended = spinUntil(
        [&] { return ((refused() || done()) && line.engine.PollCyclesSinceChange() >= 2) || line.linkLosses > 0; });
    run.refused = refused();
    run.done = done();
    const Frames frames = line.drive.frames();
    const QByteArray refusedWrite = ModbusFrame::writeSingleRequest(1, r.nRefSource, r.nRefSourceSerial);
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].repeated) {
            run.landedOnLine = frames[i - 1].isRequest && frames[i - 1].bytes == refusedWrite;
            break;
        }
    }
    run.linkLosses = line.linkLosses;
    run.ok = ended;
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

    // The first lost reply of a connection, beside a later one: the first
    // single write after going online, and the identification read.
    for (const BenchEdition* e : {&compactEdition, &fullEdition}) {
        for (const bool pacing : {true, false}) {
            const LostWriteRun w = lostWritesOn(*e, pacing);
            if (!w.ok || !w.first.found || !w.later.found) {
                std::printf("first lost write %s, %s: not measured (the simulated drive did not run, or a write did "
                            "not end: reported done %d and %d times; links lost %d)\n",
                            e->name, pacingName(pacing), w.firstDone, w.laterDone, w.linkLosses);
            } else {
                const double s = w.first.toNextMs() / 1000;
                std::printf("first lost write %s, %s: the first single write after going online, its reply lost: "
                            "from its first send to the next request measured %.3f s (%s; reported done %d times), "
                            "bound at most %.2f s%s; a later write, its reply lost: %.3f s (%s; reported done %d "
                            "times)%s\n",
                            e->name, pacingName(pacing), s, w.first.parts().constData(), w.firstDone,
                            FIRST_WRITE_LOST_S, over(s <= FIRST_WRITE_LOST_S), w.later.toNextMs() / 1000,
                            w.later.parts().constData(), w.laterDone, linksLost(w.linkLosses).constData());
            }
            std::fflush(stdout);
        }
    }
    for (const BenchEdition* e : {&compactEdition, &fullEdition}) {
        for (const bool pacing : {true, false}) {
            const LostReadRun r = lostReadsOn(*e, pacing);
            const Sends& id = r.identification;
            if (!r.ok || !id.answered) {
                std::printf("lost identification %s, %s: not measured (the simulated drive did not run, or the link "
                            "did not get on; links lost %d)\n",
                            e->name, pacingName(pacing), r.linkLosses);
            } else {
                // The read of the identification register and its reply.
                const int timeoutMs = WireLink::REPLY_WAIT_MAX_MS + linkWireMs(8 + 7);
                const double answerMs = msBetween(id.last, id.answer);
                const double bound = timeoutMs + answerMs + CKorvexView::SEND_DELAY_MS;
                const double ms = id.toNextMs();
                const Sends& sound = r.soundIdentification;
                std::printf("lost identification %s, %s: the identification read's reply lost on going online: from "
                            "its first send to the next request measured %.0f ms (%s; on a sound connection %.1f ms "
                            "from the answer to the next request), bound at most its time-out %d ms + the resend's "
                            "answer %.1f ms + the quiet %d ms = %.0f ms%s; a later read, its reply lost: %.0f ms from "
                            "its first send to the next request (%s), a sound read's %.1f ms, so the lost reply cost "
                            "%.0f ms%s\n",
                            e->name, pacingName(pacing), ms, id.parts().constData(),
                            sound.answered ? msBetween(sound.answer, sound.next) : -1.0, timeoutMs, answerMs,
                            CKorvexView::SEND_DELAY_MS, bound, over(ms <= bound), r.later.toNextMs(),
                            r.later.parts().constData(), r.soundReadMs, r.later.toNextMs() - r.soundReadMs,
                            linksLost(r.linkLosses).constData());
            }
            std::fflush(stdout);
        }
    }

    // A download whose first block's reply is lost, beside the sound one.
    for (const BenchEdition* e : {&fullEdition, &compactEdition}) {
        for (const bool pacing : {true, false}) {
            const DownloadRun sound = downloadOn(*e, {}, pacing);
            const DownloadRun lossy = downloadOn(*e, {}, pacing, true);
            if (!sound.ok || !lossy.ok) {
                std::printf("download %s, %s, its first block's reply lost: not measured (the simulated drive did "
                            "not run, or a download did not end: sound %s, lossy %s; links lost %d, %d)\n",
                            e->name, pacingName(pacing), sound.ok ? "ended" : "did not end",
                            lossy.ok ? "ended" : "did not end", sound.linkLosses, lossy.linkLosses);
            } else {
                const double bound = sound.seconds + DOWNLOAD_S_PER_LOST * lossy.repliesLost;
                std::printf("download %s, %s, the whole parameter set: sound %.2f s (%d requests%s); its first "
                            "block's reply lost: measured %.2f s (%d requests, %d replies lost%s), bound at most the "
                            "sound line's %.2f s + %.1f s x %d replies lost = %.2f s%s\n",
                            e->name, pacingName(pacing), sound.seconds, sound.requests,
                            linksLost(sound.linkLosses).constData(), lossy.seconds, lossy.requests, lossy.repliesLost,
                            linksLost(lossy.linkLosses).constData(), sound.seconds, DOWNLOAD_S_PER_LOST,
                            lossy.repliesLost, bound, over(lossy.seconds <= bound));
            }
            std::fflush(stdout);
        }
    }

    // An adapter that hands back reads and never single writes.
    for (const bool pacing : {true, false}) {
        const ReadsEchoedRun w = readsEchoedOn(fullMonitor, pacing);
        if (!w.ok) {
            std::printf("reads echoed, single writes not, %s, %s: not measured (the simulated drive did not run)\n",
                        fullMonitor.name, pacingName(pacing));
        } else {
            std::printf("reads echoed, single writes not, %s, %s, a parameter written every 2 s for %.0f s: %d "
                        "writes, %d reported done exactly once (bound all)%s; most sends of one write %d (bound at "
                        "most %d, none on the wire three times)%s; links lost %d (bound 0)%s\n",
                        fullMonitor.name, pacingName(pacing), READS_ECHOED_MS / 1000.0, w.writes, w.writesDoneOnce,
                        under(w.writesDoneOnce == w.writes), w.mostSendsOfAWrite, ECHO_MOST_SENDS,
                        over(w.mostSendsOfAWrite <= ECHO_MOST_SENDS), w.linkLosses, over(w.linkLosses == 0));
        }
        const RunWordRun run = runForwardOn(compactEdition, pacing);
        if (!run.ok) {
            std::printf("reads echoed, single writes not, %s, %s, Run forward: not measured (the simulated drive "
                        "did not run, or the run word did not end: sent %d times, reported done %s)\n",
                        compactEdition.name, pacingName(pacing), run.sends, run.done ? "yes" : "no");
        } else {
            std::printf("reads echoed, single writes not, %s, %s, Run forward right after going online: the run "
                        "word sent %d times (bound %d)%s, reported done%s%s\n",
                        compactEdition.name, pacingName(pacing), run.sends, RUN_WORD_MOST_SENDS,
                        over(run.sends <= RUN_WORD_MOST_SENDS), run.done ? "" : ": no",
                        linksLost(run.linkLosses).constData());
        }
        std::fflush(stdout);
    }

    // A single write answered twice, the next one (to another register)
    // refused.
    for (const BenchEdition* e : {&compactEdition, &fullEdition}) {
        for (const bool pacing : {true, false}) {
            const AnsweredTwiceRun t = answeredTwiceOn(*e, pacing, user);
            const char* told = t.refused ? (t.done ? "refused and done" : "refused")
                                         : (t.done ? "done" : "neither refused nor done");
            if (!t.ok && !t.refused && !t.done) {
                std::printf("answered twice %s, %s: not measured (the simulated drive did not run, or nothing was "
                            "reported; links lost %d)\n",
                            e->name, pacingName(pacing), t.linkLosses);
            } else {
                std::printf("answered twice %s, %s: Enable's control mode write answered twice (the second reply %s "
                            "the reference source write was on the line), that write refused: reported %s (bound: "
                            "refused, never done)%s%s\n",
                            e->name, pacingName(pacing), t.landedOnLine ? "came while" : "did not come while", told,
                            over(t.refused && !t.done), linksLost(t.linkLosses).constData());
            }
            std::fflush(stdout);
        }
    }

    std::printf("load-catalogue V2.09, first load in a fresh process (first-touch page faults included): "
                "measured %.2f ms, bound 5 ms%s\n",
                firstLoadMs, firstLoadMs <= 5 ? "" : "  OVER BOUND");
    std::printf("gui-thread longest hold (loading, then polling): measured %.2f ms, bound %.0f ms%s\n", worstBlock,
                HOLD_BOUND_MS, worstBlock <= HOLD_BOUND_MS ? "" : "  OVER BOUND");
    return 0;
}
