/*
 * Edits one parameter row in a modal dialog. EditParameter copies the row's code, limits, scale,
 * default and values out of the work, raw and display tables, runs OnInitDialog to fill the
 * widgets, then calls exec(). OK and Apply both run ApplyParameterEdit. It checks the typed text
 * and asks about the edition's link parameters. It then posts a drive write through the engine
 * when online, or stores the value in the all-parameter tables, with its P00 mirror, when offline.
 * The spin button steps the raw value within its limits, and a key filter keeps most non-numeric
 * keys out of the value field.
 */
#include "views/DlgEditparam.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "platform/DialogUnits.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "views/SpinButton.h"
#include "platform/UserInteraction.h"
#include "engine/ParameterTables.h"

namespace {

// A number cut toward zero, or nothing when it is beyond the int range.
bool TruncateToInt(double x, int* result)
{
    // The bounds keep every x that truncates into int, so -2147483648.9 becomes -2147483648.
    // 2147483648, NaN and infinity are refused and leave *result as it was.
    if (!std::isfinite(x) || x >= 2147483648.0 || x <= -2147483649.0)
        return false;
    *result = static_cast<int>(x);
    return true;
}

// A limit text in raw units: "300.00" at scale 100 is 30000, and a limit beyond the int range
// gives 0.
int ScaledLimit(const QString& text, int nScale)
{
    int raw = 0;
    TruncateToInt(RoundTo6(crt::atof(text)) * nScale, &raw);
    return raw;
}

// The option lists of the catalogue are short; a range text naming an
// absurd maximum does not make a list of thousands of empty entries.
constexpr int OPTION_MAX_LIMIT = 255;

} // namespace

// ---------------------------------------------------------------- dialog

CDlgEditparam::CDlgEditparam(const ViewContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("editParam"));
    const DialogUnits du(this);
    setFixedSize(du.px(359), du.py(79));

    auto edit = [this](const char* name, const QRect& r) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(r);
        return e;
    };
    auto label = [this](const QRect& r) {
        auto* l = new QLabel(this);
        l->setGeometry(r);
        return l;
    };
    m_lblCode = label(du.rect(7, 7, 108, 8));
    m_editCode = edit("code", du.rect(7, 15, 112, 13));
    m_lblRange = label(du.rect(7, 29, 108, 9));
    m_editRange = edit("range", du.rect(7, 37, 112, 13));
    m_lblDefault = label(du.rect(7, 50, 108, 9));
    m_editDefault = edit("default", du.rect(7, 59, 112, 13));
    m_lblName = label(du.rect(123, 7, 156, 20));
    m_lblName->setObjectName(QStringLiteral("name"));
    m_lblName->setAlignment(Qt::AlignCenter);
    m_lblName->setWordWrap(true);
    // The value field with its spin button and the option combo occupy the same row; OnInitDialog
    // hides whichever the parameter does not use.
    m_editValue = edit("value", du.rect(124, 43, 146, 14));
    m_spinValue = new CSpinButton(this);
    m_spinValue->setObjectName(QStringLiteral("spin"));
    m_spinValue->setGeometry(du.rect(270, 43, 9, 14));
    m_comboOptions = new QComboBox(this);
    m_comboOptions->setObjectName(QStringLiteral("options"));
    m_comboOptions->setGeometry(du.rect(122, 43, 160, 14));
    m_comboOptions->setMaxVisibleItems(10);

    auto button = [this](const char* name, const QRect& r) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        // No button takes Enter by focus; OK alone is the default, so Enter in the value field
        // presses OK.
        b->setAutoDefault(false);
        return b;
    };
    m_btnOk = button("ok", du.rect(290, 17, 62, 15));
    m_btnApply = button("apply", du.rect(290, 36, 62, 15));
    m_btnCancel = button("cancel", du.rect(290, 55, 62, 15));
    m_btnOk->setDefault(true);

    connect(m_btnOk, &QPushButton::clicked, this, &CDlgEditparam::OnBtnOk);
    connect(m_btnApply, &QPushButton::clicked, this, &CDlgEditparam::OnBtnApply);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgEditparam::OnBtnCancel);
    connect(m_spinValue, &CSpinButton::DeltaPos, this, &CDlgEditparam::OnDeltaposSpinValue);
    m_editValue->installEventFilter(this);
}

