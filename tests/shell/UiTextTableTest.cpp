#include <gtest/gtest.h>

#include "engine/UiTextTable.h"

TEST(UiTextTable, TheLanguageTextChoosesTheTexts)
{
    struct Case { const char* language; bool chinese; };
    const Case cases[] = {
        {"中文", true}, {"Chinese", true}, {"英文", false}, {"English", false},
        // anything else gives English rather than an empty interface
        {"english", false}, {"", false}, {"Deutsch", false},
    };
    for (const Case& c : cases) {
        UiTextTable t;
        t.LoadUiTexts(QString::fromUtf8(c.language));
        EXPECT_EQ(t.m_strCapInfo, c.chinese ? QStringLiteral("信息") : QStringLiteral("Information")) << c.language;
        EXPECT_EQ(t.m_strColumn[4], c.chinese ? QStringLiteral("单位") : QStringLiteral("Mini")) << c.language;
        EXPECT_EQ(t.m_strTreeRoot, c.chinese ? QStringLiteral("驱动总菜单") : QStringLiteral("Drive")) << c.language;
    }
}

TEST(UiTextTable, TextsKeepTheirBlanksAndLineBreaks)
{
    UiTextTable zh, en;
    zh.LoadUiTexts(QStringLiteral("中文"));
    en.LoadUiTexts(QStringLiteral("English"));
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
    zh.LoadUiTexts(QStringLiteral("Chinese"));
    en.LoadUiTexts(QStringLiteral("英文"));
    EXPECT_EQ(zh.m_strCaption16B, QStringLiteral("Menu 16B 逻辑框图"));
    EXPECT_EQ(en.m_strCaption16B, QStringLiteral("Menu 16B Logic diagram"));
    EXPECT_EQ(en.m_strCaption3, QStringLiteral("Menu 3 Logic diagram"));
}

TEST(UiTextTable, PageTitlesComeFromTheReferenceMenuTable)
{
    UiTextTable zh, en;
    zh.LoadUiTexts(QStringLiteral("中文"));
    en.LoadUiTexts(QStringLiteral("English"));
    EXPECT_EQ(zh.m_strTitleP14, QStringLiteral("菜单14：摆频定长及记数"));
    EXPECT_EQ(en.m_strTitleP00, QStringLiteral("Group 0:Shortcut menu"));
    EXPECT_EQ(en.m_strTitleBlock17, QStringLiteral("Group 17:Threshold and variable selector diagram"));
    EXPECT_EQ(zh.m_strTitleBlock17, QStringLiteral("菜单17：比较器和运算模块逻辑框图"));
    EXPECT_EQ(zh.m_strTitleMonitor, QStringLiteral("示波器"));
    EXPECT_EQ(en.m_strTitleControl, QStringLiteral("Control Panel"));
}
