// The control panel without a drive: what a fresh page shows, the lamps, and
// that nothing is posted while offline.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "shell/MyCtrlList.h"
#include "views/SpinButton.h"
#include "tests/views/PageFixture.h"

namespace {

class ControlPanelTest : public PageTest
{
protected:
    void SetUp() override { startShell(false); }
};

// Reads the lamp as an integer from the label's "icon" dynamic property. QVariant::toInt gives 0
// when the property was never set, so a label without one compares as 0.
int lampOf(QLabel* lamp)
{
    return lamp->property("icon").toInt();
}

} // namespace

TEST_F(ControlPanelTest, AFreshPageOffersOnlyEnableAndShowsTheDefaultWatchList)
{
    // Nothing below may touch the page if openControl returned null, so ASSERT ends the test here
    // rather than letting it crash.
    CFormViewControl* page = openControl();
    ASSERT_NE(page, nullptr);
    // Opening the page makes it the target of parameter selection.
    // AWatchedRowTakesTheParameterChosenForIt relies on this still being SLOT_TARGET_CONTROL after
    // a choice.
    EXPECT_EQ(app().m_nSlotTarget, SLOT_TARGET_CONTROL);
    EXPECT_EQ(app().m_pControlView, page);

    EXPECT_TRUE(page->m_btnEnable->isEnabled());
    // Each widget is checked on its own and the failure names it by objectName, so a failure
    // points straight at the widget left enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{page->m_btnDisable, page->m_btnForward, page->m_btnReverse,
                                                     page->m_btnJog, page->m_btnStop, page->m_btnCoastStop,
                                                     page->m_btnFaultReset, page->m_editSetFreq, page->m_spinFreq})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    // These are the lamp ids that LampsFollowRelayStatesAndFaultCode sees for relay state "0"
    // (276) and fault code "0" (272). A fresh page shows those lamps before any tick has run.
    EXPECT_EQ(lampOf(page->m_iconRelay1), 276);
    EXPECT_EQ(lampOf(page->m_iconRelay2), 276);
    EXPECT_EQ(lampOf(page->m_iconFault), 272);
    // Index 2 of m_strControlText is the caption the enable button starts with.
    EXPECT_EQ(page->m_btnEnable->text(), app().m_strControlText[2]);
    EXPECT_EQ(page->m_btnJog->text(), QStringLiteral("JOG"));

    // The 20 default codes with their names and the values the tables hold.
    const char* const codes[20] = {"P05.11", "P01.14", "P05.14", "P05.12", "P05.13", "P05.10", "P00.09",
                                   "P00.10", "P01.02", "P01.03", "P05.15", "P05.16", "P07.22", "P00.21",
                                   "P00.22", "P10.13", "P15.19", "P15.20", "P15.21", "P15.22"};
    // ASSERT rather than EXPECT, because both loops below index rows 0 to 19 and use the same
    // index into m_btnSlot and m_strSlotSeq.
    ASSERT_EQ(page->m_list->rowCount(), 20);
    for (int i = 0; i < 20; ++i) {
        // Each code becomes a register and then a position in the value tables. That position,
        // kept as text in m_strSlotSeq, selects the name and the display value the row must show.
        const int seq = RegisterToIndex(tables(), CodeToRegister(QString::fromLatin1(codes[i])));
        // Column 0 numbers rows from 1. Column 1 holds the code, column 2 the name, and column 3
        // the current display value.
        EXPECT_EQ(page->m_list->GetItemText(i, 0), QString::number(i + 1));
        EXPECT_EQ(page->m_list->GetItemText(i, 1), QString::fromLatin1(codes[i]));
        EXPECT_EQ(page->m_list->GetItemText(i, 2), ParamCell(tables().allParamsN(), seq, PCOL_NAME));
        EXPECT_EQ(page->m_list->GetItemText(i, 3), tables().allDisplay()[seq]);
        EXPECT_EQ(page->m_strSlotSeq[i], QString::number(seq));
    }
    // One name is also checked literally. The loop takes both sides from the same lookup, so it
    // would not catch a lookup that is wrong on both sides.
    EXPECT_EQ(page->m_list->GetItemText(0, 2), QStringLiteral("Running frequency"));
    // The value column is in view, and every "..." button sits in its row's code cell.
    EXPECT_LE(page->m_list->columnViewportPosition(3) + page->m_list->columnWidth(3),
              page->m_list->viewport()->width());
    // Each slot button's centre must lie inside column 1 of its own row. A button placed from
    // stale geometry would miss it.
    for (int i = 0; i < 20; ++i) {
        const QRect cell = page->m_list->visualRect(page->m_list->model()->index(i, 1));
        EXPECT_TRUE(cell.contains(page->m_btnSlot[i]->geometry().center())) << i;
    }
}

