#include "views/FormViewControl.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>
#include <cmath>

#include "engine/CatalogueModel.h"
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

// The watched list's name column (2) takes what the number, code and value
// columns leave, but no less than this.
constexpr int SLOT_NAME_MIN_WIDTH = 40;
// The longest value a 16-bit register shows in any of its steps.
constexpr char SLOT_WIDEST_VALUE[] = "-32768.0";

// A whole number from a display text, as the drive's option values are.
int wholeNumber(const QString& text)
{
    return static_cast<int>(RoundTo6(crt::atof(text)));
}

// Text that reads as a number: an optional minus, digits with at most one
// point, and at least one digit.
bool isNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return number.match(text.trimmed()).hasMatch();
}

QPushButton* labelButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* stateEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setEnabled(false);
    return e;
}

} // namespace

CFormViewControl::CFormViewControl(CPageDoc* document, const ViewContext& context, QWidget* parent)
    : CView(document, parent)
    , m_slots(static_cast<int>(context.Profile().controlPanel.slotDefaults.size()), WatchedSlots::WITHOUT_FULL_SCALE)
    , m_context(context)
{
    Q_INIT_RESOURCE(full);
    const ControlPanelLayout& layout = m_context.Profile().controlPanel;
    m_nRelays = qBound(0, layout.nRelays, 2);
    for (int i = 0; i < SlotCount(); ++i) {
        m_strSlotCode[i] = layout.slotDefaults[i];
        m_strSlotName[i] = QStringLiteral("说明%1").arg(i + 1);
        m_strSlotValue[i] = QStringLiteral("实际值%1").arg(i + 1);
    }
    BuildForm();
    connect(&m_timers, &TimerSet::timeout, this, &CFormViewControl::OnTimer);
}

CFormViewControl::~CFormViewControl()
{
    EndJog();
    m_timers.disconnect(this);
}

// ---------------------------------------------------------------- form

