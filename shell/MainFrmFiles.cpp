// The main frame's parameter-file commands: upload (online) and offline save
// write the value tables to a text file; download (online) writes a file's
// values into the drive, offline open into the value tables. Line k of a
// file belongs to the parameter with running number k.
#include "MainFrm.h"

#include <QLocale>

#include "CatalogueModel.h"
#include "Crt.h"
#include "GPulicClass.h"
#include "Korvex.h"
#include "KorvexView.h"
#include "ParamTextFile.h"
#include "UserInteraction.h"

namespace {

// Longest piece of a file's text that a message quotes.
constexpr int QUOTED_FIELD_CHARS = 24;

// A field of a file as a message quotes it: short, cut with an ellipsis.
QString Quoted(const QString& field)
{
    if (field.size() <= QUOTED_FIELD_CHARS)
        return field;
    return field.left(QUOTED_FIELD_CHARS) + QChar(0x2026);
}

// Parameters whose meaning follows a selector: with the selector at "0"
// they hold an option number, otherwise a parameter address 0.00 to 18.08.
struct SelectorRule
{
    int selector;
    QList<int> registers;
};
const QList<SelectorRule>& SelectorRules()
{
    static const QList<SelectorRule> rules = {
        {801, {803, 808}},
        {813, {814}},
        {901, {902, 903, 904, 905, 906, 907, 908}},
        {909, {910, 911}},
        {929, {930, 931}},
    };
    return rules;
}

// Running number of the loaded row that carries the register, or -1.
int LoadedIndex(int nRegister)
{
    const int index = RegisterToIndex(nRegister);
    if (index < 0 || index >= GatheredRowCount())
        return -1;
    return CodeToRegister(ParamCell(g_strAllParamsN, index, PCOL_CODE)) == nRegister ? index : -1;
}

// The alternative working table of a group (address form), or nullptr.
const QString* AlternativeTable(int group, bool highSpeed)
{
    switch (group) {
    case 8: return highSpeed ? g_strWorkH_P08Alt : g_strWorkN_P08Alt;
    case 9: return highSpeed ? g_strWorkH_P09Alt : g_strWorkN_P09Alt;
    default: return nullptr;
    }
}

int LoadedRowCount()
{
    int rows = 0;
    for (int g = 0; g < GROUP_COUNT; ++g)
        rows += *g_pRowCount[g];
    return rows;
}

} // namespace

QList<ParamFileLine> CMainFrame::CollectFileLines() const
{
    QList<ParamFileLine> lines;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        const QString* table = m_bHighSpeed == 1 ? g_pWorkTableH[g] : g_pWorkTableN[g];
        const int rows = qMin(*g_pRowCount[g], WORK_TABLE_ROWS);
        for (int r = 0; r < rows; ++r)
            lines.append(ParamFileLine{ParamCell(table, r, PCOL_CODE), g_pDisplayTable[g][r],
                                       ParamCell(table, r, PCOL_NAME), ParamCell(table, r, PCOL_RANGE)});
    }
    return lines;
}

