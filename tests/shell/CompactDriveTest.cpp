// The compact edition's main frame against a simulated LQ600 drive: going
// online with the edition's serial defaults, identification, live values on
// the first page, a drive of the other series refused, and commands that
// wait for the drive's state.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "compact/CompactProfile.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "platform/Crt.h"
#include "shell/MyBarStatus.h"
#include "shell/MyCtrlList.h"
#include "shell/MyCtrlTree.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/drive/DriveHoldsDefaults.h"
#include "tests/drive/ResendLog.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/DownloadEnd.h"
#include "tests/shell/DownloadLog.h"
#include "tests/shell/LinkLossWhileClosing.h"
#include "tests/shell/CloseSaveUser.h"
#include "tests/shell/ShellFixture.h"
#include "views/FormViewControl.h"
#include "views/ListViewMenu.h"
#include "views/ViewPages.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/RequestLog.h"

namespace {

// What an LQ600 drive answers in its identification register.
constexpr int COMPACT_DRIVE_ID = 32;

// The compact edition with its pages, a drive on a pseudo-terminal running
// at the edition's default line settings (4800 baud, no parity, 8 data bits,
// 2 stop bits), and a Save.ini that names only the node and the port.
class CompactDriveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimulatedDrive::Options options;
        options.settings = QStringLiteral("4800,N,8,2");
        drive = std::make_unique<SimulatedDrive>(options);
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        shell = std::make_unique<ShellFixture>("English", "V2.04", "0", CompactProfile());
        RegisterViewPages(*shell->app);
        QFile save(shell->dir.filePath("Save.ini"));
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        save.write("[Save Modbus COM Settings]\r\nnodeaddress=1\r\nport=1\r\nportname=" + drive->portPath().toUtf8() +
                   "\r\n");
        save.close();
        ASSERT_TRUE(shell->start());
        engine = shell->app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        // The drive holds every parameter at its default, and its identity.
        HoldDefaults(*drive, tables());
        drive->setRegister(REG_DRIVE_ID, COMPACT_DRIVE_ID);
    }
    void TearDown() override
    {
        shell.reset();
        drive.reset();
    }

    ParameterTables& tables() const { return engine->Tables(); }
    CMainFrame* frame() const { return shell->frame(); }
    bool sawBox(const QString& text) const
    {
        for (const RecordedBox& b : shell->ui.boxes())
            if (b.text.startsWith(text))
                return true;
        return false;
    }

    // Online and polled, with a download file of what the drive holds.
    DownloadEndRig onlineWithADownloadFile()
    {
        DownloadEndRig rig{*shell, *drive, *engine, 312, {CW_APPLY, CW_APPLY}, {CW_SAVE_PARAMS}, {}, {}};
        drive->setRegister(733, 1);  // P07.33 "Drive healthy"
        frame()->OnDriveOnline();
        EXPECT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
        rig.WriteFile();
        return rig;
    }

    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<ShellFixture> shell;
    CKorvexView* engine = nullptr;
};

} // namespace

// A download cut short by the link's end says how far it got, in the one
// box that comes.
TEST_F(CompactDriveTest, ADownloadToADriveFallingSilentIsToldInTheLinkLossBox)
{
    DownloadEndRig rig = onlineWithADownloadFile();
    rig.ExpectTheLinkLossBoxTellsTheDownload([&] { drive->setPersistentFault(SimulatedDrive::Fault::silence()); });
}

TEST_F(CompactDriveTest, OfflineDuringADownloadTellsHowFarItGotInOneBox)
{
    onlineWithADownloadFile().ExpectOfflineTellsTheDownload();
}

// Closing while a download runs lets it end first, whatever the answer: the
// download's last block and apply word, then the save (Yes) and the end.
TEST_F(CompactDriveTest, ClosingDuringADownloadWithoutSavingLetsItEndFirst)
{
    onlineWithADownloadFile().ExpectClosingLetsTheDownloadEnd(IDNO);
}

TEST_F(CompactDriveTest, ClosingDuringADownloadWithSavingLetsItEndThenSaves)
{
    onlineWithADownloadFile().ExpectClosingLetsTheDownloadEnd(IDYES);
}

TEST_F(CompactDriveTest, ADownloadCutShortWhileClosingGetsOneBoxThenTheProgramEnds)
{
    onlineWithADownloadFile().ExpectClosingTellsTheCutShortDownload(IDNO);
}