void CDlgEditparam::EditParameter(const ViewContext& context, const QString* work, const QString* raw,
                                  const QString* display, int nRow, const std::function<void(QDialog*)>& shown)
{
    // Missing tables or a row outside the work table open no dialog.
    if (!work || !raw || !display || nRow < 0 || nRow >= WORK_TABLE_ROWS)
        return;
    CDlgEditparam dlg(context);
    const QString& code = ParamCell(work, nRow, PCOL_CODE);
    dlg.m_nParamNumber = CodeToRegister(code);
    dlg.m_nParamScale = UnitToScale(ParamCell(work, nRow, PCOL_UNIT));
    dlg.m_strName = ParamCell(work, nRow, PCOL_NAME);
    // Registers below 100 are the P00 shortcut rows, shown by their shortcut code rather than the
    // code column.
    dlg.m_strCode = dlg.m_nParamNumber < 100 ? ParamCell(work, nRow, PCOL_SHORTCUT) : code;
    dlg.m_strMin = ParamCell(work, nRow, PCOL_MIN);
    dlg.m_strMax = ParamCell(work, nRow, PCOL_MAX);
    dlg.m_nMinRaw = ScaledLimit(dlg.m_strMin, dlg.m_nParamScale);
    dlg.m_nMaxRaw = ScaledLimit(dlg.m_strMax, dlg.m_nParamScale);
    dlg.m_strRange = ParamCell(work, nRow, PCOL_RANGE);
    dlg.m_strDefault = ParamCell(work, nRow, PCOL_DEFAULT);
    dlg.m_strChangeMode = ParamCell(work, nRow, PCOL_CHANGE_MODE);
    dlg.m_strUnit = ParamCell(work, nRow, PCOL_UNIT);
    dlg.m_strOptions = ParamCell(work, nRow, PCOL_DESCRIPTION);
    // A unit of 1 with ';' in the description makes an option list. The raw value is the selected
    // position, and the last position comes from the range: "0~3" gives 3, capped at 255.
    if (dlg.m_strUnit == QLatin1String("1") && dlg.m_strOptions.contains(QLatin1Char(';'))) {
        dlg.m_bEnumerated = 1;
        dlg.m_nOptionIndex = crt::atoi(raw[nRow]);
        dlg.m_nOptionMax = qMin(ParseRangeMax(dlg.m_strRange), OPTION_MAX_LIMIT);
    }
    dlg.m_strRawValue = raw[nRow];
    dlg.m_strValue = display[nRow];
    // OnInitDialog runs only after every member is set, since it pushes them to the widgets.
    dlg.OnInitDialog();
    // shown receives the dialog before exec() and nullptr after exec() returns, while the dialog
    // still exists.
    if (shown)
        shown(&dlg);
    dlg.exec();
    if (shown)
        shown(nullptr);
}

QStringList CDlgEditparam::SplitOptionText(const QString& text)
{
    return text.split(QLatin1Char(';'));
}

// The number after '~', so "0~3" gives 3; without a '~' the whole text is parsed.
int CDlgEditparam::ParseRangeMax(const QString& range)
{
    const qsizetype tilde = range.indexOf(QLatin1Char('~'));
    return crt::atoi(tilde >= 0 ? range.mid(tilde + 1) : range);
}

bool CDlgEditparam::IsNumberText(const QString& text)
{
    // After trimming, "12", "12.", ".5" and "+1.5" match; ".", "1-2", exponents and empty text do
    // not.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return number.match(text.trimmed()).hasMatch();
}

