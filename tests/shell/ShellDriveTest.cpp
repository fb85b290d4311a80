// The full edition's main frame against the simulated drive: going online,
// link supervision, the parameter files, and closing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSerialPort>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "dialogs/DlgComSet.h"
#include "engine/CatalogueModel.h"
#include "engine/CommSettings.h"
#include "platform/Crt.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "platform/TimerSet.h"
#include "tests/drive/ModbusFrame.h"
#include "shell/MyBarStatus.h"
#include "shell/ParamTextFile.h"
#include "tests/shell/DownloadEnd.h"
#include "tests/shell/DownloadLog.h"
#include "tests/shell/LinkLossWhileClosing.h"
#include "tests/shell/CloseSaveUser.h"
#include "tests/shell/ShellFixture.h"
#include "tests/drive/DriveHoldsDefaults.h"
#include "tests/drive/ResendLog.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/RequestLog.h"

namespace {

// Node 1, the port, 115200 (index 9), none, 8, 1 stop bit.
void writeSaveIni(const ShellFixture& shell, const QByteArray& portPath)
{
    QFile save(shell.dir.filePath("Save.ini"));
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    save.write("[Save Modbus COM Settings]\r\nnodeaddress=1\r\nport=1\r\nportname=" + portPath +
               "\r\nbaudrate=9\r\nparitybits=2\r\ndatabits=0\r\nstopbits=1\r\n");
}

// ... on the drive's pseudo-terminal.
void writeSaveIni(const ShellFixture& shell, const SimulatedDrive& drive)
{
    writeSaveIni(shell, drive.portPath().toUtf8());
}

SimulatedDrive::Options at115200()
{
    SimulatedDrive::Options options;
    options.settings = QStringLiteral("115200,N,8,1");
    return options;
}

class ShellDriveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        drive = std::make_unique<SimulatedDrive>(at115200());
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        shell = std::make_unique<ShellFixture>("English", version());
        writeSaveIni(*shell, *drive);
        ASSERT_TRUE(shell->start());
        engine = shell->app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        // The drive holds every parameter at its default, and its identity.
        HoldDefaults(*drive, tables());
        drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
        seqMaxFreq = RegisterToIndex(tables(), 102);
    }
    void TearDown() override
    {
        shell.reset();
        drive.reset();
    }
    virtual QByteArray version() const { return "V2.09"; }

    void goOnline()
    {
        drive->setRegister(102, 4000);  // P01.02 = 40.00 Hz, not its default
        // As on a real drive, each shortcut register reads what it mirrors.
        for (int i = 0; i < tables().rowCount(0); ++i)
            drive->setRegister(i + 1, drive->registerValue(engine->ShortcutTarget(i)));
        frame()->OnDriveOnline();
        // P01.02 is row 1 of P01; the group tables follow at the end of a poll cycle.
        ASSERT_TRUE(spinUntil([&] { return tables().display(1)[1] == QLatin1String("40.00"); }))
            << "no poll cycle reached the value tables";
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
        ASSERT_EQ(frame()->m_bOnline, 1);
    }
    ParameterTables& tables() const { return engine->Tables(); }
    int writesOnTheWire() const
    {
        int n = 0;
        for (const SimulatedDrive::Frame& f : drive->requests())
            if (f.bytes.size() > 1 && (f.bytes[1] == 0x06 || f.bytes[1] == 0x10))
                ++n;
        return n;
    }
    bool sawBox(const QString& text) const
    {
        for (const RecordedBox& b : shell->ui.boxes())
            if (b.text.startsWith(text))
                return true;
        return false;
    }
    QString boxTexts() const
    {
        QStringList texts;
        for (const RecordedBox& b : shell->ui.boxes())
            texts << b.text;
        return texts.join(QLatin1Char('\n'));
    }
    CMainFrame* frame() const { return shell->frame(); }
    // A click on the command's toolbar button, as a user presses it.
    void clickToolbar(int id) const
    {
        QWidget* button = frame()->ToolBar()->widgetForAction(frame()->Command(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void uploadThenDownloadTheSameFile(bool highSpeed);
    // Online, with a download file of what the drive holds.
    DownloadEndRig onlineWithADownloadFile()
    {
        DownloadEndRig rig{*shell, *drive, *engine, REG_CONTROL_WORD, {CW_STOP, CW_APPLY}, {CW_STOP, CW_SAVE_PARAMS}, {}, {}};
        goOnline();
        rig.WriteFile();
        return rig;
    }

    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<ShellFixture> shell;
    CKorvexView* engine = nullptr;
    int seqMaxFreq = 0;
};

} // namespace

TEST_F(ShellDriveTest, GoesOnlineShowsLiveValuesAndReportsALostLink)
{
    goOnline();
    EXPECT_EQ(drive->requests().front().bytes, ModbusFrame::readRequest(1, REG_DRIVE_ID, 1));
    frame()->UpdateCommandUI();
    EXPECT_FALSE(frame()->Command(ID_DRIVE_ONLINE)->isEnabled());
    EXPECT_TRUE(frame()->Command(ID_DRIVE_OFFLINE)->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink) ==
                                       shell->app->m_strStateOnline; }));
    frame()->m_wndStatusBar.DrawItem();
    EXPECT_TRUE(frame()->m_wndStatusBar.LampShowsOnline());

    // The drive falls silent: the loss is reported.
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgReconnect); }));
    EXPECT_EQ(frame()->m_bOnline, 0);
    frame()->UpdateCommandUI();
    EXPECT_TRUE(frame()->Command(ID_DRIVE_ONLINE)->isEnabled());
}

