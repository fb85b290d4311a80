// The control panel against the simulated drive: the frames of Enable and
// Disable, run, stop, coast stop, jog and fault reset, the set frequency,
// and the buttons following what the drive carried out.
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include "shell/ChildFrm.h"
#include "shell/MyCtrlList.h"
#include "tests/views/HeldArrow.h"
#include "views/SpinButton.h"
#include "tests/views/PageFixture.h"

namespace {

class ControlPanelDriveTest : public PageTest
{
protected:
    void SetUp() override
    {
        startShell(true);
        if (HasFatalFailure())
            return;
        drive->setRegister(REG_REF_SOURCE, 1);    // P01.01: analogue input
        drive->setRegister(REG_CONTROL_MODE, 0);  // P10.07: terminals
        goOnline();
        if (HasFatalFailure())
            return;
        page = openControl();
        ASSERT_NE(page, nullptr);
    }

    void enablePanel()
    {
        QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return page->m_btnDisable->isEnabled(); }))
            << "Enable not carried out " << qPrintable(boxTexts().join('|'));
    }
    // Enabled states of forward, reverse, jog, stop, coast stop.
    QString driveButtons() const
    {
        QString s;
        for (QWidget* w : {page->m_btnForward, page->m_btnReverse, page->m_btnJog, page->m_btnStop,
                           page->m_btnCoastStop})
            s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    bool waitButtons(const char* states)
    {
        return spinUntil([&] { return driveButtons() == QLatin1String(states); });
    }
    // Types into the set-frequency edit as a user does, after emptying it,
    // and presses Enter unless told not to.
    void typeSetFreq(const QString& text, bool enter = true)
    {
        // The user clicks into the edit first: while it has the focus the
        // panel's refresh leaves what is typed alone.
        QWidget* window = page->window();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            // Best effort: the click below gives the edit the focus anyway.
            (void)QTest::qWaitForWindowActive(window, 1000);
        }
        QTest::mouseClick(page->m_editSetFreq, Qt::LeftButton);
        page->m_editSetFreq->selectAll();
        QTest::keyClick(page->m_editSetFreq, Qt::Key_Backspace);
        QTest::keyClicks(page->m_editSetFreq, text);
        if (enter)
            QTest::keyClick(page->m_editSetFreq, Qt::Key_Return);
    }
    // A click on a watched name: somewhere else than the set frequency.
    void clickElsewhere()
    {
        const QRect cell = page->m_list->visualRect(page->m_list->model()->index(0, 2));
        QTest::mouseClick(page->m_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // The last value written to the set frequency once the writes settle.
    bool waitLastSetFreq(int value, int from)
    {
        return spinUntil(
            [&] {
                const QList<int> w = singleWrites(REG_SET_FREQ, from);
                return !w.isEmpty() && w.last() == value && engine->WaitingRequestCount() == 0;
            });
    }
    bool jogging() { return page->IsJogging(); }
    // Presses jog and waits until the drive has had several jog words.
    void holdJog(int from)
    {
        QTest::mousePress(page->m_btnJog, Qt::LeftButton);
        ASSERT_TRUE(jogging());
        ASSERT_TRUE(spinUntil([&] { return count(single(REG_CONTROL_WORD, CW_JOG), from) >= 3; }));
    }
    // After the jog ends: the stop word, then no more jog words.
    void expectJogStopped(int from)
    {
        EXPECT_FALSE(jogging());
        ASSERT_TRUE(waitFrame(single(REG_CONTROL_WORD, CW_STOP), from)) << "no stop after the jog";
        const int stopAt = find(single(REG_CONTROL_WORD, CW_STOP), from);
        spinFor(200);
        EXPECT_EQ(find(single(REG_CONTROL_WORD, CW_JOG), stopAt), -1) << "jog words after the stop";
    }

    CFormViewControl* page = nullptr;
};

} // namespace

