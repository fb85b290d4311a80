// The main frame's parameter-file commands: upload (online) and offline save
// write the value tables to a text file; download (online) writes a file's
// values into the drive, offline open into the value tables. Line k of a
// file belongs to the parameter with running number k.
#include "shell/MainFrm.h"

#include <algorithm>

#include "engine/CatalogueModel.h"
#include "engine/ValueHelpers.h"
#include "shell/Korvex.h"
#include "engine/KorvexView.h"
#include "shell/ParamFileCheck.h"
#include "shell/ParamTextFile.h"
#include "platform/UserInteraction.h"

namespace {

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

ParamFileCheck CMainFrame::FileCheck() const
{
    const ParameterTables& tables = m_engine->Tables();
    return ParamFileCheck(tables, m_fileRules, m_app, m_bHighSpeed == 1, WrittenRows(*m_engine, tables.allRows()));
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
        ShowFrameBox(app.m_strMsgCheckHighMode, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    const QList<ParamFileLine> lines = CollectFileLines();
    QString error;
    if (!ParamTextFile::Write(path, lines, &error)) {
        ShowFrameBox(app.m_strMsgFileWriteFailed + error, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The file is made; the user learns now, not at the download, which of
    // its values a download will refuse (a value outside the limits the
    // drive was read with).
    QStringList refused;
    if (m_engine) {
        const ParamFileCheck check = FileCheck();
        refused = check.DownloadProblems(check.DownloadLines(lines));
    }
    if (!refused.isEmpty()) {
        ShowFrameBox(okText + QStringLiteral("\r\n\r\n") + app.m_strMsgFileDownloadRefuses + QStringLiteral("\r\n") +
                         refused.join(QStringLiteral("\r\n")),
                     app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return true;
    }
    ShowFrameBox(okText, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    return true;
}

void CMainFrame::OnFileUpload()
{
    const CKorvexApp& app = m_app;
    if (m_bOnline != 1) {
        ShowFrameBox(app.m_strMsgNotOnline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Until every parameter has been read once, and once more after a
    // change the program made, the tables still hold catalogue defaults or
    // values from before the change, which must not be saved as the drive's.
    CKorvexView* engine = Engine();
    if (!engine || engine->PollCyclesSinceChange() < 1) {
        ShowFrameBox(app.m_strMsgWaitFirstPoll, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        return;
    }
    WriteParamFile(app.m_strDlgTitleUpload, app.m_strMsgUploadOk);
}

bool CMainFrame::OnFileSaveOffline()
{
    const CKorvexApp& app = m_app;
    if (m_bOnline == 1) {
        ShowFrameBox(app.m_strMsgNotOffline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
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
        ShowFrameBox(app.m_strMsgFileMissing, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    case ParamTextFile::ReadStatus::Unreadable:
        ShowFrameBox(error.isEmpty() ? app.m_strMsgFileUnreadable
                                     : app.m_strMsgFileUnreadable + QStringLiteral("\r\n") + error,
                     app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    case ParamTextFile::ReadStatus::TooLarge:
        ShowFrameBox(app.m_strMsgFileTooLarge.arg(ParamTextFile::MAX_FILE_BYTES / 1024).arg(ParamTextFile::MAX_LINES),
                     app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    return false;
}

QStringList CMainFrame::CheckOfflineFile(const QList<ParamFileLine>& lines) const
{
    const bool anyValue = std::any_of(lines.cbegin(), lines.cend(),
                                      [](const ParamFileLine& line) { return !line.value.isEmpty(); });
    if (!anyValue || !m_engine)
        return {m_app.m_strMsgFileNoParams};
    return FileCheck().OfflineProblems(lines);
}

void CMainFrame::OnFileOpenOffline()
{
    const CKorvexApp& app = m_app;
    if (m_bOnline == 1) {
        ShowFrameBox(app.m_strMsgNotOffline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    QList<ParamFileLine> lines;
    if (!OpenParamFile(app.m_strDlgTitleOfflineOpen, QStringLiteral("Text Files(*.txt);;All Files(*.*) (*)"), &lines))
        return;
    CKorvexView* engine = Engine();
    if (!engine)
        return;
    ParameterTables& tables = engine->Tables();
    // A file that is not one of the loaded version's (another version's,
    // the other edition's, one with a value that is no number) changes
    // nothing: values go by line, and would land on the wrong rows.
    const QStringList problems = CheckOfflineFile(lines);
    if (!problems.isEmpty()) {
        ShowFrameBox(app.m_strMsgOfflineFileInvalid + QStringLiteral("\r\n") + problems.join(QStringLiteral("\r\n")),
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
    const ParamFileCheck check = FileCheck();
    for (int k = 0; k < check.Rows(); ++k)
        tables.allRaw()[k] = check.RawText(k, m_strFileValues, ALL_TABLE_ROWS);
    DistributeFileValues();
    engine->RefreshViews();
    ShowFrameBox(app.m_strMsgOfflineOpenOk, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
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
    if (!m_engine)
        return {m_app.m_strMsgFileNoParams};
    return FileCheck().DownloadProblems(lines);
}

void CMainFrame::ConvertDownloadValues()
{
    const CKorvexApp& app = m_app;
    if (!m_engine)
        return;
    if (m_bHighSpeed == 1)
        ShowFrameBox(app.m_strMsgCheckHighModeFile, app.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
    // Each value goes back to raw in the form that made its display text;
    // only rows of the loaded version are converted, and a value that is no
    // number (only on a line the download does not write) gives nothing.
    const ParamFileCheck check = FileCheck();
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        m_strDownloadRaw[k] = check.RawText(k, m_strDownloadValues, ALL_TABLE_ROWS);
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
        lines = FileCheck().DownloadLines(std::move(lines));
        // Nothing goes to the drive unless the whole file fits the loaded rows.
        const QStringList problems = CheckDownloadFile(lines);
        if (!problems.isEmpty()) {
            ShowFrameBox(app.m_strMsgDownloadFileInvalid + QStringLiteral("\r\n") +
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
        ShowFrameBox(app.m_strMsgFaultNoDownload, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
    if (running)
        ShowFrameBox(app.m_strMsgDriveRunning, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
    if (m_bOnline != 1)
        ShowFrameBox(app.m_strMsgNotOnline, app.m_strCapWarning, MB_OK | MB_ICONWARNING);
}
