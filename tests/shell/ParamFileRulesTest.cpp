// The editions' parameter-file rules: how each edition's reader splits a
// line, the value the compact edition's download reads in place of another,
// and the compact edition's files (P01 to P05 only) through the shared
// writer and reader.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "catalogue/CatalogueTables.h"
#include "compact/CompactProfile.h"
#include "full/FullProfile.h"
#include "engine/ParamFileRules.h"
#include "shell/ParamTextFile.h"
#include "tests/shell/CompactFileLines.h"

// The full edition's fields end at a TAB, the compact edition's at two TABs.
TEST(ParamFileRules, EachEditionSplitsALineItsOwnWay)
{
    struct Side { const char* code; const char* value; };
    struct Case { const char* line; Side full; Side compact; };
    const Case cases[] = {
        {"P01.01\t\t50.00\t\tname     \t\t0~8", {"P01.01", "50.00"}, {"P01.01", "50.00"}},
        {"P01.01\t\t \t 50.00\t\tname", {"P01.01", "50.00"}, {"P01.01", "50.00"}},
        // one TAB between the fields
        {"P01.01\t50.00\tname", {"P01.01", "50.00"}, {"", ""}},
        {"P01.01\t5\t\tname\t\t0~8", {"P01.01", "5"}, {"P01.01\t5", "name"}},
        {"P01.01\t\t50.00\t0\t\tname", {"P01.01", "50.00"}, {"P01.01", "50.00\t0"}},
        // nothing after the value: no value
        {"P01.01\t\t50.00", {"P01.01", ""}, {"P01.01", ""}},
        {"P01.01\t\t50.00\t", {"P01.01", "50.00"}, {"P01.01", ""}},
        // no separator at all
        {"just text", {"just text", ""}, {"", ""}},
        {"", {"", ""}, {"", ""}},
        // the compact reader skips blanks and TABs only
        {"P01.01\t\t\f7\t\tname", {"P01.01", "7"}, {"P01.01", "\f7"}},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const ParamFileLine full = ParamTextFile::SplitLine(line, FullProfile().files);
        const ParamFileLine compact = ParamTextFile::SplitLine(line, CompactProfile().files);
        EXPECT_EQ(full.code, QString::fromUtf8(c.full.code)) << c.line;
        EXPECT_EQ(full.value, QString::fromUtf8(c.full.value)) << c.line;
        EXPECT_EQ(compact.code, QString::fromUtf8(c.compact.code)) << c.line;
        EXPECT_EQ(compact.value, QString::fromUtf8(c.compact.value)) << c.line;
    }
}

// A compact download of P01.14 (motor pole pairs) reads the text "0" as 2;
// any other text stands, and the full edition replaces nothing.
TEST(ParamFileRules, TheCompactDownloadReadsAPoleCountOfZeroAsTwo)
{
    struct Case { const char* code; const char* value; const char* compact; };
    const Case cases[] = {
        {"P01.14", "0", "2"},   {" P01.14 ", "0", "2"}, {"P01.14", "0.0", "0.0"}, {"P01.14", "00", "00"},
        {"P01.14", " 0", " 0"}, {"P01.14", "1", "1"},   {"P01.14", "", ""},       {"P01.13", "0", "0"},
        {"P01.140", "0", "0"},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(CompactProfile().files.DownloadValue(code, value), QString::fromUtf8(c.compact))
            << c.code << " " << c.value;
        EXPECT_EQ(FullProfile().files.DownloadValue(code, value), value) << c.code << " " << c.value;
    }
}

// A compact file holds P01 to P05 and not P07; saved again after it was
// read back (values from the file, the rest from the tables), it is the same
// file byte for byte, in every version and speed set.
TEST(ParamFileRules, ACompactFileReadBackAndSavedAgainIsTheSameFile)
{
    const ParamFileRules rules = CompactProfile().files;
    QTemporaryDir dir;
    const QString path = dir.filePath("compact.txt");
    for (const CompactCatalogueVersion* v = CompactCatalogueVersions(); v->userVersion; ++v) {
        for (const CompactCatalogueSet* set : {&v->normal, &v->high}) {
            SCOPED_TRACE(std::string(v->userVersion) + (set == &v->high ? " high-speed" : " normal"));
            const QList<ParamFileLine> lines = CompactFileLines(*set, rules);
            int rows = 0;
            for (int g = 0; g < 5; ++g)
                rows += v->rowCounts[g];
            ASSERT_EQ(lines.size(), rows);
            EXPECT_EQ(lines.first().code, QStringLiteral("P01.01"));
            EXPECT_TRUE(lines.last().code.startsWith(QStringLiteral("P05."))) << qPrintable(lines.last().code);

            QString error;
            ASSERT_TRUE(ParamTextFile::Write(path, lines, &error)) << qPrintable(error);
            QList<ParamFileLine> read;
            ASSERT_EQ(ParamTextFile::Read(path, &read, &error, rules), ParamTextFile::ReadStatus::Ok);
            ASSERT_EQ(read.size(), lines.size());
            QList<ParamFileLine> again = lines;
            for (int k = 0; k < lines.size(); ++k) {
                ASSERT_EQ(read[k].code, lines[k].code) << k;
                again[k].value = read[k].value;
            }
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(ParamTextFile::Format(again), file.readAll());
        }
    }
}