TEST_F(ControlPanelDriveTest, EnableTakesTheDriveAndDisableGivesItsSettingsBack)
{
    const int from = requestCount();
    QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
    // Posted, not yet carried out: the buttons wait for the drive.
    EXPECT_TRUE(page->m_btnEnable->isEnabled());
    EXPECT_FALSE(page->m_btnDisable->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return page->m_btnDisable->isEnabled(); }));
    EXPECT_FALSE(page->m_btnEnable->isEnabled());
    EXPECT_EQ(driveButtons(), QStringLiteral("11111"));
    EXPECT_TRUE(page->m_btnFaultReset->isEnabled());
    EXPECT_TRUE(page->m_editSetFreq->isEnabled());
    EXPECT_TRUE(page->m_spinFreq->isEnabled());
    const std::vector<QByteArray> writes = writesFrom(from);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], single(REG_CONTROL_MODE, CONTROL_MODE_SERIAL));
    EXPECT_EQ(writes[1], single(REG_REF_SOURCE, REF_SOURCE_SERIAL));
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));

    // The drive now reads serial control; Disable writes the values the
    // drive had when Enable was pressed.
    waitPollCycle();
    EXPECT_EQ(tables().allDisplay()[engine->IndexOf(DV_CONTROL_MODE)], QStringLiteral("2"));
    const int from2 = requestCount();
    QTest::mouseClick(page->m_btnDisable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->m_btnEnable->isEnabled(); }));
    EXPECT_EQ(driveButtons(), QStringLiteral("00000"));
    EXPECT_FALSE(page->m_editSetFreq->isEnabled());
    const std::vector<QByteArray> back = writesFrom(from2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], single(REG_CONTROL_MODE, 0));
    EXPECT_EQ(back[1], single(REG_REF_SOURCE, 1));
}

TEST_F(ControlPanelDriveTest, EnableRightAfterGoingOnlineSavesTheDrivesOwnSettings)
{
    // Settings the catalogue's defaults do not hold.
    drive->setRegister(REG_REF_SOURCE, 3);
    drive->setRegister(REG_CONTROL_MODE, 1);
    frame()->OnDriveOffline();
    engine->LoadCatalogue();
    ASSERT_EQ(tables().allDisplay()[engine->IndexOf(DV_REF_SOURCE)], QStringLiteral("0"));
    frame()->OnDriveOnline();
    ASSERT_TRUE(spinUntil([&] { return frame()->m_bOnline == 1; }));
    ASSERT_EQ(engine->PollCycles(), 0);
    QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->m_btnDisable->isEnabled(); }));
    waitPollCycle();
    const int from = requestCount();
    QTest::mouseClick(page->m_btnDisable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->m_btnEnable->isEnabled(); }));
    const std::vector<QByteArray> expected{single(REG_CONTROL_MODE, 1), single(REG_REF_SOURCE, 3)};
    EXPECT_EQ(writesFrom(from), expected);
}

// A write the panel made (the set frequency, Disable) changes no reference
// source or control mode that Enable saves: Enable goes out at once, it
// does not wait for another poll cycle as an upload does.
TEST_F(ControlPanelDriveTest, EnableAfterTheDrivesValuesWereReadGoesOutAtOnce)
{
    enablePanel();
    const int from = requestCount();
    typeSetFreq(QStringLiteral("45"));
    ASSERT_TRUE(waitLastSetFreq(4500, from));
    QTest::mouseClick(page->m_btnDisable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->m_btnEnable->isEnabled(); }));
    EXPECT_LT(engine->PollCyclesSinceChange(), 1) << "the disable has been read back already";
    QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
    ASSERT_EQ(engine->WaitingRequestCount(), 1) << "Enable waits";
    EXPECT_EQ(engine->WaitingRequests().first().nCode, REQ_ENABLE);
}

TEST_F(ControlPanelDriveTest, EnableAndDisableRefuseWhileTheDriveRuns)
{
    drive->setRegister(527, 1);
    waitPollCycle();
    ASSERT_TRUE(engine->IsDriveRunning());
    QTest::mouseClick(page->m_btnEnable, Qt::LeftButton);
    ASSERT_EQ(boxTexts(), QStringList{app().m_strMsgDriveRunning});
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
    EXPECT_TRUE(page->m_btnEnable->isEnabled());
}

