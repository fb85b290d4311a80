// Start of an edition, offscreen: from the application object to the first
// group page open and filled, and the memory the process holds then. With no
// argument the full edition starts; "Lumsar_600" starts the compact one. Each
// edition is measured in a process of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "compact/CompactProfile.h"
#include "full/FullProfile.h"
#include "shell/Korvex.h"
#include "views/ViewPages.h"
#include "platform/UserInteraction.h"

namespace {

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool compact = argc > 1 && QByteArray(argv[1]) == "Lumsar_600";
    const char* program = compact ? "Lumsar_600" : "Lumsar_610";
    QTemporaryDir dir;
    QFile choose(dir.filePath(QStringLiteral("choose.ini")));
    if (!choose.open(QIODevice::WriteOnly))
        return 1;
    choose.write(compact ? "[choose version]\r\nlanguage selection=English\r\nproduce model=600 Series\r\n"
                           "user version=V2.04\r\nmachine model=0\r\n"
                         : "[choose version]\r\nlanguage selection=English\r\nproduce model=610 Series\r\n"
                           "user version=V2.09\r\nmachine model=0\r\n");
    choose.close();

    QElapsedTimer timer;
    timer.start();
    CKorvexApp app(compact ? CompactProfile() : FullProfile());
    RegisterViewPages(app);
    app.SetStartDirectory(dir.path());
    if (!app.InitInstance())
        return 1;
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    const double mb = ResidentMegabytes();
    std::printf("start %s to the first page filled (offscreen): measured %.1f ms, bound 300 ms, %s\n", program, ms,
                ms <= 300 ? "within" : "OVER");
    std::printf("memory of %s after start: measured %.1f MB, bound 80 MB, %s\n", program, mb,
                mb <= 80 ? "within" : "OVER");
    return 0;
}
