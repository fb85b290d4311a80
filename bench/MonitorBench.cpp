// The waveform monitor after an hour of recording: four curves of 36,000
// samples each (ten a second). Measures what one 100 ms sample costs with its
// redraw (the sample added to every curve, the time axis moved, the whole
// page painted) and the memory the process holds. Each figure is printed
// beside its bound.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/BenchHost.h"
#include "full/FullProfile.h"
#include "engine/KorvexView.h"
#include "platform/ChartControl.h"
#include "views/FormViewMonitor.h"
#include "shell/PageDoc.h"

namespace {

constexpr int SAMPLES_PER_HOUR = 36000;
constexpr double REDRAW_BOUND_MS = 8;
constexpr double MEMORY_BOUND_MB = 150;

// The monitor on a clock the harness advances.
class ClockedMonitor : public CFormViewMonitor
{
public:
    using CFormViewMonitor::CFormViewMonitor;
    quint32 now = 0;

protected:
    quint32 TickCount() const override { return now; }
};

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The engine of V2.09 with its catalogue loaded, as the program has it.
    BenchHost host;
    CKorvexView engine(&host, FullProfile());
    engine.OnInitialUpdate();
    engine.LoadCatalogue();
    CPageDoc doc(PAGE_MONITOR);
    ClockedMonitor page(&doc, ViewContext{host, engine, engine.Tables()});
    page.resize(1280, 900);
    page.show();
    page.OnInitialUpdate();
    page.OnStart();
    // Every channel moves, so every sample draws a line segment.
    for (int k = 0; k < SAMPLES_PER_HOUR; ++k) {
        page.now += 100;
        for (int i = 0; i < 4; ++i)
            page.m_dChanPercent[i] = 90 * std::sin(k / (50.0 + 20 * i));
        page.PlotSamples();
    }
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        if (page.m_chart->Series(i).Count() < SAMPLES_PER_HOUR) {
            std::printf("monitor: not measured, the curves do not hold an hour of samples\n");
            return 0;
        }

    // One sample and the page's redraw, as the plot timer and the paint
    // that follows it do.
    std::vector<double> ms;
    QElapsedTimer t;
    for (int n = 0; n < 300; ++n) {
        page.now += 100;
        t.start();
        page.PlotSamples();
        page.m_chart->Flush();
        const QPixmap picture = page.grab();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (picture.isNull()) {
            std::printf("monitor: not measured, the page did not draw\n");
            return 0;
        }
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p95 = ms[ms.size() * 95 / 100];
    const double memory = residentMegabytes();

    std::printf("monitor sample and redraw, 4 curves of %d samples: median %.2f ms (95th percentile %.2f ms), "
                "bound %.0f ms%s\n",
                SAMPLES_PER_HOUR, median, p95, REDRAW_BOUND_MS, median <= REDRAW_BOUND_MS ? "" : "  OVER BOUND");
    std::printf("monitor memory with 4 curves of %d samples: measured %.1f MB resident, bound %.0f MB%s\n",
                SAMPLES_PER_HOUR, memory, MEMORY_BOUND_MB, memory <= MEMORY_BOUND_MB ? "" : "  OVER BOUND");
    return 0;
}