TEST_F(ControlPanelDriveTest, RunReverseStopAndCoastStopSendTheirWords)
{
    enablePanel();
    struct Step
    {
        QPushButton* button;
        std::vector<QByteArray> frames;
        const char* buttons;  // forward, reverse, jog, stop, coast after it was carried out
    };
    const Step steps[] = {
        {page->m_btnForward, {controlWord(CW_STOP), controlWord(CW_RUN_FWD)}, "01011"},
        {page->m_btnReverse, {controlWord(CW_STOP), controlWord(CW_RUN_REV)}, "10011"},
        {page->m_btnStop, {controlWord(CW_STOP), single(REG_CONTROL_WORD, CW_STOP)}, "11100"},
        {page->m_btnForward, {controlWord(CW_STOP), controlWord(CW_RUN_FWD)}, "01011"},
        {page->m_btnCoastStop, {single(REG_CONTROL_WORD, CW_COAST)}, "11100"},
    };
    for (const Step& s : steps) {
        const int from = requestCount();
        QTest::mouseClick(s.button, Qt::LeftButton);
        ASSERT_TRUE(waitButtons(s.buttons)) << qPrintable(s.button->objectName()) << " "
                                            << qPrintable(driveButtons());
        EXPECT_EQ(writesFrom(from), s.frames) << qPrintable(s.button->objectName());
    }
    // Coast stop leaves the main frame's command flags alone.
    EXPECT_EQ(frame()->m_bReqStop + frame()->m_bReqForward + frame()->m_bReqJog, 0);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_F(ControlPanelDriveTest, ACommandTheDriveRefusesChangesNoButton)
{
    enablePanel();
    drive->forceException(4, true);
    QTest::mouseClick(page->m_btnForward, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return boxTexts().contains(app().m_strMsgModifyFailed); }));
    spinFor(300);
    EXPECT_EQ(driveButtons(), QStringLiteral("11111"));
    drive->clearForcedException();
}

TEST_F(ControlPanelDriveTest, JogRepeatsWhileHeldAndStopsOnRelease)
{
    enablePanel();
    const int from = requestCount();
    holdJog(from);
    // The jog begins with the stop block, then the jog word again and again.
    EXPECT_EQ(writesFrom(from).front(), controlWord(CW_STOP));
    EXPECT_TRUE(waitButtons("00111"));
    // Held across the page's refresh ticks, the jog goes on.
    const int before = count(single(REG_CONTROL_WORD, CW_JOG), from);
    spinFor(1500);
    EXPECT_TRUE(jogging());
    EXPECT_TRUE(spinUntil([&] { return count(single(REG_CONTROL_WORD, CW_JOG), from) > before + 10; }))
        << "the jog word is not repeated";
    EXPECT_TRUE(jogging());

    QTest::mouseRelease(page->m_btnJog, Qt::LeftButton);
    expectJogStopped(from);
    EXPECT_TRUE(waitButtons("11100"));
    // Back to polling from the first block.
    const int stopAt = find(single(REG_CONTROL_WORD, CW_STOP), from);
    ASSERT_TRUE(waitFrame(readBlock(0), stopAt));
}

TEST_F(ControlPanelDriveTest, JogFromTheKeyboardDoesNothing)
{
    enablePanel();
    page->m_btnJog->setFocus();
    const int from = requestCount();
    QTest::keyClick(page->m_btnJog, Qt::Key_Space);
    spinFor(300);
    EXPECT_TRUE(writesFrom(from).empty());
    EXPECT_FALSE(jogging());
}

