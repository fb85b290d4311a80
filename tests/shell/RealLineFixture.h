#pragma once
// An edition's main frame against the simulated drive on a line as it is in
// the field, with the link supervision running as it does for the user: the
// port is named through a link to the device, as /dev/serial/by-id names an
// adapter, at the line's baud rate, its bytes paced or handed on at once.
// The frame starts offline; online() goes online as the user does.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <chrono>

#include "compact/CompactProfile.h"
#include "engine/CatalogueModel.h"
#include "engine/KorvexView.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "platform/UserInteraction.h"
#include "shell/MyCtrlTree.h"
#include "tests/drive/DriveHoldsDefaults.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/ResendLog.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/DownloadLog.h"
#include "tests/shell/ShellFixture.h"
#include "views/FormViewMonitor.h"
#include "views/ViewPages.h"

// A line the drive is on: its baud rate, and whether its bytes take their
// wire time (an RS-485 line) or pass at once (a USB CDC port, a gateway, a
// pair of virtual ports).
struct LineKind
{
    int baud = 115200;
    bool paced = true;
};

inline std::string LineKindName(const LineKind& line)
{
    return std::string(line.paced ? "Paced" : "AtOnce") + std::to_string(line.baud);
}

inline void PrintTo(const LineKind& line, std::ostream* os)
{
    *os << LineKindName(line);
}

// Used as a second base of a test fixture: startOnLine() from its SetUp,
// stopOnLine() from its TearDown.
class RealLineFixture
{
protected:

    void startOnLine(bool isCompact, const LineKind& line = {})
    {
        compact = isCompact;
        SimulatedDrive::Options options;
        options.settings = QStringLiteral("%1,N,8,1").arg(line.baud);
        options.pacing = line.paced;
        drive = std::make_unique<SimulatedDrive>(options);
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        shell = compact ? std::make_unique<ShellFixture>("English", "V2.04", "0", CompactProfile())
                        : std::make_unique<ShellFixture>("English", "V2.09");
        RegisterViewPages(*shell->app);
        adapter = shell->dir.filePath(QStringLiteral("adapter"));
        ASSERT_TRUE(QFile::link(drive->portPath(), adapter));
        QFile save(shell->dir.filePath("Save.ini"));
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        save.write("[Save Modbus COM Settings]\r\nnodeaddress=1\r\nport=1\r\nportname=" + adapter.toUtf8() +
                   "\r\nbaudrate=" + QByteArray::number(baudIndex(line.baud)) +
                   "\r\nparitybits=2\r\ndatabits=0\r\nstopbits=1\r\n");
        save.close();
        // A question (go to the communication settings?) gets No: a test
        // that fails to connect ends instead of waiting in that dialog.
        shell->ui.setHandler([](const RecordedBox& b) {
            return (b.style & MB_TYPEMASK) == MB_YESNO ? int(IDNO) : int(IDOK);
        });
        ASSERT_TRUE(shell->start());
        engine = shell->app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        HoldDefaults(*drive, tables());
        drive->setRegister(REG_DRIVE_ID, engine->Profile().nDriveIdValue);
        if (compact)
            drive->setRegister(733, 1);  // P07.33 "Drive healthy"; the full edition's defaults hold it
        // Values of their own in the rows a test writes.
        drive->setRegister(writtenRegister(), 4000);
    }
    void stopOnLine()
    {
        shell.reset();
        drive.reset();
    }

    // The communication settings' index of a baud rate.
    static int baudIndex(int baud)
    {
        static constexpr int rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
        return static_cast<int>(std::find(std::begin(rates), std::end(rates), baud) - std::begin(rates));
    }

    ParameterTables& tables() const { return engine->Tables(); }
    CMainFrame* frame() const { return shell->frame(); }
    const CKorvexApp& app() const { return *shell->app; }
    // The maximum frequency: P01.02 in the full edition, P01.06 in the compact one.
    int writtenRegister() const { return compact ? 106 : 102; }
    int controlWord() const { return engine->Profile().registers.nControlWord; }

