// The main frame's parameter-file commands: upload (online) and offline save
// write the value tables to a text file; download (online) writes a file's
// values into the drive, offline open into the value tables. Line k of a
// file belongs to the parameter with running number k.
#include "shell/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "engine/DependentRow.h"
#include "engine/ValueHelpers.h"
#include "shell/Korvex.h"
#include "engine/KorvexView.h"
#include "shell/ParamTextFile.h"
#include "platform/UserInteraction.h"

namespace {

// Longest piece of a file's text that a message quotes.
constexpr int QUOTED_FIELD_CHARS = 24;
// Most lines a refusal names.
constexpr int MAX_NAMED_LINES = 8;

// A field of a file as a message quotes it: short, cut with an ellipsis.
QString Quoted(const QString& field)
{
    if (field.size() <= QUOTED_FIELD_CHARS)
        return field;
    return field.left(QUOTED_FIELD_CHARS) + QChar(0x2026);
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

// Which running numbers the download writes: those its write blocks span.
QList<bool> WrittenRows(const CKorvexView& engine, int rows)
{
    QList<bool> written(rows, false);
    for (int b = 0; b < engine.WriteBlockCount() && b < REGISTER_BLOCK_LIST; ++b) {
        const RegisterBlock& block = engine.WriteBlock(b);
        for (int k = qMax(block.nSeq, 0); k < block.nSeq + block.nCount && k < rows; ++k)
            written[k] = true;
    }
    return written;
}

} // namespace

QList<ParamFileLine> CMainFrame::CollectFileLines() const
{
    QList<ParamFileLine> lines;
    const CKorvexView* engine = Engine();
    if (!engine)
        return lines;
    const ParameterTables& tables = engine->Tables();
    for (int g : tables.groups()) {
        if (!m_fileRules.HoldsGroup(g))
            continue;
        const QString* table = m_bHighSpeed == 1 ? tables.workH(g) : tables.workN(g);
        const QString* display = tables.display(g);
        for (int r = 0; r < tables.rowCount(g); ++r)
            lines.append(ParamFileLine{ParamCell(table, r, PCOL_CODE), display[r], ParamCell(table, r, PCOL_NAME),
                                       ParamCell(table, r, PCOL_RANGE)});
    }
    return lines;
}

bool CMainFrame::WriteParamFile(const QString& title, const QString& okText)
{
    const CKorvexApp& app = m_app;
    FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.filter = QStringLiteral("Text (*.txt);;Word (*.doc);;Html (*.htm)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = ShowFileDialog(request);
    if (path.isEmpty())
        return false;
    if (m_bHighSpeed == 1)
        ShowMessageBox(app.m_strMsgCheckHighMode, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    QString error;
    if (!ParamTextFile::Write(path, CollectFileLines(), &error)) {
        ShowMessageBox(app.m_strMsgFileWriteFailed + error, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowMessageBox(okText, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    return true;
}

void CMainFrame::OnFileUpload()
{
    const CKorvexApp& app = m_app;
    if (m_bOnline != 1) {
        ShowMessageBox(app.m_strMsgNotOnline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Until every parameter has been read once, the tables still hold the
    // catalogue's defaults, which must not be saved as the drive's values.
    CKorvexView* engine = Engine();
    if (!engine || engine->PollCycles() < 1) {
        ShowMessageBox(app.m_strMsgWaitFirstPoll, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    WriteParamFile(app.m_strDlgTitleUpload, app.m_strMsgUploadOk);
}

bool CMainFrame::OnFileSaveOffline()
{
    const CKorvexApp& app = m_app;
    if (m_bOnline == 1) {
        ShowMessageBox(app.m_strMsgNotOffline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    return WriteParamFile(app.m_strDlgTitleOfflineSave, app.m_strMsgOfflineSaveOk);
}

bool CMainFrame::OpenParamFile(const QString& title, const QString& filter, QList<ParamFileLine>* lines)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    const QString path = ShowFileDialog(request);
    return !path.isEmpty() && ReadParamFile(path, lines);
}

bool CMainFrame::ReadParamFile(const QString& path, QList<ParamFileLine>* lines)
{
    const CKorvexApp& app = m_app;
    QString error;
    switch (ParamTextFile::Read(path, lines, &error, m_fileRules)) {
    case ParamTextFile::ReadStatus::Ok:
        return true;
    case ParamTextFile::ReadStatus::Missing:
        ShowMessageBox(app.m_strMsgFileMissing, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    case ParamTextFile::ReadStatus::Unreadable:
        ShowMessageBox(error.isEmpty() ? app.m_strMsgFileUnreadable
                                       : app.m_strMsgFileUnreadable + QStringLiteral("\r\n") + error,
                       app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    case ParamTextFile::ReadStatus::TooLarge:
        ShowMessageBox(app.m_strMsgFileTooLarge.arg(ParamTextFile::MAX_FILE_BYTES / 1024).arg(ParamTextFile::MAX_LINES),
                       app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    return false;
}

QStringList CMainFrame::CheckOfflineFile(const QList<ParamFileLine>& lines) const
{
    const CKorvexApp& app = m_app;
    const bool anyValue = std::any_of(lines.cbegin(), lines.cend(),
                                      [](const ParamFileLine& line) { return !line.value.isEmpty(); });
    if (!anyValue)
        return {app.m_strMsgFileNoParams};
    const CKorvexView* engine = Engine();
    const int rows = engine ? FileRowCount(engine->Tables(), m_fileRules) : 0;
    if (lines.size() < rows)
        return {app.m_strMsgFileLineCount.arg(lines.size()).arg(rows)};
    return {};
}

void CMainFrame::OnFileOpenOffline()
{
    const CKorvexApp& app = m_app;
    if (m_bOnline == 1) {
        ShowMessageBox(app.m_strMsgNotOffline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    QList<ParamFileLine> lines;
    if (!OpenParamFile(app.m_strDlgTitleOfflineOpen, QStringLiteral("Text Files(*.txt);;All Files(*.*) (*)"), &lines))
        return;
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    ParameterTables& tables = engine->Tables();
    // A file that does not hold every loaded row changes nothing.
    const QStringList problems = CheckOfflineFile(lines);
    if (!problems.isEmpty()) {
        ShowMessageBox(app.m_strMsgOfflineFileInvalid + QStringLiteral("\r\n") + problems.join(QStringLiteral("\r\n")),
                       app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Slots past the file's last line hold nothing of an earlier file.
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        m_strFileValues[k] = k < lines.size() ? lines[k].value : QString();
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        tables.allDisplay()[k] = m_strFileValues[k];
    // The raw values follow the file too, read as a download reads them:
    // the rows whose form follows a selector rebuild their display texts,
    // and the edit dialog picks their form, from these.
    const QString* table = m_bHighSpeed == 1 ? tables.allParamsH() : tables.allParamsN();
    const int rows = FileRowCount(tables, m_fileRules);
    for (int k = 0; k < rows; ++k) {
        const std::optional<int> raw =
            RawValue(m_strFileValues[k], FormOfLine(tables, k, table, m_strFileValues, ALL_TABLE_ROWS));
        tables.allRaw()[k] = raw ? crt::format("%d", *raw) : QString();
    }
    DistributeFileValues();
    engine->RefreshViews();

    // Values go by line; say so when the file's codes are not the loaded ones.
    QStringList differ;
    for (int k = 0; k < rows && k < lines.size() && differ.size() < MAX_NAMED_LINES; ++k) {
        const QString expected = ParamCell(tables.allParamsN(), k, PCOL_CODE);
        const QString code = lines[k].code.trimmed();
        if (code != expected)
            differ << app.m_strMsgFileLineCode.arg(k + 1).arg(Quoted(code), expected);
    }
    if (!differ.isEmpty())
        ShowMessageBox(app.m_strMsgOfflineCodesDiffer + QStringLiteral("\r\n") + differ.join(QStringLiteral("\r\n")),
                       app.m_strCapWarning, MB_OK | MB_ICONWARNING);
    ShowMessageBox(app.m_strMsgOfflineOpenOk, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::DistributeFileValues()
{
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    ParameterTables& tables = engine->Tables();
    for (int i = 0; i < tables.rowCount(0) && i < WORK_TABLE_ROWS; ++i) {
        const int own = RegisterToIndex(tables, i + 1);
        const int mirrored = RegisterToIndex(tables, engine->ShortcutTarget(i));
        tables.allDisplay()[own] = tables.allDisplay()[mirrored];
        tables.allRaw()[own] = tables.allRaw()[mirrored];
    }
}

QStringList CMainFrame::CheckDownloadFile(const QList<ParamFileLine>& lines) const
{
    const CKorvexApp& app = m_app;
    QStringList problems;
    const CKorvexView* engine = Engine();
    if (!engine)
        return {app.m_strMsgFileNoParams};
    const ParameterTables& tables = engine->Tables();
    const int rows = FileRowCount(tables, m_fileRules);
    if (lines.size() != rows)
        problems << app.m_strMsgFileLineCount.arg(lines.size()).arg(rows);
    const QString* table = m_bHighSpeed == 1 ? tables.allParamsH() : tables.allParamsN();
    QList<QString> values;
    for (const ParamFileLine& line : lines)
        values.append(line.value);
    const QList<bool> written = WrittenRows(*engine, rows);

    for (int k = 0; k < rows && k < lines.size() && problems.size() < MAX_NAMED_LINES; ++k) {
        const QString expected = ParamCell(table, k, PCOL_CODE);
        const QString code = lines[k].code.trimmed();
        if (code != expected) {
            problems << app.m_strMsgFileLineCode.arg(k + 1).arg(Quoted(code), expected);
            continue;
        }
        // A line the download does not write (a measured value) goes
        // nowhere: its value is not looked at.
        if (!written[k])
            continue;
        const LineForm form = FormOfLine(tables, k, table, values.constData(), values.size());
        const QString value = Quoted(values[k].trimmed());
        const std::optional<double> number = crt::readNumber(values[k]);
        if (!number) {
            problems << app.m_strMsgFileLineNotNumber.arg(k + 1).arg(expected, value);
            continue;
        }
        const QString& minText = form.row[PCOL_MIN];
        const QString& maxText = form.row[PCOL_MAX];
        if (*number < crt::atof(minText) || *number > crt::atof(maxText) || !RawValue(values[k], form))
            problems << app.m_strMsgFileLineValue.arg(k + 1).arg(expected, value, minText, maxText);
    }
    return problems;
}

void CMainFrame::ConvertDownloadValues()
{
    const CKorvexApp& app = m_app;
    const CKorvexView* engine = Engine();
    if (!engine)
        return;
    const ParameterTables& tables = engine->Tables();
    const QString* table = tables.allParamsN();
    if (m_bHighSpeed == 1) {
        ShowMessageBox(app.m_strMsgCheckHighModeFile, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        table = tables.allParamsH();
    }
    // Each value goes back to raw in the form that made its display text;
    // only rows of the loaded version are converted, and a value that is no
    // number (only on a line the download does not write) gives nothing.
    const int rows = FileRowCount(tables, m_fileRules);
    for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
        std::optional<int> raw;
        if (k < rows)
            raw = RawValue(m_strDownloadValues[k],
                           FormOfLine(tables, k, table, m_strDownloadValues, ALL_TABLE_ROWS));
        m_strDownloadRaw[k] = raw ? crt::format("%d", *raw) : QString();
    }
}

void CMainFrame::OnFileDownload()
{
    const CKorvexApp& app = m_app;
    CKorvexView* engine = Engine();
    const bool running = engine && engine->IsDriveRunning();
    const bool healthy = !engine || engine->IsDriveHealthy();
    if (m_bOnline == 1 && !running && healthy && engine) {
        QList<ParamFileLine> lines;
        if (!OpenParamFile(app.m_strDlgTitleDownload, QStringLiteral("Text (*.txt);;All Files(*.*) (*)"), &lines))
            return;
        for (ParamFileLine& line : lines)
            line.value = m_fileRules.DownloadValue(line.code, line.value);
        // Nothing goes to the drive unless the whole file fits the loaded rows.
        const QStringList problems = CheckDownloadFile(lines);
        if (!problems.isEmpty()) {
            ShowMessageBox(app.m_strMsgDownloadFileInvalid + QStringLiteral("\r\n") +
                               problems.join(QStringLiteral("\r\n")),
                           app.m_strCapWarning, MB_OK | MB_ICONWARNING);
            return;
        }
        for (int k = 0; k < ALL_TABLE_ROWS; ++k)
            m_strDownloadValues[k] = k < lines.size() ? lines[k].value : QString();
        ConvertDownloadValues();
        // The engine marks the download and keeps the link supervision quiet
        // once the download actually starts.
        engine->PostDownload();
    }
    if (!healthy)
        ShowMessageBox(app.m_strMsgFaultNoDownload, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
    if (running)
        ShowMessageBox(app.m_strMsgDriveRunning, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
    if (m_bOnline != 1)
        ShowMessageBox(app.m_strMsgNotOnline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
}