void CFormViewControl::BuildForm()
{
    m_form = FormParts::BuildScrollingForm(this, QStringLiteral("controlForm"), &m_scroll);
    const DialogUnits du(m_form);

    // Three columns: terminals and console as wide as what they hold, the
    // drive state (the watched list) takes the rest of the width. The page
    // scrolls only when even the list's narrowest form does not fit.
    m_grpTerminal = new QGroupBox(m_form);
    m_grpConsole = new QGroupBox(m_form);
    m_grpState = new QGroupBox(m_form);
    // The three are as high as the page, up to the template's height, and
    // stand at its top.
    for (QGroupBox* g : {m_grpTerminal, m_grpConsole, m_grpState}) {
        g->setMaximumHeight(du.py(342));
        g->setSizePolicy(g == m_grpState ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    auto* columns = new QHBoxLayout(m_form);
    columns->setAlignment(Qt::AlignTop);
    columns->setContentsMargins(du.px(4), du.py(7), du.px(4), du.py(7));
    columns->setSpacing(du.px(4));
    columns->addWidget(m_grpTerminal);
    columns->addWidget(m_grpConsole);
    columns->addWidget(m_grpState, 1);
    // The terminal column is drawn in forest green, the console in blue.
    m_grpTerminal->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid rgb(34,139,34); margin-top: 1ex; }"
        "QGroupBox::title { color: rgb(34,139,34); subcontrol-origin: margin; left: 8px; }"));
    m_grpConsole->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid rgb(0,0,255); margin-top: 1ex; }"
        "QGroupBox::title { color: rgb(0,0,255); subcontrol-origin: margin; left: 8px; }"));

    // Sizes in the template's dialog units.
    auto sized = [&du](QWidget* w, int width, int height) {
        w->setFixedSize(du.px(width), du.py(height));
        return w;
    };
    QWidget* term = m_grpTerminal;
    QWidget* cons = m_grpConsole;

    // Terminal column: the relays with their lamps, then the terminals,
    // spread over the column's height (each row grows, its controls stay
    // in its middle). Three narrow columns: the names, the lamps or the
    // leaders, the states; the watched list beside gets the width spared.
    const Qt::Alignment middle = Qt::AlignVCenter;
    auto* terminals = new QGridLayout(term);
    terminals->setContentsMargins(du.px(4), du.py(14), du.px(4), du.py(6));
    terminals->setHorizontalSpacing(du.px(3));
    // Relay r has the contacts RL(2r+1) and RL(2r+2), one above the other;
    // its lamp and its state stand beside the two.
    const QList<QString>& terminalNames = m_context.Profile().controlPanel.terminals;
    for (int r = 0; r < m_nRelays; ++r) {
        const int top = 2 * r;
        terminals->addWidget(sized(labelButton(QStringLiteral("RL%1").arg(2 * r + 1), term), 20, 12), top, 0, middle);
        terminals->addWidget(sized(labelButton(QStringLiteral("RL%1").arg(2 * r + 2), term), 20, 12), top + 1, 0,
                             middle);
        QLabel* lamp = new QLabel(term);
        sized(lamp, 18, 18);
        lamp->setAlignment(Qt::AlignCenter);
        (r == 0 ? m_iconRelay1 : m_iconRelay2) = lamp;
        terminals->addWidget(lamp, top, 1, 2, 1, Qt::AlignCenter);
        m_editRelay.append(stateEdit(term));
        terminals->addWidget(sized(m_editRelay[r], 32, 14), top, 2, 2, 1, middle);
    }
    const int gap = 2 * m_nRelays;  // a gap row between the relays and the terminals
    terminals->setRowMinimumHeight(gap, du.py(8));
    for (int k = 0; k < terminalNames.size(); ++k) {
        const int row = gap + 1 + k;
        terminals->addWidget(sized(labelButton(terminalNames[k], term), 24, 12), row, 0, middle);
        terminals->addWidget(new QLabel(QStringLiteral("-------"), term), row, 1, Qt::AlignCenter);
        m_editTerminal.append(stateEdit(term));
        m_strTerminal.append(QString());
        terminals->addWidget(sized(m_editTerminal[k], 32, 14), row, 2, middle);
    }
    // The two contacts of a relay stay together; the terminals spread.
    for (int row = 0; row <= gap + terminalNames.size(); ++row)
        terminals->setRowStretch(row, row <= gap ? 0 : 1);

    // Console: Enable and Disable, the frequencies and the fault, then the
    // drive buttons in two rows.
    auto* console = new QVBoxLayout(cons);
    console->setContentsMargins(du.px(6), du.py(14), du.px(6), du.py(6));
    m_btnEnable = new QPushButton(cons);
    auto* connector = new QLabel(cons);
    connector->setAlignment(Qt::AlignCenter);
    connector->setPixmap(QIcon(QStringLiteral(":/icon/279")).pixmap(QSize(32, 32)));
    m_btnDisable = new QPushButton(cons);
    auto* enableRow = new QHBoxLayout;
    enableRow->addWidget(m_btnEnable);
    enableRow->addStretch(1);
    enableRow->addWidget(connector);
    enableRow->addStretch(1);
    enableRow->addWidget(m_btnDisable);
    console->addLayout(enableRow);
    console->addStretch(2);

    auto* values = new QGridLayout;
    values->setHorizontalSpacing(du.px(4));
    values->setVerticalSpacing(du.py(10));
    m_lblOutFreq = new QLabel(cons);
    m_editOutFreq = stateEdit(cons);
    m_lblSetFreq = new QLabel(cons);
    m_editSetFreq = new QLineEdit(cons);
    m_editSetFreq->setObjectName(QStringLiteral("setFreq"));
    // Pasted text is held to the form of a number too.
    m_editSetFreq->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), m_editSetFreq));
    m_spinFreq = new CSpinButton(cons);
    m_lblFaultLamp = new QLabel(cons);
    m_iconFault = new QLabel(cons);
    m_iconFault->setAlignment(Qt::AlignCenter);
    m_lblFaultCode = new QLabel(cons);
    m_editFaultCode = stateEdit(cons);
    values->addWidget(m_lblOutFreq, 0, 0);
    values->addWidget(sized(m_editOutFreq, 50, 14), 0, 1);
    values->addWidget(m_lblSetFreq, 1, 0);
    values->addWidget(sized(m_editSetFreq, 50, 14), 1, 1);
    values->addWidget(sized(m_spinFreq, 10, 14), 1, 2);
    values->addWidget(m_lblFaultLamp, 2, 0);
    values->addWidget(sized(m_iconFault, 22, 22), 2, 1, Qt::AlignLeft);
    values->addWidget(m_lblFaultCode, 3, 0);
    values->addWidget(sized(m_editFaultCode, 50, 14), 3, 1);
    values->setColumnStretch(3, 1);
    console->addLayout(values);
    console->addStretch(3);

    m_btnForward = new QPushButton(cons);
    m_btnReverse = new QPushButton(cons);
    m_btnJog = new QPushButton(cons);
    m_btnStop = new QPushButton(cons);
    m_btnCoastStop = new QPushButton(cons);
    m_btnFaultReset = new QPushButton(cons);
    QPushButton* rows[6] = {m_btnForward, m_btnReverse, m_btnJog, m_btnStop, m_btnCoastStop, m_btnFaultReset};
    auto* drive = new QGridLayout;
    drive->setHorizontalSpacing(du.px(5));
    drive->setVerticalSpacing(du.py(10));
    for (int i = 0; i < 6; ++i) {
        rows[i]->setFixedHeight(du.py(24));
        drive->addWidget(rows[i], i / 3, i % 3);
    }
    console->addLayout(drive);
    console->addStretch(4);
    m_btnEnable->setObjectName(QStringLiteral("enable"));
    m_btnDisable->setObjectName(QStringLiteral("disable"));
    m_btnForward->setObjectName(QStringLiteral("forward"));
    m_btnReverse->setObjectName(QStringLiteral("reverse"));
    m_btnJog->setObjectName(QStringLiteral("jog"));
    m_btnStop->setObjectName(QStringLiteral("stop"));
    m_btnCoastStop->setObjectName(QStringLiteral("coastStop"));
    m_btnFaultReset->setObjectName(QStringLiteral("faultReset"));

    // Drive state: the watched list.
    m_list = new CMyCtrlList(m_grpState);
    m_list->setObjectName(QStringLiteral("slotList"));
    auto* state = new QVBoxLayout(m_grpState);
    state->setContentsMargins(du.px(3), du.py(12), du.px(3), du.py(5));
    state->addWidget(m_list);
    // The columns follow the room the list has.
    m_list->viewport()->installEventFilter(this);

    connect(m_btnEnable, &QPushButton::clicked, this, &CFormViewControl::OnBtnEnable);
    connect(m_btnDisable, &QPushButton::clicked, this, &CFormViewControl::OnBtnDisable);
    connect(m_btnForward, &QPushButton::clicked, this, &CFormViewControl::OnBtnForward);
    connect(m_btnReverse, &QPushButton::clicked, this, &CFormViewControl::OnBtnReverse);
    connect(m_btnStop, &QPushButton::clicked, this, &CFormViewControl::OnBtnStop);
    connect(m_btnCoastStop, &QPushButton::clicked, this, &CFormViewControl::OnBtnCoastStop);
    connect(m_btnFaultReset, &QPushButton::clicked, this, &CFormViewControl::OnBtnFaultReset);
    connect(m_spinFreq, &CSpinButton::DeltaPos, this, &CFormViewControl::OnDeltaposSpinFreq);
    // What the user types is written once, when Enter is pressed or the
    // edit is left (see the input filter).
    connect(m_editSetFreq, &QLineEdit::textEdited, this, &CFormViewControl::OnChangeEditSetFreq);
    // Jog acts on the mouse only: press and every way a press can end.
    m_btnJog->installEventFilter(this);
    m_editSetFreq->installEventFilter(this);
}