// The page at the size the program opens with, in each language.
class ControlPanelFit : public PageTest, public ::testing::WithParamInterface<const char*>
{
};

// GetParam is the language name passed to startShell, so each language's texts are the ones the
// columns have to fit.
TEST_P(ControlPanelFit, TheWatchedListIsInViewAndItsColumnsFollowTheWindowSize)
{
    startShell(false, GetParam());
    // The frame is shown before the page opens, so layout has real sizes to fit the list into.
    frame()->show();
    CFormViewControl* page = openControl();
    ASSERT_NE(page, nullptr);
    CMyCtrlList* list = page->m_list;
    // processEvents lets pending layout and resize events reach the list before any geometry is
    // read. The lambda is called again after each resize.
    auto expectFitted = [&](const char* when) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(WhollyInView(list)) << when;
        // Every row shows, and the columns fill the list: the name column
        // takes what the others leave.
        EXPECT_LE(list->visualRect(list->model()->index(19, 3)).bottom(), list->viewport()->height()) << when;
        // EQ rather than LE: the columns must fill the viewport exactly, with no gap and no
        // overflow.
        EXPECT_EQ(list->columnViewportPosition(3) + list->columnWidth(3), list->viewport()->width()) << when;
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(list->visualRect(list->model()->index(i, 1)).contains(page->m_btnSlot[i]->geometry().center()))
                << when << " " << i;
    };
    expectFitted("at the size the window opens with");
    // Widening and then narrowing checks that the columns shrink back as well as grow.
    frame()->resize(1600, 1000);
    expectFitted("wider");
    frame()->resize(1100, 760);
    expectFitted("narrower again");
}

// The name generator turns each parameter into an ASCII suffix, because gtest names cannot hold
// the Chinese text. Any value other than "English" becomes "zh".
INSTANTIATE_TEST_SUITE_P(Languages, ControlPanelFit, ::testing::Values("English", "中文"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "English" ? std::string("en") : std::string("zh");
                         });

TEST_F(ControlPanelTest, EnableOfflineOnlyWarns)
{
    CFormViewControl* page = openControl();
    QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
    // Exactly one box must appear. Its text, caption and MB_OK | MB_ICONWARNING style are checked
    // one by one.
    ASSERT_EQ(shell->ui.boxes().size(), 1);
    EXPECT_EQ(shell->ui.boxes()[0].text, app().m_strMsgNotOnline);
    EXPECT_EQ(shell->ui.boxes()[0].caption, app().m_strCapWarning);
    EXPECT_EQ(shell->ui.boxes()[0].style, unsigned(MB_OK | MB_ICONWARNING));
    // A count of 0 shows the click queued nothing for the engine to send.
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
    EXPECT_TRUE(page->m_btnEnable->isEnabled());
}

TEST_F(ControlPanelTest, LampsFollowRelayStatesAndFaultCode)
{
    CFormViewControl* page = openControl();
    // TerminalIndex(0) is the value-table position read for the first relay. The fault code has a
    // position of its own, and the test writes both positions directly.
    const int relay1 = engine->TerminalIndex(0);
    const int fault = engine->IndexOf(DV_FAULT_CODE);
    struct Case
    {
        const char* relay;
        const char* fault;
        int relayLamp;
        int faultLamp;
    };
    // A relay state other than 0 or 1 leaves the lamp as it was; a fault
    // code lights the fault lamp, "0" and an empty text (no data) do not.
    const Case cases[] = {
        {"1", "0", 275, 272}, {"", "5", 275, 271}, {"0", "", 276, 272}, {"7", "0", 276, 272},
    };
    for (const Case& c : cases) {
        tables().allDisplay()[relay1] = QString::fromLatin1(c.relay);
        tables().allDisplay()[fault] = QString::fromLatin1(c.fault);
        // Both ticks are driven by hand, status first and then lamps, so the checks never wait on
        // real timer intervals.
        page->OnTimer(TIMER_CTL_STATUS);
        page->OnTimer(TIMER_CTL_LAMPS);
        EXPECT_EQ(lampOf(page->m_iconRelay1), c.relayLamp) << c.relay;
        EXPECT_EQ(lampOf(page->m_iconFault), c.faultLamp) << c.fault;
        EXPECT_EQ(page->m_editFaultCode->text(), QString::fromLatin1(c.fault));
        EXPECT_EQ(page->m_editRelay[0]->text(), QString::fromLatin1(c.relay));
    }
}

