// A line the random scenarios found to break the link, played by hand so
// that it stays whatever the scenarios draw: the full edition at 9600 E81
// on a line whose adapter hands bytes on 14 at a time and echoes every
// frame, with ff before about a third of the echoes; a prompt drive that
// answers one request at a time. The first send of a block read is answered
// late (the drive queues the read's other sends behind it), and the adapter
// hands the late replies on only with the echo of the single write the user
// posted meanwhile, all in one stretch. The write must not be reported
// carried out unless the drive holds it, and no row may hold a value its
// register never held (the oracles of the scenarios, judged from the
// drive's side). Played once with the write reaching the drive, once with
// every send of it lost on its way.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstdio>
#include <memory>

#include "engine/CommSettings.h"
#include "engine/KorvexView.h"
#include "engine/ValueHelpers.h"
#include "full/FullProfile.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/scenario/LineLog.h"
#include "tests/scenario/ScenarioHost.h"
#include "tests/scenario/ScenarioOracles.h"
#include "tests/scenario/ScenarioTrace.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/ScriptedUserInteraction.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr qint64 MS = 1000;
constexpr qint64 SECOND = 1000 * MS;
constexpr int NODE = 242;
constexpr int BAUD = 9600;
constexpr qint64 CHAR_US = (11 * SECOND + BAUD - 1) / BAUD;  // 8 data bits, even parity, one stop bit
constexpr int FIFO = 14;
constexpr qint64 DRIVE_US = 5 * MS;           // the drive's reply time
constexpr qint64 LATE_US = 1432 * MS;         // the late reply comes this long after its send
constexpr qint64 HELD_AT_MOST_US = 1950 * MS; // the adapter hands on what it holds by then
constexpr qint64 WRITE_AFTER_US = 854 * MS;   // the user posts the write this long after the late send
constexpr int WRITE_REGISTER = 1209;
constexpr int WRITE_VALUE = 7277;

class LateReplyWithEcho : public ::testing::TestWithParam<bool>
{
protected:
    struct Received
    {
        int send;
        QByteArray frame;
    };