TEST_F(ShellDriveTest, OnlineWorksTheMomentTheLinkLossBoxIsClosed)
{
    goOnline();
    // The drive falls silent; the user closes the link-loss box once the
    // drive answers again and presses Online at once.
    int from = -1;
    shell->ui.setHandler([&](const RecordedBox& box) {
        if (box.text == shell->app->m_strMsgReconnect) {
            drive->clearFaults();
            QTimer::singleShot(0, [&] {
                from = drive->requestCount();
                clickToolbar(ID_DRIVE_ONLINE);
            });
        }
        return int(IDOK);
    });
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    ASSERT_TRUE(spinUntil([&] { return from >= 0; })) << "no link-loss box";
    EXPECT_TRUE(frame()->Command(ID_DRIVE_ONLINE)->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() >= from + 2; })) << "Online did nothing";
    EXPECT_EQ(drive->requests()[from].bytes, ModbusFrame::readRequest(1, REG_DRIVE_ID, 1));
    ASSERT_TRUE(spinUntil([&] { return frame()->m_bOnline == 1; }));
}

// The program is held up (a loaded machine) while the drive answers, and
// the link supervision's tick is the first thing it runs afterwards: the
// reply waiting in the port is no lost link. A line that brings nothing the
// program can take is still reported lost, once the link has given up on
// its request.
TEST_F(ShellDriveTest, AReplyThatCameWhileTheProgramWasHeldUpIsNoLinkLoss)
{
    goOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    // Its ticks are given here, at the moments that matter.
    TimerSet* timers = &frame()->m_timers;
    timers->KillTimer(TIMER_STATUS);
    auto tick = [&] { Q_EMIT timers->timeout(TIMER_STATUS); };

    drive->setReplyDelay(std::chrono::milliseconds(200));
    const int sent = drive->requestCount();
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > sent; }));
    tick();  // what came before the read: the link is alive
    const QByteArray read = drive->requests()[sent].bytes;
    ASSERT_EQ(read[1], 0x03);
    ASSERT_TRUE(EngineProbe::HoldUntilUnread(*engine, ModbusFrame::readReplyLength(read)));
    tick();
    EXPECT_FALSE(sawBox(shell->app->m_strMsgReconnect));
    EXPECT_EQ(frame()->m_bOnline, 1);

    // Running again: the reply is handled and the next tick finds it.
    drive->setReplyDelays({});
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > sent + 1; }));
    tick();
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);

    // Another node answers in the drive's place, a moment later. A reply of
    // the drive's came since the last tick.
    const int m = drive->requestCount();
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > m + 1; }));
    drive->setReplyDelay(std::chrono::milliseconds(200));
    drive->setPersistentFault(SimulatedDrive::Fault::noiseInstead(ModbusFrame::readReply(2, {0})));
    const int n = drive->requestCount();
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > n; }));
    tick();
    EXPECT_EQ(frame()->m_bOnline, 1);
    // Held up again until the other node's frame is in the port: the tick
    // that finds it waiting judges at the next; the link sends the read
    // again meanwhile, and once it has given up, the next tick finds
    // nothing taken.
    ASSERT_TRUE(EngineProbe::HoldUntilUnread(*engine, 7));
    tick();
    EXPECT_FALSE(sawBox(shell->app->m_strMsgReconnect));
    ASSERT_TRUE(spinUntil([&] { return !EngineProbe::Wire(*engine).Busy(); }));
    tick();
    tick();
    EXPECT_TRUE(sawBox(shell->app->m_strMsgReconnect));
    EXPECT_EQ(frame()->m_bOnline, 0);
}

// Offline, another drive on the cable (one of the compact series), Online:
// only its identification goes out, then one box says it does not match;
// the frame is offline, and Online brings the right drive back.
TEST_F(ShellDriveTest, ADriveOfTheOtherSeriesAfterOfflineIsIdentifiedAndRefusedWithOneBox)
{
    goOnline();
    frame()->OnDriveOffline();
    drive->setRegister(REG_DRIVE_ID, 32);
    shell->ui.clear();
    // A box that offers the communication settings is declined.
    shell->ui.setHandler([](const RecordedBox& box) {
        return int((box.style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK);
    });
    const int from = drive->requestCount();
    clickToolbar(ID_DRIVE_ONLINE);
    ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgDriveMismatch); }));
    spinFor(2500);  // two ticks of the link supervision
    EXPECT_EQ(boxTexts(), shell->app->m_strMsgDriveMismatch);
    EXPECT_EQ(drive->requestCount(), from + 1);
    EXPECT_EQ(drive->requests()[from].bytes, ModbusFrame::readRequest(1, REG_DRIVE_ID, 1));
    EXPECT_EQ(frame()->m_bOnline, 0);
    EXPECT_EQ(frame()->m_bConnecting, 0);
    EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink), shell->app->m_strStateOffline);
    EXPECT_TRUE(frame()->Command(ID_DRIVE_ONLINE)->isEnabled());
    EXPECT_FALSE(frame()->Command(ID_DRIVE_OFFLINE)->isEnabled());

    drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
    clickToolbar(ID_DRIVE_ONLINE);
    ASSERT_TRUE(spinUntil([&] { return frame()->m_bOnline == 1 && engine->PollCycles() >= 1; }));
    EXPECT_EQ(boxTexts(), shell->app->m_strMsgDriveMismatch);
}

