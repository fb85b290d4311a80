// The waveform monitor without a drive: its start-up, the percentages by the
// full-scale rules, the time axis across Start, Stop and Clear, the span
// controls, hiding and recolouring curves.
#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QChart>

#include "platform/ChartControl.h"
#include "tests/views/HeldArrow.h"
#include "shell/MyCtrlList.h"
#include "views/SpinButton.h"
#include "tests/views/PageFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

// The monitor on a clock the test sets.
class ClockedMonitor : public CFormViewMonitor
{
public:
    using CFormViewMonitor::CFormViewMonitor;
    // Milliseconds that TickCount returns, set by hand so every sample time is exact: starting at
    // 1000 and plotting at 13300 gives a point at 12.3 s.
    quint32 now = 1000;

protected:
    // Every recorded time now depends only on now and never on real time, so the time-axis checks
    // need no waiting.
    quint32 TickCount() const override { return now; }
};

// Uses a ClockedMonitor instead of the usual monitor page, and fires the page's timer handlers
// directly instead of waiting for them.
class MonitorTest : public PageTest
{
protected:
    void SetUp() override
    {
        startShell(false);
        if (HasFatalFailure())
            return;
        // The factory has to be in place before openMonitor runs, or the page would not be a
        // ClockedMonitor. The control page is still built for openControl in the slot test, and
        // any other page code gets nullptr.
        app().SetViewFactory([this](int code, CPageDoc* doc) -> CView* {
            if (code == PAGE_CONTROL)
                return new CFormViewControl(doc, context());
            return code == PAGE_MONITOR ? new ClockedMonitor(doc, context()) : nullptr;
        });
        // The static_cast holds only because the factory above builds every monitor page as a
        // ClockedMonitor.
        page = static_cast<ClockedMonitor*>(openMonitor());
        ASSERT_NE(page, nullptr);
    }
    // Sets the display value of a parameter as a poll would.
    void show(const char* code, const char* value)
    {
        // Writes the text into the display table at the index of the code's register. The page
        // sees it only at its next TIMER_MON_RESOLVE or UpdateChannelValues.
        tables().allDisplay()[RegisterToIndex(tables(), CodeToRegister(QString::fromLatin1(code)))] = QString::fromLatin1(value);
    }
    CChartAxis& bottom() { return page->m_chart->GetAxes().GetBottom(); }
    CChartSeries& curve(int i) { return page->m_chart->Series(i); }
    // Moves the clock, then takes exactly one sample at that time.
    void plotAt(quint32 ms)
    {
        page->now = ms;
        page->OnTimer(TIMER_MON_PLOT);
    }

    ClockedMonitor* page = nullptr;
};

} // namespace