void CFormViewControl::InitSlotList()
{
    const UiTextTable& t = m_context.Texts();
    const int rowHeight = FormParts::SetUpFixedList(
        m_list, {t.m_strColumn[6], t.m_strColumn[0], t.m_strColumn[1], t.m_strColumn[3]}, SlotCount());
    // A name cut short keeps both its ends, and shows whole in its tool tip.
    m_list->setTextElideMode(Qt::ElideMiddle);
    const QHeaderView* header = m_list->horizontalHeader();
    // The number, code and value columns are as wide as what they show, so
    // that the names have all the room that is left. A cell's text has a
    // margin of the focus frame and one pixel on either side.
    const QFontMetrics metrics = m_list->fontMetrics();
    const int margin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
    auto cell = [&](const QString& text) { return metrics.horizontalAdvance(text) + margin; };
    m_nSlotButtonWidth = cell(QStringLiteral("...")) + 4;
    m_nSlotColumnWidth[0] = qMax(header->sectionSizeHint(0), cell(crt::format("%d", SlotCount())));
    // The code, with the "..." button at the cell's right end.
    m_nSlotColumnWidth[1] = qMax(header->sectionSizeHint(1), cell(QStringLiteral("P00.00")) + m_nSlotButtonWidth + 2);
    m_nSlotColumnWidth[2] = SLOT_NAME_MIN_WIDTH;
    m_nSlotColumnWidth[3] = qMax(header->sectionSizeHint(3), cell(QLatin1String(SLOT_WIDEST_VALUE)));
    // Never so small that a row or a column is out of view.
    const int frame = 2 * m_list->frameWidth();
    m_list->setMinimumSize(m_nSlotColumnWidth[0] + m_nSlotColumnWidth[1] + m_nSlotColumnWidth[2] +
                               m_nSlotColumnWidth[3] + frame,
                           header->sizeHint().height() + SlotCount() * rowHeight + frame);
    FitSlotColumns();
    for (int i = 0; i < SlotCount(); ++i)
        m_list->SetItemText(i, 0, crt::format("%d", i + 1));
}