TEST_F(CompactDriveTest, GoesOnlineAtTheEditionsDefaultsAndShowsTheDrivesValues)
{
    drive->setRegister(102, 1);  // P01.02 "Motor voltage control mode": 1, not its default 0
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return tables().display(1)[1] == QLatin1String("1"); }))
        << "no poll cycle reached the value tables";
    // Identified first (node 1: 01 03 1E 1D 00 01 12 24), then polled from
    // P01.01 on.
    const std::vector<SimulatedDrive::Frame> sent = drive->requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, QByteArray::fromHex("01031e1d00011224"));
    EXPECT_EQ(sent[1].bytes, ModbusFrame::readRequest(1, 101, 26));
    EXPECT_EQ(frame()->m_bOnline, 1);

    // The open page shows the drive's value.
    auto* page = qobject_cast<CListViewMenu*>(shell->app->m_pListView[1]);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(spinUntil([&] { return page->GetListCtrl()->GetItemText(1, 3) == QLatin1String("1"); }));
    ASSERT_TRUE(spinUntil([&] { return frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneLink) ==
                                       shell->app->m_strStateOnline; }));
    frame()->UpdateCommandUI();
    EXPECT_FALSE(frame()->Command(ID_DRIVE_ONLINE)->isEnabled());
    EXPECT_TRUE(frame()->Command(ID_DRIVE_OFFLINE)->isEnabled());

    // Online: offline file commands refuse; going offline closes the link.
    shell->ui.clear();
    frame()->OnFileOpenOffline();
    frame()->OnFileSaveOffline();
    ASSERT_EQ(shell->ui.boxes().size(), 2);
    EXPECT_EQ(shell->ui.boxes()[0].text, shell->app->m_strMsgNotOffline);
    EXPECT_EQ(shell->ui.boxes()[1].text, shell->app->m_strMsgNotOffline);
    EXPECT_TRUE(shell->ui.fileRequests().isEmpty());
    frame()->OnDriveOffline();
    EXPECT_EQ(frame()->m_bOnline, 0);
    EXPECT_FALSE(EngineProbe::Port(*engine).GetPortOpen());
}

// A drive of the other series, at the first connect and again after going
// offline from the edition's own drive: only its identification goes out,
// one box says it does not match, and the frame is offline with Online
// ready to be pressed again.
TEST_F(CompactDriveTest, ADriveOfTheOtherSeriesIsRefusedWithOneBoxAndNeverPolled)
{
    const QByteArray identify = QByteArray::fromHex("01031e1d00011224");
    auto expectRefused = [&](int from) {
        ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgDriveMismatch); }));
        spinFor(2500);  // two ticks of the link supervision
        ASSERT_EQ(shell->ui.boxes().size(), 1);
        EXPECT_EQ(shell->ui.boxes()[0].text, shell->app->m_strMsgDriveMismatch);
        // The identification sent again, its reply late on a busy machine, counts once.
        EXPECT_EQ(ResendLog::requestsOnce(*drive, from).size(), 1u) << "only the identification was sent";
        EXPECT_EQ(drive->requests()[from].bytes, identify);
        EXPECT_EQ(frame()->m_bOnline, 0);
        EXPECT_EQ(frame()->m_bConnecting, 0);
        EXPECT_TRUE(frame()->Command(ID_DRIVE_ONLINE)->isEnabled());
    };
    // A box that offers the communication settings is declined.
    shell->ui.setHandler([](const RecordedBox& box) {
        return int((box.style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK);
    });
    drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);  // a full-edition drive
    frame()->OnDriveOnline();
    expectRefused(0);

    // The edition's drive: online and polled.
    drive->setRegister(REG_DRIVE_ID, COMPACT_DRIVE_ID);
    shell->ui.clear();
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return frame()->m_bOnline == 1 && engine->PollCycles() >= 1; }));
    EXPECT_TRUE(shell->ui.boxes().isEmpty());

    // Offline, the other drive on the cable again, Online.
    frame()->OnDriveOffline();
    drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
    const int from = drive->requestCount();
    frame()->OnDriveOnline();
    expectRefused(from);
}

