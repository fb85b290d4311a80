#include "shell/ParamFileCheck.h"

#include <cmath>
#include <optional>

#include "engine/CatalogueModel.h"
#include "engine/DependentRow.h"
#include "engine/ParamFileRules.h"
#include "engine/ParameterTables.h"
#include "engine/UiTextTable.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "shell/ParamTextFile.h"

namespace {

// Longest piece of a file's text that a message quotes.
constexpr int QUOTED_FIELD_CHARS = 24;

// A field of a file as a message quotes it: short, cut with an ellipsis,
// its control characters written as \xNN.
QString Quoted(const QString& field)
{
    const QString shown = field.size() <= QUOTED_FIELD_CHARS ? field : field.left(QUOTED_FIELD_CHARS) + QChar(0x2026);
    QString quoted;
    for (QChar c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted;
}

// Rows of the loaded version that the edition's files hold: lines 0 to
// this count - 1 are the parameters with those running numbers.
int FileRowCount(const ParameterTables& tables, const ParamFileRules& rules)
{
    int rows = 0;
    for (int g : tables.groups())
        if (rules.HoldsGroup(g))
            rows += tables.rowCount(g);
    return rows;
}

// Running number of a row of a group in the loaded version, or -1.
int RunningNumber(const ParameterTables& tables, int group, int row)
{
    if (row < 0 || row >= tables.rowCount(group))
        return -1;
    return tables.firstSeq(group) + row;
}

// The form in which a line's value stands in the file: the row that gives
// its limits and the scale that turns it into the raw register value.
struct LineForm
{
    const QString* row;
    int scale;
};

LineForm OwnForm(const QString* table, int k)
{
    return {table + k * PARAM_COLUMNS, UnitToScale(ParamCell(table, k, PCOL_UNIT))};
}

// The raw register value of a value text in a form: the number times the
// scale, nudged and cut toward zero, when the whole text is one number and
// the result fits the 16-bit register (signed when the row's minimum is).
std::optional<int> RawValue(const QString& text, const LineForm& form)
{
    const std::optional<double> value = crt::readNumber(text);
    if (!value)
        return std::nullopt;
    const double raw = std::trunc(RoundTo6(*value * form.scale));
    const bool signedRow = crt::atof(form.row[PCOL_MIN]) < 0;
    if (raw < (signedRow ? -32768.0 : 0.0) || raw > (signedRow ? 32767.0 : 65535.0))
        return std::nullopt;
    return static_cast<int>(raw);
}

// The form of line k: the row of the scale table, or for a row whose form
// follows a selector, the form that made its display text. The selector's
// value in the same file decides, read as a number in its own unit.
LineForm FormOfLine(const ParameterTables& tables, int k, const QString* table, const QString* values,
                    int valueCount)
{
    for (const DependentRow& d : tables.groupSet().dependentRows) {
        if (RunningNumber(tables, d.nGroup, d.nRow) != k)
            continue;
        const int selector = RunningNumber(tables, d.nGroup, d.nSelectorRow);
        if (selector < 0 || selector >= valueCount)
            break;
        const std::optional<int> raw = RawValue(values[selector], OwnForm(table, selector));
        const QString* switched = d.SwitchedTable(tables);
        if (raw && d.Switches(crt::format("%d", *raw)) && switched &&
            !ParamCell(switched, d.nRow, PCOL_CODE).isEmpty())
            return {switched + d.nRow * PARAM_COLUMNS, d.nScale};
        break;
    }
    return OwnForm(table, k);
}

} // namespace

ParamFileCheck::ParamFileCheck(const ParameterTables& tables, const ParamFileRules& rules, const UiTextTable& texts,
                               bool highSpeed, QList<bool> written)
    : m_tables(tables)
    , m_rules(rules)
    , m_texts(texts)
    , m_table(highSpeed ? tables.allParamsH() : tables.allParamsN())
    , m_written(std::move(written))
    , m_nRows(FileRowCount(tables, rules))
{
}

template <typename LineCheck>
QStringList ParamFileCheck::Problems(const QList<ParamFileLine>& lines, LineCheck lineOk) const
{
    QStringList problems;
    if (lines.size() != m_nRows)
        problems << m_texts.m_strMsgFileLineCount.arg(lines.size()).arg(m_nRows);
    for (int k = 0; k < m_nRows && k < lines.size() && problems.size() < MAX_NAMED_PROBLEMS; ++k) {
        const QString expected = ParamCell(m_table, k, PCOL_CODE);
        const QString code = lines[k].code.trimmed();
        if (code != expected) {
            problems << m_texts.m_strMsgFileLineCode.arg(k + 1).arg(Quoted(code), expected);
            continue;
        }
        const QString problem = lineOk(k, expected);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

QStringList ParamFileCheck::DownloadProblems(const QList<ParamFileLine>& lines) const
{
    QList<QString> values;
    for (const ParamFileLine& line : lines)
        values.append(line.value);
    return Problems(lines, [&](int k, const QString& code) {
        // A line the download does not write (a measured value, a command)
        // goes nowhere: its value is not looked at.
        if (k >= m_written.size() || !m_written[k])
            return QString();
        const QString value = Quoted(values[k].trimmed());
        const std::optional<double> number = crt::readNumber(values[k]);
        if (!number)
            return m_texts.m_strMsgFileLineNotNumber.arg(k + 1).arg(code, value);
        const LineForm form = FormOfLine(m_tables, k, m_table, values.constData(), values.size());
        const QString& minText = form.row[PCOL_MIN];
        const QString& maxText = form.row[PCOL_MAX];
        const std::optional<int> raw = RawValue(values[k], form);
        // The row's own default is always taken back: a drive at its factory
        // values holds it even where the catalogue's limits leave it out
        // (P00.16 of V2.00: default 0, minimum 1).
        const bool isDefault = raw && raw == RawValue(form.row[PCOL_DEFAULT], form);
        if (!raw || (!isDefault && (*number < crt::atof(minText) || *number > crt::atof(maxText))))
            return m_texts.m_strMsgFileLineValue.arg(k + 1).arg(code, value, minText, maxText);
        return QString();
    });
}

QStringList ParamFileCheck::OfflineProblems(const QList<ParamFileLine>& lines) const
{
    return Problems(lines, [&](int k, const QString& code) {
        if (crt::readNumber(lines[k].value))
            return QString();
        return m_texts.m_strMsgFileLineNotNumber.arg(k + 1).arg(code, Quoted(lines[k].value.trimmed()));
    });
}

QList<ParamFileLine> ParamFileCheck::DownloadLines(QList<ParamFileLine> lines) const
{
    for (ParamFileLine& line : lines)
        line.value = m_rules.DownloadValue(line.code, line.value);
    return lines;
}

QString ParamFileCheck::RawText(int k, const QString* values, int valueCount) const
{
    if (k < 0 || k >= m_nRows || k >= valueCount)
        return QString();
    const std::optional<int> raw = RawValue(values[k], FormOfLine(m_tables, k, m_table, values, valueCount));
    return raw ? crt::format("%d", *raw) : QString();
}
