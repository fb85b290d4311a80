/*
 * Checks the profile reader and writer against files the tests write and read back as raw bytes,
 * so each expectation sees exactly what is on disk. Reading covers defaults, names matched without
 * regard to case or blanks, integer parsing and its range checks, and values in GBK or UTF-8.
 * Writing pins down the exact bytes left behind, including how a file whose last character is cut
 * off is read and added to. Every test writes its file first and then calls the Profile functions,
 * which take the file path on each call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Profile.h"

namespace {

// A missing or unreadable file gives an empty array, so a failed open shows up as a mismatch with
// the expected bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from the helper only: the test is marked failed, but
    // the caller goes on with the file as it was.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ProfileFile : public ::testing::Test
{
protected:
    // Made anew for each test and removed with the fixture, so no test sees another's files.
    QTemporaryDir dir;
    QString path(const char* name = "Save.ini") const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ProfileFile, MissingFileSectionOrKeyGivesTheDefault)
{
    const QString file = path();
    // Both reads run before the file exists, so the defaults come from the missing file itself.
    EXPECT_EQ(Profile::GetPrivateProfileInt("Save Modbus COM Settings", "port", 3, file), 3);
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "user version", "", file), QString());
    writeAll(file, "[other]\r\nport=7\r\n[Save Modbus COM Settings]\r\nbaudrate=5\r\nempty=\r\n");
    // The port key exists only under [other], so the search stays inside the named section and the
    // default 3 comes back.
    EXPECT_EQ(Profile::GetPrivateProfileInt("Save Modbus COM Settings", "port", 3, file), 3);
    EXPECT_EQ(Profile::GetPrivateProfileInt("Save Modbus COM Settings", "baudrate", 3, file), 5);
    // An empty value counts as missing for the integer reader and gives the default 4, whereas a
    // value with no digits gives 0, as with c=abc further down.
    EXPECT_EQ(Profile::GetPrivateProfileInt("Save Modbus COM Settings", "empty", 4, file), 4);
    EXPECT_EQ(Profile::GetPrivateProfileInt("nowhere", "baudrate", 9, file), 9);
}

TEST_F(ProfileFile, ReadsNamesWithBlanksWithoutRegardToCase)
{
    const QString file = path("choose.ini");
    // The file mixes a comment line, a section name padded with blanks inside its brackets, blanks
    // round the equals sign, LF and CRLF line ends, and no line end after the last value.
    writeAll(file,
             "; written by hand\r\n"
             "[ Choose Version ]\r\n"
             "Language Selection = English \r\n"
             "user version=\"V2.09\"\r\n"
             "machine model=12 models\n"
             "produce model=610 Series");  // no line end at the end
    // Section and key match without regard to case or surrounding blanks, and the blank after the
    // value is dropped.
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "language selection", "", file),
              QStringLiteral("English"));
    // The double quotes round the stored value are stripped.
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "user version", "", file),
              QStringLiteral("V2.09"));
    // The integer reader takes the leading digits, so "12 models" gives 12.
    EXPECT_EQ(Profile::GetPrivateProfileInt("choose version", "machine model", 0, file), 12);
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "produce model", "", file),
              QStringLiteral("610 Series"));
    // a buffer of 10 characters takes 9
    writeAll(file, "[choose version]\r\nuser version=V2.09-extra-long\r\n");
    // The count argument keeps the first 9 characters, so "V2.09-extra-long" becomes "V2.09-ext".
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "user version", "", file, 9),
              QStringLiteral("V2.09-ext"));
}

TEST_F(ProfileFile, ReadsIntegersAsTheWindowsReaderDoes)
{
    const QString file = path();
    // One key for each parse rule: a sign, a hex prefix, no digits, surrounding blanks and a
    // fraction.
    writeAll(file, "[s]\r\na=-5\r\nb=0x1F\r\nc=abc\r\nd= 42 \r\ne=7.9\r\n");
    EXPECT_EQ(Profile::GetPrivateProfileInt("s", "a", 1, file), -5);
    // 0x1F is read as hexadecimal, 1 * 16 + 15 = 31.
    EXPECT_EQ(Profile::GetPrivateProfileInt("s", "b", 1, file), 31);
    // A value with no leading digits gives 0, not the default 1.
    EXPECT_EQ(Profile::GetPrivateProfileInt("s", "c", 1, file), 0);
    EXPECT_EQ(Profile::GetPrivateProfileInt("s", "d", 1, file), 42);
    // Parsing stops at the dot, so 7.9 gives 7 without rounding.
    EXPECT_EQ(Profile::GetPrivateProfileInt("s", "e", 1, file), 7);
}

TEST_F(ProfileFile, IntegersOutsideTheRangeOfIntAreNeverWrapped)
{
    using S = Profile::StoredInt;
    // A value past either end of int, or one that cut to 32 bits would wrap to a small number, is
    // OutOfRange, and the lenient reader gives the default 9: 4294967298 is 2^32 + 2 and
    // 0x100000001 is 2^32 + 1, which wrapped would read as 2 and 1. Text with leading digits is
    // NotANumber, yet the lenient reader still gives those digits, so "5x" gives 5.
    const struct
    {
        const char* stored;
        S::Status status;
        int value;     // when a number
        int lenient;   // GetPrivateProfileInt with default 9
    } cases[] = {
        {"-2147483648", S::Number, INT_MIN, INT_MIN},
        {"2147483647", S::Number, INT_MAX, INT_MAX},
        {"0x7FFFFFFF", S::Number, INT_MAX, INT_MAX},
        {" +42 ", S::Number, 42, 42},
        {"2147483648", S::OutOfRange, 0, 9},
        {"-2147483649", S::OutOfRange, 0, 9},
        {"4294967298", S::OutOfRange, 0, 9},  // not node 2
        {"0x100000001", S::OutOfRange, 0, 9},
        {"99999999999999999999999999", S::OutOfRange, 0, 9},
        {"abc", S::NotANumber, 0, 0},
        {"5x", S::NotANumber, 0, 5},
        {"7.9", S::NotANumber, 0, 7},
        {"-", S::NotANumber, 0, 0},
        {"0x", S::NotANumber, 0, 0},
        {"", S::Missing, 0, 9},
    };
    const QString file = path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case rewrites the whole file, so no value from an earlier case lingers.
        writeAll(file, QByteArray("[s]\r\nk=") + c.stored + "\r\n");
        const S read = Profile::ReadPrivateProfileInt("s", "k", file);
        EXPECT_EQ(read.status, c.status);
        // The value is checked only for a Number; other statuses are judged by status and text
        // alone.
        if (c.status == S::Number) {
            EXPECT_EQ(read.value, c.value);
        }
        // The text is the stored value trimmed, so " +42 " comes back as "+42".
        EXPECT_EQ(read.text, QString::fromLatin1(c.stored).trimmed());
        EXPECT_EQ(Profile::GetPrivateProfileInt("s", "k", 9, file), c.lenient);
    }
    // A key absent from the section reports Missing, just as an empty value does.
    EXPECT_EQ(Profile::ReadPrivateProfileInt("s", "other", file).status, S::Missing);
}

TEST_F(ProfileFile, ReadsGbkAndUtf8Values)
{
    const QString file = path("choose.ini");
    // GB18030 gives these characters the same bytes as GBK, so the file holds GBK with no mark of
    // its encoding.
    QStringEncoder gbk("GB18030");
    writeAll(file, "[choose version]\r\nlanguage selection=" + QByteArray(gbk.encode(QStringLiteral("中文"))) + "\r\n");
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "language selection", "", file),
              QStringLiteral("中文"));
    // With the UTF-8 byte order mark in front, the value bytes after it are read as UTF-8.
    writeAll(file, "\xEF\xBB\xBF[choose version]\r\nlanguage selection=中文\r\n");
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "language selection", "", file),
              QStringLiteral("中文"));
}

// A file cut off inside a UTF-8 character is no UTF-8 file: what a write
// adds to it is read back as it was written.
TEST_F(ProfileFile, AFileEndingInsideAUtf8CharacterReadsBackWhatWasWritten)
{
    const QString file = path("choose.ini");
    const QByteArray zhong = QStringLiteral("中").toUtf8();
    // Everything before the cut is ASCII, and the file ends in the first two of the three UTF-8
    // bytes of 中, with no line end.
    writeAll(file, "[choose version]\r\nuser version=V2.09\r\nnote=" + zhong.left(2));
    // The new key goes into the existing section, and whatever encoding the file is taken in, its
    // value must read back as written.
    ASSERT_TRUE(Profile::WritePrivateProfileString("choose version", "language selection", QStringLiteral("中文"), file));
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "language selection", "", file),
              QStringLiteral("中文"));
    EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "user version", "", file), QStringLiteral("V2.09"));
}

// Which encoding a file is read in, and what a write adds to it. A file
// that is UTF-8 up to a character cut off at its very end is UTF-8, the cut
// character dropped; a GBK file whose end only looks like the start of a
// UTF-8 character stays GBK.
TEST_F(ProfileFile, AFileCutInsideItsLastCharacterIsReadInItsOwnEncoding)
{
    QStringEncoder gbkEncoder("GB18030");
    auto gbk = [&gbkEncoder](const QString& s) { return QByteArray(gbkEncoder.encode(s)); };
    auto utf8 = [](const QString& s) { return s.toUtf8(); };
    const QByteArray zhong = utf8(QStringLiteral("中"));          // E4 B8 AD
    const QByteArray face = utf8(QStringLiteral("\U0001F600"));  // F0 9F 98 80
    const QString chinese = QStringLiteral("中文");
    const QString portPath = QStringLiteral("/home/用户/端口");
    const QString directory = QStringLiteral("/mnt/目录");  // in GBK C4 BF C2 BC, two-byte UTF-8 look-alikes
    const QString none;                                      // not checked
    // Only a case with utf8 true drops bytes on a write; a GBK file keeps every byte, its
    // odd-looking end included.
    const struct
    {
        const char* what;
        QByteArray value;  // the bytes of "value"
        QByteArray last;   // the bytes of "last", the file's end (no line end)
        QString valueRead;
        QString lastRead;  // null: not checked
        bool utf8;         // the file is UTF-8 (else GBK)
        int cutBytes;      // bytes of a cut character that a write leaves out
    } cases[] = {
        {"UTF-8, cut after the first byte of a three-byte character", utf8(chinese), "x" + zhong.left(1), chinese,
         QStringLiteral("x"), true, 1},
        {"UTF-8, cut after the second byte", utf8(portPath), utf8(chinese) + zhong.left(2), portPath, chinese, true, 2},
        {"UTF-8, the cut character is the whole last value", utf8(chinese), zhong.left(2), chinese, QStringLiteral(""), true,
         2},
        {"UTF-8, a four-byte character cut after three", utf8(chinese), "x" + face.left(3), chinese,
         QStringLiteral("x"), true, 3},
        {"UTF-8 from end to end", utf8(chinese), utf8(portPath), chinese, portPath, true, 0},
        {"GBK ending in a lead byte", gbk(chinese), gbk(chinese).left(1), chinese, none, false, 0},
        {"GBK, ASCII, then a character that looks like the start of a UTF-8 one", "COM3", gbk(QStringLiteral("涓")),
         QStringLiteral("COM3"), QStringLiteral("涓"), false, 0},
        {"GBK, ASCII, then a lead byte that could start a UTF-8 character", "COM3", QByteArray("\xE4"),
         QStringLiteral("COM3"), none, false, 0},
        {"GBK whose text also reads as two-byte UTF-8, ending like a cut UTF-8 character", gbk(directory),
         gbk(QStringLiteral("涓")), directory, QStringLiteral("涓"), false, 0},
        {"GBK whose text also reads as two-byte UTF-8, ending in a lead byte", gbk(directory), QByteArray("\xC4"),
         directory, none, false, 0},
        // After UTF-8 text, an end that no UTF-8 character can start with:
        // not a cut character, so the file is no UTF-8.
        {"UTF-8 text, then an overlong start", utf8(chinese), QByteArray("x\xE0\x80"), none, none, false, 0},
        {"UTF-8 text, then a surrogate's start", utf8(chinese), QByteArray("x\xED\xA0"), none, none, false, 0},
        {"UTF-8 text, then a start beyond U+10FFFF", utf8(chinese), QByteArray("x\xF4\x90"), none, none, false, 0},
        {"UTF-8 text, then a lone continuation byte", utf8(chinese), QByteArray("x\xB8"), none, none, false, 0},
    };
    const QString file = path("choose.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The value line ends in CRLF while the last line has none, so any cut character sits at
        // the very end of the file.
        const QByteArray original = "[choose version]\r\nvalue=" + c.value + "\r\nlast=" + c.last;
        writeAll(file, original);
        const QString value = Profile::GetPrivateProfileString("choose version", "value", "", file);
        const QString last = Profile::GetPrivateProfileString("choose version", "last", "", file);
        // A null expectation skips this check, but the text read is still compared after the
        // write.
        if (!c.valueRead.isNull()) {
            EXPECT_EQ(value, c.valueRead);
        }
        if (!c.lastRead.isNull()) {
            EXPECT_EQ(last, c.lastRead);
        }

        // A write adds text in the file's encoding and leaves out a cut
        // character only; what was read reads the same afterwards.
        ASSERT_TRUE(Profile::WritePrivateProfileString("choose version", "language selection", chinese, file));
        // In the first case the file ends "last=x" and the byte E4, and cutBytes is 1, so the
        // expected file ends "last=x", then the CRLF the last line lacked, the new key in UTF-8
        // and a closing CRLF.
        EXPECT_EQ(readAll(file), original.first(original.size() - c.cutBytes) + "\r\nlanguage selection=" +
                                     (c.utf8 ? utf8(chinese) : gbk(chinese)) + "\r\n");
        EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "language selection", "", file), chinese);
        // Value and last must read as they did before the write, even in the cases whose first
        // reading went unchecked.
        EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "value", "", file), value);
        EXPECT_EQ(Profile::GetPrivateProfileString("choose version", "last", "", file), last);
    }
}

TEST_F(ProfileFile, WritesANewFileAsTheWindowsProgramDoes)
{
    const QString file = path("choose.ini");
    // A write to a missing file creates it with the section header, then each key in the order
    // written, every line ending in CRLF.
    ASSERT_TRUE(Profile::WritePrivateProfileString("choose version", "language selection", "English", file));
    ASSERT_TRUE(Profile::WritePrivateProfileString("choose version", "produce model", "610 Series", file));
    ASSERT_TRUE(Profile::WritePrivateProfileString("choose version", "user version", "V2.08", file));
    ASSERT_TRUE(Profile::WritePrivateProfileString("choose version", "machine model", "0", file));
    EXPECT_EQ(readAll(file), QByteArray("[choose version]\r\n"
                                        "language selection=English\r\n"
                                        "produce model=610 Series\r\n"
                                        "user version=V2.08\r\n"
                                        "machine model=0\r\n"));
    // rewriting a key changes that line only; a second section goes at the end
    ASSERT_TRUE(Profile::WritePrivateProfileString("Choose Version", "USER VERSION", "V2.04", file));
    // The rewrite above found the section and key without regard to case and kept the file's own
    // spelling of both; the new section [other] goes after the last line.
    ASSERT_TRUE(Profile::WritePrivateProfileString("other", "k", "v", file));
    EXPECT_EQ(readAll(file), QByteArray("[choose version]\r\n"
                                        "language selection=English\r\n"
                                        "produce model=610 Series\r\n"
                                        "user version=V2.04\r\n"
                                        "machine model=0\r\n"
                                        "[other]\r\n"
                                        "k=v\r\n"));
}

TEST_F(ProfileFile, KeepsUntouchedLinesAndAddsKeysInsideTheirSection)
{
    const QString file = path();
    QStringEncoder gbk("GB18030");
    const QByteArray chinese = gbk.encode(QStringLiteral("中文"));
    // The file has a key with blanks round its equals sign, a GBK value with no encoding mark, and
    // a blank line closing section a.
    writeAll(file, "[a]\r\nx = 1\r\nname=" + chinese + "\r\n\r\n[b]\r\ny=2\r\n");
    // The new key goes after the last key of [a], before the blank line, not at the end of the
    // file.
    ASSERT_TRUE(Profile::WritePrivateProfileString("a", "z", "3", file));
    // Rewriting x writes its line as "x=9" with the blanks dropped and leaves every other line
    // byte for byte.
    ASSERT_TRUE(Profile::WritePrivateProfileString("a", "x", "9", file));
    // The file holds GBK bytes and no byte order mark, so the new value is written in GBK.
    ASSERT_TRUE(Profile::WritePrivateProfileString("a", "lang", QStringLiteral("英文"), file));
    EXPECT_EQ(readAll(file), "[a]\r\nx=9\r\nname=" + chinese + "\r\nz=3\r\nlang=" +
                                 QByteArray(gbk.encode(QStringLiteral("英文"))) + "\r\n\r\n[b]\r\ny=2\r\n");
    EXPECT_EQ(Profile::GetPrivateProfileString("a", "lang", "", file), QStringLiteral("英文"));
}

TEST_F(ProfileFile, AFailedWriteIsReportedAndChangesNothing)
{
    const QString file = path();
    writeAll(file, "[s]\r\nk=1\r\n");
    ::chmod(QFile::encodeName(file).constData(), 0444);
    QString error;
    // The write fails on the read-only file and fills the optional error text.
    EXPECT_FALSE(Profile::WritePrivateProfileString("s", "k", "2", file, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed write leaves no part of the change behind.
    EXPECT_EQ(readAll(file), QByteArray("[s]\r\nk=1\r\n"));
}

TEST_F(ProfileFile, AFileInAMissingDirectoryIsReported)
{
    QString error;
    // The directories along the path are not made: the write fails and says why.
    EXPECT_FALSE(Profile::WritePrivateProfileString("s", "k", "2", dir.filePath("no/such/dir/Save.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
}
