// The group pages and the edit dialog online, against the simulated drive:
// an edit goes out as one write of its own register and comes back through
// polling; refused edits send nothing.
#include <QComboBox>

#include "tests/drive/ModbusFrame.h"
#include "tests/drive/DriveHoldsDefaults.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/views/ViewsFixture.h"

namespace {

// Every test starts online. The drive holds the defaults, and P01.03 is moved to 10.00 so its
// arrival in the value tables proves a poll cycle ran. Group page 1 is open.
class EditOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimulatedDrive::Options options;
        options.settings = QStringLiteral("115200,N,8,1");
        drive = std::make_unique<SimulatedDrive>(options);
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        shell = std::make_unique<ViewsShell>();
        QFile save(shell->dir.filePath("Save.ini"));
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        // The link settings are written, and closed at once, before start(), so the shell finds
        // them when it starts and opens the drive's port.
        save.write("[Save Modbus COM Settings]\r\nnodeaddress=1\r\nport=1\r\nportname=" + drive->portPath().toUtf8() +
                   "\r\nbaudrate=9\r\nparitybits=2\r\ndatabits=0\r\nstopbits=1\r\n");
        save.close();
        ASSERT_TRUE(shell->start());
        engine = shell->app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        // The drive holds every default, its shortcut registers what they mirror.
        HoldDefaults(*drive, shell->tables());
        for (int i = 0; i < shell->tables().rowCount(0); ++i)
            drive->setRegister(i + 1, drive->registerValue(engine->ShortcutTarget(i)));
        drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
        drive->setRegister(103, 1000);  // P01.03 = 10.00 Hz, away from its default
        shell->frame()->OnDriveOnline();
        // Row 2 of group 1 is P01.03. m_bOnline is checked only after a poll has brought register
        // 103 into the display table.
        ASSERT_TRUE(spinUntil([&] { return shell->tables().display(1)[2] == QLatin1String("10.00"); }))
            << "no poll cycle reached the value tables";
        ASSERT_EQ(shell->frame()->m_bOnline, 1);
        page = shell->open(1);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        shell.reset();
        drive.reset();
    }

    // The single-register writes on the wire, as (register, value).
    QList<QPair<int, int>> writes() const
    {
        QList<QPair<int, int>> w;
        for (const SimulatedDrive::Frame& f : drive->requests()) {
            const QByteArray& b = f.bytes;
            // A single write (function 06) is eight bytes: node, function, register high and low,
            // value high and low, and two CRC bytes. The wire counts registers from zero, so bytes
            // 00 65 (101) are register 102.
            if (b.size() == 8 && b[1] == 0x06)
                w.append({((uchar(b[2]) << 8) | uchar(b[3])) + 1, (uchar(b[4]) << 8) | uchar(b[5])});
        }
        return w;
    }
    bool sawBox(const QString& text) const { return shell->boxTexts().contains(text); }

    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<ViewsShell> shell;
    CKorvexView* engine = nullptr;
    CListViewMenu* page = nullptr;
};

} // namespace

