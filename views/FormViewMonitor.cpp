/*
 * Builds and runs the four-channel waveform monitor page: a chart of curves against time, a side
 * column with the time-span controls and Start, Stop and Clear, and a channel list. Each list row
 * carries a parameter picker, a colour button and a colour swatch placed over its cells.
 * OnInitialUpdate must run once before any recording, since it fills the list, creates the row
 * controls and resolves the channels. Start arms four timers on m_timers that hand the channels to
 * the engine, sample m_dChanPercent into the chart, refresh the value column and resolve the
 * channels again; Stop kills them. The span text m_strXSpan is the one shared setting: the edit,
 * spin button and slider all write it, and Span() parses it wherever the time axis is scaled.
 */
#include "views/FormViewMonitor.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "engine/CatalogueModel.h"
#include "platform/ChartControl.h"
#include "platform/Crt.h"
#include "platform/DialogUnits.h"
#include "views/DlgSelectParamnum.h"
#include "views/FormParts.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "shell/MyCtrlList.h"
#include "views/SpinButton.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"


namespace {

// Widths of the channel list's columns; the picker, colour button and
// swatch are placed by the first three.
constexpr int CHANNEL_COLUMN_WIDTHS[6] = {100, 100, 100, 320, 320, 250};

} // namespace

CFormViewMonitor::CFormViewMonitor(CPageDoc* document, const ViewContext& context, QWidget* parent)
    : CView(document, parent)
    , m_context(context)
{
    // The clock starts before BuildForm, so TickCount is valid from the first call. The four
    // default codes and numbered placeholder texts fill the channels until ResolveChannels
    // replaces them in OnInitialUpdate.
    m_clock.start();
    m_strChanCode = {QStringLiteral("P01.14"), QStringLiteral("P05.11"), QStringLiteral("P05.13"),
                     QStringLiteral("P05.14")};
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        m_strChanValue[i] = QStringLiteral("实际值%1").arg(i + 1);
        m_strChanName[i] = QStringLiteral("说明%1").arg(i + 1);
        m_strChanRange[i] = QStringLiteral("范围%1").arg(i + 1);
    }
    BuildForm();
    // Every timer id from m_timers arrives at OnTimer, which dispatches on it; only OnStart arms
    // the timers.
    connect(&m_timers, &TimerSet::timeout, this, &CFormViewMonitor::OnTimer);
}

CFormViewMonitor::~CFormViewMonitor()
{
    // Timers are disconnected first, so no OnTimer call reaches the page while it is being torn
    // down.
    m_timers.disconnect(this);
    // The engine goes back to plain polling; a series of channel reads in
    // progress is finished first.
    m_context.engine.EndMonitor();
}

quint32 CFormViewMonitor::TickCount() const
{
    // The elapsed count is cut to 32 bits; PlotSamples subtracts two such counts in unsigned
    // arithmetic, so the difference stays right even across a wrap of the 32-bit value.
    return static_cast<quint32>(m_clock.elapsed());
}

// ---------------------------------------------------------------- form

