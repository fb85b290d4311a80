// Start of each edition as a user starts it: the built program executed in
// a scratch directory that holds a choose.ini, on a real X server, from the
// exec until the page it opens at start has been painted (the program says
// so on its standard output when KORVEX_FIRST_PAINT is set, see
// shell/FirstPaintReport.h), and the memory it holds then. Without a
// DISPLAY the bench starts an X server of its own (Xvfb) and ends it after.
//
//   startup_bench <Lumsar_610> <Lumsar_600>
//
// Each program is started once to warm the file cache, then RUNS times; the
// median is printed beside its bound.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "shell/FirstPaintReport.h"

namespace {

constexpr int RUNS = 7;
constexpr int ATTEMPTS = 3;
constexpr int START_TIMEOUT_MS = 20000;
constexpr double START_BOUND_MS = 150;
constexpr double MEMORY_BOUND_MB = 50;

struct Edition
{
    const char* name;
    QString program;
    QByteArray choose;
};

// One start: milliseconds from the exec to the report of the first paint,
// and the memory the process holds then (bytes: resident, of it anonymous
// and file-backed).
struct Start
{
    double ms = 0;
    double resident = 0;
    double anonymous = 0;
    double files = 0;
};

// A field of /proc/<pid>/status in bytes, or -1.
double StatusBytes(const QByteArray& status, const char* field)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return -1;
}

// An X server of the bench's own on a display number it picks itself.
class OwnXServer
{
public:
    bool Start()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        // Nobody reads what it reports: a full pipe would stop the server.
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        // The server writes its display number once it takes connections.
        QElapsedTimer waited;
        waited.start();
        while (!m_server.canReadLine() && waited.elapsed() < 10000)
            if (!m_server.waitForReadyRead(10000 - static_cast<int>(waited.elapsed())))
                break;
        bool ok = false;
        const int number = m_server.readLine().trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_display = QStringLiteral(":%1").arg(number);
        return true;
    }
    ~OwnXServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();  // by its pid
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    QString Display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// One start; nullopt, with what the program said in *error, when it
// reported no painted page.
std::optional<Start> StartOnce(const Edition& edition, const QString& display, QString* error)
{
    QTemporaryDir dir;
    QFile choose(dir.filePath(QStringLiteral("choose.ini")));
    if (!dir.isValid() || !choose.open(QIODevice::WriteOnly) || choose.write(edition.choose) != edition.choose.size())
        return std::nullopt;
    choose.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the X server, as a user's desktop
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QString::fromLatin1(FirstPaintReport::VARIABLE), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProgram(edition.program);

    QElapsedTimer timer;
    timer.start();
    program.start();
    std::optional<Start> start;
    while (!start && timer.elapsed() < START_TIMEOUT_MS &&
           program.waitForReadyRead(START_TIMEOUT_MS - static_cast<int>(timer.elapsed()))) {
        while (program.canReadLine())
            if (program.readLine().trimmed() == FirstPaintReport::LINE) {
                start = Start{timer.nsecsElapsed() / 1e6};
                break;
            }
    }
    if (!start)
        *error = QStringLiteral("%1 after %2 ms: %3")
                     .arg(program.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"))
                     .arg(timer.elapsed())
                     .arg(QString::fromLocal8Bit(program.readAllStandardError()).trimmed().left(400));
    if (start) {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
        start->resident = StatusBytes(text, "VmRSS:");
        start->anonymous = StatusBytes(text, "RssAnon:");
        start->files = StatusBytes(text, "RssFile:");
        if (start->resident < 0)
            start.reset();
    }
    program.terminate();  // by its pid
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Measure(const Edition& edition, const QString& display)
{
    if (!QFileInfo(edition.program).isExecutable()) {
        std::printf("start %s: not measured, %s is not there\n", edition.name, qPrintable(edition.program));
        return;
    }
    std::vector<double> ms, resident, anonymous, files;
    QString error;
    // A start the X server turned away (now and then on a loaded machine) is
    // made again.
    const auto start = [&] {
        std::optional<Start> s;
        for (int attempt = 0; attempt < ATTEMPTS && !s; ++attempt)
            s = StartOnce(edition, display, &error);
        return s;
    };
    start();  // the file cache warm, as at a user's second start
    for (int i = 0; i < RUNS; ++i) {
        const std::optional<Start> s = start();
        if (!s) {
            std::printf("start %s: not measured, the program reported no painted page (%s)\n", edition.name,
                        qPrintable(error));
            return;
        }
        ms.push_back(s->ms);
        resident.push_back(s->resident);
        anonymous.push_back(s->anonymous);
        files.push_back(s->files);
    }
    const double startMs = Median(ms);
    std::printf("start %s, exec to the first page painted (X server, median of %d, %.1f to %.1f ms): "
                "measured %.1f ms, bound %.0f ms%s\n",
                edition.name, RUNS, *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                startMs, START_BOUND_MS, startMs <= START_BOUND_MS ? "" : "  OVER BOUND");
    const double mb = Median(resident) / 1e6;
    std::printf("memory of %s at the first page painted (resident, median of %d; %.1f MB anonymous, %.1f MB "
                "files): measured %.1f MB (%.1f MiB), bound %.0f MB%s\n",
                edition.name, RUNS, Median(anonymous) / 1e6, Median(files) / 1e6, mb, Median(resident) / 1048576.0,
                MEMORY_BOUND_MB, mb <= MEMORY_BOUND_MB ? "" : "  OVER BOUND");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_bench <Lumsar_610> <Lumsar_600>\n");
        return 2;
    }
    OwnXServer ownServer;
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        if (!ownServer.Start()) {
            std::printf("start of the editions: not measured, no X server (DISPLAY is not set and Xvfb did not "
                        "start)\n");
            return 0;
        }
        display = ownServer.Display();
    }
    const Edition editions[] = {
        {"Lumsar_610", QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(),
         "[choose version]\r\nlanguage selection=English\r\nproduce model=610 Series\r\n"
         "user version=V2.09\r\nmachine model=0\r\n"},
        {"Lumsar_600", QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(),
         "[choose version]\r\nlanguage selection=English\r\nproduce model=600 Series\r\n"
         "user version=V2.04\r\nmachine model=0\r\n"},
    };
    for (const Edition& e : editions)
        Measure(e, display);
    return 0;
}
