/*
 * Tests ParamTextFile, which converts parameter lines to and from the bytes of a parameter text
 * file. Format builds the bytes, Parse splits bytes into lines under the full edition's rules, and
 * Read and Write go through the file system. Read's status tells an absent file (Missing) from one
 * it cannot or will not read (Unreadable) and one past MAX_LINES or MAX_FILE_BYTES (TooLarge). In
 * each failing case shown, the caller's list comes back empty. Each test makes its own files in a
 * QTemporaryDir, so the tests do not depend on the order they run in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "full/FullProfile.h"
#include "shell/ParamTextFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The full edition's rules: fields end at a TAB.
ParamFileRules FullRules()
{
    return FullProfile().files;
}

} // namespace

TEST(ParamTextFile, WritesTheBytesTheWindowsProgramWrites)
{
    const QList<ParamFileLine> lines = {
        {"P01.02", "50.00", QStringLiteral("最大运行频率"), "0.00Hz~300.00Hz"},
        {"P05.01", "1", "Keypad display cycle mode with a name longer than 35 bytes", "0~2"},
    };
    QStringEncoder gbk("GB18030");
    const QByteArray name = gbk.encode(QStringLiteral("最大运行频率"));
    // Six characters at two GB18030 bytes each give 12 bytes, and 23 spaces pad the name to 35.
    // The second name is already longer than 35 bytes, so it gets no padding.
    ASSERT_EQ(name.size(), 12);
    // Each field ends with two TABs, only the name is padded, and every line ends CR CR LF,
    // including the last.
    const QByteArray expected = "P01.02\t\t50.00\t\t" + name + QByteArray(23, ' ') + "\t\t0.00Hz~300.00Hz\r\r\n"
                                "P05.01\t\t1\t\tKeypad display cycle mode with a name longer than 35 bytes\t\t0~2\r\r\n";
    EXPECT_EQ(ParamTextFile::Format(lines), expected);
}

TEST(ParamTextFile, ReadsValuesByLineWhateverTheLineEnds)
{
    QStringEncoder gbk("GB18030");
    const QByteArray gbkName = gbk.encode(QStringLiteral("最大运行频率"));
    struct Case { const char* label; QByteArray bytes; };
    // The third case has no line end after its last line, and Parse must still count that line.
    const Case cases[] = {
        {"CR CR LF, GBK", "P01.01\t\t3\t\t" + gbkName + "\t\t0~8\r\r\nP01.02\t\t50.00\t\tname\t\tr\r\r\n"},
        {"CR LF, UTF-8", QByteArray("P01.01\t\t3\t\t最大运行频率\t\t0~8\r\nP01.02\t\t50.00\t\tname\t\tr\r\n")},
        {"LF, no final line end", "P01.01\t\t3\t\tx\t\t0~8\nP01.02\t\t50.00\t\tname\t\tr"},
    };
    for (const Case& c : cases) {
        const QList<ParamFileLine> lines = ParamTextFile::Parse(c.bytes, FullRules());
        ASSERT_EQ(lines.size(), 2) << c.label;
        EXPECT_EQ(lines[0].code, QStringLiteral("P01.01")) << c.label;
        EXPECT_EQ(lines[0].value, QStringLiteral("3")) << c.label;
        EXPECT_EQ(lines[1].value, QStringLiteral("50.00")) << c.label;
    }
    // A GB18030 name has to come back as the same Unicode characters, not as raw bytes.
    EXPECT_EQ(ParamTextFile::Parse("P01.01\t\t3\t\t" + gbkName + "\t\t0~8\r\r\n", FullRules())[0].name,
              QStringLiteral("最大运行频率"));
}

// A file saved as Unicode text, as spreadsheets save it: UTF-16 with its
// byte-order mark, either byte order, reads as the same lines.
TEST(ParamTextFile, ReadsUnicodeTextWithItsByteOrderMark)
{
    const QString text = QStringLiteral("P01.01\t\t3\t\t最大运行频率\t\t0~8\r\r\nP01.02\t\t-50.00\t\tname\t\tr\r\r\n");
    const struct { const char* label; QStringConverter::Encoding encoding; } cases[] = {
        {"UTF-16 LE", QStringConverter::Utf16LE},
        {"UTF-16 BE", QStringConverter::Utf16BE},
        {"UTF-8", QStringConverter::Utf8},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // WriteBom puts the byte-order mark first. Read can only tell the three encodings apart by
        // that mark, because the text is identical in each.
        QStringEncoder encoder(c.encoding, QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(text);
        // Every pass reuses one file name; Truncate drops the previous pass's longer or shorter
        // bytes.
        QFile file(dir.filePath("unicode.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QList<ParamFileLine> lines;
        QString error;
        ASSERT_EQ(ParamTextFile::Read(file.fileName(), &lines, &error, FullRules()), ParamTextFile::ReadStatus::Ok);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].code, QStringLiteral("P01.01"));
        EXPECT_EQ(lines[0].value, QStringLiteral("3"));
        EXPECT_EQ(lines[0].name, QStringLiteral("最大运行频率"));
        EXPECT_EQ(lines[1].code, QStringLiteral("P01.02"));
        EXPECT_EQ(lines[1].value, QStringLiteral("-50.00"));
    }
}

TEST(ParamTextFile, OddLinesKeepTheirSlot)
{
    const QList<ParamFileLine> lines =
        ParamTextFile::Parse("P00.01\t\t7\r\n\r\nno tab here\r\nP00.04\t  \t 12\t\tx\r\n", FullRules());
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
    ASSERT_EQ(ParamTextFile::Read(path, &back, &error, FullRules()), ParamTextFile::ReadStatus::Ok);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].name, QStringLiteral("键盘循环显示模式"));
    EXPECT_EQ(back[1].value, QStringLiteral("-5.00"));
    // a read-only file still opens
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_EQ(ParamTextFile::Read(path, &back, &error, FullRules()), ParamTextFile::ReadStatus::Ok);
    EXPECT_EQ(ParamTextFile::Read(dir.filePath("missing.txt"), &back, &error, FullRules()),
              ParamTextFile::ReadStatus::Missing);
    // back held two lines before this Read; Missing leaves it empty.
    EXPECT_TRUE(back.isEmpty());
    // The parent directories do not exist and Write does not create them, so it fails.
    EXPECT_FALSE(ParamTextFile::Write(dir.filePath("no/dir/x.txt"), lines, &error));
}

TEST(ParamTextFile, RefusesWhatIsNoParameterFileBeforeReadingIt)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray line = "P01.02\t\t50.00\t\tname\t\t0.00Hz~300.00Hz\r\r\n";
    const QString fifo = dir.filePath("pipe");
    // Opening a FIFO that no one writes into would wait for a writer. This case ends only if Read
    // refuses the pipe without reading it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder");

    struct Case { const char* what; QString path; ParamTextFile::ReadStatus status; qsizetype lines; };
    const Case cases[] = {
        {"the largest file taken", write("max.txt", line.repeated(ParamTextFile::MAX_LINES)),
         ParamTextFile::ReadStatus::Ok, ParamTextFile::MAX_LINES},
        {"one line more than the slots", write("lines.txt", line.repeated(ParamTextFile::MAX_LINES) + "P"),
         ParamTextFile::ReadStatus::TooLarge, 0},
        {"empty lines beyond the slots", write("empty.txt", QByteArray(ParamTextFile::MAX_LINES + 1, '\n')),
         ParamTextFile::ReadStatus::TooLarge, 0},
        {"one line longer than the largest file",
         write("long.txt", "P01.02\t\t" + QByteArray(ParamTextFile::MAX_FILE_BYTES, '5') + "\t\tx\r\n"),
         ParamTextFile::ReadStatus::TooLarge, 0},
        {"a directory", dir.filePath("folder"), ParamTextFile::ReadStatus::Unreadable, 0},
        {"a pipe nobody writes into", fifo, ParamTextFile::ReadStatus::Unreadable, 0},
        {"a device", QStringLiteral("/dev/zero"), ParamTextFile::ReadStatus::Unreadable, 0},
        {"missing", dir.filePath("missing.txt"), ParamTextFile::ReadStatus::Missing, 0},
    };
    for (const Case& c : cases) {
        // The list starts with one entry. The expected counts therefore show that Read replaces
        // the list on success and empties it on failure.
        QList<ParamFileLine> lines{ParamFileLine{"P00.01", "1", "", ""}};
        QString error;
        EXPECT_EQ(ParamTextFile::Read(c.path, &lines, &error, FullRules()), c.status) << c.what;
        EXPECT_EQ(lines.size(), c.lines) << c.what;
    }
}

TEST(ParamTextFile, AFileItsOwnerMayNotReadIsUnreadableNotMissing)
{
    // The superuser reads files regardless of their permissions, so the status could not be
    // Unreadable.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("P00.01\t\t1\t\tname\t\t0~2\r\r\n");
    file.close();
    // Leaving only WriteOwner bars the owner from reading a file that exists. Read must say
    // Unreadable, not Missing, and must give an error text.
    QFile::setPermissions(path, QFile::WriteOwner);
    QList<ParamFileLine> lines;
    QString error;
    EXPECT_EQ(ParamTextFile::Read(path, &lines, &error, FullRules()), ParamTextFile::ReadStatus::Unreadable);
    EXPECT_FALSE(error.isEmpty());
}