bool CDlgEditparam::OnInitDialog()
{
    const UiTextTable& t = m_context.Texts();
    setWindowTitle(t.m_strEditText[0]);
    m_strCodeLabel = t.m_strEditText[1];
    m_strRangeLabel = t.m_strEditText[2];
    m_strDefaultLabel = t.m_strEditText[3];
    m_btnOk->setText(t.m_strEditText[4]);
    m_btnApply->setText(t.m_strEditText[5]);
    m_btnCancel->setText(t.m_strEditText[6]);
    UpdateData(false);

    m_editCode->setEnabled(false);
    m_editRange->setEnabled(false);
    m_editDefault->setEnabled(false);
    // A read-only row keeps OK and Apply enabled; both end in the read-only refusal.
    if (IsReadOnly()) {
        m_editValue->setEnabled(false);
        m_spinValue->setEnabled(false);
        m_comboOptions->setEnabled(false);
    }
    if (m_bEnumerated == 1) {
        m_editValue->hide();
        m_spinValue->hide();
        const QStringList items = SplitOptionText(m_strOptions);
        m_comboOptions->clear();
        // The combo gets m_nOptionMax + 1 entries, padded with blanks when there are fewer texts:
        // a maximum of 3 with "a;b" gives a, b and two empty entries.
        for (int i = 0; i <= m_nOptionMax; ++i)
            m_comboOptions->addItem(i < items.size() ? items[i] : QString());
        // A value that is not among the positions selects nothing.
        m_comboOptions->setCurrentIndex(m_nOptionIndex >= 0 && m_nOptionIndex < m_comboOptions->count()
                                            ? m_nOptionIndex
                                            : -1);
        m_comboOptions->setFocus();
    } else {
        m_comboOptions->hide();
        m_editValue->setFocus();
        m_editValue->selectAll();
    }
    m_bInitialised = true;
    return true;
}

// bSave only reads the value field back into m_strValue; no other field is read from the widgets.
void CDlgEditparam::UpdateData(bool bSave)
{
    if (bSave) {
        m_strValue = m_editValue->text();
        return;
    }
    m_lblCode->setText(m_strCodeLabel);
    m_lblRange->setText(m_strRangeLabel);
    m_lblDefault->setText(m_strDefaultLabel);
    m_editCode->setText(m_strCode);
    m_editRange->setText(m_strRange);
    m_editDefault->setText(m_strDefault);
    m_lblName->setText(m_strName);
    m_editValue->setText(m_strValue);
}

bool CDlgEditparam::IsReadOnly() const
{
    return m_strChangeMode == QLatin1String(CHANGE_ACTUAL);
}

// Only this decides whether a link parameter is confirmed, so a refused value or an empty
// selection asks nothing.
bool CDlgEditparam::HasValueToWrite() const
{
    if (IsReadOnly())
        return false;
    if (m_bEnumerated == 1)
        return m_comboOptions->currentIndex() >= 0;
    return m_bOutOfRange == 0;
}

bool CDlgEditparam::IsSigned() const
{
    return crt::atof(m_strMin) < 0;
}

void CDlgEditparam::ShowRefusal(const QString& text)
{
    m_spinValue->Release();
    ShowMessageBox(text, m_context.Texts().m_strCapInfo, MB_OK | MB_ICONINFORMATION);
}

void CDlgEditparam::OnBtnOk()
{
    // accept() follows whatever ApplyParameterEdit did, so OK closes the dialog after a refusal or
    // a declined confirmation too.
    ApplyParameterEdit();
    accept();
}

void CDlgEditparam::OnBtnApply()
{
    ApplyParameterEdit();
}

void CDlgEditparam::OnBtnCancel()
{
    reject();
}

// The value text scaled to raw units and truncated toward zero: "45" at scale 100 is 4500, and
// "-12.345" is -1234. The result is 0 when the value is beyond the int range.
int CDlgEditparam::TypedRawValue() const
{
    int raw = 0;
    TruncateToInt(RoundTo6(crt::atof(m_strValue)) * m_nParamScale, &raw);
    return raw;
}