// Checks the page as it is just after opening: it holds the slot target, the four default channels
// are ticked with their table cells, the axes are fixed and no recording has started.
TEST_F(MonitorTest, StartsWithTheDefaultChannelsAndNothingRecording)
{
    EXPECT_EQ(app().m_nSlotTarget, SLOT_TARGET_MONITOR);
    EXPECT_EQ(app().m_pMonitorView, page);
    const char* const codes[4] = {"P01.14", "P05.11", "P05.13", "P05.14"};
    for (int i = 0; i < 4; ++i) {
        const int seq = RegisterToIndex(tables(), CodeToRegister(QString::fromLatin1(codes[i])));
        EXPECT_EQ(page->m_list->GetItemText(i, 0), QString::number(i + 1));
        EXPECT_EQ(page->m_list->item(i, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(page->m_list->GetItemText(i, 1), QString::fromLatin1(codes[i]));
        EXPECT_EQ(page->m_list->GetItemText(i, 3), ParamCell(tables().allParamsN(), seq, PCOL_NAME));
        EXPECT_EQ(page->m_list->GetItemText(i, 4), ParamCell(tables().allParamsN(), seq, PCOL_RANGE));
        EXPECT_EQ(page->m_list->GetItemText(i, 5), tables().allDisplay()[seq]);
        // The swatch's text is the channel number followed by dashes, drawn in that curve's
        // colour.
        EXPECT_EQ(page->m_editSwatch[i]->text(), QString::number(i + 1) + QStringLiteral("------------"));
        EXPECT_EQ(page->m_editSwatch[i]->palette().color(QPalette::Text), page->m_crCurve[i]);
        EXPECT_EQ(curve(i).Count(), 0);
    }
    EXPECT_EQ(page->m_list->GetItemText(1, 3), QStringLiteral("Running frequency"));
    CChartAxis& left = page->m_chart->GetAxes().GetLeft();
    // The left axis stays fixed at ±100 %, so a negative percentage such as -20 is still in view.
    EXPECT_FALSE(left.GetAutomatic());
    EXPECT_EQ(left.GetMinimum(), -100);
    EXPECT_EQ(left.GetMaximum(), 100);
    EXPECT_EQ(bottom().GetMinimum(), 0);
    // A span of 1.0 s times ten divisions gives the 0..10 window.
    EXPECT_EQ(bottom().GetMaximum(), 10);
    EXPECT_EQ(page->m_editSpan->text(), QStringLiteral("1.0"));
    // The slider holds the whole seconds of the span: 9.9 puts it at 9 and 0.1 at 0, as the span
    // steps below show.
    EXPECT_EQ(page->m_slider->value(), 1);
    EXPECT_TRUE(page->m_btnStart->isEnabled());
    EXPECT_TRUE(page->m_btnStop->isEnabled());
    EXPECT_FALSE(page->IsRecording());
    EXPECT_EQ(page->m_grpWave->title(), app().m_strMonitorText[0]);
    EXPECT_FALSE(engine->IsMonitorOn());
}

TEST_F(MonitorTest, TheChannelListIsInViewAndItsColumnsFollowTheWindowSize)
{
    frame()->show();
    CMyCtrlList* list = page->m_list;
    // Name, range and value keep their widths while there is room, and
    // share the room there is when there is less.
    const int full = list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2) + 320 + 320 + 250;
    // A width of 0 keeps the starting size. Going back to 1100 after 1400 checks that the columns
    // shrink again.
    for (int width : {0, 1800, 1100, 1400, 1100}) {
        SCOPED_TRACE(width);
        if (width)
            frame()->resize(width, 760);
        QCoreApplication::processEvents();
        EXPECT_TRUE(WhollyInView(list));
        const int end = list->columnViewportPosition(5) + list->columnWidth(5);
        EXPECT_LE(end, list->viewport()->width());
        EXPECT_GE(end, std::min(full, list->viewport()->width()) - 3);
    }
}

TEST_F(MonitorTest, PercentagesFollowTheFullScaleRules)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;  // code, display value
        // The percentages expected, and the full-scale text, for channels 0 to 3.
        double percent[4];
        const char* fullScale[4];
    };
    // Case one: maximum 50 Hz, so 25 Hz is 50 % and -10 Hz is -20 %; 540 V on the 830 V band; 16.5
    // A of 3 × 11.0 = 33 A is 50 %. Case two: every full scale is 0, and each percentage comes out
    // 0 rather than a division by zero.
    const Case cases[] = {
        {"frequencies of the maximum, bus voltage band, three times the motor current",
         {{"P01.02", "50.00"}, {"P01.14", "25.00"}, {"P05.11", "-10.00"}, {"P05.13", "540"},
          {"P13.07", "11.0"}, {"P05.14", "16.5"}},
         {50, -20, 540.0 / 830 * 100, 50},
         {"50.000000", "50.000000", "830", "33.000000"}},
        {"full scales of 0: no maximum frequency, a voltage above every band, no motor current",
         {{"P01.02", ""}, {"P01.14", "25.00"}, {"P05.11", "10.00"}, {"P05.13", "1200"},
          {"P13.07", "0.0"}, {"P05.14", "16.5"}},
         {0, 0, 0, 0},
         {"0.000000", "0.000000", "0", "0.000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [code, value] : c.values)
            show(code, value);
        // The resolve timer recomputes the full scales and percentages from the display table.
        page->OnTimer(TIMER_MON_RESOLVE);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(page->m_strChanFullScale[i], QString::fromLatin1(c.fullScale[i])) << i;
            EXPECT_NEAR(page->m_dChanPercent[i], c.percent[i], 1e-9) << i;
        }
        // The curves take those percentages at the next sample.
        page->OnStart();
        // OnStart adds one point and this sample adds a second one, hence at least two points per
        // curve.
        plotAt(page->now + 100);
        for (int i = 0; i < 4; ++i) {
            ASSERT_GE(curve(i).Count(), 2);
            EXPECT_NEAR(curve(i).Point(curve(i).Count() - 1).y(), c.percent[i], 1e-9) << i;
            // A full scale of 0 must still plot a finite value.
            EXPECT_TRUE(std::isfinite(curve(i).Point(curve(i).Count() - 1).y()));
        }
        // Each case stops, so the next case's OnStart begins a new recording.
        page->OnStop();
    }
    // Between two re-resolutions the values move and the full scale stays.
    show("P01.02", "50.00");
    page->OnTimer(TIMER_MON_RESOLVE);
    show("P01.14", "10.00");
    // The full scale of 50 comes from the last resolve, so the new value alone gives 10 / 50 = 20
    // %.
    page->UpdateChannelValues();
    EXPECT_NEAR(page->m_dChanPercent[0], 20, 1e-9);
}