void CFormViewMonitor::BuildForm()
{
    m_form = FormParts::BuildScrollingForm(this, QStringLiteral("monitorForm"), &m_scroll);
    const DialogUnits du(m_form);

    // The chart takes the room the page has; the wave settings stand right
    // of it, the channel list below.
    m_chart = new CChartControl(m_form);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setMinimumSize(du.px(300), du.py(180));
    // The chart's design state.
    m_chart->SetBackWallColor(Qt::black);
    m_chart->SetTitle(QStringLiteral("四通道示波器/Four channel oscilloscope"));
    m_chart->GetAxes().GetBottom().SetTitle(QStringLiteral("时间/Time(S)"));
    m_chart->GetAxes().GetLeft().SetTitle(QStringLiteral("百分比/Percentage(%)"));
    m_chart->SetLegendVisible(false);
    // Series i gets design[i] here; OnStart and each plot tick later recolour every visible series
    // with m_crCurve[i].
    const QColor design[4] = {Qt::red, Qt::green, Qt::yellow, Qt::blue};
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        m_chart->Series(i).SetTitle(QStringLiteral("Series%1").arg(i));
        m_chart->Series(i).SetColor(design[i]);
    }

    // The settings column: the wave settings take the height the buttons
    // leave. Inside the span box the controls keep the template's places, in
    // its dialog units from the box's top-left corner (531, 26).
    auto* side = new QWidget(m_form);
    side->setFixedWidth(du.px(76));
    m_grpWave = new QGroupBox(side);
    m_grpWave->setAlignment(Qt::AlignHCenter);
    m_grpSpan = new QGroupBox(m_grpWave);
    m_grpSpan->setFixedSize(du.px(67), du.py(51));
    // Converts template coordinates into places inside the span box: the slider's (535, 38)
    // becomes (4, 12) dialog units from the box's corner, and du.rect turns that into pixels.
    auto at = [&du](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(du.rect(x - 531, y - 26, width, height));
    };
    m_slider = new QSlider(Qt::Horizontal, m_grpSpan);
    m_slider->setObjectName(QStringLiteral("span"));
    at(m_slider, 535, 38, 61, 15);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_editSpan = new QLineEdit(m_grpSpan);
    m_editSpan->setObjectName(QStringLiteral("spanEdit"));
    at(m_editSpan, 539, 54, 44, 14);
    // The pattern admits digits with at most one decimal point and no sign; eventFilter also
    // screens key presses on this edit.
    m_editSpan->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), m_editSpan));
    m_spinSpan = new CSpinButton(m_grpSpan);
    at(m_spinSpan, 585, 53, 10, 14);
    auto* wave = new QVBoxLayout(m_grpWave);
    wave->setContentsMargins(du.px(2), du.py(12), du.px(1), du.py(4));
    wave->addWidget(m_grpSpan);
    wave->addStretch(1);
    m_btnStart = new QPushButton(side);
    m_btnStart->setObjectName(QStringLiteral("start"));
    m_btnStop = new QPushButton(side);
    m_btnStop->setObjectName(QStringLiteral("stop"));
    m_btnClear = new QPushButton(side);
    m_btnClear->setObjectName(QStringLiteral("clear"));
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(du.px(2), 0, du.px(2), 0);
    column->setSpacing(du.py(3));
    // Stretch 1 gives the wave box the leftover height, while each button keeps a fixed 14 dialog
    // units.
    column->addWidget(m_grpWave, 1);
    column->addSpacing(du.py(9));
    for (QPushButton* b : {m_btnStart, m_btnStop, m_btnClear}) {
        b->setFixedHeight(du.py(14));
        column->addWidget(b);
    }

    m_list = new CMyCtrlList(m_form);
    m_list->setObjectName(QStringLiteral("channelList"));
    m_list->setMinimumWidth(du.px(400));
    // The columns follow the room the list has.
    m_list->viewport()->installEventFilter(this);

    // The chart sits top-left, the settings column right of it, and the list spans both columns
    // below. Row 0 and column 0 stretch, so the chart grows with the page while the list keeps its
    // fixed height.
    auto* grid = new QGridLayout(m_form);
    grid->setContentsMargins(du.px(2), du.py(4), du.px(2), du.py(4));
    grid->addWidget(m_chart, 0, 0);
    grid->addWidget(side, 0, 1);
    grid->addWidget(m_list, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    connect(m_btnStart, &QPushButton::clicked, this, &CFormViewMonitor::OnStart);
    connect(m_btnStop, &QPushButton::clicked, this, &CFormViewMonitor::OnStop);
    connect(m_btnClear, &QPushButton::clicked, this, &CFormViewMonitor::OnClear);
    connect(m_spinSpan, &CSpinButton::DeltaPos, this, &CFormViewMonitor::OnDeltaposSpinSpan);
    // textEdited fires only for the user's own typing, not for setText in UpdateData, so writing
    // the span back into the edit does not re-enter OnChangeEditSpan.
    connect(m_editSpan, &QLineEdit::textEdited, this, &CFormViewMonitor::OnChangeEditSpan);
    // valueChanged also fires on a programmatic setValue, which is why the other span handlers
    // move the slider under a QSignalBlocker.
    connect(m_slider, &QSlider::valueChanged, this, &CFormViewMonitor::OnHScroll);
    connect(m_list, &QTableWidget::itemChanged, this, &CFormViewMonitor::OnItemchangedList);
    connect(m_chart, &CChartControl::AxisChangedByUser, this, &CFormViewMonitor::OnChartEvent27);
    m_editSpan->installEventFilter(this);
}

