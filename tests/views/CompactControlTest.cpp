// The compact edition's control panel and choose-parameter dialog on its own
// catalogue: one relay and six terminals, thirteen watched rows, the set
// frequency written to P02.07 in its step of the speed set in use and shown
// from P05.08, and the commands it posts to the engine.
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>

#include "tests/views/CompactViewsFixture.h"
#include "views/DlgSelectParamnum.h"
#include "views/SpinButton.h"
#include "tests/support/EngineProbe.h"

namespace {

int lampOf(QLabel* lamp)
{
    return lamp->property("icon").toInt();
}

class CompactControl : public CompactViews
{
protected:
    void SetUp() override
    {
        load();
        page = openControl();
        ASSERT_NE(page, nullptr);
    }
    // Online, every value read once, and control taken (the engine reports
    // the Enable carried out).
    void takeControl()
    {
        host.frame.m_bOnline = 1;
        EngineProbe::PollCycles(*engine) = 1;
        EngineRequest enable;
        enable.nCode = REQ_ENABLE;
        Q_EMIT engine->RequestCarriedOut(enable);
    }
    // The request posted last, or one with code REQ_NONE.
    EngineRequest last() const
    {
        return engine->WaitingRequests().isEmpty() ? EngineRequest{} : engine->WaitingRequests().last();
    }
    void setDisplay(const char* code, const QString& value) { tables().allDisplay()[seqOf(QString::fromLatin1(code))] = value; }

    CFormViewControl* page = nullptr;
};

} // namespace

TEST_F(CompactControl, AFreshPageShowsTheEditionsTerminalsAndWatchedRows)
{
    // One relay value and six terminals, the relay's lamp between RL1 and RL2.
    ASSERT_EQ(page->m_editRelay.size(), 1);
    ASSERT_EQ(page->m_editTerminal.size(), 6);
    ASSERT_NE(page->m_iconRelay1, nullptr);
    EXPECT_EQ(page->m_iconRelay2, nullptr);
    EXPECT_EQ(lampOf(page->m_iconRelay1), 276);
    EXPECT_EQ(lampOf(page->m_iconFault), 272);
    QStringList labels;
    for (QPushButton* b : page->m_grpTerminal->findChildren<QPushButton*>())
        labels << b->text();
    EXPECT_EQ(labels, (QStringList{"RL1", "RL2", "AI1", "AO1", "DI1", "DI2", "DI3", "DO1"}));

    // Only Enable until control is taken.
    EXPECT_TRUE(page->m_btnEnable->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{page->m_btnDisable, page->m_btnForward, page->m_btnReverse,
                                                     page->m_btnJog, page->m_btnStop, page->m_btnCoastStop,
                                                     page->m_btnFaultReset, page->m_editSetFreq, page->m_spinFreq})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_EQ(page->m_btnEnable->text(), host.texts.m_strControlText[2]);

    const char* const codes[13] = {"P05.09", "P05.08", "P05.12", "P05.10", "P05.11", "P01.08", "P01.09",
                                   "P01.06", "P01.07", "P05.13", "P01.20", "P01.21", "P05.23"};
    const char* const names[13] = {"Running frequency", "Setup reference display", "Output current",
                                   "Output voltage", "DC voltage", "Accel. rate1", "Decel. rate1",
                                   "Maximum frequency", "Minimum frequency", "Torque current", "Switch frequency",
                                   "Voltage boost", "Model code"};
    ASSERT_EQ(page->m_list->rowCount(), 13);
    ASSERT_EQ(page->m_btnSlot.size(), 13);
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(codes[i]);
        const int seq = seqOf(QString::fromLatin1(codes[i]));
        EXPECT_EQ(page->m_list->GetItemText(i, 0), QString::number(i + 1));
        EXPECT_EQ(page->m_list->GetItemText(i, 1), QString::fromLatin1(codes[i]));
        EXPECT_EQ(page->m_list->GetItemText(i, 2).trimmed(), QString::fromLatin1(names[i]));
        EXPECT_EQ(page->m_list->GetItemText(i, 3), tables().allDisplay()[seq]);
        EXPECT_EQ(page->m_strSlotSeq[i], QString::number(seq));
    }
}