// The checks run in order (number pattern, minimum, maximum, register range), and only the first
// failure shows a box. A refusal sets m_bOutOfRange and puts back into m_strValue the value held
// before this apply.
bool CDlgEditparam::CheckTypedValue(const QString& strKept)
{
    const UiTextTable& t = m_context.Texts();
    auto refuse = [&](const QString& text) {
        m_bOutOfRange = 1;
        m_strValue = strKept;  // the field keeps showing what was typed
        ShowRefusal(text);
        return false;
    };
    if (!IsNumberText(m_strValue))
        return refuse(t.m_strMsgNotNumber);
    const double value = crt::atof(m_strValue);
    if (crt::atof(m_strMin) > value)
        return refuse(t.m_strMsgMinIs + m_strMin);
    if (crt::atof(m_strMax) < value)
        return refuse(t.m_strMsgMaxIs + m_strMax);
    // What reaches the drive must fit its 16-bit register.
    int raw = 0;
    // Only scales 1, 10, 100 and 1000 pass; any other scale is refused as out of register range.
    // For example, -12.345 at scale 100 with a negative minimum gives -1234, which fits.
    const bool known = m_nParamScale == 1 || m_nParamScale == 10 || m_nParamScale == 100 || m_nParamScale == 1000;
    const bool fits = known && TruncateToInt(RoundTo6(value) * m_nParamScale, &raw) &&
                      (IsSigned() ? raw >= -32768 && raw <= 32767 : raw >= 0 && raw <= 65535);
    if (!fits)
        return refuse(t.m_strMsgRegisterRange);
    return true;
}