TEST_F(ShellDriveTest, WhatWaitsWhenTheLinkIsLostIsNotCarriedOutAfterReconnecting)
{
    goOnline();
    // The drive falls silent; the engine keeps trying for longer than the
    // link supervision waits, so the link-loss box ends the link.
    engine->SetReplyWaitMax(3000);
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    spinFor(100);
    // A value changed and Forward pressed meanwhile.
    engine->PostWriteParam(102, 100, 5000);
    engine->PostControlWord(CMD_FORWARD);
    ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgReconnect); }));
    EXPECT_EQ(engine->WaitingRequestCount(), 0);

    // The drive answers again and the user goes online: the identification
    // and polling, nothing else.
    drive->clearFaults();
    engine->SetReplyWaitMax(CKorvexView::REPLY_WAIT_MAX_MS);
    spinFor(200);
    const int from = drive->requestCount();
    frame()->OnDriveOnline();
    // A read the link sent again (its reply late on a busy machine) counts
    // once; the frame after the last one looked at shows it was answered.
    ASSERT_TRUE(spinUntil([&] { return ResendLog::requestsOnce(*drive, from).size() >= 38; }));
    const std::vector<QByteArray> sent = ResendLog::requestsOnce(*drive, from);
    EXPECT_EQ(sent[0], ModbusFrame::readRequest(1, REG_DRIVE_ID, 1));
    for (int i = 0; i < 36; ++i) {
        const RegisterBlock& b = engine->ReadBlock(i % 34);
        ASSERT_EQ(sent[size_t(1 + i)], ModbusFrame::readRequest(1, b.nRegister, b.nCount)) << "frame " << i;
    }
    EXPECT_EQ(drive->registerValue(102), 4000);
}

TEST_F(ShellDriveTest, RepliesFromAnotherNodeNeverShowOnline)
{
    // Every answer on the line comes from node 2, not from the drive we ask.
    drive->setPersistentFault(SimulatedDrive::Fault::noiseInstead(ModbusFrame::readReply(2, {DRIVE_ID_VALUE})));
    shell->ui.queueAnswer(IDNO);
    frame()->OnDriveOnline();
    bool shownOnline = false;
    // Not connected, rather than connected and then lost.
    ASSERT_TRUE(spinUntil([&] {
        shownOnline |= frame()->m_bOnline == 1 ||
                       frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink) == shell->app->m_strStateOnline;
        return sawBox(shell->app->m_strMsgConnectFailed);
    }));
    EXPECT_GE(drive->replyCount(), 1);
    EXPECT_FALSE(shownOnline);
    frame()->m_wndStatusBar.DrawItem();
    EXPECT_FALSE(frame()->m_wndStatusBar.LampShowsOnline());
    EXPECT_FALSE(sawBox(shell->app->m_strMsgReconnect));
}

TEST_F(ShellDriveTest, TheConfiguredPortsOwnFailureIsReported)
{
    // The port is listed without being opened; opening it to go online
    // tells what is wrong with it.
    auto rewriteSaveIni = [&](const QByteArray& path) { writeSaveIni(*shell, path); };
    // Held by another program.
    QSerialPort holder;
    holder.setPortName(drive->portPath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    shell->ui.queueAnswer(IDNO);
    frame()->OnDriveOnline();
    ASSERT_EQ(shell->ui.boxes().size(), 1);
    EXPECT_TRUE(shell->ui.boxes()[0].text.startsWith(shell->app->m_strMsgPortOpenFailed));
    EXPECT_TRUE(shell->ui.boxes()[0].text.contains(QLatin1String("in use")))
        << qPrintable(shell->ui.boxes()[0].text);
    holder.close();

    // Not there at all: the port is not found.
    shell->ui.clear();
    rewriteSaveIni("/dev/ttyUSB97");
    shell->ui.queueAnswer(IDNO);
    frame()->OnDriveOnline();
    ASSERT_EQ(shell->ui.boxes().size(), 1);
    EXPECT_EQ(shell->ui.boxes()[0].text, shell->app->m_strMsgConnectFailed);

    // Free again: online.
    spinFor(100);
    EXPECT_EQ(drive->requestCount(), 0);
    rewriteSaveIni(drive->portPath().toUtf8());
    goOnline();
}

// A port named by a link outside /dev, as a user names an adapter: Online
// connects through it, and the communication settings, with only the baud
// rate changed, keep it.
TEST_F(ShellDriveTest, APortNamedByALinkOutsideDevConnectsAndTheSettingsKeepIt)
{
    const QString link = shell->dir.filePath("驱动器串口");
    ASSERT_TRUE(QFile::link(drive->portPath(), link));
    writeSaveIni(*shell, link.toUtf8());
    goOnline();
    frame()->OnDriveOffline();
    ASSERT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());

    {
        CDlgComSet dlg(*frame(), shell->app->SaveIniPath(), shell->app->Profile().nDefaultBaudIndex);
        EXPECT_EQ(dlg.m_cboPort->currentText(), link);
        dlg.m_cboBaudRate->setCurrentIndex(8);
        dlg.OnBtnOk();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
    const SavedCommSettings saved = ReadCommSettings(shell->app->SaveIniPath(), shell->app->Profile().nDefaultBaudIndex);
    EXPECT_EQ(saved.strPortPath, link);
    EXPECT_EQ(saved.nBaudRate, 8);

    // Online again, through the same link (a pseudo-terminal takes any
    // baud rate).
    const int from = drive->requestCount();
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > from && frame()->m_bOnline == 1; }));
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
}

