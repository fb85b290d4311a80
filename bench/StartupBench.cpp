// Start of the full edition, offscreen: from the application object to the
// first group page open and filled, and the memory the process holds then.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "shell/Korvex.h"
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
    QTemporaryDir dir;
    QFile choose(dir.filePath(QStringLiteral("choose.ini")));
    if (!choose.open(QIODevice::WriteOnly))
        return 1;
    choose.write("[choose version]\r\nlanguage selection=English\r\nproduce model=610 Series\r\n"
                 "user version=V2.09\r\nmachine model=0\r\n");
    choose.close();

    QElapsedTimer timer;
    timer.start();
    CKorvexApp app;
    app.SetStartDirectory(dir.path());
    if (!app.InitInstance())
        return 1;
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    const double mb = ResidentMegabytes();
    std::printf("start Lumsar_610 to the first page filled (offscreen): measured %.1f ms, bound 300 ms, %s\n", ms,
                ms <= 300 ? "within" : "OVER");
    std::printf("memory after start: measured %.1f MB, bound 80 MB, %s\n", mb, mb <= 80 ? "within" : "OVER");
    return 0;
}