TEST_F(CompactDriveTest, CommandsThatNeedAStandingOrTrippedDriveAskTheDrivesState)
{
    drive->setRegister(733, 1);  // P07.33 "Drive healthy"
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    // Healthy: a fault reset has nothing to do and posts nothing.
    ASSERT_TRUE(engine->IsDriveHealthy());
    shell->ui.clear();
    frame()->OnDriveFaultReset();
    ASSERT_EQ(shell->ui.boxes().size(), 1);
    EXPECT_EQ(shell->ui.boxes()[0].text, shell->app->m_strMsgNoFaultToReset);
    EXPECT_EQ(shell->ui.boxes()[0].caption, shell->app->m_strCapInfo);
    EXPECT_EQ(engine->WaitingRequestCount(), 0);

    // Running: load default, save and download refuse; nothing is written.
    EngineProbe::DriveRunning(*engine) = 1;
    shell->ui.clear();
    frame()->OnDriveRestoreFactory();
    frame()->OnDriveSaveParams();
    frame()->OnFileDownload();
    ASSERT_EQ(shell->ui.boxes().size(), 3);
    for (const RecordedBox& box : shell->ui.boxes())
        EXPECT_EQ(box.text, shell->app->m_strMsgDriveRunning);
    EXPECT_TRUE(shell->ui.fileRequests().isEmpty());
    EXPECT_EQ(engine->WaitingRequestCount(), 0);

    // A trip (P07.34 "Current trip" 12) is named once by the link
    // supervision and in the fault pane.
    shell->ui.clear();
    drive->setRegister(733, 0);
    drive->setRegister(734, 12);
    const QString named = shell->app->m_strMsgFaultCode + QStringLiteral("F012");
    ASSERT_TRUE(spinUntil([&] { return sawBox(named); }));
    EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneFault),
              shell->app->m_strFaultIs + QStringLiteral("F012"));
    spinFor(1500);
    EXPECT_EQ(shell->ui.boxes().size(), 1) << "the box is shown once";
}

// The drive trips while the user reads the close question: the box that
// names the trip comes once the user has chosen to stay, not on top of the
// question.
TEST_F(CompactDriveTest, ATripWhileTheCloseQuestionIsUpIsNamedAfterIt)
{
    drive->setRegister(733, 1);  // P07.33 "Drive healthy"
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    const QString named = shell->app->m_strMsgFaultCode + QStringLiteral("F012");
    shell->ui.clear();
    shell->ui.setHandler([&](const RecordedBox& box) {
        if (box.text != shell->app->m_strMsgCloseSaveDrive)
            return int(IDOK);
        // P07.34 "Current trip" 12; the fault pane names it at the next tick.
        drive->setRegister(733, 0);
        drive->setRegister(734, 12);
        EXPECT_TRUE(spinUntil([&] {
            return frame()->m_wndStatusBar.GetPaneText(CMyBarStatus::PaneFault) ==
                   shell->app->m_strFaultIs + QStringLiteral("F012");
        }));
        spinFor(1500);  // a tick more of the link supervision
        return int(IDCANCEL);
    });
    EXPECT_FALSE(frame()->close());
    ASSERT_TRUE(spinUntil([&] { return shell->ui.boxes().size() >= 2; }))
        << qPrintable(shell->ui.boxTexts().join('|'));
    spinFor(1500);
    EXPECT_EQ(shell->ui.boxTexts().join('|').toStdString(),
              (shell->app->m_strMsgCloseSaveDrive + QLatin1Char('|') + named).toStdString());
    for (const RecordedBox& box : shell->ui.boxes())
        EXPECT_EQ(box.nBoxesUnder, 0) << "shown on top of another box: " << qPrintable(box.text);
    EXPECT_EQ(frame()->m_bOnline, 1);
}