TEST_F(ControlPanelTest, TerminalsAndWatchedValuesFollowTheValueTables)
{
    CFormViewControl* page = openControl();
    // Terminal indices from 2 onward feed the twelve terminal edits. Values alternate between 0
    // and 1, so a mapping shifted by one position fails.
    for (int k = 0; k < 12; ++k)
        tables().allDisplay()[engine->TerminalIndex(k + 2)] = QString::number(k % 2);
    tables().allDisplay()[engine->IndexOf(DV_OUTPUT_FREQ)] = QStringLiteral("12.50");
    // Row 4's table position is read back from the page itself, so the value is written exactly
    // where the page looks.
    const int seq = crt::atoi(page->m_strSlotSeq[4]);
    tables().allDisplay()[seq] = QStringLiteral("537");
    // The terminal edits, the output-frequency edit and the list's value column are all checked
    // after both ticks have run.
    page->OnTimer(TIMER_CTL_STATUS);
    page->OnTimer(TIMER_CTL_SLOTS);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(page->m_editTerminal[k]->text(), QString::number(k % 2)) << k;
    EXPECT_EQ(page->m_editOutFreq->text(), QStringLiteral("12.50"));
    EXPECT_EQ(page->m_list->GetItemText(4, 3), QStringLiteral("537"));
}

TEST_F(ControlPanelTest, TheSetFrequencyEditTakesDigitsAndOnePointOnly)
{
    CFormViewControl* page = openControl();
    // The edit starts disabled offline, so it is enabled by hand to take key presses. From
    // "-1a2.3.4x" the minus, the letters and the second point are dropped, giving "12.34".
    page->m_editSetFreq->setEnabled(true);
    page->m_editSetFreq->setFocus();
    page->m_editSetFreq->clear();
    QTest::keyClicks(page->m_editSetFreq, QStringLiteral("-1a2.3.4x"));
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("12.34"));
    // Nothing goes to the engine while offline.
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
}

TEST_F(ControlPanelTest, AWatchedRowTakesTheParameterChosenForIt)
{
    CFormViewControl* page = openControl();
    // The row's name is kept so the test can check that Cancel leaves it unchanged.
    const QString oldName = page->m_list->GetItemText(2, 2);
    // Cancel: the row stays as it was.
    bool cancelled = false;
    // The handler is registered before the click that opens the dialog. spinUntil then waits until
    // the handler has run.
    WhenDialogShows<CDlgSelectParamnum>([&](CDlgSelectParamnum* dlg) {
        ClickParameter(dlg, 1, 1);
        dlg->OnBtnCancel();
        cancelled = true;
    });
    QTest::mouseClick(page->m_btnSlot[2], Qt::LeftButton);
    // ASSERT, because if the dialog never showed, cancelled would stay false and the checks after
    // it would mean nothing.
    ASSERT_TRUE(spinUntil([&] { return cancelled; }));
    QCoreApplication::processEvents();
    // Row index 2 still holds P05.14, the third default code.
    EXPECT_EQ(page->m_strSlotCode[2], QStringLiteral("P05.14"));
    EXPECT_EQ(page->m_list->GetItemText(2, 2), oldName);

    // OK: code, name, value and index of P01.02 in row 3, and only there.
    QStringList preset;
    WhenDialogShows<CDlgSelectParamnum>([&](CDlgSelectParamnum* dlg) {
        // The dialog's code and name fields are read before anything is chosen, to check they are
        // preset from the row.
        preset = {dlg->m_editCode->text(), dlg->m_editName->text()};
        ClickParameter(dlg, 1, 1);
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(page->m_btnSlot[2], Qt::LeftButton);
    // The result of spinUntil is not asserted. If the row never changes, the checks below fail
    // instead.
    spinUntil([&] { return page->m_strSlotCode[2] == QLatin1String("P01.02"); });
    EXPECT_EQ(preset, (QStringList{QStringLiteral("P05.14"), QStringLiteral("Output current")}));
    EXPECT_EQ(page->m_nSelSlot, 2);
    EXPECT_EQ(app().m_nSlotTarget, SLOT_TARGET_CONTROL);
    // 102 is the register of P01.02, as the edit dialog test also shows through m_nParamNumber.
    const int seq = RegisterToIndex(tables(), 102);
    EXPECT_EQ(page->m_strSlotCode[2], QStringLiteral("P01.02"));
    EXPECT_EQ(page->m_strSlotSeq[2], QString::number(seq));
    EXPECT_EQ(page->m_list->GetItemText(2, 1), QStringLiteral("P01.02"));
    EXPECT_EQ(page->m_list->GetItemText(2, 2), QStringLiteral("Maximum frequency"));
    EXPECT_EQ(page->m_list->GetItemText(2, 3), tables().allDisplay()[seq]);
    // Row 3 still shows its default P05.12, so only the chosen row changed.
    EXPECT_EQ(page->m_list->GetItemText(3, 1), QStringLiteral("P05.12"));
    // The row's value follows its new parameter.
    tables().allDisplay()[seq] = QStringLiteral("45.00");
    // A slots tick after the table change shows the row now reads its new position.
    page->OnTimer(TIMER_CTL_SLOTS);
    EXPECT_EQ(page->m_list->GetItemText(2, 3), QStringLiteral("45.00"));
}