TEST_F(MonitorTest, TheTimeAxisCountsRecordingTimeAcrossStopStartAndClear)
{
    page->now = 1000;
    // With the clock at 1000, Start's point lands at x = 0: time is counted from Start, not from
    // the clock's zero.
    page->OnStart();
    EXPECT_TRUE(page->IsRecording());
    EXPECT_TRUE(engine->IsMonitorOn());
    EXPECT_FALSE(page->m_btnStart->isEnabled());
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(curve(i).Count(), 1);
        EXPECT_EQ(curve(i).Point(0).x(), 0);
    }
    EXPECT_EQ(bottom().GetMinimum(), 0);
    EXPECT_EQ(bottom().GetMaximum(), 10);
    EXPECT_EQ(bottom().GetIncrement(), 1);

    plotAt(1000 + 9500);
    EXPECT_EQ(bottom().GetMinimum(), 0);  // the window slides only once 10 s are recorded
    // Once 12.3 s are recorded, the 10 s window trails the newest point: 12.3 − 10 = 2.3.
    plotAt(1000 + 12300);
    EXPECT_DOUBLE_EQ(curve(0).Point(curve(0).Count() - 1).x(), 12.3);
    EXPECT_DOUBLE_EQ(bottom().GetMinimum(), 2.3);
    EXPECT_DOUBLE_EQ(bottom().GetMaximum(), 12.3);

    page->OnStop();
    EXPECT_FALSE(page->IsRecording());
    // The 12300 ms recorded so far are kept as the base for the next Start.
    EXPECT_EQ(page->m_nElapsedBase, 12300);
    // The engine leaves the channel reads at the end of its cycle, so it reports stopping rather
    // than off.
    EXPECT_TRUE(engine->IsMonitorStopping());
    EXPECT_TRUE(page->m_btnStart->isEnabled());
    EXPECT_FALSE(page->m_btnStop->isEnabled());

    // Start again much later: recording time goes on from 12.3 s, and Start
    // adds its point at time 0.
    page->now = 50000;
    page->OnStart();
    EXPECT_FALSE(engine->IsMonitorStopping());
    const long before = curve(0).Count();
    EXPECT_EQ(curve(0).Point(0).x(), 0);
    // The 37.7 s gap while stopped does not count: 51000 − 50000 = 1000 ms plus the 12300 base
    // gives 13.3 s.
    plotAt(51000);
    ASSERT_EQ(curve(0).Count(), before + 1);
    EXPECT_DOUBLE_EQ(curve(0).Point(before).x(), 13.3);
    // The x values never go back across the restart.
    for (long k = 1; k < curve(0).Count(); ++k)
        EXPECT_LE(curve(0).Point(k - 1).x(), curve(0).Point(k).x());

    // Clear while recording: empty curves, the next points from time 0.
    page->OnClear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve(i).Count(), 0);
    // Clear at clock 51000 restarts time, so a sample at 51500 sits at 0.5 s and the window is
    // back at 0.
    plotAt(51500);
    EXPECT_DOUBLE_EQ(curve(3).Point(0).x(), 0.5);
    EXPECT_EQ(bottom().GetMinimum(), 0);
}