bool CMainFrame::WriteParamFile(const QString& title, const QString& okText)
{
    CKorvexApp* app = AfxGetKorvexApp();
    FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.filter = QStringLiteral("Text (*.txt);;Word (*.doc);;Html (*.htm)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = ShowFileDialog(request);
    if (path.isEmpty())
        return false;
    if (m_bHighSpeed == 1)
        ShowMessageBox(app->m_strMsgCheckHighMode, app->m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    QString error;
    if (!ParamTextFile::Write(path, CollectFileLines(), &error)) {
        ShowMessageBox(app->m_strMsgFileWriteFailed + error, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowMessageBox(okText, app->m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    return true;
}

void CMainFrame::OnFileUpload()
{
    CKorvexApp* app = AfxGetKorvexApp();
    if (m_bOnline != 1) {
        ShowMessageBox(app->m_strMsgNotOnline, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Until every parameter has been read once, the tables still hold the
    // catalogue's defaults, which must not be saved as the drive's values.
    CKorvexView* engine = Engine();
    if (!engine || engine->m_nPollCycles < 1) {
        ShowMessageBox(app->m_strMsgWaitFirstPoll, app->m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    WriteParamFile(app->m_strDlgTitleUpload, app->m_strMsgUploadOk);
}

bool CMainFrame::OnFileSaveOffline()
{
    CKorvexApp* app = AfxGetKorvexApp();
    if (m_bOnline == 1) {
        ShowMessageBox(app->m_strMsgNotOffline, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    return WriteParamFile(app->m_strDlgTitleOfflineSave, app->m_strMsgOfflineSaveOk);
}

bool CMainFrame::ReadParamFile(const QString& path, QList<ParamFileLine>* lines)
{
    CKorvexApp* app = AfxGetKorvexApp();
    QString error;
    switch (ParamTextFile::Read(path, lines, &error)) {
    case ParamTextFile::ReadStatus::Ok:
        return true;
    case ParamTextFile::ReadStatus::Missing:
        ShowMessageBox(app->m_strMsgFileMissing, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    case ParamTextFile::ReadStatus::Unreadable:
        ShowMessageBox(error.isEmpty() ? app->m_strMsgFileUnreadable
                                       : app->m_strMsgFileUnreadable + QStringLiteral("\r\n") + error,
                       app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    case ParamTextFile::ReadStatus::TooLarge:
        ShowMessageBox(app->m_strMsgFileTooLarge.arg(ParamTextFile::MAX_FILE_BYTES / 1024).arg(ParamTextFile::MAX_LINES),
                       app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    return false;
}

void CMainFrame::OnFileOpenOffline()
{
    CKorvexApp* app = AfxGetKorvexApp();
    if (m_bOnline == 1) {
        ShowMessageBox(app->m_strMsgNotOffline, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    FileDialogRequest request;
    request.title = app->m_strDlgTitleOfflineOpen;
    request.filter = QStringLiteral("Text Files(*.txt);;All Files(*.*) (*)");
    const QString path = ShowFileDialog(request);
    if (path.isEmpty())
        return;
    QList<ParamFileLine> lines;
    if (!ReadParamFile(path, &lines))
        return;
    for (int k = 0; k < lines.size() && k < ALL_TABLE_ROWS; ++k)
        m_strFileValues[k] = lines[k].value;
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        g_strAllDisplay[k] = m_strFileValues[k];
    DistributeFileValues();
    if (CKorvexView* engine = Engine())
        engine->RefreshViews();

    // Values go by line; say so when the file's codes are not the loaded ones.
    QStringList differ;
    const int rows = qMin(LoadedRowCount(), static_cast<int>(lines.size()));
    for (int k = 0; k < rows && differ.size() < 5; ++k) {
        const QString expected = ParamCell(g_strAllParamsN, k, PCOL_CODE);
        if (lines[k].code.trimmed() != expected)
            differ << app->m_strMsgFileLineCode.arg(k + 1).arg(Quoted(lines[k].code.trimmed()), expected);
    }
    if (!differ.isEmpty())
        ShowMessageBox(app->m_strMsgOfflineCodesDiffer + QStringLiteral("\r\n") + differ.join(QStringLiteral("\r\n")),
                       app->m_strCapWarning, MB_OK | MB_ICONWARNING);
    ShowMessageBox(app->m_strMsgOfflineOpenOk, app->m_strCapInfo, MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::DistributeFileValues()
{
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    for (int i = 0; i < g_nRowCountP00 && i < WORK_TABLE_ROWS; ++i) {
        const int own = RegisterToIndex(i + 1);
        const int mirrored = RegisterToIndex(engine->m_nShortcutTarget[i]);
        g_strAllDisplay[own] = g_strAllDisplay[mirrored];
        g_strAllRaw[own] = g_strAllRaw[mirrored];
    }
}

QStringList CMainFrame::CheckDownloadFile(const QList<ParamFileLine>& lines) const
{
    CKorvexApp* app = AfxGetKorvexApp();
    QStringList problems;
    const int rows = LoadedRowCount();
    if (lines.size() != rows)
        problems << app->m_strMsgFileLineCount.arg(lines.size()).arg(rows);
    const bool high = m_bHighSpeed == 1;
    const QString* table = high ? g_strAllParamsH : g_strAllParamsN;

    // Rows that take the address form because their selector is not "0".
    QHash<int, const QString*> addressRows;  // running number -> row of the alternative table
    for (const SelectorRule& rule : SelectorRules()) {
        const int selector = LoadedIndex(rule.selector);
        if (selector < 0 || selector >= lines.size() || lines[selector].value == QLatin1String("0"))
            continue;
        for (int reg : rule.registers) {
            const int index = LoadedIndex(reg);
            const QString* alt = AlternativeTable(reg / 100, high);
            if (index >= 0 && alt) {
                const int row = crt::atoi(ParamCell(g_strAllParamsN, index, PCOL_INDEX));
                addressRows.insert(index, alt + row * PARAM_COLUMNS);
            }
        }
    }

    const QLocale c = QLocale::c();
    for (int k = 0; k < rows && k < lines.size() && problems.size() < 8; ++k) {
        const QString expected = ParamCell(table, k, PCOL_CODE);
        const QString code = lines[k].code.trimmed();
        if (code != expected) {
            problems << app->m_strMsgFileLineCode.arg(k + 1).arg(Quoted(code), expected);
            continue;
        }
        const QString* row = addressRows.value(k, table + k * PARAM_COLUMNS);
        const QString minText = row[PCOL_MIN];
        const QString maxText = row[PCOL_MAX];
        bool ok = false;
        const double value = c.toDouble(lines[k].value.trimmed(), &ok);
        const int scale = addressRows.contains(k) ? 100 : UnitToScale(row[PCOL_UNIT]);
        const double scaled = RoundTo6(value * scale);
        const bool signedRow = crt::atof(minText) < 0;
        const bool fits = signedRow ? (scaled >= -32768 && scaled <= 32767) : (scaled >= 0 && scaled <= 65535);
        if (!ok || value < crt::atof(minText) || value > crt::atof(maxText) || !fits)
            problems << app->m_strMsgFileLineValue.arg(k + 1).arg(expected, Quoted(lines[k].value), minText, maxText);
    }
    return problems;
}

void CMainFrame::ConvertDownloadValues()
{
    CKorvexApp* app = AfxGetKorvexApp();
    const QString* table = g_strAllParamsN;
    if (m_bHighSpeed == 1) {
        ShowMessageBox(app->m_strMsgCheckHighModeFile, app->m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        table = g_strAllParamsH;
    }
    // Only rows of the loaded version are converted.
    const int rows = LoadedRowCount();
    for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
        if (k >= rows) {
            m_strDownloadRaw[k].clear();
            continue;
        }
        const int scale = UnitToScale(ParamCell(table, k, PCOL_UNIT));
        const double value = crt::atof(m_strDownloadValues[k]);
        m_strDownloadRaw[k] = crt::format("%d", static_cast<int>(RoundTo6(value * scale)));
    }
    for (const SelectorRule& rule : SelectorRules()) {
        const int selector = LoadedIndex(rule.selector);
        if (selector < 0 || m_strDownloadValues[selector] == QLatin1String("0"))
            continue;
        for (int reg : rule.registers) {
            const int index = LoadedIndex(reg);
            if (index < 0)
                continue;  // the loaded version has no such parameter
            m_strDownloadRaw[index] =
                crt::format("%d", static_cast<int>(RoundTo6(100.0 * crt::atof(m_strDownloadValues[index]))));
        }
    }
}

void CMainFrame::OnFileDownload()
{
    CKorvexApp* app = AfxGetKorvexApp();
    CKorvexView* engine = Engine();
    const bool running = engine && engine->m_bDriveRunning == 1;
    const bool healthy = !engine || engine->m_bDriveHealthy == 1;
    if (m_bOnline == 1 && !running && healthy && engine) {
        FileDialogRequest request;
        request.title = app->m_strDlgTitleDownload;
        request.filter = QStringLiteral("Text (*.txt);;All Files(*.*) (*)");
        const QString path = ShowFileDialog(request);
        if (path.isEmpty())
            return;
        QList<ParamFileLine> lines;
        if (!ReadParamFile(path, &lines))
            return;
        for (int k = 0; k < lines.size() && k < ALL_TABLE_ROWS; ++k)
            m_strDownloadValues[k] = lines[k].value;
        // Nothing goes to the drive unless the whole file fits the loaded rows.
        const QStringList problems = CheckDownloadFile(lines);
        if (!problems.isEmpty()) {
            ShowMessageBox(app->m_strMsgDownloadFileInvalid + QStringLiteral("\r\n") +
                               problems.join(QStringLiteral("\r\n")),
                           app->m_strCapWarning, MB_OK | MB_ICONWARNING);
            return;
        }
        ConvertDownloadValues();
        // The engine marks the download and keeps the link supervision quiet
        // once the download actually starts.
        engine->PostDownload();
    }
    if (!healthy)
        ShowMessageBox(app->m_strMsgFaultNoDownload, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
    if (running)
        ShowMessageBox(app->m_strMsgDriveRunning, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
    if (m_bOnline != 1)
        ShowMessageBox(app->m_strMsgNotOnline, app->m_strCapWarning, MB_OK | MB_ICONWARNING);
}
