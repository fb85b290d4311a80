#include "engine/UiTextTable.h"

#include <cstring>

#include "platform/Crt.h"
#include "platform/QtTranslations.h"

#include "catalogue/CatalogueData.h"
#include "catalogue/CatalogueTables.h"
#include "engine/UiTextsData.h"

namespace {

QString Unescape(const char* text)
{
    // The text file writes a line break as \r and \n.
    QString s = QString::fromUtf8(text);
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
    struct Single { const char* name; QString UiTextTable::*text; };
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
        {"m_strMsgNotNumber", &UiTextTable::m_strMsgNotNumber},
        {"m_strMsgNoOption", &UiTextTable::m_strMsgNoOption},
        {"m_strMsgRegisterRange", &UiTextTable::m_strMsgRegisterRange},
    };
    struct Array { const char* name; QString* (*at)(UiTextTable*); int size; };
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
    if (index < 0) {
        for (const Single& s : singles)
            if (std::strcmp(s.name, member) == 0)
                return &(this->*s.text);
        return nullptr;
    }
    for (const Array& a : arrays)
        if (std::strcmp(a.name, member) == 0)
            return index < a.size ? a.at(this) + index : nullptr;
    return nullptr;
}

namespace {

// The full edition's page titles: rows of the V2.09 normal-speed menu table.
constexpr UiTextSet::Title kFullTitles[] = {
    {&UiTextTable::m_strTitleP00, 0},
    {&UiTextTable::m_strTitleP01, 1},
    {&UiTextTable::m_strTitleP02, 2},
    {&UiTextTable::m_strTitleP03, 3},
    {&UiTextTable::m_strTitleP04, 4},
    {&UiTextTable::m_strTitleP05, 5},
    {&UiTextTable::m_strTitleP06, 6},
    {&UiTextTable::m_strTitleP07, 7},
    {&UiTextTable::m_strTitleP08, 8},
    {&UiTextTable::m_strTitleP09, 9},
    {&UiTextTable::m_strTitleP10, 10},
    {&UiTextTable::m_strTitleP11, 11},
    {&UiTextTable::m_strTitleP12, 12},
    {&UiTextTable::m_strTitleP13, 13},
    {&UiTextTable::m_strTitleP14, 14},
    {&UiTextTable::m_strTitleP15, 15},
    {&UiTextTable::m_strTitleP16, 16},
    {&UiTextTable::m_strTitleP17, 17},
    {&UiTextTable::m_strTitleP18, 18},
    {&UiTextTable::m_strTitleMonitor, 22},
    {&UiTextTable::m_strTitleControl, 23},
};

// The block-diagram titles follow their group titles; the picture captions
// name their menu.
void DeriveFullTexts(UiTextTable& t, bool chinese)
{
    const QString diagram = chinese ? QStringLiteral("逻辑框图") : QStringLiteral(" diagram");
    t.m_strTitleBlock01 = t.m_strTitleP01 + diagram;
    t.m_strTitleBlock02 = t.m_strTitleP02 + diagram;
    t.m_strTitleBlock03 = t.m_strTitleP03 + diagram;
    t.m_strTitleBlock07 = t.m_strTitleP07 + diagram;
    t.m_strTitleBlock08 = t.m_strTitleP08 + diagram;
    t.m_strTitleBlock09 = t.m_strTitleP09 + diagram;
    t.m_strTitleBlock13 = t.m_strTitleP13 + diagram;
    t.m_strTitleBlock15 = t.m_strTitleP15 + diagram;
    t.m_strTitleBlock16 = t.m_strTitleP16 + diagram;
    t.m_strTitleBlock17 = t.m_strTitleP17 + diagram;
    t.m_strTitleBlock18 = t.m_strTitleP18 + diagram;

    const QString logic = chinese ? QStringLiteral(" 逻辑框图") : QStringLiteral(" Logic diagram");
    t.m_strCaption1A = QStringLiteral("Menu 1A") + logic;
    t.m_strCaption1B = QStringLiteral("Menu 1B") + logic;
    t.m_strCaption1C = QStringLiteral("Menu 1C") + logic;
    t.m_strCaption2A = QStringLiteral("Menu 2A") + logic;
    t.m_strCaption2B = QStringLiteral("Menu 2B") + logic;
    t.m_strCaption2C = QStringLiteral("Menu 2C") + logic;
    t.m_strCaption3 = QStringLiteral("Menu 3") + logic;
    t.m_strCaption7A = QStringLiteral("Menu 7A") + logic;
    t.m_strCaption7B = QStringLiteral("Menu 7B") + logic;
    t.m_strCaption7C = QStringLiteral("Menu 7C") + logic;
    t.m_strCaption8 = QStringLiteral("Menu 8") + logic;
    t.m_strCaption9A = QStringLiteral("Menu 9A") + logic;
    t.m_strCaption9B = QStringLiteral("Menu 9B") + logic;
    t.m_strCaption9C = QStringLiteral("Menu 9C") + logic;
    t.m_strCaption13 = QStringLiteral("Menu 13") + logic;
    t.m_strCaption15 = QStringLiteral("Menu 15") + logic;
    t.m_strCaption16A = QStringLiteral("Menu 16A") + logic;
    t.m_strCaption16B = QStringLiteral("Menu 16B") + logic;
    t.m_strCaption17A = QStringLiteral("Menu 17A") + logic;
    t.m_strCaption17B = QStringLiteral("Menu 17B") + logic;
    t.m_strCaption17C = QStringLiteral("Menu 17C") + logic;
    t.m_strCaption17D = QStringLiteral("Menu 17D") + logic;
    t.m_strCaption18 = QStringLiteral("Menu 18") + logic;
}

// The compact edition's page titles: rows of the V2.02 normal-speed menu
// table, whichever user version is loaded.
constexpr UiTextSet::Title kCompactTitles[] = {
    {&UiTextTable::m_strTitleP01, 0},
    {&UiTextTable::m_strTitleP02, 1},
    {&UiTextTable::m_strTitleP03, 2},
    {&UiTextTable::m_strTitleP04, 3},
    {&UiTextTable::m_strTitleP05, 4},
    {&UiTextTable::m_strTitleControl, 8},
};

} // namespace