TEST_F(ControlPanelDriveTest, JogStopsWheneverThePressEnds)
{
    enablePanel();
    struct Way
    {
        const char* name;
        std::function<void()> end;
    };
    const Way ways[] = {
        {"focus lost", [&] { page->m_btnEnable->setFocus(); page->m_editSetFreq->setFocus(); }},
        {"a modal box",
         [&] {
             QDialog box(frame());
             QTimer::singleShot(150, &box, &QDialog::accept);
             box.exec();
         }},
        {"the page hidden", [&] { page->hide(); }},
        {"the button released elsewhere", [&] { QTest::mouseRelease(page->m_btnJog, Qt::LeftButton, {}, QPoint(-40, -40)); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        page->show();
        const int from = requestCount();
        holdJog(from);
        w.end();
        expectJogStopped(from);
        ASSERT_TRUE(waitButtons("11100"));
    }
}

TEST_F(ControlPanelDriveTest, JogStopsWhenThePageCloses)
{
    enablePanel();
    const int from = requestCount();
    holdJog(from);
    app().m_pPageTree->ClosePage(PAGE_CONTROL);
    EXPECT_EQ(app().m_pControlView, nullptr);
    ASSERT_TRUE(waitFrame(single(REG_CONTROL_WORD, CW_STOP), from));
    const int stopAt = find(single(REG_CONTROL_WORD, CW_STOP), from);
    spinFor(200);
    EXPECT_EQ(find(single(REG_CONTROL_WORD, CW_JOG), stopAt), -1);
}

TEST_F(ControlPanelDriveTest, JogStopsWhenTheLinkGoesOffline)
{
    enablePanel();
    const int from = requestCount();
    holdJog(from);
    frame()->OnDriveOffline();
    // The press ends at the page's next refresh; no jog word goes out any more.
    ASSERT_TRUE(spinUntil([&] { return !jogging(); }));
    const int jogs = count(single(REG_CONTROL_WORD, CW_JOG), from);
    spinFor(300);
    EXPECT_EQ(count(single(REG_CONTROL_WORD, CW_JOG), from), jogs);
    // The stop waits for the link and goes out first when it is back.
    const int back = requestCount();
    frame()->OnDriveOnline();
    ASSERT_TRUE(waitFrame(single(REG_CONTROL_WORD, CW_STOP), back));
    EXPECT_EQ(find(single(REG_CONTROL_WORD, CW_JOG), back), -1);
}

TEST_F(ControlPanelDriveTest, FaultResetOnlyWhenTheDriveHasTripped)
{
    enablePanel();
    QTest::mouseClick(page->m_btnFaultReset, Qt::LeftButton);
    ASSERT_EQ(boxTexts(), QStringList{app().m_strMsgNoFaultToReset});
    EXPECT_EQ(shell->ui.boxes()[0].caption, app().m_strCapInfo);
    EXPECT_EQ(engine->WaitingRequestCount(), 0);

    drive->setRegister(1201, 0);  // not healthy
    drive->setRegister(1116, 12); // current trip
    waitPollCycle();
    page->OnTimer(TIMER_CTL_STATUS);
    page->OnTimer(TIMER_CTL_LAMPS);
    EXPECT_EQ(page->m_editFaultCode->text(), QStringLiteral("12"));
    EXPECT_EQ(page->m_iconFault->property("icon").toInt(), 271);
    const int from = requestCount();
    QTest::mouseClick(page->m_btnFaultReset, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return writesFrom(from).size() >= 2; }));
    const std::vector<QByteArray> expected{controlWord(CW_STOP), controlWord(CW_FAULT_RESET)};
    EXPECT_EQ(writesFrom(from), expected);
    EXPECT_EQ(driveButtons(), QStringLiteral("11111"));
}

TEST_F(ControlPanelDriveTest, OfflineEveryCommandOnlyWarns)
{
    enablePanel();
    frame()->OnDriveOffline();
    shell->ui.clear();
    for (QPushButton* b : {page->m_btnDisable, page->m_btnForward, page->m_btnReverse, page->m_btnStop,
                           page->m_btnCoastStop, page->m_btnFaultReset})
        QTest::mouseClick(b, Qt::LeftButton);
    QTest::mousePress(page->m_btnJog, Qt::LeftButton);
    QTest::mouseRelease(page->m_btnJog, Qt::LeftButton);
    QTest::mouseClick(page->m_spinFreq->UpButton(), Qt::LeftButton);
    typeSetFreq(QStringLiteral("5"));
    // Six buttons, the jog press, the spin and the typed value.
    EXPECT_EQ(boxTexts().size(), 9);
    EXPECT_EQ(boxTexts().count(app().m_strMsgNotOnline), boxTexts().size());
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
}

