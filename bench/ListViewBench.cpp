// Speed of a group page's refill: FillList of the largest group of V2.09
// (P04, 55 rows), once with values that stay as they are and once with every
// value changing at each call, as a poll cycle brings them. The figure is
// printed beside its bound.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/BoundReporter.h"
#include "engine/CatalogueModel.h"
#include "engine/EngineHost.h"
#include "full/FullProfile.h"
#include "engine/KorvexView.h"
#include "views/ListViewMenu.h"
#include "shell/PageDoc.h"
#include "engine/UiTextTable.h"
#include "bench/BenchHost.h"

namespace {


// The largest group's page, shown, with the catalogue of V2.09 loaded.
struct LargestPage
{
    LargestPage()
    {
        engine.OnInitialUpdate();
        engine.LoadCatalogue();
        const ParameterTables& tables = engine.Tables();
        // Starting from group 0, a group is taken only when it has strictly more rows, so on a tie
        // the earlier group is kept.
        for (int g : tables.groups())
            if (tables.rowCount(g) > tables.rowCount(group))
                group = g;
        page.reset(CreateListViewMenu(group, &document, ViewContext{host, engine, engine.Tables()}));
        page->resize(1000, 1200);
        // Showing the page and handling the pending events lets its layout and first paint happen
        // before any timed call.
        page->show();
        QApplication::processEvents();
    }
    BenchHost host;
    // Declared after host, so host is built before the engine that is given its address.
    CKorvexView engine{&host, FullProfile()};
    int group = 0;
    CPageDoc document{0};
    std::unique_ptr<CListViewMenu> page;
};

void BM_FillListSteady(benchmark::State& state)
{
    // Nothing changes between calls, so this times a refill whose values already match what the
    // page shows.
    LargestPage p;
    for (auto _ : state)
        p.page->FillList();
    state.SetLabel("P" + std::to_string(p.group) + ", " + std::to_string(p.engine.Tables().rowCount(p.group)) + " rows");
}
BENCHMARK(BM_FillListSteady)->Unit(benchmark::kMicrosecond);

void BM_FillListAllValuesChanged(benchmark::State& state)
{
    LargestPage p;
    const int rows = p.engine.Tables().rowCount(p.group);
    // The group's display strings are written directly, as a poll cycle would update them.
    QString* display = p.engine.Tables().display(p.group);
    const QString values[2] = {QStringLiteral("12.34"), QStringLiteral("56.78")};
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The turn alternates 1, 0, 1…, so each iteration every row gets the other value: "56.78",
        // then "12.34", and so on.
        turn ^= 1;
        for (int r = 0; r < rows; ++r)
            display[r] = values[turn];
        state.ResumeTiming();
        p.page->FillList();
    }
    state.SetLabel("P" + std::to_string(p.group) + ", " + std::to_string(rows) + " rows");
}
BENCHMARK(BM_FillListAllValuesChanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // An already set platform is kept; otherwise the page is drawn offscreen, so no display is
    // needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto line = [&](const char* name, const char* what, double bound) {
        auto it = reporter.seconds.find(name);
        // The reporter records only iteration runs without error, so a benchmark that was filtered
        // out or failed prints no line.
        if (it == reporter.seconds.end())
            return;
        // Seconds per iteration become milliseconds, e.g. 0.0015 s gives 1.500 ms, which is within
        // the 2 ms bound.
        const double ms = it->second * 1e3;
        std::printf("%s: measured %.3f ms, bound %.0f ms%s\n", what, ms, bound, ms <= bound ? "" : "  OVER BOUND");
    };
    line("BM_FillListSteady", "FillList of the largest group, values unchanged", 2);
    line("BM_FillListAllValuesChanged", "FillList of the largest group, every value changed", 2);
    return 0;
}