void CFormViewControl::FitSlotColumns()
{
    // Number, code and value keep their widths; the name takes what the
    // list has left, so the value column is always in view.
    const int others = m_nSlotColumnWidth[0] + m_nSlotColumnWidth[1] + m_nSlotColumnWidth[3];
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, c == 2 ? qMax(SLOT_NAME_MIN_WIDTH, m_list->viewport()->width() - others)
                                         : m_nSlotColumnWidth[c]);
}

void CFormViewControl::CreateSlotButtons()
{
    for (int i = 0; i < SlotCount(); ++i) {
        auto* b = new QPushButton(QStringLiteral("..."), m_list->viewport());
        b->setObjectName(QStringLiteral("slot%1").arg(i));
        b->setAutoDefault(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->show();
        connect(b, &QPushButton::clicked, this, [this, i] { OnBtnSlot(i); });
        m_btnSlot.append(b);
    }
    PlaceSlotButtons();
}

void CFormViewControl::PlaceSlotButtons()
{
    // Each button covers the right end of its row's code cell.
    const int right = m_list->columnViewportPosition(1) + m_list->columnWidth(1) - 1;
    const int left = right - m_nSlotButtonWidth;
    for (int i = 0; i < SlotCount(); ++i) {
        const QRect row = m_list->visualRect(m_list->model()->index(i, 0));
        m_btnSlot[i]->setGeometry(QRect(QPoint(left, row.top()), QPoint(right, row.bottom())).adjusted(1, 1, -1, -1));
    }
}

// ---------------------------------------------------------------- start

void CFormViewControl::OnInitialUpdate()
{
    CView::OnInitialUpdate();

    const UiTextTable& t = m_context.Texts();
    m_grpTerminal->setTitle(t.m_strControlText[0]);
    m_grpConsole->setTitle(t.m_strControlText[1]);
    m_btnEnable->setText(t.m_strControlText[2]);
    m_btnDisable->setText(t.m_strControlText[3]);
    m_strOutFreqLabel = t.m_strControlText[4];
    m_strSetFreqLabel = t.m_strControlText[5];
    m_strFaultLampLabel = t.m_strControlText[6];
    m_strFaultCodeLabel = t.m_strControlText[7];
    m_btnForward->setText(t.m_strControlText[8]);
    m_btnReverse->setText(t.m_strControlText[9]);
    m_btnJog->setText(t.m_strControlText[10]);
    m_btnStop->setText(t.m_strControlText[11]);
    m_btnCoastStop->setText(t.m_strControlText[12]);
    m_btnFaultReset->setText(t.m_strControlText[13]);
    m_grpState->setTitle(t.m_strControlText[14]);
    UpdateData(false);

    InitSlotList();
    CreateSlotButtons();

    m_timers.SetTimer(TIMER_CTL_STATUS, 1000);
    m_timers.SetTimer(TIMER_CTL_SLOTS, 1000);
    m_timers.SetTimer(TIMER_CTL_LAMPS, 1000);

    // The set frequency in force until the first refresh: what the tables hold.
    if (const int setFreq = m_context.engine.IndexOf(DV_SET_FREQ); setFreq >= 0 && setFreq < ALL_TABLE_ROWS)
        m_strSetFreqInForce = m_context.tables.allDisplay()[setFreq];

    m_context.App().m_nSlotTarget = SLOT_TARGET_CONTROL;
    m_slots.ResolveAll(m_context.tables, m_context.Frame().m_bHighSpeed, m_context.engine.ScaleIndexes());
    RefreshSlotList();

    m_hIconLamp[0] = QIcon(QStringLiteral(":/icon/276"));
    m_hIconLamp[1] = QIcon(QStringLiteral(":/icon/275"));
    m_hIconLamp[2] = QIcon(QStringLiteral(":/icon/272"));
    m_hIconLamp[3] = QIcon(QStringLiteral(":/icon/271"));
    for (QLabel* lamp : {m_iconRelay1, m_iconRelay2})
        if (lamp)
            SetLamp(lamp, 0);
    SetLamp(m_iconFault, 2);

    // Until Enable only Enable is usable.
    SetPanelEnabled(false);

    connect(&m_context.engine, &CKorvexView::RequestCarriedOut, this, &CFormViewControl::OnRequestCarriedOut);
    // A modal box or dialog, or the main window losing the user, ends a jog.
    m_watchedWindow = window();
    m_watchedWindow->installEventFilter(this);
}

// ---------------------------------------------------------------- refresh

void CFormViewControl::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strSetFreq = m_editSetFreq->text();
        return;
    }
    for (int r = 0; r < m_editRelay.size(); ++r)
        m_editRelay[r]->setText(r == 0 ? m_strRelay1 : m_strRelay2);
    for (int k = 0; k < m_editTerminal.size(); ++k)
        m_editTerminal[k]->setText(m_strTerminal[k]);
    m_editOutFreq->setText(m_strOutFreq);
    // What the user is typing is never overwritten.
    if (m_bEditingFreq == 0 && m_editSetFreq->text() != m_strSetFreq)
        m_editSetFreq->setText(m_strSetFreq);
    m_editFaultCode->setText(m_strFaultCode);
    m_lblOutFreq->setText(m_strOutFreqLabel);
    m_lblSetFreq->setText(m_strSetFreqLabel);
    m_lblFaultLamp->setText(m_strFaultLampLabel);
    m_lblFaultCode->setText(m_strFaultCodeLabel);
}

