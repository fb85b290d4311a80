#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "ParamTextFile.h"

TEST(ParamTextFile, WritesTheBytesTheWindowsProgramWrites)
{
    const QList<ParamFileLine> lines = {
        {"P01.02", "50.00", QStringLiteral("最大运行频率"), "0.00Hz~300.00Hz"},
        {"P05.01", "1", "Keypad display cycle mode with a name longer than 35 bytes", "0~2"},
    };
    QStringEncoder gbk("GB18030");
    const QByteArray name = gbk.encode(QStringLiteral("最大运行频率"));
    ASSERT_EQ(name.size(), 12);
    const QByteArray expected = "P01.02\t\t50.00\t\t" + name + QByteArray(23, ' ') + "\t\t0.00Hz~300.00Hz\r\r\n"
                                "P05.01\t\t1\t\tKeypad display cycle mode with a name longer than 35 bytes\t\t0~2\r\r\n";
    EXPECT_EQ(ParamTextFile::Format(lines), expected);
}

TEST(ParamTextFile, ReadsValuesByLineWhateverTheLineEnds)
{
    QStringEncoder gbk("GB18030");
    const QByteArray gbkName = gbk.encode(QStringLiteral("最大运行频率"));
    struct Case { const char* label; QByteArray bytes; };
    const Case cases[] = {
        {"CR CR LF, GBK", "P01.01\t\t3\t\t" + gbkName + "\t\t0~8\r\r\nP01.02\t\t50.00\t\tname\t\tr\r\r\n"},
        {"CR LF, UTF-8", QByteArray("P01.01\t\t3\t\t最大运行频率\t\t0~8\r\nP01.02\t\t50.00\t\tname\t\tr\r\n")},
        {"LF, no final line end", "P01.01\t\t3\t\tx\t\t0~8\nP01.02\t\t50.00\t\tname\t\tr"},
    };
    for (const Case& c : cases) {
        const QList<ParamFileLine> lines = ParamTextFile::Parse(c.bytes);
        ASSERT_EQ(lines.size(), 2) << c.label;
        EXPECT_EQ(lines[0].code, QStringLiteral("P01.01")) << c.label;
        EXPECT_EQ(lines[0].value, QStringLiteral("3")) << c.label;
        EXPECT_EQ(lines[1].value, QStringLiteral("50.00")) << c.label;
    }
    EXPECT_EQ(ParamTextFile::Parse("P01.01\t\t3\t\t" + gbkName + "\t\t0~8\r\r\n")[0].name, QStringLiteral("最大运行频率"));
}

TEST(ParamTextFile, OddLinesKeepTheirSlot)
{
    const QList<ParamFileLine> lines = ParamTextFile::Parse("P00.01\t\t7\r\n\r\nno tab here\r\nP00.04\t  \t 12\t\tx\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].value, QString()) << "a value no TAB follows reads as empty";
    EXPECT_EQ(lines[1].value, QString());
    EXPECT_EQ(lines[2].value, QString());
    EXPECT_EQ(lines[2].code, QStringLiteral("no tab here"));
    EXPECT_EQ(lines[3].value, QStringLiteral("12"));
}

TEST(ParamTextFile, RoundTripAndErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("commdata.txt");
    const QList<ParamFileLine> lines = {{"P00.01", "0", QStringLiteral("键盘循环显示模式"), "0~2"},
                                        {"P00.06", "-5.00", "Preset1", "min~max"}};
    QString error;
    ASSERT_TRUE(ParamTextFile::Write(path, lines, &error)) << qPrintable(error);
    QList<ParamFileLine> back;
    ASSERT_TRUE(ParamTextFile::Read(path, &back, &error));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].name, QStringLiteral("键盘循环显示模式"));
    EXPECT_EQ(back[1].value, QStringLiteral("-5.00"));
    // a read-only file still opens
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_TRUE(ParamTextFile::Read(path, &back, &error));
    EXPECT_FALSE(ParamTextFile::Read(dir.filePath("missing.txt"), &back, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ParamTextFile::Write(dir.filePath("no/dir/x.txt"), lines, &error));
}