void CDlgEditparam::ApplyParameterEdit()
{
    const QString kept = m_strValue;
    // This is cleared on each apply, so an earlier refusal does not block a corrected value.
    m_bOutOfRange = 0;
    UpdateData(true);
    // A value from the option list, or one that cannot be changed, has no
    // typed text to check.
    if (m_bEnumerated != 1 && !IsReadOnly())
        CheckTypedValue(kept);
    // The edition's own link parameters: changing them may cut the link.
    // Only a value that is going to be written is asked about; a refused
    // one has had its message and goes no further.
    if (m_context.Profile().NeedsConfirmation(m_nParamNumber) && HasValueToWrite()) {
        const UiTextTable& t = m_context.Texts();
        m_spinValue->Release();
        // Any answer but Yes ends the apply before anything is written or stored.
        if (ShowMessageBox(t.m_strMsgConfirmChange, t.m_strCapWarning, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // Both paths repeat the read-only and option checks, because those cases skipped
    // CheckTypedValue.
    if (m_context.IsOnline())
        WriteParameterOnline();
    else
        StoreParameterOffline();
}

void CDlgEditparam::WriteParameterOnline()
{
    const UiTextTable& t = m_context.Texts();
    if (IsReadOnly()) {
        ShowRefusal(t.m_strMsgReadOnly);
        return;
    }
    CKorvexView& engine = m_context.engine;
    if (m_bEnumerated == 1) {
        const int position = m_comboOptions->currentIndex();
        if (position < 0) {
            ShowRefusal(t.m_strMsgNoOption);
            return;
        }
        engine.PostWriteParam(m_nParamNumber, m_nParamScale, position);
        return;
    }
    UpdateData(true);
    if (m_bOutOfRange == 1)
        return;
    int raw = TypedRawValue();
    // The raw text keeps its sign. Only the value sent is mapped to 16-bit two's complement: -1234
    // + 65536 = 64302.
    m_strRawValue = crt::format("%d", raw);
    if (raw < 0)
        raw += 0x10000;
    engine.PostWriteParam(m_nParamNumber, m_nParamScale, raw);
}

void CDlgEditparam::StoreParameterOffline()
{
    const UiTextTable& t = m_context.Texts();
    if (IsReadOnly()) {
        ShowRefusal(t.m_strMsgReadOnly);
        return;
    }
    if (m_bEnumerated == 1) {
        const int position = m_comboOptions->currentIndex();
        if (position < 0) {
            ShowRefusal(t.m_strMsgNoOption);
            return;
        }
        // Offline, an option is stored as its position, the same text in both the display and the
        // raw table.
        const QString text = crt::format("%d", position);
        StoreOfflineValue(text, text);
        return;
    }
    if (m_bOutOfRange == 1)
        return;
    m_strRawValue = crt::format("%d", TypedRawValue());
    // The display text is rebuilt from the raw value: "45" at scale 100 is stored as raw "4500"
    // with its scaled text.
    m_strValue = FormatByScale(m_nParamScale, m_strRawValue);
    StoreOfflineValue(m_strValue, m_strRawValue);
}

void CDlgEditparam::StoreOfflineValue(const QString& strDisplay, const QString& strRaw)
{
    CKorvexView& engine = m_context.engine;
    ParameterTables& tables = m_context.tables;
    // Only the entry that really carries the register is written.
    auto store = [&](int nRegister) {
        // A register with no entry, an index outside the table, or an entry whose code names
        // another register is skipped. Nothing is written to a row that does not carry the
        // register.
        const int seq = RegisterToIndex(tables, nRegister);
        if (nRegister <= 0 || seq < 0 || seq >= ALL_TABLE_ROWS ||
            CodeToRegister(tables.allCell(tables.allParamsN(), seq, PCOL_CODE)) != nRegister)
            return;
        tables.allDisplay()[seq] = strDisplay;
        tables.allRaw()[seq] = strRaw;
    };
    store(m_nParamNumber);
    // P00 row k is register k + 1 and mirrors another parameter: the two
    // change together.
    for (int k = 0; k < tables.rowCount(0) && k < WORK_TABLE_ROWS; ++k) {
        const int mirrored = engine.ShortcutTarget(k);
        if (m_nParamNumber == k + 1 || (mirrored > 0 && m_nParamNumber == mirrored)) {
            store(k + 1);
            store(mirrored);
        }
    }
    engine.RefreshViews();
}

// For example, 4500 at scale 100 gives "4500" and "45.00"; any other scale updates only the raw
// text.
void CDlgEditparam::FormatScaledValue(int nScale, int nRaw)
{
    m_strRawValue = crt::format("%d", nRaw);
    switch (nScale) {
    case 1: m_strValue = m_strRawValue; break;
    case 10: m_strValue = crt::format("%.1f", nRaw / 10.0); break;
    case 100: m_strValue = crt::format("%.2f", nRaw / 100.0); break;
    case 1000: m_strValue = crt::format("%.3f", nRaw / 1000.0); break;
    default: break;
    }
}

// The step starts from m_strRawValue, the last value the dialog set, not the typed text, and a
// positive delta lowers it. A step past a limit is clamped with a box: 29999 with delta -2 and a
// maximum of 30000 becomes 30000.
void CDlgEditparam::OnDeltaposSpinValue(int iDelta)
{
    if (IsReadOnly() || m_bEnumerated == 1)
        return;
    const UiTextTable& t = m_context.Texts();
    int value = crt::atoi(m_strRawValue) - iDelta;
    if (value < m_nMinRaw) {
        value = m_nMinRaw;
        ShowRefusal(t.m_strMsgMinIs + m_strMin);
    } else if (value > m_nMaxRaw) {
        value = m_nMaxRaw;
        ShowRefusal(t.m_strMsgMaxIs + m_strMax);
    }
    FormatScaledValue(m_nParamScale, value);
    UpdateData(false);
}

// Returning true swallows the key. A '.' is swallowed when the field already holds one. '-' passes
// anywhere, since IsNumberText checks its position on apply. Letters and other printable
// characters are swallowed.
bool CDlgEditparam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editValue && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Shortcuts (copy, paste, undo...) and keys without a character pass;
        // what they bring in is checked when the value is applied.
        if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return QDialog::eventFilter(watched, event);
        const QChar c = text.at(0);
        if (c == QLatin1Char('.'))
            return m_editValue->text().contains(QLatin1Char('.'));
        // Digits, the minus sign, and the keys that edit or leave the field
        // (backspace, delete, tab, Enter, Escape).
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                             c.unicode() < 0x20 || c.unicode() == 0x7F;
        if (!allowed)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