TEST_F(EditOnline, AnEditIsWrittenToTheDriveAndComesBackThroughPolling)
{
    // Row 2 starts at the 10.00 set in SetUp and is marked changed, since that differs from its
    // default.
    EXPECT_EQ(page->GetListCtrl()->GetItemText(2, 3), QStringLiteral("10.00"));
    EXPECT_TRUE(page->IsRowChanged(2));
    // Row 1 is P01.02, register 102; 45 at a scale of 100 is the raw 4500.
    ASSERT_TRUE(shell->editRow(page, 1, [&](CDlgEditparam* dlg) {
        TypeValue(dlg, QStringLiteral("45"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    // Online the dialog leaves the value tables to polling.
    EXPECT_EQ(shell->tables().display(1)[1], QStringLiteral("50.00"));
    ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgModifyOk); })) << "no echo of the write";
    EXPECT_EQ(drive->registerValue(102), 4500);
    // Exactly one single-register write went out, and no other register was written.
    EXPECT_EQ(writes(), (QList<QPair<int, int>>{{102, 4500}}));
    // The new value reaches the row only through a later poll, which also marks the row changed.
    ASSERT_TRUE(spinUntil([&] { return page->GetListCtrl()->GetItemText(1, 3) == QLatin1String("45.00"); }));
    EXPECT_TRUE(page->IsRowChanged(1));
}

TEST_F(EditOnline, NegativeValuesGoOutAsTwosComplementAndOptionsAsTheirPosition)
{
    // Row 0 of group 4 is register 401. -12.345 scaled by 100 truncates to -1234 and is sent as
    // 65536 - 1234 = 64302; polled back, it shows -12.34.
    CListViewMenu* p04 = shell->open(4);
    ASSERT_TRUE(shell->editRow(p04, 0, [&](CDlgEditparam* dlg) {
        TypeValue(dlg, QStringLiteral("-12.345"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    ASSERT_TRUE(spinUntil([&] { return drive->registerValue(401) == 64302; }))
        << qPrintable(shell->boxTexts().join('|'));
    ASSERT_TRUE(spinUntil([&] { return p04->GetListCtrl()->GetItemText(0, 3) == QLatin1String("-12.34"); }));

    // Row 0 of group 1 is an option list, so the third position is written as the value 2.
    ASSERT_TRUE(shell->editRow(page, 0, [&](CDlgEditparam* dlg) {
        dlg->m_comboOptions->setCurrentIndex(2);
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    ASSERT_TRUE(spinUntil([&] { return drive->registerValue(101) == 2; }))
        << qPrintable(shell->boxTexts().join('|'));
}

TEST_F(EditOnline, RefusedEditsSendNothing)
{
    const CKorvexApp& t = *shell->app;
    struct Case { int group; int row; QString typed; QString box; };
    // "fifty", "1-2" and "." fail the number pattern, and 300.5 lies above its maximum. Row 8 of
    // group 1 is read-only, and 300 lies above the link parameter's maximum of 247.
    const Case cases[] = {{1, 1, QStringLiteral("fifty"), t.m_strMsgNotNumber},
                          {1, 1, QStringLiteral("1-2"), t.m_strMsgNotNumber},
                          {1, 1, QStringLiteral("300.5"), t.m_strMsgMaxIs + QStringLiteral("300.00")},
                          {1, 8, QStringLiteral("1"), t.m_strMsgReadOnly},
                          // P10.02, a link parameter: its refusal, and no question
                          {10, 1, QStringLiteral("300"), t.m_strMsgMaxIs + QStringLiteral("247")},
                          {10, 1, QStringLiteral("."), t.m_strMsgNotNumber}};
    // Whatever is asked is answered Yes: only a refusal may stop a write.
    shell->ui.setHandler([](const RecordedBox&) { return int(IDYES); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        shell->ui.clear();
        CListViewMenu* groupPage = shell->open(c.group);
        ASSERT_NE(groupPage, nullptr);
        ASSERT_TRUE(shell->editRow(groupPage, c.row, [&](CDlgEditparam* dlg) {
            // setText bypasses the dialog's key filter, so letters and misplaced signs reach the
            // check made on OK.
            dlg->m_editValue->setText(c.typed);  // as if pasted
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        }));
        // Exactly one box appears per case: the refusal, with no confirmation question before or
        // after it.
        EXPECT_EQ(shell->boxTexts(), QStringList{c.box});
        EXPECT_EQ(engine->WaitingRequestCount(), 0);
    }
    shell->ui.setHandler(nullptr);
    // With the handler removed, 400 ms of event processing gives any queued write time to reach
    // the wire before the log is checked.
    spinFor(400);
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(EditOnline, APendingWriteKeepsItsRegisterAndASecondApplyReplacesItsValue)
{
    ASSERT_TRUE(shell->editRow(page, 1, [&](CDlgEditparam* dlg) {
        TypeValue(dlg, QStringLiteral("45"));
        // Apply leaves the dialog open, so a second value can be applied before the first write
        // has gone out.
        QTest::mouseClick(dlg->m_btnApply, Qt::LeftButton);
        TypeValue(dlg, QStringLiteral("46"));
        QTest::mouseClick(dlg->m_btnApply, Qt::LeftButton);
        // The second value replaced the first in the pending request instead of adding another.
        EXPECT_EQ(engine->WaitingRequestCount(), 1);
        // Cancel closes the dialog without taking back what Apply queued.
        QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
    }));
    // Another parameter's dialog opened before the write went out.
    ASSERT_TRUE(shell->editRow(page, 3, [&](CDlgEditparam* dlg) {
        // The second dialog reads its own row, register 104, while the write to 102 is still
        // pending.
        EXPECT_EQ(dlg->m_nParamNumber, 104);
        dlg->OnBtnCancel();
    }));
    ASSERT_TRUE(spinUntil([&] { return sawBox(shell->app->m_strMsgModifyOk); }));
    // Only the last applied value, 46 as raw 4600, reaches register 102.
    EXPECT_EQ(writes(), (QList<QPair<int, int>>{{102, 4600}}));
    EXPECT_EQ(drive->registerValue(102), 4600);
}

// Each group gets one edit on its first typed row. A group with no such row gets a read-only
// attempt on row 0 instead. Every result is then awaited.
TEST_F(EditOnline, EveryGroupPageShowsTheDriveAndEditsIt)
{
    struct Edit { int group, row, reg, raw; QString text; CListViewMenu* page; };
    QList<Edit> edits;
    // One edit on every page, one after the other as an engineer goes through them.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        SCOPED_TRACE(g);
        CListViewMenu* p = shell->open(g);
        ASSERT_NE(p, nullptr);
        const int r = FirstTypedRow(shell->context().Profile(), shell->tables(), g);
        if (r < 0) {
            // Measured values only (the fault records): the drive's value shows,
            // and the page refuses to change it.
            drive->setRegister(CodeToRegister(ParamCell(shell->tables().workN(g), 0, PCOL_CODE)), 42);
            // reg 0 marks this entry as one with no write to wait for.
            edits.append({g, 0, 0, 42, QStringLiteral("42"), p});
            ASSERT_TRUE(shell->editRow(p, 0, [&](CDlgEditparam* dlg) { QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton); }));
            continue;
        }
        // One step from the default stays within the range: a default of 5.00 at scale 100 gives
        // raw 501.
        const auto [text, raw] = OneStepFromDefault(shell->tables(), g, r);
        edits.append({g, r, CodeToRegister(ParamCell(shell->tables().workN(g), r, PCOL_CODE)), raw, text, p});
        ASSERT_TRUE(shell->editRow(p, r, [&](CDlgEditparam* dlg) {
            TypeValue(dlg, text);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        }));
    }
    // Each write reaches the drive; polling brings every value back to its page.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.group);
        if (e.reg) {
            // A negative raw value is compared as the 16-bit two's complement the register holds,
            // so -1 is compared as 65535.
            ASSERT_TRUE(spinUntil([&] { return drive->registerValue(e.reg) == (e.raw & 0xFFFF); }))
                << qPrintable(shell->boxTexts().join('|'));
        }
        ASSERT_TRUE(spinUntil([&] { return e.page->GetListCtrl()->GetItemText(e.row, 3) == e.text; }))
            << "row " << e.row << " shows " << qPrintable(e.page->GetListCtrl()->GetItemText(e.row, 3)) << " "
            << qPrintable(shell->boxTexts().join('|'));
        EXPECT_TRUE(e.page->IsRowChanged(e.row));
    }
    const QStringList boxes = shell->boxTexts();
    // One success box per writable group and one read-only refusal: the counts expect exactly one
    // group without a typed row.
    EXPECT_EQ(boxes.count(shell->app->m_strMsgModifyOk), GROUP_COUNT - 1);
    EXPECT_EQ(boxes.count(shell->app->m_strMsgReadOnly), 1);
    EXPECT_EQ(boxes.size(), GROUP_COUNT);
}