TEST_F(ShellDriveTest, ALateDriveLeavesNoWrongValueOnScreen)
{
    // Every parameter register holds a value of its own (the user code 0:
    // no password dialog).
    const int userCode = RegisterToIndex(tables(), 1006);
    auto valueOf = [&](int k) { return k == userCode ? 0 : (k * 131 + 7) & 0x7FFF; };
    const int rows = tables().allRows();
    for (int k = 0; k < rows; ++k)
        drive->setRegister(CodeToRegister(ParamCell(tables().allParamsN(), k, PCOL_CODE)), valueOf(k));
    auto wrongRow = [&] {
        for (int k = 0; k < rows; ++k) {
            const int scale = UnitToScale(ParamCell(tables().allParamsN(), k, PCOL_UNIT));
            if (tables().allRaw()[k] != QString::number(valueOf(k)) ||
                tables().allDisplay()[k] != FormatByScale(scale, QString::number(valueOf(k))))
                return k;
        }
        return -1;
    };
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    ASSERT_EQ(wrongRow(), -1);

    // The drive now answers later than the time-out (set short here), each
    // reply within twice it: every read goes out again, the reply to either
    // send answers it, and the link holds while the drive answers.
    engine->SetReplyWaitMax(300);
    drive->setReplyDelay(std::chrono::milliseconds(500));
    const int cycles = engine->PollCycles();
    int wrong = -1;
    spinUntil([&] { return (wrong = wrongRow()) >= 0 || !shell->ui.boxes().isEmpty(); }, 6000);
    ASSERT_EQ(wrong, -1) << "row " << wrong;
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(boxTexts());
    EXPECT_EQ(frame()->m_bOnline, 1);
    drive->setReplyDelays({});
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= cycles + 2; }));
    EXPECT_EQ(wrongRow(), -1);
    // The group tables the pages show from hold the drive's values too.
    int k = tables().rowCount(0);
    for (int g = 1; g < GROUP_COUNT; ++g) {
        for (int r = 0; r < tables().rowCount(g); ++r, ++k)
            ASSERT_EQ(tables().raw(g)[r], QString::number(valueOf(k))) << "P" << g << " row " << r;
    }
    EXPECT_EQ(k, rows);
}

TEST_F(ShellDriveTest, UploadWaitsForACompletePollCycle)
{
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    frame()->OnDriveOnline();
    spinFor(200);
    frame()->m_bOnline = 1;  // as if the first byte had come
    shell->ui.queueFile(shell->dir.filePath("early.txt"));
    frame()->OnFileUpload();
    EXPECT_TRUE(sawBox(shell->app->m_strMsgWaitFirstPoll));
    EXPECT_FALSE(QFile::exists(shell->dir.filePath("early.txt")));
}

// The drive falls silent while the user reads the box that says the upload
// succeeded: the link-loss box comes once that box has been closed, not on
// top of it.
TEST_F(ShellDriveTest, ALinkLostWhileABoxOfTheFrameIsUpIsToldAfterIt)
{
    goOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCyclesSinceChange() >= 1; }));
    auto linkPane = [&] { return frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink); };
    ASSERT_TRUE(spinUntil([&] { return linkPane() == shell->app->m_strStateOnline; }));
    shell->ui.clear();
    shell->ui.setHandler([&](const RecordedBox& box) {
        if (box.text.startsWith(shell->app->m_strMsgUploadOk)) {
            drive->setPersistentFault(SimulatedDrive::Fault::silence());
            EXPECT_TRUE(spinUntil([&] { return linkPane() == shell->app->m_strStateOffline; }))
                << "the link supervision did not find the link lost";
            spinFor(1500);  // a tick more of the link supervision
        }
        return int(IDOK);
    });
    shell->ui.queueFile(shell->dir.filePath(QStringLiteral("upload.txt")));
    frame()->OnFileUpload();
    ASSERT_TRUE(spinUntil([&] { return shell->ui.boxes().size() >= 2; })) << qPrintable(boxTexts());
    spinFor(2500);  // two ticks more
    ASSERT_EQ(shell->ui.boxes().size(), 2) << qPrintable(boxTexts());
    EXPECT_TRUE(shell->ui.boxes()[0].text.startsWith(shell->app->m_strMsgUploadOk)) << qPrintable(boxTexts());
    EXPECT_EQ(shell->ui.boxes()[1].text.toStdString(), shell->app->m_strMsgReconnect.toStdString());
    for (const RecordedBox& box : shell->ui.boxes())
        EXPECT_EQ(box.nBoxesUnder, 0) << "shown on top of another box: " << qPrintable(box.text);
    EXPECT_EQ(frame()->m_bOnline, 0);
}

TEST_F(ShellDriveTest, UploadThenOfflineOpenGivesBackEveryValue)
{
    goOnline();
    const QString path = shell->dir.filePath("commdata.txt");
    shell->ui.queueFile(path);
    frame()->OnFileUpload();
    ASSERT_TRUE(sawBox(shell->app->m_strMsgUploadOk));
    const int rows = tables().allRows();
    ASSERT_EQ(rows, 505);
    QList<QString> before(tables().allDisplay(), tables().allDisplay() + rows);

    // The written bytes: one CR CR LF line per parameter, in running order.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.count("\r\r\n"), rows);
    EXPECT_TRUE(bytes.startsWith("P00.01\t\t"));
    EXPECT_TRUE(bytes.contains("\r\r\nP01.02\t\t40.00\t\t")) << bytes.mid(bytes.indexOf("P01.02"), 60).constData();

    frame()->OnDriveOffline();
    for (int k = 0; k < rows; ++k)
        tables().allDisplay()[k] = QStringLiteral("x");
    shell->ui.queueFile(path);
    frame()->OnFileOpenOffline();
    ASSERT_TRUE(sawBox(shell->app->m_strMsgOfflineOpenOk));
    EXPECT_FALSE(sawBox(shell->app->m_strMsgOfflineFileInvalid));
    for (int k = 0; k < rows; ++k)
        ASSERT_EQ(tables().allDisplay()[k], before[k]) << "row " << k;
}