    void SetUp() override
    {
        const EditionProfile profile = FullProfile();
        host = std::make_unique<ScenarioHost>(time, profile, QStringLiteral("V2.09"));
        host->Frame().m_nNodeAddress = NODE;
        engine = NewVirtualEngine(time, *host, profile, QStringLiteral("/dev/ttyVIRTUAL0"), &line);
        setup.node = NODE;
        setup.parity = 'E';
        oracles = std::make_unique<ScenarioOracles>(*engine, host->Texts(), drive, log, time, trace, setup);
        const ParameterTables& t = engine->Tables();
        for (int k = 0; k < t.allRows(); ++k) {
            const int reg = CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE));
            if (reg > 0 && reg != profile.registers.nDriveId)
                drive.SetRegister(reg, quint16(20000 + 7 * k));
        }
        drive.SetRegister(profile.registers.nDriveId, quint16(profile.nDriveIdValue));
        drive.SetChangeHandler([this](int reg, quint16 value) { oracles->RegisterChanged(reg, value); });
        oracles->Start();
        // The write goes to P12.09 (register 1209), as it did on the line
        // the scenarios found.
        for (int k = 0; k < t.allRows() && writeRegister == 0; ++k)
            if (CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE)) == WRITE_REGISTER) {
                writeRegister = WRITE_REGISTER;
                writeScale = qMax(1, UnitToScale(t.allRow(t.allParamsN(), k)[PCOL_UNIT]));
            }

        line->SetWriteHandler([this](const QByteArray& frame) { onMasterWrite(frame); });
        line->SetDeliveryHandler([this](const QByteArray& bytes) { trace.Add(ScenarioTrace::TO_MASTER, QString(), bytes); });
        QObject::connect(engine.get(), &CKorvexView::RequestCarriedOut, [this](const EngineRequest& r) {
            trace.Add("engine", QStringLiteral("carried out: request %1, register %2, value %3").arg(r.nCode).arg(r.nRegister).arg(r.nValue));
            if (r.nCode == REQ_WRITE_PARAM && r.nRegister == writeRegister)
                writeReported = true;
            if (const QString failure = oracles->CheckCarriedOut(r); !failure.isEmpty() && firstFailure.isEmpty())
                firstFailure = failure;
        });
        time.setAfterEach([this] {
            if (const QString failure = oracles->CheckTables(false); !failure.isEmpty() && firstFailure.isEmpty())
                firstFailure = failure;
        });
    }

    void TearDown() override
    {
        oracles.reset();
        engine.reset();
    }

    void goOnline()
    {
        SavedCommSettings s;
        s.nNodeAddress = NODE;
        s.strPortPath = line->Path();
        s.nBaudRate = 5;  // 9600
        s.nParity = 1;    // even
        s.nDataBits = 0;
        s.nStopBits = 1;
        QString error;
        ASSERT_TRUE(engine->OpenPort(s, &error)) << qPrintable(error);
        ASSERT_TRUE(engine->StartCommunication());
    }

    // Paced at the baud rate, handed on 14 at a time.
    qint64 feed(qint64 atUs, const QByteArray& bytes)
    {
        qint64 t = atUs;
        for (qsizetype at = 0; at < bytes.size(); at += FIFO) {
            const QByteArray chunk = bytes.mid(at, FIFO);
            t += chunk.size() * CHAR_US;
            line->FeedAt(t, chunk);
        }
        return t;
    }

    void onMasterWrite(const QByteArray& frame)
    {
        const qint64 now = time.NowUs();
        const int send = log.AddSend(now, frame);
        trace.Add("master", QStringLiteral("send #%1").arg(send), frame);
        // ff before every third echo, from the second on.
        const QByteArray echo = (send % 3 == 1 ? QByteArray(1, '\xff') : QByteArray()) + frame;
        const bool write = frame.size() == 8 && frame.at(1) == char(0x06);
        if (!held.isEmpty()) {
            // The adapter hands on the replies it held with this echo, in
            // one stretch.
            trace.Add("adapter", QStringLiteral("hands on the replies it held with the echo of send #%1").arg(send));
            heldWithWriteEcho = write;
            line->FeedAt(now + echo.size() * CHAR_US, held + echo);
            held.clear();
        } else {
            feed(now, echo);
        }
        if (write && !GetParam()) {
            trace.Add("fault", QStringLiteral("the drive never gets send #%1").arg(send));
            log.Spoiled(send, "lost on its way");
            return;
        }
        // The read answered late: the third read frame (after the
        // identification's and the first poll block's).
        if (frame.size() == 8 && frame.at(1) == char(0x03) && !readFrames.contains(frame) && lateSend < 0) {
            readFrames.append(frame);
            if (readFrames.size() == 3)
                lateRead = frame;
        }
        if (frame == lateRead && lateSend < 0) {
            lateSend = send;
            trace.Add("fault", QStringLiteral("the reply to send #%1 will be late").arg(send));
            time.scheduleIn(WRITE_AFTER_US, [this] {
                trace.Add("user", QStringLiteral("write register %1 = %2").arg(writeRegister).arg(WRITE_VALUE));
                oracles->PostedWriteParam(writeRegister, WRITE_VALUE);
                engine->PostWriteParam(writeRegister, writeScale, WRITE_VALUE);
            });
        }
        const qint64 arrives = now + frame.size() * CHAR_US + CHAR_US * 7 / 2;
        time.schedule(arrives, [this, send, frame] {
            queue.append({send, frame});
            if (!busy)
                takeNext();
        });
    }

    void takeNext()
    {
        if (queue.isEmpty()) {
            busy = false;
            return;
        }
        busy = true;
        const Received r = queue.takeFirst();
        log.Taken(r.send, time.NowUs());
        if (r.send == lateSend) {
            // Busy with it until the late answer: what comes meanwhile waits.
            trace.Add("drive", QStringLiteral("takes send #%1 and answers it late").arg(r.send));
            const QByteArray reply = drive.Take(r.frame).reply;
            time.schedule(log.Sends()[size_t(lateSend)].atUs + LATE_US - reply.size() * CHAR_US,
                          [this, r] { answerLate(r); });
            return;
        }
        time.scheduleIn(DRIVE_US, [this, r] {
            const VirtualDrive::Answer a = drive.Take(r.frame);
            if (!a.heard) {
                takeNext();
                return;
            }
            trace.Add("drive", QStringLiteral("answers send #%1").arg(r.send), a.reply);
            const qint64 end = feed(time.NowUs(), a.reply);
            const int send = r.send;
            time.schedule(end, [this, send] {
                log.SoundReply(send, time.NowUs());
                takeNext();
            });
        });
    }

    // The late reply, then at once the replies to the read's sends queued
    // behind it, which the adapter holds until the next frame the master
    // sends comes back (or a while, at most).
    void answerLate(const Received& late)
    {
        const VirtualDrive::Answer a = drive.Take(late.frame);
        trace.Add("drive", QStringLiteral("answers send #%1, late").arg(late.send), a.reply);
        log.DriveLate(late.send);
        qint64 end = feed(time.NowUs(), a.reply);
        const int send = late.send;
        time.schedule(end, [this, send] { log.SoundReply(send, time.NowUs()); });
        while (!queue.isEmpty() && queue.first().frame == lateRead) {
            const Received r = queue.takeFirst();
            log.Taken(r.send, time.NowUs());
            log.DriveLate(r.send);
            const QByteArray reply = drive.Take(r.frame).reply;
            trace.Add("drive", QStringLiteral("answers send #%1 (the adapter holds the reply)").arg(r.send), reply);
            held += reply;
            end += reply.size() * CHAR_US;
        }
        time.schedule(end, [this] { takeNext(); });
        time.schedule(log.Sends()[size_t(lateSend)].atUs + HELD_AT_MOST_US, [this] {
            if (held.isEmpty())
                return;
            trace.Add("adapter", QStringLiteral("hands on the replies it held, no frame having gone out"));
            line->FeedAt(time.NowUs(), held);
            held.clear();
        });
    }

    ScriptedUserInteraction ui;
    VirtualTime time;
    ScenarioTrace trace{time};
    LineLog log;
    VirtualDrive drive{NODE};
    ScenarioSetup setup;  // the line as the oracles know it
    std::unique_ptr<ScenarioHost> host;
    std::unique_ptr<CKorvexView> engine;
    std::unique_ptr<ScenarioOracles> oracles;
    VirtualLine* line = nullptr;

    int writeRegister = 0;
    int writeScale = 1;
    QList<QByteArray> readFrames;
    QByteArray lateRead;
    int lateSend = -1;
    QByteArray held;  // replies the adapter holds
    bool heldWithWriteEcho = false;
    QList<Received> queue;
    bool busy = false;
    bool writeReported = false;
    QString firstFailure;
};

} // namespace