void CFormViewControl::UpdateSlotValues()
{
    m_slots.Refresh(m_context.tables);
}

void CFormViewControl::RefreshSlotList()
{
    UpdateSlotValues();
    for (int i = 0; i < SlotCount(); ++i) {
        m_list->SetItemText(i, 1, m_strSlotCode[i]);
        m_list->SetItemText(i, 2, m_strSlotName[i]);
        m_list->SetItemText(i, 3, m_strSlotValue[i]);
        if (QTableWidgetItem* name = m_list->item(i, 2))
            name->setToolTip(m_strSlotName[i]);
    }
}

void CFormViewControl::UpdateTerminalStates()
{
    CKorvexView& engine = m_context.engine;
    const QString* values = m_context.tables.allDisplay();
    auto display = [values](int seq) { return seq >= 0 && seq < ALL_TABLE_ROWS ? values[seq] : QString(); };
    // The relays first, then the terminals, in the profile's order.
    auto terminal = [&](int i) {
        return i < CKorvexView::TERMINAL_INDEXES ? display(engine.TerminalIndex(i)) : QString();
    };
    if (m_nRelays > 0)
        m_strRelay1 = terminal(0);
    if (m_nRelays > 1)
        m_strRelay2 = terminal(1);
    for (int k = 0; k < m_strTerminal.size(); ++k)
        m_strTerminal[k] = terminal(m_nRelays + k);
}

void CFormViewControl::UpdateDriveStatus()
{
    CKorvexView& engine = m_context.engine;
    const QString* display = m_context.tables.allDisplay();
    auto valid = [](int seq) { return seq >= 0 && seq < ALL_TABLE_ROWS; };
    const int outputFreq = engine.IndexOf(DV_OUTPUT_FREQ);
    const int setFreq = engine.IndexOf(DV_SET_FREQ);
    const int faultCode = engine.IndexOf(DV_FAULT_CODE);
    if (valid(outputFreq))
        m_strOutFreq = display[outputFreq];
    if (m_bEditingFreq == 0 && valid(setFreq)) {
        m_strSetFreq = display[setFreq];
        m_strSetFreqRaw = m_context.tables.allRaw()[setFreq];
        m_strSetFreqInForce = m_strSetFreq;
        // Whatever was typed and not written gives way to the drive's value.
        m_bFreqTyped = false;
    }
    // A trip shows at once, also while the set frequency is being typed.
    if (valid(faultCode))
        m_strFaultCode = display[faultCode];
}

void CFormViewControl::SetLamp(QLabel* lamp, int icon)
{
    static const int ids[4] = {276, 275, 272, 271};
    lamp->setPixmap(m_hIconLamp[icon].pixmap(QSize(32, 32)));
    lamp->setProperty("icon", ids[icon]);
}

void CFormViewControl::UpdateLamps()
{
    // A relay state other than 0 or 1 (nothing polled yet) leaves its lamp.
    auto relay = [this](QLabel* lamp, const QString& state) {
        if (!lamp)
            return;
        if (state == QLatin1String("0"))
            SetLamp(lamp, 0);
        else if (state == QLatin1String("1"))
            SetLamp(lamp, 1);
    };
    relay(m_iconRelay1, m_strRelay1);
    relay(m_iconRelay2, m_strRelay2);
    // A trip lights the lamp; "0" is none, and an empty code is no data
    // (nothing read yet, or a file opened offline), not a trip.
    const bool trip = m_strFaultCode != QLatin1String("0") && !m_strFaultCode.trimmed().isEmpty();
    SetLamp(m_iconFault, trip ? 3 : 2);
}