// Each field shows its parameter's whole display text a second later; the
// relay lamp follows "0" and "1" and keeps its icon for any other text.
TEST_F(CompactControl, TheTimersShowTerminalsFrequenciesAndLamps)
{
    const struct {
        const char* code;
        int terminal;  // index into m_editTerminal; -1 the relay
    } fields[] = {
        {"P05.21", -1}, {"P05.16", 0}, {"P05.17", 1}, {"P05.18", 2}, {"P05.19", 3}, {"P05.20", 4}, {"P05.22", 5},
    };
    for (size_t i = 0; i < std::size(fields); ++i)
        setDisplay(fields[i].code, QStringLiteral("%1").arg(i % 2));
    setDisplay("P05.09", QStringLiteral("42.50"));  // output frequency
    setDisplay("P05.08", QStringLiteral("45.00"));  // set frequency as the drive reads it
    setDisplay("P02.07", QStringLiteral("5.00"));   // what the panel writes: not shown
    setDisplay("P07.34", QStringLiteral("7"));      // current trip
    page->OnTimer(TIMER_CTL_STATUS);
    page->OnTimer(TIMER_CTL_LAMPS);
    for (const auto& f : fields) {
        QLineEdit* edit = f.terminal < 0 ? page->m_editRelay[0] : page->m_editTerminal[f.terminal];
        EXPECT_EQ(edit->text(), tables().allDisplay()[seqOf(QString::fromLatin1(f.code))]) << f.code;
    }
    EXPECT_EQ(page->m_editOutFreq->text(), QStringLiteral("42.50"));
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("45.00"));
    EXPECT_EQ(page->m_editFaultCode->text(), QStringLiteral("7"));
    EXPECT_EQ(lampOf(page->m_iconFault), 271);

    const struct {
        const char* relay;
        int lamp;
    } relays[] = {{"1", 275}, {"", 275}, {"0", 276}, {"2", 276}, {"1", 275}};
    for (const auto& r : relays) {
        setDisplay("P05.21", QString::fromLatin1(r.relay));
        page->OnTimer(TIMER_CTL_STATUS);
        page->OnTimer(TIMER_CTL_LAMPS);
        EXPECT_EQ(lampOf(page->m_iconRelay1), r.lamp) << r.relay;
    }
    // No trip, and no data (an empty code), leave the fault lamp grey.
    for (const char* code : {"0", "7", ""}) {
        setDisplay("P07.34", QString::fromLatin1(code));
        page->OnTimer(TIMER_CTL_STATUS);
        page->OnTimer(TIMER_CTL_LAMPS);
        EXPECT_EQ(lampOf(page->m_iconFault), *code && *code != '0' ? 271 : 272) << code;
    }
}

// A typed set frequency is posted to P02.07 in its step of the speed set in
// use once the user presses Enter, never while typing; a value beyond its
// limits is refused, not posted, and the edit shows the value in force
// again; no minus sign can be typed.
TEST_F(CompactControl, ATypedSetFrequencyGoesToP0207InItsStepOnEnter)
{
    takeControl();
    ASSERT_TRUE(page->m_editSetFreq->isEnabled());
    const struct {
        bool highSpeed;
        const char* typed;
        const char* shown;  // the edit after Enter; nullptr: what it showed before
        int value;          // posted to 207; -1: nothing
        const char* box;
    } cases[] = {
        {false, "50", "50.00", 5000, nullptr},
        {false, "12.345", "12.34", 1234, nullptr},
        {false, "-5", "5.00", 500, nullptr},
        {false, "350", nullptr, -1, "Maximum is 300.00"},
        {false, ".", nullptr, -1, "The text entered is not a number; nothing was changed."},
        {true, "50", "50.0", 500, nullptr},
        {true, "1500.0", "1500.0", 15000, nullptr},
        {true, "1600", nullptr, -1, "Maximum is 1500.0"},
    };
    auto sameRequests = [](const QList<EngineRequest>& a, const QList<EngineRequest>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].nCode != b[i].nCode || a[i].nRegister != b[i].nRegister || a[i].nValue != b[i].nValue)
                return false;
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.highSpeed ? " high-speed" : ""));
        host.frame.m_bHighSpeed = c.highSpeed ? 1 : 0;
        ui.clear();
        page->m_editSetFreq->setFocus();
        const QString before = page->m_editSetFreq->text();
        const QList<EngineRequest> waiting = engine->WaitingRequests();
        page->m_editSetFreq->selectAll();
        QTest::keyClick(page->m_editSetFreq, Qt::Key_Backspace);
        QTest::keyClicks(page->m_editSetFreq, QString::fromLatin1(c.typed));
        // Typing alone posts nothing.
        EXPECT_TRUE(sameRequests(engine->WaitingRequests(), waiting));
        QTest::keyClick(page->m_editSetFreq, Qt::Key_Return);
        EXPECT_EQ(page->m_editSetFreq->text(), c.shown ? QString::fromLatin1(c.shown) : before);
        if (c.value < 0) {
            EXPECT_EQ(boxTexts(), QStringList{QString::fromLatin1(c.box)});
            EXPECT_TRUE(sameRequests(engine->WaitingRequests(), waiting));
            continue;
        }
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(last().nCode, REQ_WRITE_REGISTER);
        EXPECT_EQ(last().nRegister, 207);
        EXPECT_EQ(last().nValue, c.value);
        EXPECT_EQ(last().bQuiet, 1);
    }
}