TEST_F(CompactDriveTest, TheControlPanelRunsTheDriveWithSingleRegisterWrites)
{
    drive->setRegister(733, 1);  // P07.33 "Drive healthy"
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    shell->app->m_pPageTree->OpenPage(PAGE_CONTROL);
    auto* panel = qobject_cast<CFormViewControl*>(shell->app->m_pControlView);
    ASSERT_NE(panel, nullptr);

    auto sentSince = [&](size_t from, const QByteArray& frame) {
        const std::vector<SimulatedDrive::Frame> sent = drive->requests();
        for (size_t i = from; i < sent.size(); ++i)
            if (sent[i].bytes == frame)
                return true;
        return false;
    };
    // Enable: the drive takes its commands from the serial link (control
    // mode 103 := 1, reference source 104 := 3).
    size_t from = drive->requests().size();
    QTest::mouseClick(panel->m_btnEnable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return sentSince(from, ModbusFrame::writeSingleRequest(1, 103, 1)); }));
    ASSERT_TRUE(spinUntil([&] { return sentSince(from, ModbusFrame::writeSingleRequest(1, 104, 3)); }));
    ASSERT_TRUE(spinUntil([&] { return panel->m_btnForward->isEnabled(); }));

    // Forward, then stop: each one write of the control word, register 312.
    from = drive->requests().size();
    QTest::mouseClick(panel->m_btnForward, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return sentSince(from, ModbusFrame::writeSingleRequest(1, 312, CW_RUN_FWD)); }));
    ASSERT_TRUE(spinUntil([&] { return panel->m_btnStop->isEnabled(); }));
    from = drive->requests().size();
    QTest::mouseClick(panel->m_btnStop, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return sentSince(from, ModbusFrame::writeSingleRequest(1, 312, CW_STOP)); }));

    // The compact drive is never sent a block write.
    for (const SimulatedDrive::Frame& f : drive->requests())
        EXPECT_NE(static_cast<unsigned char>(f.bytes.at(1)), 0x10) << f.bytes.toHex().constData();
}

// Uploaded while the control panel ran the drive forward (the control word
// P03.12 holds 8) and with the command rows holding actions (load default,
// auto-tune, cloning down to the drive), then stopped at the keypad with
// the word still 8: the download writes none of them, every other row of
// its blocks with the value read, and the apply word alone to the control
// word after them.
TEST_F(CompactDriveTest, ADownloadGivesNoCommandTheFileHolds)
{
    const EditionProfile& profile = shell->app->Profile();
    drive->setRegister(733, 1);         // P07.33 "Drive healthy"
    drive->setRegister(710, 1);         // P07.10 "Running indicator"
    drive->setRegister(312, CW_RUN_FWD);
    drive->setRegister(101, 1);         // P01.01 load default
    drive->setRegister(117, 1);         // P01.17 auto-tune
    drive->setRegister(303, 2);         // P03.03 cloning down to the drive
    drive->setRegister(106, 4500);      // P01.06 maximum frequency 45.00 Hz, not its default
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    ASSERT_TRUE(engine->IsDriveRunning());
    const QString path = shell->dir.filePath("running.txt");
    const QByteArray bytes = UploadFile(*shell, path);
    ASSERT_FALSE(bytes.isEmpty());
    for (const char* line : {"P03.12\t\t8\t\t", "P01.01\t\t1\t\t", "P01.17\t\t1\t\t", "P03.03\t\t2\t\t", "P01.06\t\t45.00\t\t"})
        EXPECT_TRUE(bytes.contains(line)) << line;
    const QHash<int, quint16> read = ValuesRead(tables());

    drive->setRegister(710, 0);  // stopped at the keypad
    ASSERT_TRUE(spinUntil([&] { return !engine->IsDriveRunning(); }));
    drive->setRegister(106, 5000);
    ASSERT_TRUE(DownloadFile(*shell, *drive, path));

    const DownloadLog log = ReadDownloadLog(*drive, 312);
    ExpectWrittenAsRead(log, engine->WriteBlockCount(), read, profile);
    EXPECT_EQ(log.controlWords, (QList<int>{CW_APPLY, CW_APPLY})) << "the apply step alone";
    for (int reg : {102, 116, 118, 302, 304, 311, 313})
        EXPECT_TRUE(log.written.contains(reg)) << reg;
    EXPECT_EQ(drive->registerValue(106), 4500);
    EXPECT_EQ(drive->registerValue(101), 1) << "left as the drive held it";
}

