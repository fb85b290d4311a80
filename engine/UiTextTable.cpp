/*
 * Fills a UiTextTable from an edition's compiled text set and finds its members by name.
 * LoadUiTexts() picks one language column and walks every row of the set's text tables. For each
 * row it resolves the named member through Slot() and stores the row's text with its escaped line
 * breaks turned into real ones. Page titles are then taken from the menu table's name column, and
 * the set's derive hook runs last, once the other texts are in place. Find() offers the same name
 * lookup to readers.
 */
#include "engine/UiTextTable.h"

#include <cstring>

#include "platform/Crt.h"
#include "platform/QtTranslations.h"

namespace {

QString Unescape(const char* text)
{
    // The text file writes a line break as \r and \n.
    QString s = QString::fromUtf8(text);
    // Only the two-character sequences backslash-r and backslash-n become CR and LF; any other
    // backslash stays as it is.
    s.replace(QLatin1String("\\r"), QLatin1String("\r"));
    s.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return s;
}

} // namespace

bool UiTextTable::IsChinese(const QString& language)
{
    return QtTranslations::IsChinese(language);
}

QString* UiTextTable::Slot(const char* member, int index)
{
    // Pairs each single-text name with a pointer to its member, so one loop can both compare the
    // name and reach the member.
    struct Single { const char* name; QString UiTextTable::*text; };
    // Names missing here, such as the page titles, the captions, m_strTitleMonitor and
    // m_strTitleControl, cannot be reached by a text row, so LoadUiTexts() skips rows that name
    // them.
    static const Single singles[] = {
        {"m_strTreeRoot", &UiTextTable::m_strTreeRoot},
        {"m_strTreeParams", &UiTextTable::m_strTreeParams},
        {"m_strTreeBlocks", &UiTextTable::m_strTreeBlocks},
        {"m_strTreeMonitor", &UiTextTable::m_strTreeMonitor},
        {"m_strCapInfo", &UiTextTable::m_strCapInfo},
        {"m_strCapWarning", &UiTextTable::m_strCapWarning},
        {"m_strCapCommLost", &UiTextTable::m_strCapCommLost},
        {"m_strMsgMinIs", &UiTextTable::m_strMsgMinIs},
        {"m_strMsgMaxIs", &UiTextTable::m_strMsgMaxIs},
        {"m_strFaultIs", &UiTextTable::m_strFaultIs},
        {"m_strNoFault", &UiTextTable::m_strNoFault},
        {"m_strMsgModifyOk", &UiTextTable::m_strMsgModifyOk},
        {"m_strStateOffline", &UiTextTable::m_strStateOffline},
        {"m_strStateOnline", &UiTextTable::m_strStateOnline},
        {"m_strStateNormal", &UiTextTable::m_strStateNormal},
        {"m_strTime", &UiTextTable::m_strTime},
        {"m_strMsgDriveMismatch", &UiTextTable::m_strMsgDriveMismatch},
        {"m_strMsgConfirmChange", &UiTextTable::m_strMsgConfirmChange},
        {"m_strMsgReadOnly", &UiTextTable::m_strMsgReadOnly},
        {"m_strMsgNotOnline", &UiTextTable::m_strMsgNotOnline},
        {"m_strMsgNotOffline", &UiTextTable::m_strMsgNotOffline},
        {"m_strMsgDriveRunning", &UiTextTable::m_strMsgDriveRunning},
        {"m_strMsgSelectChild", &UiTextTable::m_strMsgSelectChild},
        {"m_strMsgWrongPassword", &UiTextTable::m_strMsgWrongPassword},
        {"m_strDlgTitleUpload", &UiTextTable::m_strDlgTitleUpload},
        {"m_strDlgTitleDownload", &UiTextTable::m_strDlgTitleDownload},
        {"m_strMsgSaveOk", &UiTextTable::m_strMsgSaveOk},
        {"m_strMsgResetOk", &UiTextTable::m_strMsgResetOk},
        {"m_strMsgResetFailed", &UiTextTable::m_strMsgResetFailed},
        {"m_strMsgNoFaultToReset", &UiTextTable::m_strMsgNoFaultToReset},
        {"m_strMsgDownloadRange", &UiTextTable::m_strMsgDownloadRange},
        {"m_strMsgModifyFailed", &UiTextTable::m_strMsgModifyFailed},
        {"m_strMsgDownloadOk", &UiTextTable::m_strMsgDownloadOk},
        {"m_strMsgCheckHighMode", &UiTextTable::m_strMsgCheckHighMode},
        {"m_strMsgCheckHighModeFile", &UiTextTable::m_strMsgCheckHighModeFile},
        {"m_strMsgOfflineSaveOk", &UiTextTable::m_strMsgOfflineSaveOk},
        {"m_strMsgOfflineOpenOk", &UiTextTable::m_strMsgOfflineOpenOk},
        {"m_strMsgFileMissing", &UiTextTable::m_strMsgFileMissing},
        {"m_strMsgUploadOk", &UiTextTable::m_strMsgUploadOk},
        {"m_strMsgFaultNoDownload", &UiTextTable::m_strMsgFaultNoDownload},
        {"m_strMsgConnectFailed", &UiTextTable::m_strMsgConnectFailed},
        {"m_strMsgReconnect", &UiTextTable::m_strMsgReconnect},
        {"m_strMsgCloseSaveDrive", &UiTextTable::m_strMsgCloseSaveDrive},
        {"m_strMsgCloseSaveFile", &UiTextTable::m_strMsgCloseSaveFile},
        {"m_strMsgFaultCode", &UiTextTable::m_strMsgFaultCode},
        {"m_strMsgUnmaskedFaultCode", &UiTextTable::m_strMsgUnmaskedFaultCode},
        {"m_strDlgTitleOfflineOpen", &UiTextTable::m_strDlgTitleOfflineOpen},
        {"m_strDlgTitleOfflineSave", &UiTextTable::m_strDlgTitleOfflineSave},
        {"m_strManualFile1", &UiTextTable::m_strManualFile1},
        {"m_strManualFile2", &UiTextTable::m_strManualFile2},
        {"m_strManualFile3", &UiTextTable::m_strManualFile3},
        {"m_strManualFile4", &UiTextTable::m_strManualFile4},
        {"m_strMsgFileWriteFailed", &UiTextTable::m_strMsgFileWriteFailed},
        {"m_strMsgDownloadFileInvalid", &UiTextTable::m_strMsgDownloadFileInvalid},
        {"m_strMsgFileLineCount", &UiTextTable::m_strMsgFileLineCount},
        {"m_strMsgFileLineCode", &UiTextTable::m_strMsgFileLineCode},
        {"m_strMsgFileLineValue", &UiTextTable::m_strMsgFileLineValue},
        {"m_strMsgFileDownloadRefuses", &UiTextTable::m_strMsgFileDownloadRefuses},
        {"m_strMsgFileUnreadable", &UiTextTable::m_strMsgFileUnreadable},
        {"m_strMsgFileTooLarge", &UiTextTable::m_strMsgFileTooLarge},
        {"m_strMsgOfflineFileInvalid", &UiTextTable::m_strMsgOfflineFileInvalid},
        {"m_strMsgFileNoParams", &UiTextTable::m_strMsgFileNoParams},
        {"m_strMsgFileLineNotNumber", &UiTextTable::m_strMsgFileLineNotNumber},
        {"m_strMsgPortOpenFailed", &UiTextTable::m_strMsgPortOpenFailed},
        {"m_strMsgWaitFirstPoll", &UiTextTable::m_strMsgWaitFirstPoll},
        {"m_strMsgCloseSaveTimeout", &UiTextTable::m_strMsgCloseSaveTimeout},
        {"m_strMsgCloseSaveRefused", &UiTextTable::m_strMsgCloseSaveRefused},
        {"m_strMsgDownloadCutShort", &UiTextTable::m_strMsgDownloadCutShort},
        {"m_strMsgDownloadLinesHeld", &UiTextTable::m_strMsgDownloadLinesHeld},
        {"m_strMsgDownloadNoLineHeld", &UiTextTable::m_strMsgDownloadNoLineHeld},
        {"m_strMsgDownloadBlockOnLine", &UiTextTable::m_strMsgDownloadBlockOnLine},
        {"m_strMsgDownloadBlockRefused", &UiTextTable::m_strMsgDownloadBlockRefused},
        {"m_strMsgDownloadRestNotWritten", &UiTextTable::m_strMsgDownloadRestNotWritten},
        {"m_strMsgDownloadApplyNotConfirmed", &UiTextTable::m_strMsgDownloadApplyNotConfirmed},
        {"m_strMsgDownloadApplyRefused", &UiTextTable::m_strMsgDownloadApplyRefused},
        {"m_strMsgDownloadUnwrittenLines", &UiTextTable::m_strMsgDownloadUnwrittenLines},
        {"m_strMsgDownloadLines", &UiTextTable::m_strMsgDownloadLines},
        {"m_strMsgDownloadLine", &UiTextTable::m_strMsgDownloadLine},
        {"m_strMsgCloseWaitsForDownload", &UiTextTable::m_strMsgCloseWaitsForDownload},
        {"m_strMsgNotNumber", &UiTextTable::m_strMsgNotNumber},
        {"m_strMsgNoOption", &UiTextTable::m_strMsgNoOption},
        {"m_strMsgRegisterRange", &UiTextTable::m_strMsgRegisterRange},
    };
    // One pointer-to-member type cannot cover arrays of different lengths, so each array is
    // reached through a captureless lambda that returns its first element, with its length written
    // beside it.
    struct Array { const char* name; QString* (*at)(UiTextTable*); int size; };
    // Each size must equal the member's declared length; m_strColumn has 9, so an index of 9 or
    // more is refused.
    static const Array arrays[] = {
        {"m_strColumn", [](UiTextTable* t) { return t->m_strColumn; }, 9},
        {"m_strCommand", [](UiTextTable* t) { return t->m_strCommand; }, 9},
        {"m_strTabMenu", [](UiTextTable* t) { return t->m_strTabMenu; }, 2},
        {"m_strMenuBar", [](UiTextTable* t) { return t->m_strMenuBar; }, 4},
        {"m_strMenuItem", [](UiTextTable* t) { return t->m_strMenuItem; }, 12},
        {"m_strAboutText", [](UiTextTable* t) { return t->m_strAboutText; }, 4},
        {"m_strComSetText", [](UiTextTable* t) { return t->m_strComSetText; }, 16},
        {"m_strEditText", [](UiTextTable* t) { return t->m_strEditText; }, 7},
        {"m_strPasswordText", [](UiTextTable* t) { return t->m_strPasswordText; }, 3},
        {"m_strTestText", [](UiTextTable* t) { return t->m_strTestText; }, 5},
        {"m_strSelParamText", [](UiTextTable* t) { return t->m_strSelParamText; }, 7},
        {"m_strControlText", [](UiTextTable* t) { return t->m_strControlText; }, 15},
        {"m_strMonitorText", [](UiTextTable* t) { return t->m_strMonitorText; }, 5},
    };
    // A negative index looks only at single texts and a non-negative one only at arrays, so a
    // single name given with an index, or an array name without one, returns nullptr.
    if (index < 0) {
        for (const Single& s : singles)
            if (std::strcmp(s.name, member) == 0)
                return &(this->*s.text);
        return nullptr;
    }
    // For "m_strMenuBar" with index 3 this returns m_strMenuBar + 3; with index 4 it returns
    // nullptr.
    for (const Array& a : arrays)
        if (std::strcmp(a.name, member) == 0)
            return index < a.size ? a.at(this) + index : nullptr;
    return nullptr;
}

