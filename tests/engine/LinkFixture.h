#pragma once
// The engine on a serial line to the simulated drive: the catalogue of
// V2.09 loaded, every parameter register of the drive holding a known value,
// the port opened as the online command opens it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/CatalogueModel.h"
#include "engine/CommSettings.h"
#include "platform/Crt.h"
#include "tests/engine/FakeHost.h"
#include "engine/ValueHelpers.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/ResendLog.h"
#include "tests/support/ScriptedUserInteraction.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/support/RequestLog.h"
#include "tests/support/EngineProbe.h"

class LinkTest : public ::testing::Test
{
protected:
    static SimulatedDrive::Options driveOptions(const char* settings = "115200,N,8,1")
    {
        SimulatedDrive::Options o;
        o.settings = QString::fromLatin1(settings);
        return o;
    }

    void SetUp() override { setUpWith("115200,N,8,1"); }

    void setUpWith(const char* settings)
    {
        drive = std::make_unique<SimulatedDrive>(driveOptions(settings));
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        host.app.m_strUserVersion = QStringLiteral("V2.09");
        engine = std::make_unique<CKorvexView>(&host, FullProfile());
        engine->OnInitialUpdate();
        engine->OnCreate();
        ASSERT_EQ(engine->ReadBlockCount(), 34);
        fillDriveRegisters();
        drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
        openPort(QString::fromLatin1(settings));
    }

    // As the online command opens it, from the settings file's values.
    void openPort(const QString& settings)
    {
        SavedCommSettings s;
        s.strPortPath = drive->portPath();
        s.nBaudRate = settings.startsWith(QLatin1String("115200")) ? 9 : 5;
        s.nParity = 2;
        s.nDataBits = 0;
        s.nStopBits = 1;
        CMSComm& comm = EngineProbe::Port(*engine);
        ASSERT_TRUE(ConfigureCommPort(comm, s));
        ASSERT_EQ(comm.GetSettings(), settings);
        ASSERT_TRUE(comm.SetPortOpen(true)) << qPrintable(comm.LastError());
    }

    void TearDown() override
    {
        if (engine)
            EngineProbe::Port(*engine).SetPortOpen(false);
        engine.reset();
        drive.reset();
    }

    // The drive's value of the row with running number k: every third row
    // has its top bit set, so signed rows read negative there.
    static int driveValue(int k) { return ((k * 131 + 7) & 0x7FFF) | (k % 3 == 0 ? 0x8000 : 0); }
    // What the engine must make of it.
    QString expectedRaw(int k, const QString* table = nullptr) const
    {
        if (!table)
            table = tables().allParamsN();
        int v = driveValue(k);
        if (crt::atof(ParamCell(table, k, PCOL_MIN)) < 0 && v >= 0x8000)
            v -= 0x10000;
        return QString::number(v);
    }
    void fillDriveRegisters()
    {
        for (int k = 0; k < 505; ++k)
            drive->setRegister(CodeToRegister(ParamCell(tables().allParamsN(), k, PCOL_CODE)), driveValue(k));
    }
    // The first row whose raw or display value is not its own register's,
    // or -1. The identification slot counts as a row: it holds nothing but
    // the edition's identification value once read.
    int wrongRow() const
    {
        for (int k = 0; k < tables().allRows(); ++k) {
            const int scale = UnitToScale(ParamCell(tables().allParamsN(), k, PCOL_UNIT));
            if (tables().allRaw()[k] != expectedRaw(k) ||
                tables().allDisplay()[k] != FormatByScale(scale, expectedRaw(k)))
                return k;
        }
        const QString id = tables().allRaw()[IDENTIFICATION_SLOT];
        return id.isEmpty() || id == QString::number(engine->Profile().nDriveIdValue) ? -1 : IDENTIFICATION_SLOT;
    }
    // Offline and online again while the frame scheduled once ready() holds
    // is on the line, its reply late (three quarters of the time a reply
    // may take, the time-out of the program as shipped): the identification
    // is sent meanwhile. Returns the first row that held another register's
    // value meanwhile (wrongRow), or -1, once a whole poll cycle has come
    // after the cut-off.
    int wrongRowAfterACutOff(const std::function<bool()>& ready)
    {
        if (!spinUntil(ready))
            return -2;
        engine->SetReplyWaitMax(CKorvexView::REPLY_WAIT_MAX_MS);
        drive->delayNextReply(std::chrono::milliseconds(CKorvexView::REPLY_WAIT_MAX_MS * 3 / 4));
        const int on = drive->requestCount();
        if (!waitRequests(on + 1))
            return -3;
        offlineAndOnline();
        int wrong = -1;
        spinUntil([&] { return (wrong = wrongRow()) >= 0 || engine->PollCycles() >= 1; });
        return wrong >= 0 ? wrong : engine->PollCycles() >= 1 ? -1 : -4;
    }
    ParameterTables& tables() const { return engine->Tables(); }
    int registerOf(int k) const { return CodeToRegister(ParamCell(tables().allParamsN(), k, PCOL_CODE)); }