TEST_F(ShellDriveTest, ADownloadFileThatDoesNotFitSendsNothing)
{
    goOnline();
    QList<ParamFileLine> good = frame()->CollectFileLines();
    ASSERT_EQ(good.size(), 505);
    struct Case { const char* what; QList<ParamFileLine> lines; };
    QList<ParamFileLine> shortFile = good.mid(0, 300);
    QList<ParamFileLine> wrongCode = good;
    wrongCode[30].code = QStringLiteral("P01.99");
    QList<ParamFileLine> tooHigh = good;
    tooHigh[seqMaxFreq].value = QStringLiteral("400.00");
    QList<ParamFileLine> notNumber = good;
    notNumber[seqMaxFreq].value = QStringLiteral("fifty");
    const Case cases[] = {{"short file", shortFile}, {"wrong code", wrongCode},
                          {"above the maximum", tooHigh}, {"not a number", notNumber}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = shell->dir.filePath("bad.txt");
        QString error;
        ASSERT_TRUE(ParamTextFile::Write(path, c.lines, &error));
        shell->ui.clear();
        const int before = writesOnTheWire();
        shell->ui.queueFile(path);
        frame()->OnFileDownload();
        EXPECT_TRUE(sawBox(shell->app->m_strMsgDownloadFileInvalid));
        EXPECT_EQ(frame()->m_bDownloading, 0);
        spinFor(300);
        EXPECT_EQ(writesOnTheWire(), before);
    }
}

TEST_F(ShellDriveTest, ADownloadWritesTheFileAndSaysSo)
{
    goOnline();
    QList<ParamFileLine> lines = frame()->CollectFileLines();
    lines[seqMaxFreq].value = QStringLiteral("45.50");
    const QString path = shell->dir.filePath("download.txt");
    QString error;
    ASSERT_TRUE(ParamTextFile::Write(path, lines, &error));
    shell->ui.queueFile(path);
    frame()->OnFileDownload();
    ASSERT_FALSE(sawBox(shell->app->m_strMsgDownloadFileInvalid));
    ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgDownloadOk); }));
    EXPECT_EQ(drive->registerValue(102), 4550);
    EXPECT_EQ(frame()->m_bDownloading, 0);
}

// A drive showing measured values outside their catalogue limits and
// selectors that switch the form of their dependent rows: a file uploaded
// from it downloads back unchanged, and the download writes exactly the
// values that were read, in either speed set.
void ShellDriveTest::uploadThenDownloadTheSameFile(bool highSpeed)
{
    if (highSpeed) {
        // The drive holds the high-speed set's defaults.
        for (int k = 0; k < tables().allRows(); ++k) {
            const double value = crt::atof(ParamCell(tables().allParamsH(), k, PCOL_DEFAULT));
            const int scale = UnitToScale(ParamCell(tables().allParamsH(), k, PCOL_UNIT));
            drive->setRegister(CodeToRegister(ParamCell(tables().allParamsH(), k, PCOL_CODE)),
                               static_cast<int>(RoundTo6(value * scale)) & 0xFFFF);
        }
    }
    drive->setRegister(1112, 1500);   // P11.12 last trip current 150.0 A, maximum 99
    drive->setRegister(722, -2500);   // P07.22 -250.0 %, minimum -200.0
    drive->setRegister(1524, 1520);   // P15.24 compares with P15.20: P15.25 in percent
    drive->setRegister(1525, 500);    // 50.0 %
    drive->setRegisters(801, {1, 6, 120});  // P08.01 addresses: P08.03 names P01.20
    drive->setRegister(808, 121);
    drive->setRegisters(929, {1, 124, 1218});  // P09.29 addresses: P09.30, P09.31
    goOnline();
    if (highSpeed) {
        frame()->OnViewHighSpeed();
        ASSERT_EQ(frame()->m_bHighSpeed, 1);
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    }

    const QString path = shell->dir.filePath("commdata.txt");
    const QByteArray bytes = UploadFile(*shell, path);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(boxTexts());
    for (const char* line : {"P11.12\t\t150.0\t\t", "P07.22\t\t-250.0\t\t", "P15.25\t\t50.0\t\t",
                             "P08.03\t\t1.20\t\t", "P09.31\t\t12.18\t\t"})
        EXPECT_TRUE(bytes.contains(line)) << line;
    const QHash<int, quint16> read = ValuesRead(tables());

    ASSERT_TRUE(DownloadFile(*shell, *drive, path)) << qPrintable(boxTexts());

    // Every write block went out, each register with the value read.
    const DownloadLog log = ReadDownloadLog(*drive, REG_CONTROL_WORD);
    ExpectWrittenAsRead(log, engine->WriteBlockCount(), read, shell->app->Profile());
    for (int reg : {102, 801, 803, 808, 930, 931, 1524, 1525})
        EXPECT_TRUE(log.written.contains(reg)) << reg;
    EXPECT_FALSE(log.written.contains(1112));
    EXPECT_FALSE(log.written.contains(722));
}

TEST_F(ShellDriveTest, AnUploadedFileDownloadsBackExactlyTheValuesRead)
{
    uploadThenDownloadTheSameFile(false);
}

TEST_F(ShellDriveTest, AnUploadedFileDownloadsBackExactlyTheValuesReadInTheHighSpeedSet)
{
    uploadThenDownloadTheSameFile(true);
}

// V1.07 writes the run bits and the communication control word in its
// download blocks.
class ShellDriveV107Test : public ShellDriveTest
{
protected:
    QByteArray version() const override { return "V1.07"; }
};