TEST_F(ControlPanelDriveTest, SetFrequencyIsScaledLimitedAndWrittenOnlyWhenChanged)
{
    const int opened = requestCount();
    // The drive's own value reaches the edit and is never written back.
    drive->setRegister(REG_SET_FREQ, 1234);
    waitPollCycle();
    page->OnTimer(TIMER_CTL_STATUS);
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("12.34"));
    EXPECT_EQ(page->m_strSetFreqRaw, QStringLiteral("1234"));
    enablePanel();
    spinFor(1200);  // a refresh tick
    EXPECT_TRUE(singleWrites(REG_SET_FREQ, opened).isEmpty());

    // Typed values: the product is nudged before it is cut, never rounded.
    struct Typed
    {
        const char* text;
        int raw;
    };
    for (const Typed& t : {Typed{"0.29", 29}, Typed{"1.15", 115}, Typed{"12.345", 1234}, Typed{"300", 30000}}) {
        const int from = requestCount();
        typeSetFreq(QString::fromLatin1(t.text));
        ASSERT_TRUE(waitLastSetFreq(t.raw, from)) << t.text;
    }
    EXPECT_TRUE(boxTexts().isEmpty());

    // Beyond the range: the box, and the value is not written.
    int from = requestCount();
    typeSetFreq(QStringLiteral("350"));
    EXPECT_EQ(boxTexts(), QStringList{app().m_strMsgMaxIs + QStringLiteral("300.00")});
    spinFor(300);
    for (int v : singleWrites(REG_SET_FREQ, from))
        EXPECT_LE(v, 30000);
    shell->ui.clear();

    // An emptied edit is no number: nothing is written.
    typeSetFreq(QStringLiteral("7"));
    ASSERT_TRUE(waitLastSetFreq(700, from));
    from = requestCount();
    page->m_editSetFreq->selectAll();
    QTest::keyClick(page->m_editSetFreq, Qt::Key_Backspace);
    spinFor(300);
    EXPECT_TRUE(singleWrites(REG_SET_FREQ, from).isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());

    // The spin steps by the unit from what the edit shows.
    typeSetFreq(QStringLiteral("12.34"));
    ASSERT_TRUE(waitLastSetFreq(1234, from));
    from = requestCount();
    QTest::mouseClick(page->m_spinFreq->UpButton(), Qt::LeftButton);
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("12.35"));
    ASSERT_TRUE(waitLastSetFreq(1235, from));
    QTest::mouseClick(page->m_spinFreq->DownButton(), Qt::LeftButton);
    QTest::mouseClick(page->m_spinFreq->DownButton(), Qt::LeftButton);
    ASSERT_TRUE(waitLastSetFreq(1233, from));
    EXPECT_EQ(page->m_strSetFreqRaw, QStringLiteral("1233"));

    // At the limit the spin stops there and writes the limit again.
    typeSetFreq(QStringLiteral("300"));
    ASSERT_TRUE(waitLastSetFreq(30000, from));
    from = requestCount();
    QTest::mouseClick(page->m_spinFreq->UpButton(), Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{app().m_strMsgMaxIs + QStringLiteral("300.00")});
    ASSERT_TRUE(waitLastSetFreq(30000, from));
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("300.00"));
}

