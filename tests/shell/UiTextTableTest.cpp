/*
 * Checks UiTextTable, whose LoadUiTexts fills QString members from a UiTextSet (FullUiTexts or
 * CompactUiTexts) and a language text. Find reaches the same members by name and index. A set
 * holds ConstTable tables, each row giving a member name in column 0, an index or an empty cell in
 * column 1, and language columns, one of them englishColumn. Page titles come from the set's
 * separate titles list. The tests cover language choice, texts kept exactly as written, which
 * members the compact edition fills or leaves empty, its coverage of the full edition's texts, and
 * the wording of counts in English messages.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "compact/CompactUiTexts.h"
#include "engine/UiTextTable.h"
#include "full/FullUiTexts.h"

TEST(UiTextTable, TheLanguageTextChoosesTheTexts)
{
    // Only "中文" and "Chinese" choose Chinese. The match is exact, so "english", an empty text and
    // "Deutsch" all fall back to English.
    struct Case { const char* language; bool chinese; };
    const Case cases[] = {
        {"中文", true}, {"Chinese", true}, {"英文", false}, {"English", false},
        // anything else gives English rather than an empty interface
        {"english", false}, {"", false}, {"Deutsch", false},
    };
    for (const Case& c : cases) {
        UiTextTable t;
        t.LoadUiTexts(FullUiTexts(), QString::fromUtf8(c.language));
        // Three members from different kinds of text: a caption, a column header by index, and the
        // tree's root.
        EXPECT_EQ(t.m_strCapInfo, c.chinese ? QStringLiteral("信息") : QStringLiteral("Information")) << c.language;
        EXPECT_EQ(t.m_strColumn[4], c.chinese ? QStringLiteral("单位") : QStringLiteral("Mini")) << c.language;
        EXPECT_EQ(t.m_strTreeRoot, c.chinese ? QStringLiteral("驱动总菜单") : QStringLiteral("Drive")) << c.language;
    }
}

TEST(UiTextTable, TextsKeepTheirBlanksAndLineBreaks)
{
    UiTextTable zh, en;
    zh.LoadUiTexts(FullUiTexts(), QStringLiteral("中文"));
    en.LoadUiTexts(FullUiTexts(), QStringLiteral("English"));
    // Leading and trailing blanks, and both "\r\n" and "\n" breaks, must survive loading
    // unchanged.
    EXPECT_EQ(zh.m_strCommand[1], QStringLiteral(" 离线 "));
    EXPECT_EQ(en.m_strNoFault, QStringLiteral("No Fault!       "));
    EXPECT_EQ(zh.m_strNoFault, QStringLiteral("无故障！     "));
    EXPECT_EQ(en.m_strMsgNotOnline,
              QStringLiteral("Offline!      \r\n\r\nPlease click online button, then click this button."));
    EXPECT_EQ(zh.m_strMsgFaultNoDownload,
              QStringLiteral("变频器处于故障状态中，不允许下载文件参数！\n请清除故障之后，再点击此键。"));
    EXPECT_EQ(en.m_strControlText[0], QStringLiteral(" Terminal "));
    EXPECT_EQ(en.m_strMsgMinIs, QStringLiteral("Minimum is "));
    // entries the menus never use stay empty
    for (int i : {5, 6, 7, 10, 11})
        EXPECT_TRUE(en.m_strMenuItem[i].isEmpty()) << i;
    EXPECT_EQ(en.m_strMenuItem[9], QStringLiteral("Test dialog"));
    EXPECT_EQ(zh.m_strComSetText[15], QStringLiteral("无"));
    EXPECT_EQ(en.m_strDlgTitleOfflineSave, QStringLiteral("Save file in offline"));
}

TEST(UiTextTable, DiagramCaptionsAreBuiltFromTheirLabel)
{
    UiTextTable zh, en;
    zh.LoadUiTexts(FullUiTexts(), QStringLiteral("Chinese"));
    en.LoadUiTexts(FullUiTexts(), QStringLiteral("英文"));
    // The 16B caption is "Menu 16B " followed by the translated diagram label, so the prefix stays
    // English under Chinese. "Chinese" and "英文" also test the other two language texts.
    EXPECT_EQ(zh.m_strCaption16B, QStringLiteral("Menu 16B 逻辑框图"));
    EXPECT_EQ(en.m_strCaption16B, QStringLiteral("Menu 16B Logic diagram"));
    EXPECT_EQ(en.m_strCaption3, QStringLiteral("Menu 3 Logic diagram"));
}

TEST(UiTextTable, PageTitlesComeFromTheReferenceMenuTable)
{
    UiTextTable zh, en;
    zh.LoadUiTexts(FullUiTexts(), QStringLiteral("中文"));
    en.LoadUiTexts(FullUiTexts(), QStringLiteral("English"));
    EXPECT_EQ(zh.m_strTitleP14, QStringLiteral("菜单14：摆频定长及记数"));
    EXPECT_EQ(en.m_strTitleP00, QStringLiteral("Group 0:Shortcut menu"));
    EXPECT_EQ(en.m_strTitleBlock17, QStringLiteral("Group 17:Threshold and variable selector diagram"));
    EXPECT_EQ(zh.m_strTitleBlock17, QStringLiteral("菜单17：比较器和运算模块逻辑框图"));
    EXPECT_EQ(zh.m_strTitleMonitor, QStringLiteral("示波器"));
    EXPECT_EQ(en.m_strTitleControl, QStringLiteral("Control Panel"));
}

namespace {

// One expected compact text: a member name, an index or -1 for a single text, and the exact text.
struct Text
{
    const char* member;
    int index;  // -1: a single text
    QString text;
};

QString MemberName(const char* member, int index)
{
    // Example: ("m_strColumn", 4) gives "m_strColumn[4]", and ("m_strNoFault", -1) gives
    // "m_strNoFault".
    return index < 0 ? QString::fromLatin1(member) : QStringLiteral("%1[%2]").arg(QLatin1String(member)).arg(index);
}

} // namespace

// The compact edition shows English whatever language the launcher chose,
// every text exactly as it stands, blanks and line breaks included.
TEST(UiTextTable, TheCompactEditionsTextsStandAsWrittenInEveryLanguage)
{
    const Text texts[] = {
        {"m_strTreeRoot", -1, "Drive"},
        {"m_strTreeBlocks", -1, "Logic diagram"},
        {"m_strColumn", 4, "Mini"},
        {"m_strColumn", 8, "Range"},
        {"m_strCommand", 1, "Offline"},
        {"m_strCommand", 5, "Download to Drive"},
        {"m_strMenuBar", 3, "Help(&H)"},
        {"m_strMenuItem", 5, "Propagandist manual"},
        {"m_strMenuItem", 7, "Lumsar instruction"},
        {"m_strMenuItem", 8, "About Lumsar"},
        {"m_strMenuItem", 9, "Test dialog"},
        {"m_strAboutText", 1, "Version:Lumsar-600(V2.5)"},
        {"m_strComSetText", 12, "Node"},
        {"m_strComSetText", 15, "NONE"},
        {"m_strEditText", 5, "Apply"},
        {"m_strSelParamText", 4, "Select the parameter"},
        {"m_strControlText", 0, " Terminal "},
        {"m_strControlText", 1, " Control "},
        {"m_strControlText", 12, "Coasting"},
        {"m_strControlText", 14, " State "},
        {"m_strMsgMinIs", -1, "Minimum is "},
        {"m_strMsgMaxIs", -1, "Maximum is "},
        {"m_strFaultIs", -1, "Fault is "},
        {"m_strNoFault", -1, "No Fault!       "},
        {"m_strMsgDriveMismatch", -1, "Lumsar do not match the drive!"},
        {"m_strMsgNotOffline", -1, "Online!       \r\n\r\nPlease click offline button, then click this button."},
        {"m_strMsgModifyFailed", -1,
         "Modify unsuccessfully!    \r\n\r\nPlease ensure the function code or register address exist, the written "
         "value for the register setting is no overrun and comply with the codes' logical relationship."},
        {"m_strMsgCheckHighModeFile", -1,
         "Please make sure the drive is in high mode!\r\n And the upload file is created in high mode!"},
        {"m_strMsgFaultNoDownload", -1,
         "Drive is in default,don't allow downloads parameters!\nPlease clear the fault, then click this button."},
        {"m_strMsgConnectFailed", -1,
         "Failed to establish communications with the drive,please ensure serial line and power supply connection "
         "is normal.\r\nPlease set again and connect,then click online button. \r\nWould you like to view the "
         "communication setting?"},
        {"m_strMsgUnmaskedFaultCode", -1, "Drive appears the shielding fault,the failure code is "},
        {"m_strDlgTitleOfflineSave", -1, "Save file in offline"},
        {"m_strManualFile1", -1, "\\KV810 Brochure (V1_3).pdf"},
        {"m_strManualFile2", -1, "\\KV810 User Manual(V1.5) 2015-8-26.pdf"},
        {"m_strManualFile4", -1, ""},
        // the messages of the file and entry checks, in English too
        {"m_strMsgFileLineCode", -1, "Line %1: code %2 where %3 belongs."},
        {"m_strMsgNotNumber", -1, "The text entered is not a number; nothing was changed."},
    };
    // The empty language text is included; all five must give the same English texts.
    for (const char* language : {"中文", "Chinese", "英文", "English", ""}) {
        UiTextTable t;
        t.LoadUiTexts(CompactUiTexts(), QString::fromUtf8(language));
        for (const Text& c : texts) {
            // Find returns null for an unknown name or index. The ASSERT stops the test before
            // *text would be read.
            const QString* text = t.Find(c.member, c.index);
            ASSERT_NE(text, nullptr) << qPrintable(MemberName(c.member, c.index));
            EXPECT_EQ(*text, c.text) << language << " " << qPrintable(MemberName(c.member, c.index));
        }
        EXPECT_EQ(t.m_strTitleP01, QStringLiteral("Group 1:Basic Parameter")) << language;
        EXPECT_EQ(t.m_strTitleP02, QStringLiteral("Group 2:Adjustive Parameter")) << language;
        EXPECT_EQ(t.m_strTitleP03, QStringLiteral("Group 3:Accessorial Parameter")) << language;
        EXPECT_EQ(t.m_strTitleP04, QStringLiteral("Group 4:Terminal Parameter")) << language;
        EXPECT_EQ(t.m_strTitleP05, QStringLiteral("Group 5:Display Parameter")) << language;
        EXPECT_EQ(t.m_strTitleControl, QStringLiteral("Control Panel")) << language;
        // The maker line is only required to be non-empty.
        EXPECT_FALSE(t.m_strAboutText[2].isEmpty()) << "the maker line";
    }
}

// 146 texts: every row of the compact table names its own member, and six
// page titles come from the menu table. Nothing of the full edition's own
// pages and dialogs is filled in.
TEST(UiTextTable, TheCompactTableHolds146TextsAndNoneOfTheFullEditionsOwn)
{
    const UiTextSet set = CompactUiTexts();
    // The first table is the edition's own, and the second holds the messages of the file and
    // entry checks.
    ASSERT_EQ(set.texts.size(), 2) << "the edition's table, then the checks' messages";
    UiTextTable t;
    QSet<QString> named;
    for (const ConstTable& table : set.texts) {
        for (int row = 0; row < table.rows; ++row) {
            const char* member = table.cell(row, 0);
            // An empty index cell means a single text (-1); otherwise the cell is parsed, so "4"
            // gives 4.
            const int index = table.cell(row, 1)[0] ? QByteArray(table.cell(row, 1)).toInt() : -1;
            const QString name = MemberName(member, index);
            // Across both tables each row must name a real member, and no name may appear twice.
            EXPECT_NE(t.Find(member, index), nullptr) << "no member " << qPrintable(name);
            EXPECT_FALSE(named.contains(name)) << "named twice: " << qPrintable(name);
            named.insert(name);
        }
    }
    // Only the first table's rows and the titles make up the 146; the checks' messages are not
    // counted.
    EXPECT_EQ(set.texts[0].rows + set.titles.size(), 146u);

    t.LoadUiTexts(set, QStringLiteral("英文"));
    // Members of the full edition's own pages, captions, dialogs and menu entries, all expected to
    // stay empty.
    const QString* fullOnly[] = {
        &t.m_strTitleP00,     &t.m_strTitleP06,    &t.m_strTitleP18,        &t.m_strTitleMonitor,
        &t.m_strTitleBlock01, &t.m_strCaption1A,   &t.m_strPasswordText[0], &t.m_strMonitorText[0],
        &t.m_strMenuItem[10], &t.m_strMenuItem[11],
    };
    for (const QString* text : fullOnly)
        EXPECT_TRUE(text->isEmpty()) << qPrintable(*text);
}

// A text the full edition gained for both editions (a check's message)
// must not be missing from the compact edition, whose box would be empty.
TEST(UiTextTable, TheCompactEditionHasEveryTextOfTheFullEditionBesidesItsOwnPages)
{
    UiTextTable compact;
    compact.LoadUiTexts(CompactUiTexts(), QStringLiteral("English"));
    const UiTextSet full = FullUiTexts();
    // With English loaded, each row of the full tables, besides the password and monitor texts,
    // must reach a compact member that has text.
    for (const ConstTable& table : full.texts) {
        for (int row = 0; row < table.rows; ++row) {
            const QByteArray member = table.cell(row, 0);
            // the password dialog and the monitor are the full edition's alone
            if (member == "m_strPasswordText" || member == "m_strMonitorText")
                continue;
            // Same index rule as above: an empty cell gives -1.
            const int index = table.cell(row, 1)[0] ? QByteArray(table.cell(row, 1)).toInt() : -1;
            const QString* text = compact.Find(member.constData(), index);
            ASSERT_NE(text, nullptr) << member.constData();
            EXPECT_FALSE(text->isEmpty()) << qPrintable(MemberName(member.constData(), index));
        }
    }
}

// A count in an English message stands where it agrees with any number
// ("Lines in the file: 1"), never before a noun in the plural ("1 lines"):
// the counts of both editions' messages vary, except the fixed limits
// of a file that is too large.
TEST(UiTextTable, NoEnglishMessagePutsACountBeforeAPluralNoun)
{
    // Matches a placeholder such as %1 followed by blanks and one of these plural nouns as a whole
    // word. "%1 lines" matches, while "Lines in the file: %1" does not.
    const QRegularExpression countedPlural(QStringLiteral(
        "%\\d+\\s+(lines|parameters|rows|values|codes|registers|blocks|bytes|characters|files|models|times|seconds)\\b"));
    for (const UiTextSet& set : {FullUiTexts(), CompactUiTexts()}) {
        for (const ConstTable& table : set.texts) {
            for (int row = 0; row < table.rows; ++row) {
                const QByteArray member = table.cell(row, 0);
                if (member == "m_strMsgFileTooLarge")
                    continue;
                // Only each row's English column is checked, in every table of both sets.
                const QString english = QString::fromUtf8(table.cell(row, set.englishColumn));
                EXPECT_FALSE(countedPlural.match(english).hasMatch()) << member.constData() << ": "
                                                                      << qPrintable(english);
            }
        }
    }
}