// Uploaded while the drive ran forward by the control word, with command
// rows holding actions (load default, auto-tune, resets, cloning, UP, the
// run bits), then stopped at the keypad with the word still 8: the download
// writes no command row and no run word, every other row of its blocks with
// the value read, and ends with the stop and apply words alone.
TEST_F(ShellDriveV107Test, ADownloadGivesNoCommandTheFileHolds)
{
    const EditionProfile& profile = shell->app->Profile();
    drive->setRegister(1201, 1);                   // P12.01 drive healthy
    drive->setRegister(527, 1);                    // P05.27 drive is active
    drive->setRegisters(REG_CONTROL_WORD, {CW_RUN_FWD, 1});
    drive->setRegisters(320, {1, 0, 1});           // P03.20 run bit, P03.22 FWD
    drive->setRegister(1008, 1);                   // P10.08 load default (P00.24 mirrors it)
    drive->setRegister(1302, 1);                   // P13.02 auto-tune (P00.17 mirrors it)
    drive->setRegister(504, 2);                    // P05.04 cloning down to the drive
    drive->setRegister(230, 1);                    // P02.30 UP
    for (int reg : {523, 1215, 1409, 1418, 1419})  // resets, textile pause
        drive->setRegister(reg, 1);
    goOnline();
    ASSERT_TRUE(engine->IsDriveRunning());
    const QString path = shell->dir.filePath("running.txt");
    const QByteArray bytes = UploadFile(*shell, path);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(boxTexts());
    for (const char* line : {"P03.27\t\t8\t\t", "P00.24\t\t1\t\t", "P03.20\t\t1\t\t", "P05.04\t\t2\t\t"})
        EXPECT_TRUE(bytes.contains(line)) << line;
    const QHash<int, quint16> read = ValuesRead(tables());

    drive->setRegister(527, 0);  // stopped at the keypad
    ASSERT_TRUE(spinUntil([&] { return !engine->IsDriveRunning(); }));
    ASSERT_TRUE(DownloadFile(*shell, *drive, path)) << qPrintable(boxTexts());

    const DownloadLog log = ReadDownloadLog(*drive, REG_CONTROL_WORD);
    ExpectWrittenAsRead(log, engine->WriteBlockCount(), read, profile);
    EXPECT_EQ(log.controlWords, (QList<int>{CW_STOP, CW_APPLY})) << "the end of the download alone";
    for (int reg : {102, 318, 328, 1007})
        EXPECT_TRUE(log.written.contains(reg)) << reg;
    EXPECT_EQ(drive->registerValue(1008), 1) << "left as the drive held it";
}

// A drive holding writable values outside the tool's limits (P15.25 at
// 500.0 % while P15.24 compares with another value than the running
// frequency; a motor current of another drive model than the one chosen):
// the upload writes the file and its result box names those lines; the
// download of that file is still refused.
TEST_F(ShellDriveTest, AnUploadNamesTheLinesADownloadWillRefuse)
{
    drive->setRegister(1524, 1520);  // P15.24 compares with P15.20: P15.25 in percent
    drive->setRegister(1525, 5000);  // 500.0 %, maximum 100.0
    drive->setRegister(1307, 1500);  // P13.07 150.0 A; model 0 has at most 3.3 A
    goOnline();
    const QString path = shell->dir.filePath("commdata.txt");
    shell->ui.clear();
    shell->ui.queueFile(path);
    frame()->OnFileUpload();
    ASSERT_EQ(shell->ui.boxes().size(), 1);
    const RecordedBox& box = shell->ui.boxes()[0];
    const CKorvexApp& app = *shell->app;
    const QStringList lines = box.text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), app.m_strMsgUploadOk);
    EXPECT_EQ(lines.value(2), app.m_strMsgFileDownloadRefuses);
    // P00.14 mirrors P13.07.
    const int p0014 = RegisterToIndex(tables(), 14) + 1;
    const int p1307 = RegisterToIndex(tables(), 1307) + 1;
    const int p1525 = RegisterToIndex(tables(), 1525) + 1;
    EXPECT_EQ(lines.mid(3), (QStringList{app.m_strMsgFileLineValue.arg(p0014).arg("P00.14", "150.0", "0.1", "3.3"),
                                         app.m_strMsgFileLineValue.arg(p1307).arg("P13.07", "150.0", "0.1", "3.3"),
                                         app.m_strMsgFileLineValue.arg(p1525).arg("P15.25", "500.0", "0.0", "100.0")}))
        << qPrintable(box.text);
    EXPECT_EQ(box.caption, app.m_strCapWarning);
    QFile uploaded(path);
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_TRUE(uploaded.readAll().contains("P15.25\t\t500.0\t\t"));

    shell->ui.clear();
    const int before = writesOnTheWire();
    shell->ui.queueFile(path);
    frame()->OnFileDownload();
    ASSERT_TRUE(sawBox(app.m_strMsgDownloadFileInvalid));
    spinFor(300);
    EXPECT_EQ(writesOnTheWire(), before);
}

// After the speed set changes, values decoded with the other set's units are
// not saved: the upload waits for a poll cycle that read every block anew.
TEST_F(ShellDriveTest, UploadAfterSwitchingTheSpeedSetWaitsForACompleteCycle)
{
    goOnline();
    const QString path = shell->dir.filePath("high.txt");
    ASSERT_TRUE(spinUntil([&] { return EngineProbe::ReadBlockCur(*engine) >= 2; }));
    frame()->OnViewHighSpeed();
    ASSERT_EQ(frame()->m_bHighSpeed, 1);
    shell->ui.clear();
    shell->ui.queueFile(path);
    frame()->OnFileUpload();
    EXPECT_TRUE(sawBox(shell->app->m_strMsgWaitFirstPoll));

    // The cycle in progress ends: part of it was decoded in the normal set.
    int last = EngineProbe::ReadBlockCur(*engine);
    ASSERT_TRUE(spinUntil([&] {
        const bool wrapped = EngineProbe::ReadBlockCur(*engine) < last;
        last = EngineProbe::ReadBlockCur(*engine);
        return wrapped;
    }));
    shell->ui.clear();
    shell->ui.queueFile(path);
    frame()->OnFileUpload();
    EXPECT_TRUE(sawBox(shell->app->m_strMsgWaitFirstPoll));
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    shell->ui.clear();
    shell->ui.queueFile(path);
    frame()->OnFileUpload();
    ASSERT_TRUE(sawBox(shell->app->m_strMsgUploadOk));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\r\r\nP01.02\t\t400.0\t\t")) << "40.00 Hz read as 0.1 Hz steps";
}