void CFormViewMonitor::InitChannelList()
{
    const UiTextTable& t = m_context.Texts();
    // While this flag is set, OnItemchangedList ignores item changes, so creating items and
    // setting check boxes here leaves m_bCurveVisible alone.
    m_bFillingList = true;
    const int rowHeight = FormParts::SetUpFixedList(
        m_list,
        {t.m_strColumn[6], t.m_strColumn[0], t.m_strColumn[7], t.m_strColumn[1], t.m_strColumn[8], t.m_strColumn[3]},
        MONITOR_SLOTS);
    const QHeaderView* header = m_list->horizontalHeader();
    // Header, four rows, both frame edges and two spare pixels: the list is just tall enough to
    // show every row without scrolling.
    m_list->setFixedHeight(header->sizeHint().height() + MONITOR_SLOTS * rowHeight + 2 * m_list->frameWidth() + 2);
    FitChannelColumns();
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        m_list->SetItemText(i, 0, crt::format("%d", i + 1));
        QTableWidgetItem* item = m_list->item(i, 0);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every row starts checked, matching the all-visible start of m_bCurveVisible.
        item->setCheckState(Qt::Checked);
        m_list->SetItemText(i, 3, QStringLiteral("说明%1").arg(i + 1));
        m_list->SetItemText(i, 4, QStringLiteral("范围%1").arg(i + 1));
        m_list->SetItemText(i, 5, QStringLiteral("实际值%1").arg(i + 1));
    }
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        m_list->SetItemText(i, 1, m_strChanCode[i]);
        // Column 2 stays blank, because the colour button and the swatch are placed over it later.
        m_list->SetItemText(i, 2, QString());
    }
    m_bFillingList = false;
}

void CFormViewMonitor::FitChannelColumns()
{
    // The first three columns keep their widths; name, range and value
    // share what the list has left in their proportions, so the value
    // column is always in view.
    const int room = m_list->viewport()->width() - 300;
    const int rest = CHANNEL_COLUMN_WIDTHS[3] + CHANNEL_COLUMN_WIDTHS[4] + CHANNEL_COLUMN_WIDTHS[5];
    for (int c = 0; c < 6; ++c) {
        const int w = c < 3 || room >= rest ? CHANNEL_COLUMN_WIDTHS[c]
                                            : qMax(60, CHANNEL_COLUMN_WIDTHS[c] * room / rest);
        m_list->setColumnWidth(c, w);
    }
}

void CFormViewMonitor::CreateChannelControls()
{
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        // Parented to the list's viewport, the row controls move with the cells rather than with
        // the page; NoFocus keeps keyboard focus on the list.
        m_btnChoose[i] = new QPushButton(QStringLiteral("..."), m_list->viewport());
        m_btnChoose[i]->setObjectName(QStringLiteral("choose%1").arg(i));
        m_btnColor[i] = new QPushButton(QStringLiteral("..."), m_list->viewport());
        m_btnColor[i]->setObjectName(QStringLiteral("color%1").arg(i));
        for (QPushButton* b : {m_btnChoose[i], m_btnColor[i]}) {
            b->setAutoDefault(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->show();
        }
        // The swatch is a read-only line whose text ShowSwatchColour draws in the curve's colour.
        m_editSwatch[i] = new QLineEdit(crt::format("%d", i + 1) + QStringLiteral("------------"), m_list->viewport());
        m_editSwatch[i]->setObjectName(QStringLiteral("swatch%1").arg(i));
        m_editSwatch[i]->setFrame(false);
        m_editSwatch[i]->setReadOnly(true);
        m_editSwatch[i]->setFocusPolicy(Qt::NoFocus);
        // The channel number shows first; the dashes run off the right end.
        m_editSwatch[i]->setCursorPosition(0);
        m_editSwatch[i]->show();
        ShowSwatchColour(i);
        connect(m_btnChoose[i], &QPushButton::clicked, this, [this, i] { OnBtnChannel(i); });
        connect(m_btnColor[i], &QPushButton::clicked, this, [this, i] { OnChooseColor(i); });
    }
    // Placement reads the column widths FitChannelColumns has just set, so the list must be
    // initialised before this runs.
    PlaceChannelControls();
}