TEST_P(LateReplyWithEcho, AWriteIsReportedDoneOnlyWhenTheDriveHoldsIt)
{
    ASSERT_TRUE(drive.IsReady()) << qPrintable(drive.ErrorString());
    ASSERT_NE(writeRegister, 0);
    time.scheduleIn(203 * MS, [this] { goOnline(); });
    ASSERT_TRUE(time.runUntil(8 * SECOND));
    const QString failure = firstFailure.isEmpty() ? oracles->CheckTables(true) : firstFailure;
    const QString events = trace.Dump(0, 400);
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure) << "\n" << qPrintable(events);
    ASSERT_GE(lateSend, 0) << "the block read never went out\n" << qPrintable(events);
    // A link that sends the write while the read is listed meets the
    // adapter's held replies with its echo; one that holds the write back
    // until the read's sends are answered does not.
    if (!heldWithWriteEcho)
        std::printf("the write went out after the adapter handed on the replies it held\n");
    if (GetParam()) {
        EXPECT_TRUE(writeReported) << "the write the drive took was never reported carried out\n" << qPrintable(events);
        EXPECT_EQ(drive.Register(writeRegister), WRITE_VALUE);
    } else {
        EXPECT_FALSE(writeReported) << "a write the drive never got was reported carried out\n" << qPrintable(events);
    }
}

INSTANTIATE_TEST_SUITE_P(Write, LateReplyWithEcho, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReachesTheDrive" : "LostOnItsWay");
                         });