// The compact panel writes a typed set frequency to P02.07 (register 207)
// once, when the user presses Enter or clicks elsewhere; a value beyond its
// maximum writes nothing, says so once, and the edit shows the value in
// force again.
TEST_F(CompactDriveTest, ATypedSetFrequencyIsWrittenOnceWhenTheUserIsDone)
{
    drive->setRegister(733, 1);  // P07.33 "Drive healthy"
    frame()->show();
    frame()->activateWindow();
    (void)QTest::qWaitForWindowActive(frame(), 1000);
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    shell->app->m_pPageTree->OpenPage(PAGE_CONTROL);
    auto* panel = qobject_cast<CFormViewControl*>(shell->app->m_pControlView);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->m_btnEnable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return panel->m_editSetFreq->isEnabled(); }));

    // The values written to register 207 since request `from`.
    auto setFreqWrites = [&](int from) { return RequestLog::singleWrites(*drive, 207, from); };
    auto type = [&](const char* text) {
        QTest::mouseClick(panel->m_editSetFreq, Qt::LeftButton);
        panel->m_editSetFreq->selectAll();
        QTest::keyClick(panel->m_editSetFreq, Qt::Key_Backspace);
        for (const char* c = text; *c; ++c) {
            QTest::keyClicks(panel->m_editSetFreq, QString(QLatin1Char(*c)));
            spinFor(200);  // time for a write to go out, if one did
        }
    };
    auto clickElsewhere = [&] {
        const QRect cell = panel->m_list->visualRect(panel->m_list->model()->index(0, 2));
        QTest::mouseClick(panel->m_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    shell->ui.clear();

    int from = drive->requestCount();
    type("45");
    EXPECT_TRUE(setFreqWrites(from).isEmpty()) << "written while typing";
    QTest::keyClick(panel->m_editSetFreq, Qt::Key_Return);
    EXPECT_EQ(panel->m_editSetFreq->text(), QStringLiteral("45.00"));
    ASSERT_TRUE(spinUntil([&] { return !setFreqWrites(from).isEmpty(); }));
    clickElsewhere();
    spinFor(300);
    EXPECT_EQ(setFreqWrites(from), QList<int>{4500});
    // The drive reads the new reference back (P05.08), and the panel shows it.
    drive->setRegister(508, 4500);
    const int shown = RegisterToIndex(tables(), 508);
    ASSERT_TRUE(spinUntil([&] { return tables().allDisplay()[shown] == QLatin1String("45.00"); }));
    panel->OnTimer(TIMER_CTL_STATUS);
    ASSERT_EQ(panel->m_editSetFreq->text(), QStringLiteral("45.00"));

    from = drive->requestCount();
    type("350");
    QTest::keyClick(panel->m_editSetFreq, Qt::Key_Return);
    EXPECT_EQ(shell->ui.boxTexts(), QStringList{QStringLiteral("Maximum is 300.00")});
    EXPECT_EQ(panel->m_editSetFreq->text(), QStringLiteral("45.00"));
    clickElsewhere();
    spinFor(300);
    EXPECT_EQ(shell->ui.boxes().size(), 1);
    EXPECT_TRUE(setFreqWrites(from).isEmpty());
    shell->ui.clear();

    from = drive->requestCount();
    type("30");
    clickElsewhere();
    ASSERT_TRUE(spinUntil([&] { return !setFreqWrites(from).isEmpty(); }));
    spinFor(300);
    EXPECT_EQ(setFreqWrites(from), QList<int>{3000});
    EXPECT_TRUE(shell->ui.boxes().isEmpty()) << qPrintable(shell->ui.boxTexts().join('|'));
}

// The drive refuses the save word (P03.12 := 512) that closing online asks
// for: one box says so, and the program ends; a box still standing when it
// ends goes with the main window.
TEST_F(CompactDriveTest, ClosingWhenTheDriveRefusesTheSaveShowsOneBoxAndEnds)
{
    drive->setRegister(733, 1);  // P07.33 "Drive healthy"
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
    drive->refuseWrite(312, CW_SAVE_PARAMS, 4);
    const int from = drive->requestCount();
    CloseSaveUser(*shell).CloseAgainstARefusedSave();
    EXPECT_EQ(RequestLog::singleWrites(*drive, 312, from), QList<int>{CW_SAVE_PARAMS}) << "the save word was not sent";
}

class CompactDriveLinkLossWhileClosingTest : public CompactDriveTest,
                                            public ::testing::WithParamInterface<LinkLossWhileClosing>
{
};

// The link fails while the close question is up: its box waits for the
// answer, and comes only if the user stays.
TEST_P(CompactDriveLinkLossWhileClosingTest, TheLinkLossWaitsForTheAnswer)
{
    DownloadEndRig rig = onlineWithADownloadFile();
    ExpectTheLinkLossWaitsForTheCloseQuestion(rig, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Answers, CompactDriveLinkLossWhileClosingTest,
                         ::testing::ValuesIn(kLinkLossWhileClosingCases), LinkLossWhileClosingName);