void CFormViewMonitor::PlaceChannelControls()
{
    const int w0 = m_list->columnWidth(0);
    const int w1 = m_list->columnWidth(1);
    const int w2 = m_list->columnWidth(2);
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        // Each row's rectangle comes from its first cell, so the controls follow the rows' current
        // vertical position.
        const QRect row = m_list->visualRect(m_list->model()->index(i, 0));
        auto place = [&row](QWidget* w, int left, int right) {
            w->setGeometry(QRect(QPoint(left, row.top()), QPoint(right, row.bottom())).adjusted(1, 1, -1, -1));
        };
        // Example with all three column widths at 100: the picker spans 165 to 195, the colour
        // button 265 to 295 and the swatch 205 to 258, and place then shrinks each by one pixel on
        // every side.
        const int pick = w0 + 3 * w1 / 4 - 10;
        place(m_btnChoose[i], pick, pick + w1 / 4 + 5);
        const int colour = w0 + w1 + 3 * w1 / 4 - 10;
        place(m_btnColor[i], colour, colour + w2 / 4 + 5);
        const int swatch = w0 + w1 + 5;
        place(m_editSwatch[i], swatch, swatch + w2 / 2 + 3);
    }
}

void CFormViewMonitor::ShowSwatchColour(int curve)
{
    // Only the text colour carries the curve's colour; the background is set to white each time.
    QPalette pal = m_editSwatch[curve]->palette();
    pal.setColor(QPalette::Text, m_crCurve[curve]);
    pal.setColor(QPalette::Base, Qt::white);
    m_editSwatch[curve]->setPalette(pal);
    m_editSwatch[curve]->update();
}

// ---------------------------------------------------------------- start

void CFormViewMonitor::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // Pushes the default span text into the edit before anything reads it back.
    UpdateData(false);

    const UiTextTable& t = m_context.Texts();
    m_grpWave->setTitle(t.m_strMonitorText[0]);
    m_grpSpan->setTitle(t.m_strMonitorText[1]);
    m_btnStart->setText(t.m_strMonitorText[2]);
    m_btnStop->setText(t.m_strMonitorText[3]);
    m_btnClear->setText(t.m_strMonitorText[4]);

    CChartAxis& left = m_chart->GetAxes().GetLeft();
    left.SetAutomatic(false);
    // The percentage axis is fixed at -100 to 100; OnChartEvent27 restores these bounds whenever
    // the user moves the axis.
    left.SetMinMax(-100.0, 100.0);
    for (int i = 0; i < MONITOR_SLOTS; ++i)
        m_chart->Series(i).Clear();
    m_chart->GetAxes().GetBottom().SetMinMax(0, 10.0);

    InitChannelList();
    // The list is filled before the row controls are made, since their positions come from its
    // column widths and row rectangles.
    CreateChannelControls();

    {
        // Blocked so that setting the starting position does not run OnHScroll; position 1 matches
        // the default span of 1.0.
        const QSignalBlocker block(m_slider);
        m_slider->setRange(0, 10);
        m_slider->setValue(1);
    }

    // The application's slot target is set to the monitor here, and OnChannelPick sets it again
    // before each pick.
    m_context.App().m_nSlotTarget = SLOT_TARGET_MONITOR;
    ResolveChannels();
    RefreshChannelList();
}

void CFormViewMonitor::ResolveChannels()
{
    // Resolution draws on the value tables, the frame's high-speed flag and the engine's scale
    // indexes.
    m_channels.ResolveAll(m_context.tables, m_context.Frame().m_bHighSpeed, m_context.engine.ScaleIndexes());
}

// ---------------------------------------------------------------- refresh

void CFormViewMonitor::UpdateData(bool bSaveAndValidate)
{
    // true reads the edit into m_strXSpan; false writes it back only when the text differs, so an
    // unchanged edit keeps its cursor.
    if (bSaveAndValidate)
        m_strXSpan = m_editSpan->text();
    else if (m_editSpan->text() != m_strXSpan)
        m_editSpan->setText(m_strXSpan);
}

