#pragma once
// An edition's engine against the simulated drive over a real
// pseudo-terminal through the pacing relay, as the poll-cycle benchmark runs
// it: online as the user goes online (the drive identified, then polled),
// with the monitor recording when the edition asks for it, parameters
// written as the edit dialog writes them, and the link supervision looking
// once a second as the main frame's does (a link it finds lost ends the
// engine's link and is counted). What the engine reports carried out is
// kept; what went on the line is in the drive's log.
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "bench/BenchHost.h"
#include "engine/CatalogueModel.h"
#include "engine/KorvexView.h"
#include "engine/ValueHelpers.h"
#include "engine/WatchedSlots.h"
#include "platform/Crt.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/support/EngineProbe.h"

// The edition a figure is measured for: its profile and user version, the
// parameter a user writes meanwhile (the maximum frequency), and whether the
// monitor records four drive values.
struct BenchEdition
{
    const EditionProfile& profile;
    const char* version;
    int writtenRegister;
    bool monitor;
    const char* name;
};

class EngineOnLine
{
    // Declared first: the drive is made with the line's settings.
    const BenchEdition& m_edition;
    const QString m_settings;

public:
    // Without `pacing` the drive's line hands bytes on at once.
    EngineOnLine(const BenchEdition& edition, const char* settings, bool pacing = true)
        : m_edition(edition)
        , m_settings(QString::fromLatin1(settings))
        , drive(driveOptions(m_settings, pacing))
        , engine(&host, edition.profile)
    {
        host.app.m_strUserVersion = QString::fromLatin1(edition.version);
        engine.OnInitialUpdate();
        engine.OnCreate();
        drive.setRegister(edition.profile.registers.nDriveId, edition.profile.nDriveIdValue);
        QObject::connect(&engine, &CKorvexView::RequestCarriedOut,
                         [this](const EngineRequest& request) { carriedOut.push_back(request); });
        m_supervision.setInterval(1000);
        QObject::connect(&m_supervision, &QTimer::timeout, [this] {
            if (engine.JudgeLink() != CKorvexView::LinkVerdict::Lost)
                return;
            ++linkLosses;
            m_supervision.stop();
            engine.OnLinkDown();
        });
        m_writer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_writer, &QTimer::timeout, [this] { writeNext(); });
    }
    ~EngineOnLine()
    {
        m_writer.stop();
        m_supervision.stop();
        EngineProbe::Port(engine).SetPortOpen(false);
    }
    EngineOnLine(const EngineOnLine&) = delete;
    EngineOnLine& operator=(const EngineOnLine&) = delete;

    // Opens the port and starts the link: true once the drive is identified
    // and one whole poll cycle read (with the monitor, once its channel
    // reads have begun); false when the drive did not run or the engine did
    // not get there.
    bool online()
    {
        if (!drive.isRunning())
            return false;
        CMSComm& port = EngineProbe::Port(engine);
        port.SetPortName(drive.portPath());
        port.SetInputMode(1);
        port.SetRThreshold(1);
        port.SetInputLen(0);
        port.SetSettings(m_settings);
        if (!port.SetPortOpen(true) || !engine.StartCommunication())
            return false;
        m_supervision.start();
        if (!spinUntil([&] { return engine.PollCycles() >= 1; }, 30000))
            return false;
        if (!m_edition.monitor)
            return true;
        startMonitor();
        // The channel reads begin within the cycle after Start.
        return spinUntil([&] {
            const int state = EngineProbe::SeqState(engine);
            return state >= SEQ_MONITOR_CH1 && state <= SEQ_MONITOR_CH4;
        }, 30000);
    }

    // A parameter written every `ms` from now on, each write with a value of
    // its own; stopWriting() ends them.
    void startWriting(int ms) { m_writer.start(ms); }
    void stopWriting() { m_writer.stop(); }
    // One more such write now: its value.
    int writeOne()
    {
        writeNext();
        return written.back();
    }
    // Waits (at most ms) until every write posted has been reported carried out.
    bool writesEnd(int ms)
    {
        return spinUntil([&] { return engine.WaitingRequestCount() == 0 && writesDone() >= int(written.size()); }, ms);
    }
    int writesDone() const
    {
        return static_cast<int>(std::count_if(carriedOut.begin(), carriedOut.end(), [](const EngineRequest& r) {
            return r.nCode == REQ_WRITE_PARAM;
        }));
    }
    // How often the write of `value` was reported carried out, and how often its frame went on the line.
    int timesDone(int value) const
    {
        return static_cast<int>(std::count_if(carriedOut.begin(), carriedOut.end(), [&](const EngineRequest& r) {
            return r.nCode == REQ_WRITE_PARAM && r.nValue == value;
        }));
    }
    // The frame of the write of `value`.
    QByteArray writeFrame(int value) const
    {
        return ModbusFrame::writeSingleRequest(1, m_edition.writtenRegister, value);
    }
    int timesSent(int value, const std::vector<SimulatedDrive::Frame>& frames) const
    {
        const QByteArray write = writeFrame(value);
        return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const SimulatedDrive::Frame& f) {
            return f.isRequest && f.bytes == write;
        }));
    }

    BenchHost host;
    SimulatedDrive drive;
    CKorvexView engine;
    std::vector<EngineRequest> carriedOut;  // as the engine reported them, in order
    std::vector<int> written;               // the values of the writes posted, in order
    int linkLosses = 0;                     // links the supervision found lost

private:
    static SimulatedDrive::Options driveOptions(const QString& settings, bool pacing)
    {
        SimulatedDrive::Options options;
        options.settings = settings;
        options.pacing = pacing;
        return options;
    }

    // Has the engine read the monitor page's four default channels with
    // every poll cycle from now on, handing them over as the page does on
    // Start.
    void startMonitor()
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

    void writeNext()
    {
        const int value = 4500 + 10 * static_cast<int>(written.size() + 1);
        written.push_back(value);
        engine.PostWriteParam(m_edition.writtenRegister, 100, value);
    }

    QTimer m_supervision;
    QTimer m_writer;
};