// Upload pressed right after something changed parameters in the drive
// (the result box closed, or the change carried out without one): either
// the upload waits for a poll cycle, or its file holds what the drive holds
// now, never the value from before.
TEST_F(ShellDriveTest, UploadRightAfterAChangeNeverSavesTheValueFromBefore)
{
    goOnline();
    const QString downloadPath = shell->dir.filePath("download.txt");
    {
        QList<ParamFileLine> lines = frame()->CollectFileLines();
        lines[seqMaxFreq].value = QStringLiteral("45.50");
        QString error;
        ASSERT_TRUE(ParamTextFile::Write(downloadPath, lines, &error));
    }
    const struct
    {
        const char* name;
        std::function<void()> change;
        QString doneBox;  // empty: the change shows no box
        int reg;          // the register it changed
    } cases[] = {
        {"a download", [&] {
             shell->ui.queueFile(downloadPath);
             frame()->OnFileDownload();
         },
         shell->app->m_strMsgDownloadOk, 102},
        {"a parameter write", [&] { engine->PostWriteParam(102, 100, 4725); }, shell->app->m_strMsgModifyOk, 102},
        {"restoring the factory settings", [&] { frame()->OnDriveRestoreFactory(); }, shell->app->m_strMsgModifyOk,
         REG_LOAD_DEFAULT},
        {"taking control from the control panel", [&] { engine->PostEnable(0, 0); }, QString(), 1007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
        const QString path = shell->dir.filePath(QStringLiteral("upload.txt"));
        QFile::remove(path);
        shell->ui.clear();
        bool uploaded = false;
        auto upload = [&] {
            QTimer::singleShot(0, [&] {
                shell->ui.queueFile(path);
                frame()->OnFileUpload();
                uploaded = true;
            });
        };
        shell->ui.setHandler([&](const RecordedBox& box) {
            if (!c.doneBox.isEmpty() && box.text == c.doneBox)
                upload();
            return int(IDOK);
        });
        QObject context;
        if (c.doneBox.isEmpty())
            QObject::connect(engine, &CKorvexView::RequestCarriedOut, &context, [&] { upload(); });
        c.change();
        ASSERT_TRUE(spinUntil([&] { return uploaded; })) << qPrintable(boxTexts());
        shell->ui.setHandler(nullptr);
        if (sawBox(shell->app->m_strMsgWaitFirstPoll)) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        ASSERT_TRUE(sawBox(shell->app->m_strMsgUploadOk)) << qPrintable(boxTexts());
        const int k = RegisterToIndex(tables(), c.reg);
        const QString code = ParamCell(tables().allParamsN(), k, PCOL_CODE);
        const QString held = FormatByScale(UnitToScale(ParamCell(tables().allParamsN(), k, PCOL_UNIT)),
                                           QString::number(drive->registerValue(c.reg)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains((QStringLiteral("\r\r\n") + code + QStringLiteral("\t\t") + held +
                                    QStringLiteral("\t\t")).toUtf8()))
            << qPrintable(code) << " should read " << qPrintable(held);
    }
}

// A download cut short says so, with the lines the drive holds, in the one
// box the end of the link brings.
TEST_F(ShellDriveTest, ADownloadToADriveFallingSilentIsToldInTheLinkLossBox)
{
    DownloadEndRig rig = onlineWithADownloadFile();
    rig.ExpectTheLinkLossBoxTellsTheDownload([&] { drive->setPersistentFault(SimulatedDrive::Fault::silence()); });
}

TEST_F(ShellDriveTest, ADownloadOnALineThatClosesIsToldInTheLinkLossBox)
{
    DownloadEndRig rig = onlineWithADownloadFile();
    rig.ExpectTheLinkLossBoxTellsTheDownload([&] { drive->queueFault(SimulatedDrive::Fault::closeLine()); });
}

TEST_F(ShellDriveTest, OfflineDuringADownloadTellsHowFarItGotInOneBox)
{
    onlineWithADownloadFile().ExpectOfflineTellsTheDownload();
}

TEST_F(ShellDriveTest, ClosingDuringADownloadWithoutSavingLetsItEndFirst)
{
    onlineWithADownloadFile().ExpectClosingLetsTheDownloadEnd(IDNO);
}

// A download longer than the few seconds closing gives the drive to confirm
// the save: the wait for the save starts when the download has ended.
TEST_F(ShellDriveTest, ClosingDuringALongDownloadWaitsForItThenSaves)
{
    DownloadEndRig rig = onlineWithADownloadFile();
    engine->SetReplyWaitMax(1500);
    drive->setReplyDelay(std::chrono::milliseconds(150));
    QElapsedTimer closing;
    closing.start();
    rig.ExpectClosingLetsTheDownloadEnd(IDYES);
    EXPECT_GT(closing.elapsed(), 6000) << "the download was not long enough to show the wait";
}

TEST_F(ShellDriveTest, ADownloadCutShortWhileClosingGetsOneBoxThenTheProgramEnds)
{
    onlineWithADownloadFile().ExpectClosingTellsTheCutShortDownload(IDYES);
}

// Refused while the program waits for it to end: the partly written
// parameters are not saved in the drive.
TEST_F(ShellDriveTest, ADownloadRefusedWhileClosingGetsOneBoxAndIsNotSaved)
{
    onlineWithADownloadFile().ExpectClosingTellsTheCutShortDownload(IDYES, true);
}

TEST_F(ShellDriveTest, OfflineWhileClosingDuringADownloadIsToldBeforeTheEnd)
{
    onlineWithADownloadFile().ExpectOfflineWhileClosingIsReadBeforeTheEnd();
}

TEST_F(ShellDriveTest, CancellingTheCloseLeavesTheDownloadItsSuccessBox)
{
    onlineWithADownloadFile().ExpectCancelKeepsTheDownloadsBox();
}

TEST_F(ShellDriveTest, RestoreFactoryWritesP0024AndAHealthyDriveNeedsNoReset)
{
    goOnline();
    frame()->OnDriveRestoreFactory();
    const QByteArray loadDefault = ModbusFrame::writeSingleRequest(1, REG_LOAD_DEFAULT, 1);
    EXPECT_TRUE(spinUntil([&] {
        for (const SimulatedDrive::Frame& f : drive->requests())
            if (f.bytes == loadDefault)
                return true;
        return false;
    }));
    ASSERT_TRUE(engine->IsDriveHealthy());
    frame()->OnDriveFaultReset();
    EXPECT_TRUE(sawBox(shell->app->m_strMsgNoFaultToReset));
}

TEST_F(ShellDriveTest, ClosingOnlineAsksToSaveInTheDrive)
{
    goOnline();
    shell->ui.queueAnswer(IDCANCEL);
    EXPECT_FALSE(frame()->close());
    ASSERT_FALSE(shell->ui.boxes().isEmpty());
    EXPECT_EQ(shell->ui.boxes().last().text, shell->app->m_strMsgCloseSaveDrive);
    shell->ui.queueAnswer(IDNO);
    EXPECT_TRUE(frame()->close());
    EXPECT_FALSE(EngineProbe::Port(*engine).GetPortOpen());
}

class ShellDriveLinkLossWhileClosingTest : public ShellDriveTest,
                                          public ::testing::WithParamInterface<LinkLossWhileClosing>
{
};

// The link fails while the close question is up: its box waits for the
// answer, and comes only if the user stays.
TEST_P(ShellDriveLinkLossWhileClosingTest, TheLinkLossWaitsForTheAnswer)
{
    DownloadEndRig rig = onlineWithADownloadFile();
    ExpectTheLinkLossWaitsForTheCloseQuestion(rig, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Answers, ShellDriveLinkLossWhileClosingTest, ::testing::ValuesIn(kLinkLossWhileClosingCases),
                         LinkLossWhileClosingName);

// The drive refuses the save word that closing online asks for: one box
// says so, and the program ends; a box still standing when it ends goes
// with the main window instead of keeping the program running.
TEST_F(ShellDriveTest, ClosingWhenTheDriveRefusesTheSaveShowsOneBoxAndEnds)
{
    goOnline();
    drive->refuseWrite(REG_CONTROL_WORD, CW_SAVE_PARAMS, 4);
    const int from = drive->requestCount();
    CloseSaveUser(*shell).CloseAgainstARefusedSave();
    EXPECT_FALSE(EngineProbe::Port(*engine).GetPortOpen());
    // The save word went out, as a block after the stop block.
    EXPECT_GE(RequestLog::find(*drive, RequestLog::controlWord(CW_SAVE_PARAMS), from), 0);
}

// Without a catalogue there is nothing to poll: the drive answers the
// identification and then stays quiet, which is no lost link.
TEST(ShellWithoutCatalogue, GoingOnlineRaisesNoLinkLossBox)
{
    const struct
    {
        const char* what;
        QByteArray version;
        bool chooseIni;
    } cases[] = {{"no choose.ini", "V2.09", false}, {"a user version without catalogue", "V9.99", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedDrive drive(at115200());
        ASSERT_TRUE(drive.isRunning()) << qPrintable(drive.errorString());
        drive.setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
        ShellFixture shell("English", c.version);
        if (!c.chooseIni) {
            ASSERT_TRUE(QFile::remove(shell.dir.filePath("choose.ini")));
        }
        writeSaveIni(shell, drive);
        ASSERT_TRUE(shell.start());
        CKorvexView* engine = shell.app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->ReadBlockCount(), 0);

        shell.frame()->OnDriveOnline();
        ASSERT_TRUE(spinUntil([&] { return shell.frame()->m_bOnline == 1; }));
        spinFor(3500);  // three ticks of the link supervision
        EXPECT_EQ(drive.requestCount(), 1);  // the identification
        EXPECT_EQ(shell.frame()->m_bOnline, 1);
        // Nothing is reported (with no choose.ini every text is empty, so
        // any box at all would be a blank one).
        EXPECT_TRUE(shell.ui.boxes().isEmpty());

        // Going offline and online again is as quiet: the drive is
        // identified again, as that read is all that shows it answers.
        shell.frame()->OnDriveOffline();
        shell.frame()->OnDriveOnline();
        ASSERT_TRUE(spinUntil([&] { return drive.requestCount() == 2 && shell.frame()->m_bOnline == 1; }));
        spinFor(2500);
        EXPECT_EQ(drive.requestCount(), 2);
        EXPECT_EQ(shell.frame()->m_bOnline, 1);
        EXPECT_TRUE(shell.ui.boxes().isEmpty());
    }
}