// The spin steps the set frequency by one step of P02.07 from the value
// shown, and stops at the limit it passes.
TEST_F(CompactControl, TheSpinStepsTheSetFrequencyAndHoldsAtItsLimits)
{
    takeControl();
    const struct {
        const char* shown;
        int delta;  // up is -1
        int value;
        const char* box;
    } cases[] = {
        {"50.00", -1, 5001, nullptr},
        {"0.00", 1, -1, nullptr},
        {"300.00", -1, 30000, "Maximum is 300.00"},
        {"-299.99", 5, -30000, "Minimum is -300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ui.clear();
        page->m_editSetFreq->setText(QString::fromLatin1(c.shown));
        page->OnDeltaposSpinFreq(c.delta);
        EXPECT_EQ(last().nCode, REQ_WRITE_REGISTER);
        EXPECT_EQ(last().nRegister, 207);
        EXPECT_EQ(last().nValue, c.value);
        EXPECT_EQ(boxTexts(), c.box ? QStringList{QString::fromLatin1(c.box)} : QStringList{});
    }
}

// Each button posts its engine request; offline each shows the warning and
// posts nothing.
TEST_F(CompactControl, TheButtonsPostTheEnginesRequests)
{
    // Offline: the warning, and nothing posted.
    for (QPushButton* b : {page->m_btnEnable}) {
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgNotOnline});
    }
    page->OnBtnForward();
    page->OnBtnFaultReset();
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
    ui.clear();

    // Enable saves the reference source (P01.04) and control mode (P01.03).
    host.frame.m_bOnline = 1;
    EngineProbe::PollCycles(*engine) = 1;
    setDisplay("P01.04", QStringLiteral("1"));
    setDisplay("P01.03", QStringLiteral("2"));
    QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
    EXPECT_EQ(last().nCode, REQ_ENABLE);
    EXPECT_EQ(EngineProbe::SavedRefSource(*engine), 1);
    EXPECT_EQ(EngineProbe::SavedControlMode(*engine), 2);
    takeControl();

    for (auto [button, command] : {std::pair{page->m_btnForward, CMD_FORWARD}, {page->m_btnReverse, CMD_REVERSE}}) {
        ASSERT_TRUE(button->isEnabled()) << qPrintable(button->objectName());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(last().nCode, REQ_CONTROL_WORD);
        EXPECT_EQ(last().nCommand, command);
    }
    // The stops go before everything that waits.
    QTest::mouseClick(page->m_btnStop, Qt::LeftButton);
    ASSERT_GE(engine->WaitingRequestCount(), 1);
    EXPECT_EQ(engine->WaitingRequests()[0].nCommand, CMD_STOP);
    QTest::mouseClick(page->m_btnCoastStop, Qt::LeftButton);
    ASSERT_GE(engine->WaitingRequestCount(), 2);
    EXPECT_EQ(engine->WaitingRequests()[1].nCode, REQ_WRITE_REGISTER);
    EXPECT_EQ(engine->WaitingRequests()[1].nValue, CW_COAST);

    // Fault reset only with a fault.
    EngineProbe::DriveHealthy(*engine) = 1;
    QTest::mouseClick(page->m_btnFaultReset, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgNoFaultToReset});
    EXPECT_NE(last().nCommand, CMD_FAULT_RESET);
    EngineProbe::DriveHealthy(*engine) = 0;
    QTest::mouseClick(page->m_btnFaultReset, Qt::LeftButton);
    EXPECT_EQ(last().nCommand, CMD_FAULT_RESET);

    // Disable refuses while the drive runs.
    ui.clear();
    EngineProbe::DriveRunning(*engine) = 1;
    QTest::mouseClick(page->m_btnDisable, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDriveRunning});
    EXPECT_NE(last().nCode, REQ_DISABLE);
    EngineProbe::DriveRunning(*engine) = 0;
    QTest::mouseClick(page->m_btnDisable, Qt::LeftButton);
    EXPECT_EQ(last().nCode, REQ_DISABLE);
}

