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
    // The request log from index `from` on holds the expected frames, one
    // after another (waiting for each as it comes).
    ::testing::AssertionResult sequenceAt(int from, const std::vector<QByteArray>& expected)
    {
        return matchAt(from, expected, false);
    }
    // The same, but a read sent again right after itself is passed over: on
    // a busy machine its reply may come after the time-out, and the same
    // question goes out again. A write sent again is not.
    ::testing::AssertionResult orderAt(int from, const std::vector<QByteArray>& expected)
    {
        return matchAt(from, expected, true);
    }
    ::testing::AssertionResult matchAt(int from, const std::vector<QByteArray>& expected, bool passOverResentReads)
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
            const bool resentRead = passOverResentReads && at > from && f == r[static_cast<size_t>(at) - 1] &&
                                    f.size() > 1 && f[1] == char(FC_READ_HOLDING_REGISTERS);
            if (!resentRead)
                return ::testing::AssertionFailure() << "frame " << i << ": " << f.toHex(' ').constData()
                                                     << " instead of " << expected[i].toHex(' ').constData();
        }
        return ::testing::AssertionSuccess();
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