const QString* UiTextTable::Find(const char* member, int index) const
{
    return const_cast<UiTextTable*>(this)->Slot(member, index);
}

void UiTextTable::LoadUiTexts(const UiTextSet& set, const QString& language)
{
    // Chinese is chosen only when the set has a Chinese column and the language selects it, so a
    // set with chineseColumn -1 reads englishColumn for any language.
    const bool chinese = set.chineseColumn >= 0 && IsChinese(language);
    const int column = chinese ? set.chineseColumn : set.englishColumn;
    for (const ConstTable& texts : set.texts) {
        // The column test stops at once for a table narrower than the chosen column, so that table
        // fills nothing and its members keep their old texts. Example: with the default
        // englishColumn 2, a row naming m_strColumn, index 4 and an English text in column 2
        // writes m_strColumn[4].
        for (int row = 0; row < texts.rows && column < texts.columns; ++row) {
            const char* member = texts.cell(row, 0);
            const char* index = texts.cell(row, 1);
            // An empty index cell means a single text (-1); any other index text is read as a
            // number. A row whose name or index Slot() does not know is skipped.
            if (QString* text = Slot(member, index[0] ? crt::atoi(index) : -1))
                *text = Unescape(texts.cell(row, column));
        }
    }

    // Page titles: group names of the menu table.
    const int nameColumn = chinese ? 1 : 20;  // PCOL_NAME, PCOL_NAME_EN
    // Unlike text rows, each listed title is always assigned. With no menu table, a row past its
    // end or a name column it lacks, the title becomes empty. A set without Chinese texts reads
    // column 20 here, so its titles come out English.
    for (const UiTextSet::Title& title : set.titles) {
        const bool present = set.menu.exists() && title.menuRow < set.menu.rows && nameColumn < set.menu.columns;
        this->*title.member = present ? QString::fromUtf8(set.menu.cell(title.menuRow, nameColumn)) : QString();
    }

    // derive runs last so it can build texts from those filled above, and it gets the same
    // language choice.
    if (set.derive)
        set.derive(*this, chinese);
}