UiTextSet UiTextTable::CompactTexts()
{
    UiTextSet set;
    set.texts = {ConstTable{g_CompactUiTexts, g_CompactUiTexts_rows, g_CompactUiTexts_columns},
                 ConstTable{g_CompactCheckTexts, g_CompactCheckTexts_rows, g_CompactCheckTexts_columns}};
    // English only, whatever language the launcher chose.
    set.englishColumn = 2;
    if (const CompactCatalogueVersion* reference = FindCompactCatalogue("V2.02"))
        set.menu = reference->normal.menu;
    set.titles = kCompactTitles;
    return set;
}

UiTextSet UiTextTable::FullTexts()
{
    UiTextSet set;
    set.texts = {ConstTable{g_UiTexts, g_UiTexts_rows, g_UiTexts_columns}};
    set.englishColumn = 3;
    set.chineseColumn = 2;
    if (const FullCatalogueVersion* reference = FindFullCatalogue("V2.09"))
        set.menu = reference->normal.menu;
    set.titles = kFullTitles;
    set.derive = DeriveFullTexts;
    return set;
}

const QString* UiTextTable::Find(const char* member, int index) const
{
    return const_cast<UiTextTable*>(this)->Slot(member, index);
}

void UiTextTable::LoadUiTexts(const QString& language)
{
    LoadUiTexts(FullTexts(), language);
}

void UiTextTable::LoadUiTexts(const UiTextSet& set, const QString& language)
{
    const bool chinese = set.chineseColumn >= 0 && IsChinese(language);
    const int column = chinese ? set.chineseColumn : set.englishColumn;
    for (const ConstTable& texts : set.texts) {
        for (int row = 0; row < texts.rows && column < texts.columns; ++row) {
            const char* member = texts.cell(row, 0);
            const char* index = texts.cell(row, 1);
            if (QString* text = Slot(member, index[0] ? crt::atoi(index) : -1))
                *text = Unescape(texts.cell(row, column));
        }
    }

    // Page titles: group names of the menu table.
    const int nameColumn = chinese ? 1 : 20;  // PCOL_NAME, PCOL_NAME_EN
    for (const UiTextSet::Title& title : set.titles) {
        const bool present = set.menu.exists() && title.menuRow < set.menu.rows && nameColumn < set.menu.columns;
        this->*title.member = present ? QString::fromUtf8(set.menu.cell(title.menuRow, nameColumn)) : QString();
    }

    if (set.derive)
        set.derive(*this, chinese);
}