// A set frequency the user types is written once, when the user is done
// with it (Enter, or a click elsewhere), never digit by digit; a refused
// value writes nothing, shows its message once, and the edit shows the set
// frequency in force again.
TEST_F(ControlPanelDriveTest, ATypedSetFrequencyIsWrittenOnceWhenTheUserIsDone)
{
    drive->setRegister(REG_SET_FREQ, 5000);
    enablePanel();
    waitPollCycle();
    page->OnTimer(TIMER_CTL_STATUS);
    ASSERT_EQ(page->m_editSetFreq->text(), QStringLiteral("50.00"));

    // "45" digit by digit, with time between the digits for any write to
    // go out, then Enter.
    int from = requestCount();
    typeSetFreq(QStringLiteral("4"), false);
    spinFor(300);
    QTest::keyClick(page->m_editSetFreq, Qt::Key_5);
    spinFor(300);
    EXPECT_TRUE(singleWrites(REG_SET_FREQ, from).isEmpty()) << "written while typing";
    QTest::keyClick(page->m_editSetFreq, Qt::Key_Return);
    ASSERT_TRUE(waitLastSetFreq(4500, from));
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("45.00"));
    // Leaving the edit afterwards writes nothing more.
    clickElsewhere();
    spinFor(300);
    EXPECT_EQ(singleWrites(REG_SET_FREQ, from), QList<int>{4500});
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    // The drive's value has come back to the panel.
    ASSERT_TRUE(spinUntil([&] { return tables().allDisplay()[engine->IndexOf(DV_SET_FREQ)] == QLatin1String("45.00"); }));
    page->OnTimer(TIMER_CTL_STATUS);
    ASSERT_EQ(page->m_editSetFreq->text(), QStringLiteral("45.00"));

    // Refused values: their message once, nothing written, the value in force shown.
    const struct
    {
        const char* typed;
        QString box;
    } refused[] = {
        {"350", app().m_strMsgMaxIs + QStringLiteral("300.00")},
        {".", app().m_strMsgNotNumber},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        shell->ui.clear();
        from = requestCount();
        typeSetFreq(QString::fromLatin1(r.typed));
        EXPECT_EQ(boxTexts(), QStringList{r.box});
        EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("45.00"));
        clickElsewhere();
        spinFor(300);
        EXPECT_EQ(boxTexts().size(), 1);
        EXPECT_TRUE(singleWrites(REG_SET_FREQ, from).isEmpty());
    }
    shell->ui.clear();

    // Typed, then a click elsewhere: written once.
    from = requestCount();
    typeSetFreq(QStringLiteral("30"), false);
    clickElsewhere();
    ASSERT_TRUE(waitLastSetFreq(3000, from));
    spinFor(300);
    EXPECT_EQ(singleWrites(REG_SET_FREQ, from), QList<int>{3000});
    ASSERT_TRUE(spinUntil([&] { return tables().allDisplay()[engine->IndexOf(DV_SET_FREQ)] == QLatin1String("30.00"); }));
    page->OnTimer(TIMER_CTL_STATUS);
    ASSERT_EQ(page->m_editSetFreq->text(), QStringLiteral("30.00"));

    // Escape takes back what was typed; nothing is written.
    from = requestCount();
    typeSetFreq(QStringLiteral("12"), false);
    QTest::keyClick(page->m_editSetFreq, Qt::Key_Escape);
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("30.00"));
    clickElsewhere();
    spinFor(300);
    EXPECT_TRUE(singleWrites(REG_SET_FREQ, from).isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_F(ControlPanelDriveTest, AnArrowHeldAtTheLimitOrOfflineShowsOneBox)
{
    enablePanel();
    typeSetFreq(QStringLiteral("300"));
    ASSERT_TRUE(waitLastSetFreq(30000, 0));
    // The arrow steps from what the edit shows. Until the drive's value has
    // been read back, the panel's refresh puts the old value into an edit
    // without the focus (the window not yet active on a busy machine):
    // the limit is in the edit once the value read back is.
    ASSERT_TRUE(spinUntil([&] {
        return tables().allDisplay()[engine->IndexOf(DV_SET_FREQ)] == QLatin1String("300.00") &&
               page->m_editSetFreq->text() == QLatin1String("300.00");
    }));
    int from = requestCount();
    QList<RecordedBox> boxes = HoldArrow(page->m_spinFreq->UpButton(), shell->ui);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, app().m_strMsgMaxIs + QStringLiteral("300.00"));
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("300.00"));
    ASSERT_TRUE(waitLastSetFreq(30000, from));
    for (int v : singleWrites(REG_SET_FREQ, from))
        EXPECT_EQ(v, 30000);

    frame()->OnDriveOffline();
    from = requestCount();
    boxes = HoldArrow(page->m_spinFreq->DownButton(), shell->ui);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, app().m_strMsgNotOnline);
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
}

TEST_F(ControlPanelDriveTest, TheHighSpeedSetWritesTenthsOfAHertzUpTo1500)
{
    frame()->m_bHighSpeed = 1;
    enablePanel();
    int from = requestCount();
    typeSetFreq(QStringLiteral("12.34"));
    ASSERT_TRUE(waitLastSetFreq(123, from));
    typeSetFreq(QStringLiteral("1500"));
    ASSERT_TRUE(waitLastSetFreq(15000, from));
    from = requestCount();
    typeSetFreq(QStringLiteral("1600"));
    EXPECT_EQ(boxTexts().last(), app().m_strMsgMaxIs + QStringLiteral("1500.0"));
    spinFor(300);
    for (int v : singleWrites(REG_SET_FREQ, from))
        EXPECT_LE(v, 15000);
    // The spin goes by 0.1 Hz and shows one decimal.
    typeSetFreq(QStringLiteral("50"));
    ASSERT_TRUE(waitLastSetFreq(500, from));
    QTest::mouseClick(page->m_spinFreq->UpButton(), Qt::LeftButton);
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("50.1"));
    ASSERT_TRUE(waitLastSetFreq(501, from));
}

TEST_F(ControlPanelDriveTest, NegativeSetFrequencyGoesOutAsTwosComplement)
{
    enablePanel();
    typeSetFreq(QStringLiteral("0.01"));
    ASSERT_TRUE(waitLastSetFreq(1, 0));
    const int from = requestCount();
    QTest::mouseClick(page->m_spinFreq->DownButton(), Qt::LeftButton);
    QTest::mouseClick(page->m_spinFreq->DownButton(), Qt::LeftButton);
    ASSERT_TRUE(waitLastSetFreq(-1, from));
    EXPECT_TRUE(waitFrame(single(REG_SET_FREQ, 0xFFFF), from));
    EXPECT_EQ(page->m_editSetFreq->text(), QStringLiteral("-0.01"));
}