// Jog runs while the button is held: the press posts the jog, and the end
// of the press however it ends (release, the page hidden) posts the stop.
TEST_F(CompactControl, JogStopsWheneverThePressEnds)
{
    takeControl();
    auto isJog = [](const EngineRequest& r) { return r.nCode == REQ_CONTROL_WORD && r.nCommand == CMD_JOG; };
    auto isStop = [](const EngineRequest& r) { return r.nCode == REQ_CONTROL_WORD && r.nCommand == CMD_STOP; };
    const QPoint at = page->m_btnJog->rect().center();

    QTest::mousePress(page->m_btnJog, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(page->IsJogging());
    EXPECT_TRUE(std::any_of(engine->WaitingRequests().begin(), engine->WaitingRequests().end(), isJog));
    QTest::mouseRelease(page->m_btnJog, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(page->IsJogging());
    // The stop takes the waiting jog's place.
    EXPECT_FALSE(std::any_of(engine->WaitingRequests().begin(), engine->WaitingRequests().end(), isJog));
    EXPECT_TRUE(std::any_of(engine->WaitingRequests().begin(), engine->WaitingRequests().end(), isStop));

    QTest::mousePress(page->m_btnJog, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(page->IsJogging());
    page->hide();
    EXPECT_FALSE(page->IsJogging());
    EXPECT_FALSE(std::any_of(engine->WaitingRequests().begin(), engine->WaitingRequests().end(), isJog));
    EXPECT_TRUE(std::any_of(engine->WaitingRequests().begin(), engine->WaitingRequests().end(), isStop));
}

// The choose-parameter dialog offers the groups with pages, P01 to P05,
// and always fills the control panel's row.
TEST_F(CompactControl, TheChooseDialogOffersP01ToP05AndFillsTheChosenRow)
{
    bool shown = false;
    WhenDialogShows<CDlgSelectParamnum>([&](CDlgSelectParamnum* dlg) {
        shown = true;
        QStringList roots;
        for (int i = 0; i < dlg->m_tree->topLevelItemCount(); ++i)
            roots << dlg->m_tree->topLevelItem(i)->text(0);
        EXPECT_EQ(roots, (QStringList{host.texts.m_strTitleP01, host.texts.m_strTitleP02, host.texts.m_strTitleP03,
                                      host.texts.m_strTitleP04, host.texts.m_strTitleP05}));
        for (int g = 0; g < 5; ++g)
            EXPECT_EQ(dlg->m_tree->topLevelItem(g)->childCount(), tables().rowCount(g + 1)) << g;
        // The fields show the row's parameter until a click.
        EXPECT_EQ(dlg->m_editCode->text(), QStringLiteral("P05.12"));
        // P01.08 is row 7 of P01.
        QTreeWidgetItem* root = dlg->m_tree->topLevelItem(0);
        root->setExpanded(true);
        QTreeWidgetItem* item = root->child(7);
        const QRect r = dlg->m_tree->visualItemRect(item);
        QTest::mouseClick(dlg->m_tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          r.topLeft() + QPoint(12, r.height() / 2));
        EXPECT_EQ(dlg->m_editCode->text(), QStringLiteral("P01.08"));
        EXPECT_EQ(dlg->m_editRange->text(), QStringLiteral("0.0~3600.0"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    });
    setDisplay("P01.08", QStringLiteral("12.5"));
    QTest::mouseClick(page->m_btnSlot[2], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shown; }));
    EXPECT_EQ(page->m_list->GetItemText(2, 1), QStringLiteral("P01.08"));
    EXPECT_EQ(page->m_list->GetItemText(2, 3), QStringLiteral("12.5"));
    EXPECT_EQ(page->m_strSlotSeq[2], QString::number(seqOf(QStringLiteral("P01.08"))));
}