    // Online as the user goes online, and one whole poll cycle read, with
    // the identification sent `identifications` times (once unless its
    // reply is lost).
    ::testing::AssertionResult online(int identifications = 1)
    {
        const int from = drive->requestCount();
        frame()->OnDriveOnline();
        if (!spinUntil([&] { return frame()->m_bOnline == 1 && engine->PollCycles() >= 1; }, 60000))
            return ::testing::AssertionFailure() << "not online after a poll cycle; boxes: " << qPrintable(boxTexts());
        const std::vector<SimulatedDrive::Frame> sent = drive->requests();
        const QByteArray identify = ModbusFrame::readRequest(1, REG_DRIVE_ID, 1);
        const auto sentIdentifications = std::count_if(
            sent.begin() + from, sent.end(), [&](const SimulatedDrive::Frame& f) { return f.bytes == identify; });
        if (sentIdentifications != identifications)
            return ::testing::AssertionFailure() << "the identification went out " << sentIdentifications << " times";
        return ::testing::AssertionSuccess();
    }
    // The first row whose value in the tables is not the drive's, or -1.
    int rowNotTheDrives() const
    {
        for (int k = 0; k < tables().allRows(); ++k) {
            const int reg = CodeToRegister(ParamCell(tables().allParamsN(), k, PCOL_CODE));
            if ((crt::atoi(tables().allRaw()[k]) & 0xFFFF) != drive->registerValue(reg))
                return k;
        }
        return -1;
    }
    // Polling goes on: `cycles` more whole poll cycles are read.
    ::testing::AssertionResult pollCyclesGoOn(int cycles, int timeoutMs = WAIT_LIMIT_MS)
    {
        const int from = engine->PollCycles();
        if (!spinUntil([&] { return engine->PollCycles() >= from + cycles; }, timeoutMs))
            return ::testing::AssertionFailure() << "poll cycles " << from << " -> " << engine->PollCycles()
                                                 << "; boxes: " << qPrintable(boxTexts());
        return ::testing::AssertionSuccess();
    }
    // The values shown are the drive's once the poll cycle in progress and
    // the next one have been read.
    ::testing::AssertionResult valuesAreTheDrives()
    {
        if (auto polled = pollCyclesGoOn(2); !polled)
            return polled;
        if (const int k = rowNotTheDrives(); k >= 0)
            return ::testing::AssertionFailure() << "row " << k << " holds " << qPrintable(tables().allRaw()[k]);
        return ::testing::AssertionSuccess();
    }
    // An upload: the file it writes holds what the drive holds, row by row.
    ::testing::AssertionResult uploadEqualsTheDrive()
    {
        const QString path = shell->dir.filePath("upload.txt");
        const QByteArray bytes = UploadFile(*shell, path);
        if (bytes.isEmpty())
            return ::testing::AssertionFailure() << "no upload: " << qPrintable(boxTexts());
        if (const int k = rowNotTheDrives(); k >= 0)
            return ::testing::AssertionFailure() << "row " << k << " holds " << qPrintable(tables().allRaw()[k]);
        return ::testing::AssertionSuccess();
    }
    bool sawBox(const QString& text) const
    {
        return std::any_of(shell->ui.boxes().cbegin(), shell->ui.boxes().cend(),
                           [&](const RecordedBox& b) { return b.text.startsWith(text); });
    }
    int boxCount(const QString& text) const
    {
        return static_cast<int>(std::count_if(shell->ui.boxes().cbegin(), shell->ui.boxes().cend(),
                                              [&](const RecordedBox& b) { return b.text.startsWith(text); }));
    }
    QString boxTexts() const
    {
        QStringList texts;
        for (const RecordedBox& b : shell->ui.boxes())
            texts << b.text;
        return texts.join(QLatin1Char('|'));
    }
    // The writes on the line since `from`, in order; a write the link
    // sent again for a reason the drive's log shows (its reply came after
    // the link's time-out: a busy machine may hold any reply up) counts once.
    std::vector<QByteArray> writesFrom(int from) const
    {
        std::vector<QByteArray> writes;
        for (const QByteArray& f : ResendLog::requestsOnce(*drive, from))
            if (f.size() > 1 && f[1] != 0x03)
                writes.push_back(f);
        return writes;
    }
    // Whether the machine held a reply up so long that it reached the
    // master later than the most a reply may take after the drive took its
    // request (the drive's own delay, the time the machine added, and the
    // reply's wire time): beyond the link's model of the drive, the link
    // may then report the link lost, which it must not for a drive that
    // answers within that time.
    bool aReplyCameAfterTheMost() const
    {
        const auto most = std::chrono::milliseconds(CKorvexView::REPLY_WAIT_MAX_MS + WireLink::REPLY_ROOM_MS);
        for (const SimulatedDrive::Frame& reply : drive->replies()) {
            if (reply.bytes.isEmpty())
                continue;
            const auto wire = drive->wireTime(int(reply.bytes.size()));
            if (reply.held + (reply.delivered - reply.due) > most + wire)
                return true;
        }
        return false;
    }
    // The monitor page, opened as the user opens it from the page tree.
    CFormViewMonitor* openMonitor()
    {
        shell->app->m_pPageTree->OpenPage(PAGE_MONITOR);
        QCoreApplication::processEvents();
        return static_cast<CFormViewMonitor*>(shell->app->m_pMonitorView);
    }
    // The read block of the poll cycle that reads one register only.
    int oneRegisterBlock() const
    {
        for (int b = 0; b < engine->ReadBlockCount(); ++b)
            if (engine->ReadBlock(b).nCount == 1)
                return engine->ReadBlock(b).nRegister;
        return 0;
    }

    bool compact = false;
    QString adapter;
    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<ShellFixture> shell;
    CKorvexView* engine = nullptr;
};