TEST_F(MonitorTest, AStopBeforeAnyStartLeavesNothingPending)
{
    // A Stop with nothing running must not leave the engine stopping. The Start that follows then
    // hands the engine the default registers and their table indexes.
    page->OnStop();
    EXPECT_FALSE(engine->IsMonitorStopping());
    page->OnStart();
    EXPECT_TRUE(engine->IsMonitorOn());
    EXPECT_FALSE(engine->IsMonitorStopping());
    EXPECT_EQ(EngineProbe::MonitorRegister(*engine, 0), 114);
    EXPECT_EQ(EngineProbe::MonitorRegister(*engine, 3), 514);
    // Channel 1 is handed over as the table index of register 511, not as the register number.
    EXPECT_EQ(EngineProbe::MonitorSeq(*engine, 1), RegisterToIndex(tables(), 511));
}

TEST_F(MonitorTest, SpanControlsKeepTheSpanBetweenATenthAndTenSeconds)
{
    page->OnStart();
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* span;
        int slider;
        const char* box;  // "" for none
    };
    // The text is typed key by key so that the edit's input rules and change handling see it,
    // which setText would skip.
    auto typeSpan = [this](const char* text) {
        page->m_editSpan->selectAll();
        QTest::keyClick(page->m_editSpan, Qt::Key_Backspace);
        QTest::keyClicks(page->m_editSpan, QString::fromLatin1(text));
    };
    QToolButton* up = page->m_spinSpan->UpButton();
    QToolButton* down = page->m_spinSpan->DownButton();
    // The steps run in order, each from the span the one before left. From 1.0, down gives 0.9
    // with the slider at 0; slider 7 shows "7"; slider 0 is held at the 0.1 minimum; typing 12 is
    // held at 10.0 with a max box.
    const Step steps[] = {
        {"down from 1.0", [&] { QTest::mouseClick(down, Qt::LeftButton); }, "0.9", 0, ""},
        {"slider at 7", [&] { page->m_slider->setValue(7); }, "7", 7, ""},
        {"slider at 0", [&] { page->m_slider->setValue(0); }, "0.1", 0, ""},
        {"down at 0.1", [&] { QTest::mouseClick(down, Qt::LeftButton); }, "0.1", 0, "min"},
        {"typed 9.9", [&] { typeSpan("9.9"); }, "9.9", 9, ""},
        {"up to 10.0", [&] { QTest::mouseClick(up, Qt::LeftButton); }, "10.0", 10, ""},
        {"up at 10.0", [&] { QTest::mouseClick(up, Qt::LeftButton); }, "10.0", 10, "max"},
        {"typed 12", [&] { typeSpan("12"); }, "10.0", 10, "max"},
        {"typed 2.5", [&] { typeSpan("2.5"); }, "2.5", 2, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Clears the recorded boxes, so each step counts only its own.
        shell->ui.clear();
        s.act();
        EXPECT_EQ(page->m_editSpan->text(), QString::fromLatin1(s.span));
        EXPECT_EQ(page->m_slider->value(), s.slider);
        const double span = crt::atof(QString::fromLatin1(s.span));
        EXPECT_DOUBLE_EQ(bottom().GetIncrement(), span);
        // The window is ten spans wide, so 2.5 gives a 25 s window.
        EXPECT_DOUBLE_EQ(bottom().GetMaximum() - bottom().GetMinimum(), 10 * span);
        const QString box = QString::fromLatin1(s.box);
        if (box.isEmpty()) {
            EXPECT_TRUE(boxTexts().isEmpty());
        } else {
            ASSERT_EQ(boxTexts().size(), 1);
            // The box text is the limit message followed by the limit itself.
            EXPECT_EQ(boxTexts()[0], box == QLatin1String("min") ? app().m_strMsgMinIs + QStringLiteral("0.1")
                                                                  : app().m_strMsgMaxIs + QStringLiteral("10.0"));
            EXPECT_EQ(shell->ui.boxes()[0].caption, app().m_strCapInfo);
        }
    }
    // A span of 0 is taken as typed: the window stays, the step is 0.
    const double lo = bottom().GetMinimum();
    // The minimum is taken first so that, with a step of 0, a sample 60 s later shows the window
    // has not slid.
    typeSpan("0");
    EXPECT_EQ(page->m_editSpan->text(), QStringLiteral("0"));
    EXPECT_EQ(bottom().GetIncrement(), 0);
    plotAt(page->now + 60000);
    EXPECT_EQ(bottom().GetMinimum(), lo);
    // Letters and a second point cannot be typed.
    typeSpan("1a.5.");
    EXPECT_EQ(page->m_editSpan->text(), QStringLiteral("1.5"));
}