void CFormViewControl::OnTimer(int id)
{
    switch (id) {
    case TIMER_CTL_STATUS: {
        UpdateTerminalStates();
        UpdateDriveStatus();
        UpdateData(false);
        const MainFrameState& f = m_context.Frame();
        // An Enable given before the drive's values were read goes out now.
        if (m_bEnablePending) {
            if (f.m_bOnline != 1)
                m_bEnablePending = false;
            else if (m_context.engine.PollCycles() >= 1)
                OnBtnEnable();
        }
        // A press whose end never reached the button, or a link that went
        // down under it, ends the jog here.
        if (m_bJogPressed && (f.m_bOnline != 1 || !(QApplication::mouseButtons() & Qt::LeftButton)))
            EndJog();
        break;
    }
    case TIMER_CTL_SLOTS:
        UpdateSlotValues();
        for (int i = 0; i < SlotCount(); ++i)
            m_list->SetItemText(i, 3, m_strSlotValue[i]);
        break;
    case TIMER_CTL_LAMPS:
        UpdateLamps();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- commands

bool CFormViewControl::IsOnline() const
{
    return m_context.IsOnline();
}

bool CFormViewControl::CheckOnline()
{
    if (IsOnline())
        return true;
    const UiTextTable& t = m_context.Texts();
    ShowMessageBox(t.m_strMsgNotOnline, t.m_strCapWarning, MB_OK | MB_ICONWARNING);
    return false;
}

void CFormViewControl::OnBtnEnable()
{
    if (!CheckOnline())
        return;
    CKorvexView& engine = m_context.engine;
    // Until every parameter has been read once the tables hold catalogue
    // defaults, not the drive's reference source and control mode: Enable
    // waits for the first complete poll cycle (the page's refresh posts it).
    if (engine.PollCycles() < 1) {
        m_bEnablePending = true;
        return;
    }
    m_bEnablePending = false;
    const UiTextTable& t = m_context.Texts();
    if (engine.IsDriveRunning()) {
        ShowMessageBox(t.m_strMsgDriveRunning, t.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // What the drive is set to now is what Disable gives back.
    const QString* display = m_context.tables.allDisplay();
    const int refSource = wholeNumber(display[engine.IndexOf(DV_REF_SOURCE)]);
    const int controlMode = wholeNumber(display[engine.IndexOf(DV_CONTROL_MODE)]);
    engine.PostEnable(refSource, controlMode);
}

void CFormViewControl::OnBtnDisable()
{
    if (!CheckOnline())
        return;
    CKorvexView& engine = m_context.engine;
    const UiTextTable& t = m_context.Texts();
    if (engine.IsDriveRunning()) {
        ShowMessageBox(t.m_strMsgDriveRunning, t.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    engine.PostDisable();
}

void CFormViewControl::OnBtnForward()
{
    if (!CheckOnline())
        return;
    m_context.engine.PostControlWord(CMD_FORWARD);
}

void CFormViewControl::OnBtnReverse()
{
    if (!CheckOnline())
        return;
    m_context.engine.PostControlWord(CMD_REVERSE);
}

void CFormViewControl::OnJogDown()
{
    if (!CheckOnline())
        return;
    m_bJogPressed = true;
    m_context.engine.PostControlWord(CMD_JOG);
}

void CFormViewControl::EndJog()
{
    if (!m_bJogPressed)
        return;
    m_bJogPressed = false;
    // The stop goes out also when the link is down: it waits for the link
    // and then makes sure the drive is not left jogging.
    m_context.engine.PostControlWord(CMD_STOP);
}

void CFormViewControl::OnBtnStop()
{
    if (!CheckOnline())
        return;
    m_bJogPressed = false;
    m_context.engine.PostControlWord(CMD_STOP);
}

void CFormViewControl::OnBtnCoastStop()
{
    if (!CheckOnline())
        return;
    m_context.engine.PostCoastStop();
}

void CFormViewControl::OnBtnFaultReset()
{
    if (!CheckOnline())
        return;
    CKorvexView& engine = m_context.engine;
    if (engine.IsDriveHealthy()) {
        const UiTextTable& t = m_context.Texts();
        ShowMessageBox(t.m_strMsgNoFaultToReset, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    engine.PostControlWord(CMD_FAULT_RESET);
}

void CFormViewControl::OnRequestCarriedOut(const EngineRequest& request)
{
    switch (request.nCode) {
    case REQ_ENABLE:
        SetPanelEnabled(true);
        return;
    case REQ_DISABLE:
        SetPanelEnabled(false);
        return;
    default:
        break;
    }
    if (!m_bPanelEnabled)
        return;
    if (request.nCode == REQ_CONTROL_WORD) {
        switch (request.nCommand) {
        case CMD_FORWARD: SetDriveButtons(false, true, false, true, true); break;
        case CMD_REVERSE: SetDriveButtons(true, false, false, true, true); break;
        case CMD_JOG: SetDriveButtons(false, false, true, true, true); break;
        case CMD_STOP: SetDriveButtons(true, true, true, false, false); break;
        default: break;
        }
    } else if (request.nCode == REQ_WRITE_REGISTER && request.nRegister == m_context.Profile().registers.nControlWord &&
               (request.nValue == CW_COAST || request.nValue == CW_STOP)) {
        SetDriveButtons(true, true, true, false, false);
    }
}

void CFormViewControl::SetDriveButtons(bool forward, bool reverse, bool jog, bool stop, bool coast)
{
    m_btnForward->setEnabled(forward);
    m_btnReverse->setEnabled(reverse);
    m_btnJog->setEnabled(jog);
    m_btnStop->setEnabled(stop);
    m_btnCoastStop->setEnabled(coast);
}

void CFormViewControl::SetPanelEnabled(bool enabled)
{
    m_bPanelEnabled = enabled;
    m_btnEnable->setEnabled(!enabled);
    m_btnDisable->setEnabled(enabled);
    m_spinFreq->setEnabled(enabled);
    m_editSetFreq->setEnabled(enabled);
    SetDriveButtons(enabled, enabled, enabled, enabled, enabled);
    m_btnFaultReset->setEnabled(enabled);
}

// ---------------------------------------------------------------- set frequency

bool CFormViewControl::SetFreqLimits(int* scale, int* rawMin, int* rawMax, QString* minText,
                                     QString* maxText) const
{
    const ParameterTables& tables = m_context.tables;
    const QString* table = m_context.IsHighSpeed() ? tables.allParamsH() : tables.allParamsN();
    // The parameter the panel writes (shown may be another one, the drive's
    // reading of it): its row must really be that parameter.
    const int reg = m_context.Profile().registers.nSetFreq;
    const int seq = RegisterToIndex(tables, reg);
    if (reg <= 0 || seq < 0 || seq >= tables.allRows())
        return false;
    const QString* row = tables.allRow(table, seq);
    if (CodeToRegister(row[PCOL_CODE]) != reg)
        return false;
    *scale = UnitToScale(row[PCOL_UNIT]);
    if (*scale < 1)
        return false;
    *minText = row[PCOL_MIN];
    *maxText = row[PCOL_MAX];
    const double lo = std::trunc(RoundTo6(crt::atof(*minText) * *scale));
    const double hi = std::trunc(RoundTo6(crt::atof(*maxText) * *scale));
    // The register holds 16 bits, signed for this parameter.
    *rawMin = static_cast<int>(std::max(lo, -32768.0));
    *rawMax = static_cast<int>(std::min(hi, 32767.0));
    return *rawMin <= *rawMax;
}

void CFormViewControl::PostSetFreq(int raw, bool fromSpin)
{
    int scale = 0;
    int rawMin = 0;
    int rawMax = 0;
    QString minText;
    QString maxText;
    if (!SetFreqLimits(&scale, &rawMin, &rawMax, &minText, &maxText))
        return;
    const UiTextTable& t = m_context.Texts();
    if (raw < rawMin || raw > rawMax) {
        const bool low = raw < rawMin;
        const QString text = (low ? t.m_strMsgMinIs : t.m_strMsgMaxIs) + (low ? minText : maxText);
        // The spin stops at the limit it passed; a typed value beyond a
        // limit is not sent, and the edit shows the value in force again.
        if (!fromSpin) {
            RestoreSetFreq();
            ShowMessageBox(text, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
            return;
        }
        m_spinFreq->Release();
        ShowMessageBox(text, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        raw = low ? rawMin : rawMax;
    }
    m_strSetFreqRaw = crt::format("%d", raw);
    m_strSetFreq = FormatByScale(scale, m_strSetFreqRaw);
    m_strSetFreqInForce = m_strSetFreq;
    // The edit shows the value written, in the parameter's step.
    m_editSetFreq->setText(m_strSetFreq);
    m_context.engine.PostWriteRegister(m_context.Profile().registers.nSetFreq, raw, 1);
}

void CFormViewControl::RestoreSetFreq()
{
    m_bFreqTyped = false;
    m_strSetFreq = m_strSetFreqInForce;
    m_editSetFreq->setText(m_strSetFreq);
}

void CFormViewControl::OnDeltaposSpinFreq(int delta)
{
    // The step goes from what the edit shows, typed or not, and is written.
    m_bFreqTyped = false;
    m_editSetFreq->setFocus();
    if (!IsOnline()) {
        m_spinFreq->Release();
        CheckOnline();
        return;
    }
    UpdateData(true);
    int scale = 0;
    int rawMin = 0;
    int rawMax = 0;
    QString minText;
    QString maxText;
    if (!SetFreqLimits(&scale, &rawMin, &rawMax, &minText, &maxText))
        return;
    // One step of the parameter's unit per arrow step.
    const double current = std::trunc(RoundTo6(crt::atof(m_strSetFreq) * scale));
    const double raw = std::clamp(current, -1.0e6, 1.0e6) - delta;
    PostSetFreq(static_cast<int>(raw), true);
}

void CFormViewControl::OnChangeEditSetFreq()
{
    // Nothing is written while the user types: a value half typed ("4" on
    // the way to "45") is no value anyone chose.
    m_bFreqTyped = true;
}

void CFormViewControl::CommitSetFreq()
{
    if (!m_bFreqTyped)
        return;
    m_bFreqTyped = false;
    UpdateData(true);
    // An emptied edit chose nothing: the value in force shows again.
    if (m_strSetFreq.trimmed().isEmpty()) {
        RestoreSetFreq();
        return;
    }
    const UiTextTable& t = m_context.Texts();
    if (!isNumberText(m_strSetFreq)) {
        RestoreSetFreq();
        ShowMessageBox(t.m_strMsgNotNumber, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!IsOnline()) {
        RestoreSetFreq();
        CheckOnline();
        return;
    }
    int scale = 0;
    int rawMin = 0;
    int rawMax = 0;
    QString minText;
    QString maxText;
    if (!SetFreqLimits(&scale, &rawMin, &rawMax, &minText, &maxText)) {
        RestoreSetFreq();
        return;
    }
    const double raw = std::trunc(RoundTo6(crt::atof(m_strSetFreq) * scale));
    PostSetFreq(static_cast<int>(std::clamp(raw, -1.0e6, 1.0e6)), false);
}

void CFormViewControl::OnSetfocusEditSetFreq()
{
    m_bEditingFreq = 1;
}

void CFormViewControl::OnKillfocusEditSetFreq(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // A box, a menu or another program in front for a while: the
        // typing goes on when the edit has the focus again.
        return;
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        // The user moved on: what was typed is written.
        CommitSetFreq();
        break;
    default:
        // The edit was disabled or the page went out of view: what was
        // typed and not written is dropped.
        break;
    }
    m_bEditingFreq = 0;
}

// ---------------------------------------------------------------- watched slots

void CFormViewControl::OnBtnSlot(int slot)
{
    // The choice runs once the click has been handled.
    QMetaObject::invokeMethod(this, [this, slot] { OnSlotPick(slot); }, Qt::QueuedConnection);
}

void CFormViewControl::OnSlotPick(int slot)
{
    if (slot < 0 || slot >= SlotCount())
        return;
    m_nSelSlot = slot;
    m_context.App().m_nSlotTarget = SLOT_TARGET_CONTROL;
    ChooseSlotParameter(slot);
}

void CFormViewControl::ChooseSlotParameter(int slot)
{
    m_nSelSlot = slot;
    // On OK the row watches the chosen parameter; Cancel leaves it.
    const QString code = CDlgSelectParamnum::ChooseSlotParameter(m_context, m_slots, slot);
    if (code.isEmpty())
        return;
    m_strPickedCode = code;
    UpdateData(false);
    RefreshSlotList();
}

// ---------------------------------------------------------------- input filter

bool CFormViewControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_btnJog) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_btnJog->isEnabled())
                OnJogDown();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                EndJog();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::UngrabMouse:
            EndJog();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == m_editSetFreq) {
        if (event->type() == QEvent::FocusIn) {
            OnSetfocusEditSetFreq();
        } else if (event->type() == QEvent::FocusOut) {
            OnKillfocusEditSetFreq(static_cast<QFocusEvent*>(event)->reason());
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter writes what was typed; Escape takes it back.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CommitSetFreq();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                RestoreSetFreq();
                return true;
            }
            // Digits, one point and backspace; no minus (negative set
            // frequencies come from the spin).
            return FormParts::RefusesUnsignedDecimalKey(key, m_editSetFreq->text());
        }
        return false;
    }
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && !m_btnSlot.isEmpty()) {
        FitSlotColumns();
        PlaceSlotButtons();
        return false;
    }
    if (watched == m_watchedWindow) {
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)
            EndJog();
        return false;
    }
    return CView::eventFilter(watched, event);
}

void CFormViewControl::hideEvent(QHideEvent* event)
{
    EndJog();
    CView::hideEvent(event);
}