void CFormViewMonitor::UpdateChannelValues()
{
    // The page's channel lists are references bound to m_channels' members, so whatever Refresh
    // updates there is what the list and chart read.
    m_channels.Refresh(m_context.tables);
}

void CFormViewMonitor::RefreshChannelList()
{
    UpdateChannelValues();
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        m_list->SetItemText(i, 1, m_strChanCode[i]);
        m_list->SetItemText(i, 3, m_strChanName[i]);
        m_list->SetItemText(i, 4, m_strChanRange[i]);
        m_list->SetItemText(i, 5, m_strChanValue[i]);
    }
}

void CFormViewMonitor::OnTimer(int id)
{
    switch (id) {
    case TIMER_MON_PLOT:
        PlotSamples();
        break;
    case TIMER_MON_POLL:
        // Hands the channels over on every 100 ms tick; HandChannelsToEngine does nothing while
        // the engine's monitor is off.
        HandChannelsToEngine();
        UpdateData(false);
        break;
    case TIMER_MON_LIST:
        // Only the value column is rewritten on this tick; codes, names and ranges change on the
        // slower resolve tick or after a pick.
        UpdateTimeAxis();
        UpdateChannelValues();
        for (int i = 0; i < MONITOR_SLOTS; ++i)
            m_list->SetItemText(i, 5, m_strChanValue[i]);
        break;
    case TIMER_MON_RESOLVE:
        // Full scales that follow other parameters (maximum frequency, motor
        // current) stay current; the slot target is left as it is.
        ResolveChannels();
        RefreshChannelList();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- recording

bool CFormViewMonitor::IsRecording() const
{
    // The plot timer doubles as the recording flag: OnStart arms it and OnStop kills it.
    return m_timers.IsTimerRunning(TIMER_MON_PLOT);
}

void CFormViewMonitor::HandChannelsToEngine()
{
    CKorvexView& engine = m_context.engine;
    // Nothing is sent unless the engine's monitor mode is on, which OnStart turns on before
    // calling this.
    if (!engine.IsMonitorOn())
        return;
    for (int i = 0; i < MONITOR_SLOTS; ++i)
        engine.SetMonitorChannel(i, crt::atoi(m_strChanSeq[i]), CodeToRegister(m_strChanCode[i]));
}

void CFormViewMonitor::OnStart()
{
    // A Stop given earlier no longer applies to this recording.
    m_context.engine.StartMonitor();
    RefreshChannelList();
    // Each curve gets a point at x = 0 with its current percentage and colour before sampling
    // begins.
    for (int i = 0; i < MONITOR_SLOTS; ++i)
        m_chart->Series(i).AddXY(0, m_dChanPercent[i], QString(), m_crCurve[i]);
    ApplyCurveVisibility();
    // Sampling time counts from this tick; m_nElapsedBase adds the time kept from earlier
    // recordings since the last Clear.
    m_dwStartTick = TickCount();
    m_timers.SetTimer(TIMER_MON_PLOT, 100);
    m_timers.SetTimer(TIMER_MON_POLL, 100);
    m_timers.SetTimer(TIMER_MON_LIST, 100);
    m_timers.SetTimer(TIMER_MON_RESOLVE, 2000);
    UpdateTimeAxis();
    m_btnStart->setEnabled(false);
    m_btnStop->setEnabled(true);
    // The channels go to the engine at once instead of waiting for the first poll tick.
    HandChannelsToEngine();
}

void CFormViewMonitor::OnStop()
{
    const bool recording = IsRecording();
    // Keeps the elapsed time, so a later Start continues the time axis: if recording stopped at
    // 3200 ms, a sample taken 500 ms after the restart lands at x = 3.7 s.
    if (recording)
        m_nElapsedBase = m_nElapsedMs;
    m_timers.KillTimer(TIMER_MON_PLOT);
    m_timers.KillTimer(TIMER_MON_POLL);
    m_timers.KillTimer(TIMER_MON_LIST);
    m_timers.KillTimer(TIMER_MON_RESOLVE);
    m_btnStart->setEnabled(true);
    m_btnStop->setEnabled(false);
    // Only a recording has channel reads to end; a Stop before any Start
    // leaves nothing pending for the next one.
    if (recording)
        m_context.engine.StopMonitorAfterCycle();
}

void CFormViewMonitor::OnClear()
{
    for (int i = 0; i < MONITOR_SLOTS; ++i)
        m_chart->Series(i).Clear();
    // The time base is reset as well, so the next sample starts near x = 0 whether or not a
    // recording is running.
    m_nElapsedMs = 0;
    m_dwStartTick = TickCount();
    m_nElapsedBase = 0;
}

void CFormViewMonitor::PlotSamples()
{
    // Elapsed time is the ticks since Start plus the time kept from before.
    m_nElapsedMs = static_cast<int>(TickCount() - m_dwStartTick) + m_nElapsedBase;
    const double x = m_nElapsedMs / 1000.0;
    for (int i = 0; i < MONITOR_SLOTS; ++i)
        m_chart->Series(i).AddXY(x, m_dChanPercent[i], QString(), m_crCurve[i]);
    ApplyCurveVisibility();
    UpdateTimeAxis();
    m_chart->GetAxes().GetBottom().Scroll(Span(), true);
}

void CFormViewMonitor::ApplyCurveVisibility()
{
    for (int i = 0; i < MONITOR_SLOTS; ++i) {
        CChartSeries& s = m_chart->Series(i);
        // Hidden curves are made inactive; visible ones are also recoloured from m_crCurve, so a
        // colour from OnChooseColor reaches the chart at the next sample or Start.
        if (m_bCurveVisible[i] == 0) {
            s.SetActive(false);
        } else {
            s.SetActive(true);
            s.SetColor(m_crCurve[i]);
        }
    }
}

double CFormViewMonitor::Span() const
{
    // The span is parsed anew from m_strXSpan on each call, so the text is the single source for
    // every span control.
    return crt::atof(m_strXSpan);
}

void CFormViewMonitor::UpdateTimeAxis()
{
    CChartAxis& bottom = m_chart->GetAxes().GetBottom();
    const double span = Span();
    if (span > 0) {
        const double t = m_nElapsedMs / 1000.0;
        // The window is ten spans wide. Example with span 1.0: at t = 4.2 s the axis shows 0 to
        // 10; at t = 15.3 s it shows 5.3 to 15.3, keeping the newest sample at the right edge.
        if (10 * span > t)
            bottom.SetMinMax(0, 10 * span);
        else
            bottom.SetMinMax(t - 10 * span, t);
    }
    // The grid step equals the span, which gives ten divisions; it is set even when the span is
    // not positive and the bounds were left as they were.
    bottom.SetIncrement(span);
}

// ---------------------------------------------------------------- span

void CFormViewMonitor::OnDeltaposSpinSpan(int delta)
{
    UpdateData(true);
    double span = Span();
    const UiTextTable& t = m_context.Texts();
    // A positive delta shrinks the span and a negative one widens it, in steps of 0.1, so 1.0
    // becomes 0.9 or 1.1. At the 0.1 or 10.0 limit the value is clamped, the spin button released
    // and a message shown.
    if (delta > 0) {
        if (span > 0.1) {
            span -= 0.1;
        } else {
            span = 0.1;
            m_spinSpan->Release();
            ShowMessageBox(t.m_strMsgMinIs + QStringLiteral("0.1"), t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        }
    } else if (delta < 0) {
        if (span < 10.0) {
            span += 0.1;
        } else {
            span = 10.0;
            m_spinSpan->Release();
            ShowMessageBox(t.m_strMsgMaxIs + QStringLiteral("10.0"), t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        }
    }
    // The result is stored with one decimal. The slider then follows it, truncated to a whole
    // number (2.7 sets position 2), with its signals blocked so OnHScroll does not overwrite the
    // text.
    m_strXSpan = crt::format("%.1f", span);
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(static_cast<int>(Span()));
    }
    UpdateData(false);
    UpdateTimeAxis();
}

void CFormViewMonitor::OnChangeEditSpan()
{
    UpdateData(true);
    const UiTextTable& t = m_context.Texts();
    const double span = Span();
    // A value below 0 or above 10 is replaced by the nearest limit and the user is told; a value
    // in range stays as typed.
    if (span < 0) {
        m_strXSpan = QStringLiteral("0.1");
        ShowMessageBox(t.m_strMsgMinIs + QStringLiteral("0.1"), t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    } else if (span > 10) {
        m_strXSpan = QStringLiteral("10.0");
        ShowMessageBox(t.m_strMsgMaxIs + QStringLiteral("10.0"), t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    }
    UpdateData(false);
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(static_cast<int>(Span()));
    }
    UpdateTimeAxis();
}

void CFormViewMonitor::OnHScroll()
{
    UpdateData(true);
    const int pos = m_slider->value();
    // Slider positions map to whole spans, except position 0, which gives the 0.1 minimum instead
    // of a zero span.
    m_strXSpan = pos == 0 ? QStringLiteral("0.1") : crt::format("%d", pos);
    UpdateData(false);
    UpdateTimeAxis();
}

// ---------------------------------------------------------------- curves

void CFormViewMonitor::OnItemchangedList(QTableWidgetItem* item)
{
    // Only changes in column 0 count, and none while InitChannelList is filling the rows.
    if (m_bFillingList || !item || item->column() != 0)
        return;
    const int i = item->row();
    if (i < 0 || i >= MONITOR_SLOTS)
        return;
    const BOOL visible = item->checkState() == Qt::Checked ? 1 : 0;
    // An unchanged state returns early; a new state reaches the chart through
    // ApplyCurveVisibility, which runs at Start and on each plot tick.
    if (visible == m_bCurveVisible[i])
        return;
    m_bCurveVisible[i] = visible;
    update();
}

void CFormViewMonitor::OnChooseColor(int curve)
{
    if (curve < 0 || curve >= MONITOR_SLOTS)
        return;
    // The dialog always opens on black. Cancelling, or getting an invalid colour, keeps the old
    // colour, but the swatch is repainted either way.
    QColorDialog dlg(Qt::black, this);
    dlg.setObjectName(QStringLiteral("curveColour"));
    if (dlg.exec() == QDialog::Accepted && dlg.selectedColor().isValid())
        m_crCurve[curve] = dlg.selectedColor();
    ShowSwatchColour(curve);
}

void CFormViewMonitor::OnChartEvent27()
{
    // The percentage axis stays at -100 to 100 %.
    CChartAxis& left = m_chart->GetAxes().GetLeft();
    left.SetAutomatic(false);
    // Automatic scaling is switched off first, so the bounds set here are kept.
    left.SetMaximum(100.0);
    left.SetMinimum(-100.0);
}

// ---------------------------------------------------------------- channels

void CFormViewMonitor::OnBtnChannel(int channel)
{
    // The choice runs once the click has been handled.
    QMetaObject::invokeMethod(this, [this, channel] { OnChannelPick(channel); }, Qt::QueuedConnection);
}

void CFormViewMonitor::OnChannelPick(int channel)
{
    if (channel < 0 || channel >= MONITOR_SLOTS)
        return;
    m_nSelChannel = channel;
    m_context.App().m_nSlotTarget = SLOT_TARGET_MONITOR;
    // m_nSelChannel and the slot target are both set before the dialog opens.
    ChooseChannelParameter(channel);
}

void CFormViewMonitor::ChooseChannelParameter(int channel)
{
    m_nSelChannel = channel;
    // On OK the channel watches the chosen parameter; Cancel leaves it.
    const QString code = CDlgSelectParamnum::ChooseSlotParameter(m_context, m_channels, channel);
    // An empty code means the dialog was cancelled, so the channel and the list stay as they were.
    if (code.isEmpty())
        return;
    m_strPickedCode = code;
    UpdateData(false);
    // After a pick, the edit and every row of the channel list are refreshed from the current
    // strings.
    RefreshChannelList();
}

// ---------------------------------------------------------------- input filter

bool CFormViewMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // m_btnChoose[0] is null until CreateChannelControls has run, so resizes before then neither
    // fit the columns nor place controls. Returning false lets the viewport handle the resize as
    // usual.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && m_btnChoose[0]) {
        FitChannelColumns();
        PlaceChannelControls();
        return false;
    }
    // A true result swallows the key, so the edit never sees a refused character.
    if (watched == m_editSpan && event->type() == QEvent::KeyPress) {
        // Digits, one point and backspace.
        return FormParts::RefusesUnsignedDecimalKey(static_cast<QKeyEvent*>(event), m_editSpan->text());
    }
    return CView::eventFilter(watched, event);
}