TEST_F(MonitorTest, AnArrowHeldAtTheSpanLimitShowsOneBox)
{
    struct Held
    {
        const char* span;
        QToolButton* arrow;
        QString box;
    };
    // Each arrow is held with the span already at its limit.
    for (const Held& h : {Held{"10.0", page->m_spinSpan->UpButton(), app().m_strMsgMaxIs + QStringLiteral("10.0")},
                          Held{"0.1", page->m_spinSpan->DownButton(), app().m_strMsgMinIs + QStringLiteral("0.1")}}) {
        SCOPED_TRACE(h.span);
        page->m_editSpan->setText(QString::fromLatin1(h.span));
        // Holding the arrow shows exactly one box. Afterwards the span is unchanged and the arrow
        // no longer down.
        const QList<RecordedBox> boxes = HoldArrow(h.arrow, shell->ui);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, h.box);
        EXPECT_EQ(page->m_editSpan->text(), QString::fromLatin1(h.span));
        EXPECT_FALSE(h.arrow->isDown());
    }
}

TEST_F(MonitorTest, UntickedCurvesHideAndTickedOnesComeBackInTheirColour)
{
    page->OnStart();
    page->m_list->item(1, 0)->setCheckState(Qt::Unchecked);
    // The flag clears as soon as the tick changes, but the curve is hidden only at the next
    // sample.
    EXPECT_EQ(page->m_bCurveVisible[1], 0);
    EXPECT_TRUE(curve(1).GetActive());  // at the next sample
    plotAt(page->now + 100);
    EXPECT_FALSE(curve(1).GetActive());
    EXPECT_TRUE(curve(0).GetActive());
    // A hidden curve goes on recording.
    const long n = curve(1).Count();
    plotAt(page->now + 100);
    // While hidden, the curve still gains one point per sample.
    EXPECT_EQ(curve(1).Count(), n + 1);
    page->m_list->item(1, 0)->setCheckState(Qt::Checked);
    plotAt(page->now + 100);
    EXPECT_TRUE(curve(1).GetActive());
    // Ticked again, the curve gets its stored colour back.
    EXPECT_EQ(curve(1).GetColor(), page->m_crCurve[1]);
}

TEST_F(MonitorTest, EachColourSwatchShowsItsChannelNumber)
{
    // Where the swatch's text begins, from the left edge of its field: the
    // caret's place less the width of the text before it.
    auto textStart = [](QLineEdit* swatch) {
        swatch->grab();  // laid out and scrolled as when it is drawn
        const QRect caret = swatch->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The caret's x less the width of the text before it is where the text starts; a negative
        // value means it has scrolled off to the left.
        return caret.center().x() -
               swatch->fontMetrics().horizontalAdvance(swatch->text().left(swatch->cursorPosition()));
    };
    // 0 keeps the starting size, and 700 makes the swatches narrow.
    for (int width : {0, 1400, 700}) {
        if (width) {
            frame()->resize(width, 700);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < MONITOR_SLOTS; ++i) {
            QLineEdit* swatch = page->m_editSwatch[i];
            SCOPED_TRACE(width);
            EXPECT_TRUE(swatch->text().startsWith(QString::number(i + 1) + QLatin1Char('-'))) << i;
            // The number is in view, not scrolled off to the left.
            EXPECT_GE(textStart(swatch), 0) << i;
            // The channel number must fit within the field's width.
            EXPECT_LT(swatch->fontMetrics().horizontalAdvance(QString::number(i + 1)), swatch->width()) << i;
        }
    }
}

