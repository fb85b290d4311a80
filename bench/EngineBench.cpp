// Speed of the engine's own work: loading a catalogue, the first time in a
// fresh process and again, and decoding a read reply into the value tables.
// Each figure is printed beside its bound.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/BoundReporter.h"
#include "engine/CatalogueModel.h"
#include "engine/EngineHost.h"
#include "full/FullProfile.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"
#include "bench/BenchHost.h"
#include "tests/support/EngineProbe.h"

namespace {

// Runs of the first load, each in a process of its own.
constexpr int FIRST_LOAD_RUNS = 11;
constexpr const char FIRST_LOAD_ARGUMENT[] = "--first-load";

// The first load of V2.09 in this process, from the engine and its tables
// being made to the catalogue loaded; prints the milliseconds it took.
int MeasureFirstLoad()
{
    BenchHost host;
    QElapsedTimer timer;
    timer.start();
    CKorvexView engine(&host, FullProfile());
    engine.LoadCatalogue();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (engine.ReadBlockCount() != 34)
        return 1;
    std::printf("%.3f\n", ms);
    return 0;
}

// The median of the first loads of fresh processes, or a negative value when
// a process did not load the catalogue.
double MedianFirstLoadMs()
{
    std::vector<double> runs;
    for (int i = 0; i < FIRST_LOAD_RUNS; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FIRST_LOAD_ARGUMENT)});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return -1;
        bool ok = false;
        const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok)
            return -1;
        runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_LoadCatalogue(benchmark::State& state)
{
    BenchHost host;
    CKorvexView engine(&host, FullProfile());
    for (auto _ : state) {
        engine.LoadCatalogue();
        benchmark::DoNotOptimize(engine.Tables().allParamsN()[0]);
    }
    if (engine.ReadBlockCount() != 34)
        state.SkipWithError("V2.09 did not load");
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

// The longest read block of V2.09, with every word set so that the signed
// rows go negative.
void BM_DecodeReply(benchmark::State& state)
{
    BenchHost host;
    CKorvexView engine(&host, FullProfile());
    engine.LoadCatalogue();
    RegisterBlock longest = engine.ReadBlock(0);
    for (int b = 0; b < engine.ReadBlockCount(); ++b)
        if (engine.ReadBlock(b).nCount > longest.nCount)
            longest = engine.ReadBlock(b);
    const int n = longest.nCount;
    BYTE* rx = EngineProbe::RxBuf(engine);
    rx[0] = 1;
    rx[1] = 3;
    rx[2] = static_cast<BYTE>(2 * n);
    for (int i = 0; i < n; ++i) {
        rx[3 + 2 * i] = 0x80 | static_cast<BYTE>(i);
        rx[4 + 2 * i] = static_cast<BYTE>(i * 7);
    }
    EngineProbe::RxLen(engine) = 2 * n + 5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CKorvexView::Crc16(rx, 2 * n + 3, 0xFFFF));
        ParameterTables& t = engine.Tables();
        EngineProbe::DecodeValues(engine, n, longest.nSeq, t.allRaw(), t.allDisplay(), t.allParamsN());
        benchmark::DoNotOptimize(t.allDisplay()[longest.nSeq]);
    }
    state.SetLabel(std::to_string(n) + " registers");
}
BENCHMARK(BM_DecodeReply)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], FIRST_LOAD_ARGUMENT) == 0)
        return MeasureFirstLoad();
    const double firstLoadMs = MedianFirstLoadMs();
    benchmark::Initialize(&argc, argv);
    BoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto line = [&](const char* name, const char* what, double bound, const char* unit, double scale) {
        auto it = reporter.seconds.find(name);
        if (it == reporter.seconds.end())
            return;
        const double v = it->second * scale;
        std::printf("%s: measured %.3f %s, bound %.0f %s%s\n", what, v, unit, bound, unit,
                    v <= bound ? "" : "  OVER BOUND");
    };
    if (firstLoadMs < 0) {
        std::printf("first load-catalogue V2.09 in a fresh process: not measured, the catalogue did not load\n");
    } else {
        std::printf("first load-catalogue V2.09 in a fresh process (median of %d): measured %.3f ms, bound 5 ms%s\n",
                    FIRST_LOAD_RUNS, firstLoadMs, firstLoadMs <= 5 ? "" : "  OVER BOUND");
    }
    line("BM_LoadCatalogue", "load-catalogue V2.09, repeated", 2, "ms", 1e3);
    line("BM_DecodeReply", "decode-reply (longest read block)", 100, "us", 1e6);
    return 0;
}