    std::vector<QByteArray> requests() const { return RequestLog::frames(*drive); }
    QByteArray readBlock(int b) const { return RequestLog::readBlock(*engine, b); }
    static QByteArray controlWord(unsigned word) { return RequestLog::controlWord(word); }
    static QByteArray single(int reg, int value) { return RequestLog::single(reg, value); }

    bool waitRequests(int n, int ms = WAIT_LIMIT_MS)
    {
        return spinUntil([&] { return drive->requestCount() >= n; }, ms);
    }
    // Waits until the engine has polled every block n times since it went
    // online (a read the link sent again counts once).
    bool waitPollCycles(int n = 1)
    {
        return spinUntil([&] { return engine->PollCycles() >= n; });
    }
    // Online and polling: identification and the first poll read sent.
    void goOnline()
    {
        ASSERT_TRUE(engine->StartCommunication());
        ASSERT_TRUE(waitRequests(2)) << "no poll after the identification";
        ASSERT_TRUE(engine->IsDriveIdentified());
    }
    // Offline as the main frame goes offline, then online again.
    void offlineAndOnline()
    {
        engine->OnLinkDown();
        EngineProbe::Port(*engine).SetPortOpen(false);
        spinFor(100);
        openPort(QStringLiteral("115200,N,8,1"));
        ASSERT_TRUE(engine->StartCommunication());
    }
    // Waits until the engine is in a state (the frame of that state has just
    // been scheduled and is not on the line yet).
    // Where the engine's request sequence and download stand.
    int seqState() const { return EngineProbe::SeqState(*engine); }
    int writeBlockIndex() const { return EngineProbe::WriteBlockIndex(*engine); }
    bool waitState(int state, int ms = WAIT_LIMIT_MS)
    {
        return spinUntil([&] { return seqState() == state; }, ms);
    }
    // Index in the request log of the first frame equal to f at or after from, or -1.
    int find(const QByteArray& f, int from = 0) const { return RequestLog::find(*drive, f, from); }
    // Whether the request at index `at` of the log is the one before it
    // sent again by the link for a reason the log shows: its reply came
    // after the link had sent on (a busy machine may hold any reply past
    // the time-out), came spoiled, or never came. The engine's own repeats
    // (a jog word) have no such reason.
    bool resentAt(int at) const
    {
        return at > 0 && !ResendLog::reasonAt(drive->frames(), drive->requests(), size_t(at)).isEmpty();
    }
    // The request log from index `from` on, each frame the link sent again
    // (resentAt) counted once.
    std::vector<QByteArray> requestsOnce(int from = 0) const
    {
        const std::vector<QByteArray> r = requests();
        std::vector<QByteArray> once;
        for (int at = from; at < int(r.size()); ++at) {
            if (at > from && resentAt(at))
                continue;
            once.push_back(r[size_t(at)]);
        }
        return once;
    }
    // The first n frames of the request log from index `from` on, each the
    // link sent again counted once: waits for them, and for the reply
    // before a frame that repeats the one before it. Fewer when the log
    // ends before them within the wait limit.
    std::vector<QByteArray> nextOnce(int from, size_t n)
    {
        std::vector<QByteArray> once;
        for (int at = from; once.size() < n && waitRequests(at + 1); ++at) {
            const QByteArray f = requests()[size_t(at)];
            if (at > from && f == requests()[size_t(at) - 1] && waitAnswered(at - 1) && resentAt(at))
                continue;
            once.push_back(f);
        }
        return once;
    }
    // The request log from index `from` on holds the expected frames, one
    // after another (waiting for each as it comes). A frame the link sent
    // again right after itself (resentAt) is passed over: the same
    // question went out again, which tells nothing of the engine.
    ::testing::AssertionResult sequenceAt(int from, const std::vector<QByteArray>& expected)
    {
        int at = from;
        for (size_t i = 0; i < expected.size(); ++at) {
            if (!waitRequests(at + 1))
                return ::testing::AssertionFailure() << "log ends before frame " << i;
            const std::vector<QByteArray> r = requests();
            const QByteArray& f = r[static_cast<size_t>(at)];
            if (f == expected[i]) {
                ++i;
                continue;
            }
            // Its reply is in the log before the next frame goes out.
            if (at > from && f == r[static_cast<size_t>(at) - 1] && waitAnswered(at - 1) && resentAt(at))
                continue;
            return ::testing::AssertionFailure() << "frame " << i << ": " << f.toHex(' ').constData()
                                                 << " instead of " << expected[i].toHex(' ').constData();
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult orderAt(int from, const std::vector<QByteArray>& expected)
    {
        return sequenceAt(from, expected);
    }
    // Waits until the drive has answered the request at index `at` of the
    // log, or dropped it; false when it never did within the wait limit.
    bool waitAnswered(int at)
    {
        return spinUntil([&] {
            const std::vector<SimulatedDrive::Frame> sent = drive->requests();
            return size_t(at) < sent.size()
                   && (sent[size_t(at)].dropped || ResendLog::replyTo(drive->frames(), sent[size_t(at)].request));
        });
    }
    QStringList boxTexts() const { return ui.boxTexts(); }

    // The file lines download blocks first to last write (line k + 1 holds
    // the parameter with running number k), with their codes.
    FileLineRange blockLines(int first, int last) const
    {
        const RegisterBlock& a = engine->WriteBlock(first);
        const RegisterBlock& b = engine->WriteBlock(last);
        const int end = b.nSeq + b.nCount - 1;
        return {a.nSeq + 1, end + 1, ParamCell(tables().allParamsN(), a.nSeq, PCOL_CODE),
                ParamCell(tables().allParamsN(), end, PCOL_CODE)};
    }
    // A download that stopped at block `stopped` (the block count: in the
    // apply step), the blocks before it confirmed.
    CutShortDownload downloadStoppedAt(int stopped, bool refused) const
    {
        CutShortDownload cut;
        cut.nBlocks = engine->WriteBlockCount();
        cut.nBlocksConfirmed = stopped;
        if (stopped > 0)
            cut.confirmed = blockLines(0, stopped - 1);
        if (stopped < cut.nBlocks)
            cut.pending = blockLines(stopped, stopped);
        cut.bRefused = refused;
        return cut;
    }
    // The box of a download the drive refused at block `refused`.
    QString downloadRefusedText(int refused, const UiTextTable& texts) const
    {
        return texts.m_strMsgDownloadRange + QStringLiteral("\r\n\r\n") +
               downloadStoppedAt(refused, true).Describe(texts);
    }

    ScriptedUserInteraction ui;
    FakeHost host;
    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<CKorvexView> engine;
};