TEST_F(MonitorTest, ACurveTakesTheColourChosenForIt)
{
    page->OnStart();
    WhenDialogShows<QColorDialog>([](QColorDialog* dlg) {
        // The dialog opens on the channel's present colour, which is black for channel 2 by
        // default.
        EXPECT_EQ(dlg->currentColor(), QColor(Qt::black));
        dlg->setCurrentColor(QColor(10, 20, 30));
        dlg->accept();
    });
    QTest::mouseClick(page->m_btnColor[2], Qt::LeftButton);
    EXPECT_EQ(page->m_crCurve[2], QColor(10, 20, 30));
    EXPECT_EQ(page->m_editSwatch[2]->palette().color(QPalette::Text), QColor(10, 20, 30));
    // The plotted curve takes the new colour only at the next sample.
    plotAt(page->now + 100);
    EXPECT_EQ(curve(2).GetColor(), QColor(10, 20, 30));

    // Cancel leaves the colour.
    WhenDialogShows<QColorDialog>([](QColorDialog* dlg) {
        dlg->setCurrentColor(QColor(200, 200, 200));
        dlg->reject();
    });
    // A rejected dialog leaves both the stored colour and the swatch as they were.
    QTest::mouseClick(page->m_btnColor[2], Qt::LeftButton);
    EXPECT_EQ(page->m_crCurve[2], QColor(10, 20, 30));
}

TEST_F(MonitorTest, ClosingThePageEndsTheChannelReads)
{
    page->OnStart();
    ASSERT_TRUE(engine->IsMonitorOn());
    // Closing turns the engine's channel reads off at once, not just stopping, and clears the
    // app's monitor pointer.
    app().m_pPageTree->ClosePage(PAGE_MONITOR);
    EXPECT_FALSE(engine->IsMonitorOn());
    EXPECT_EQ(app().m_pMonitorView, nullptr);
}

TEST_F(MonitorTest, TheControlPanelAndTheMonitorKeepTheirOwnSlots)
{
    page->OnStart();
    // Opening the control panel moves the slot target to it.
    CFormViewControl* control = openControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(app().m_nSlotTarget, SLOT_TARGET_CONTROL);
    // The monitor's refresh fills the monitor's channels only.
    const QString controlName = control->m_strSlotName[0];
    // The monitor's resolve fills only its own channel fields: the control's slot name and the
    // slot target stay as they were.
    page->OnTimer(TIMER_MON_RESOLVE);
    EXPECT_EQ(control->m_strSlotName[0], controlName);
    EXPECT_EQ(page->m_strChanName[0], ParamCell(tables().allParamsN(), RegisterToIndex(tables(), 114), PCOL_NAME));
    EXPECT_EQ(app().m_nSlotTarget, SLOT_TARGET_CONTROL);
    EXPECT_EQ(page->m_strChanCode[0], QStringLiteral("P01.14"));
}

TEST_F(MonitorTest, AChannelTakesTheParameterChosenForItAndTheEngineReadsIt)
{
    page->OnStart();
    WhenDialogShows<CDlgSelectParamnum>([](CDlgSelectParamnum* dlg) {
        ClickParameter(dlg, 5, 12);  // P05.13, DC voltage
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(page->m_btnChoose[0], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->m_strChanCode[0] == QLatin1String("P05.13"); }));
    EXPECT_EQ(page->m_nSelChannel, 0);
    EXPECT_EQ(page->m_list->GetItemText(0, 1), QStringLiteral("P05.13"));
    EXPECT_EQ(page->m_list->GetItemText(0, 3), QStringLiteral("DC voltage"));
    // The sequence is kept as text holding the table index of register 513.
    EXPECT_EQ(page->m_strChanSeq[0], QString::number(RegisterToIndex(tables(), 513)));
    // The engine reads the new channel from the next hand-over on.
    page->OnTimer(TIMER_MON_POLL);
    EXPECT_EQ(EngineProbe::MonitorRegister(*engine, 0), 513);
    // The two-second refresh keeps the choice.
    page->OnTimer(TIMER_MON_RESOLVE);
    EXPECT_EQ(page->m_list->GetItemText(0, 3), QStringLiteral("DC voltage"));
}
