// The poll cycle of each edition (the full edition's V2.09, the compact
// edition's V2.04) against the simulated drive through the pacing relay:
// the time of a whole cycle against what the line allows (the wire time of
// every request and reply plus the quiet 20 ms before each send), the
// longest time the engine kept the event loop from running, and how many
// requests each edition gets through in 25 s at 115200 on three faulty
// lines (every third reply with a bad CRC; every third reply with its node
// address spoiled; every tenth reply lost, the drive answering and the reply
// never arriving) beside a sound one; the full edition also with its
// monitor recording four drive values, as the monitor page starts it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/CatalogueModel.h"
#include "engine/EngineHost.h"
#include "engine/WatchedSlots.h"
#include "engine/ValueHelpers.h"
#include "compact/CompactProfile.h"
#include "full/FullProfile.h"
#include "engine/KorvexView.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "engine/UiTextTable.h"
#include "bench/BenchHost.h"
#include "platform/Crt.h"
#include "tests/support/EngineProbe.h"

namespace {

// A whole cycle takes at most this much longer than what the line allows,
// and no event holds the GUI thread longer than this.
constexpr double RATIO_BOUND = 1.05;
constexpr double HOLD_BOUND_MS = 10;
// Requests in LOSSY_SECONDS on each faulty line, at least: a share of what
// the same edition gets through on a sound line (about 1,000), or a count.
constexpr int LOSSY_SECONDS = 25;
constexpr double BAD_CRC_SHARE = 0.9;
constexpr double SPOILED_NODE_SHARE = 0.7;
constexpr int LOST_REPLY_BOUND = 400;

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

// Has the engine read the monitor page's four default channels with every
// poll cycle from now on, handing them over as the page does on Start.
void startMonitor(CKorvexView& engine, BenchHost& host)
{
    const QString codes[MONITOR_SLOTS] = {QStringLiteral("P01.14"), QStringLiteral("P05.11"),
                                          QStringLiteral("P05.13"), QStringLiteral("P05.14")};
    WatchedSlots channels(MONITOR_SLOTS, WatchedSlots::WITH_FULL_SCALE);
    engine.StartMonitor();
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        channels.Watch(i, codes[i], engine.Tables(), host.frame.m_bHighSpeed, engine.ScaleIndexes());
        engine.SetMonitorChannel(i, crt::atoi(channels.m_strSeq[i]), CodeToRegister(codes[i]));
    }
}

// Requests the engine puts on the line in `seconds` of polling, each reply
// taking the faults of the pattern in turn, with the monitor recording when
// asked; -1 when the drive did not run.
int requestsIn(const EditionProfile& profile, const char* version, bool monitor, const char* settings,
               const std::vector<SimulatedDrive::Fault>& faults, int seconds)
{
    SimulatedDrive::Options options;
    options.settings = QString::fromLatin1(settings);
    SimulatedDrive drive(options);
    if (!drive.isRunning())
        return -1;
    BenchHost host;
    host.app.m_strUserVersion = QString::fromLatin1(version);
    CKorvexView engine(&host, profile);
    engine.OnInitialUpdate();
    engine.OnCreate();
    drive.setRegister(profile.registers.nDriveId, profile.nDriveIdValue);
    if (!connectTo(engine, drive, settings))
        return -1;
    // The faults start once the drive is identified and polled.
    if (!spinUntil([&] { return engine.PollCycles() >= 1; }, 30000))
        return -1;
    if (monitor) {
        startMonitor(engine, host);
        // The channel reads begin within the cycle after Start.
        if (!spinUntil([&] { return engine.PollCycles() >= 3; }, 30000))
            return -1;
    }
    drive.setFaultPattern(faults);
    const int from = drive.requestCount();
    spinFor(seconds * 1000);
    const int sent = drive.requestCount() - from;
    EngineProbe::Port(engine).SetPortOpen(false);
    return sent;
}

// A fault pattern that spoils every `n`th reply with `fault`, the others sound.
std::vector<SimulatedDrive::Fault> everyNth(int n, const SimulatedDrive::Fault& fault)
{
    std::vector<SimulatedDrive::Fault> pattern(n);
    pattern.back() = fault;
    return pattern;
}

} // namespace

int main(int argc, char** argv)
{
    TimingApplication app(argc, argv);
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
    // Each edition's sound line first: its faulty lines are printed beside it.
    using Fault = SimulatedDrive::Fault;
    const struct
    {
        const char* name;
        std::vector<Fault> faults;
        double soundShare; // bound: at least this share of the sound line's requests
        int atLeast;       // bound: at least this many requests (without a share)
    } lines[] = {{"sound line", {}, 0, 0},
                 {"every third reply with a bad CRC", everyNth(3, Fault::badCrc()), BAD_CRC_SHARE, 0},
                 {"every third reply with its first byte (node) spoiled", everyNth(3, Fault::spoiledByte(0)),
                  SPOILED_NODE_SHARE, 0},
                 {"every tenth reply lost", everyNth(10, Fault::silence()), 0, LOST_REPLY_BOUND}};
    const struct
    {
        const EditionProfile& profile;
        const char* version;
        bool monitor;
        const char* name;
    } editions[] = {{compact, "V2.04", false, "V2.04 115200 8N1"},
                    {full, "V2.09", false, "V2.09 115200 8N1"},
                    {full, "V2.09", true, "V2.09 115200 8N1 with the monitor recording"}};
    for (const auto& e : editions) {
        int sound = -1;
        for (const auto& line : lines) {
            const int sent = requestsIn(e.profile, e.version, e.monitor, "115200,N,8,1", line.faults, LOSSY_SECONDS);
            std::printf("requests %s, %s: ", e.name, line.name);
            if (sent < 0)
                std::printf("not measured (the simulated drive did not run)\n");
            else if (line.faults.empty())
                std::printf("measured %d requests in %d s\n", sent, LOSSY_SECONDS);
            else if (line.soundShare > 0 && sound < 0)
                std::printf("measured %d requests in %d s, bound at least %.1f x the sound line, "
                            "not known (the sound line was not measured)\n",
                            sent, LOSSY_SECONDS, line.soundShare);
            else if (line.soundShare > 0) {
                const int bound = static_cast<int>(std::ceil(line.soundShare * sound - 1e-9));
                std::printf("measured %d requests in %d s (%.2f x the sound line's %d), "
                            "bound at least %.1f x the sound line = %d%s\n",
                            sent, LOSSY_SECONDS, sound > 0 ? double(sent) / sound : 0.0, sound, line.soundShare,
                            bound, sent >= bound ? "" : "  UNDER BOUND");
            } else
                std::printf("measured %d requests in %d s (sound line %s), bound at least %d%s\n", sent,
                            LOSSY_SECONDS, sound < 0 ? "not measured" : QByteArray::number(sound).constData(),
                            line.atLeast, sent >= line.atLeast ? "" : "  UNDER BOUND");
            std::fflush(stdout);
            if (line.faults.empty())
                sound = sent;
        }
    }
    std::printf("load-catalogue V2.09, first load in a fresh process (first-touch page faults included): "
                "measured %.2f ms, bound 5 ms%s\n",
                firstLoadMs, firstLoadMs <= 5 ? "" : "  OVER BOUND");
    std::printf("gui-thread longest hold (loading, then polling): measured %.2f ms, bound %.0f ms%s\n", worstBlock,
                HOLD_BOUND_MS, worstBlock <= HOLD_BOUND_MS ? "" : "  OVER BOUND");
    return 0;
}
