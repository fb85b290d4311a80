// Invariants of the compact edition's catalogue: the lookup by user version,
// row counts, codes, row index and sequence numbers, the fixed columns, the
// vocabularies, limits, option lists, change modes and signed rows, the read
// and write runs, the fixed rows of the model-dependent parameters and the
// menu tables. The checks catch a faulty conversion of the data files
// without restating them.
#include "tests/catalogue/CatalogueChecks.h"
#include "catalogue/CatalogueTables.h"
#include "catalogue/CompactCatalogueData.h"
#include "platform/Crt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

// Group positions in the compact order P01, P02, P03, P04, P05, P07.
enum { G01, G02, G03, G04, G05, G07 };

struct VersionInfo
{
    const char* text;
    int rows[kCompactGroupCount];
};

const VersionInfo kVersions[] = {
    {"V2.04", {26, 33, 27, 45, 27, 34}},
    {"V2.03", {26, 23, 26, 16, 25, 34}},
    {"V2.02", {26, 23, 22, 16, 25, 34}},
};

const CompactCatalogueVersion& Version(const char* text)
{
    static const CompactCatalogueVersion none{};
    const CompactCatalogueVersion* v = FindCompactCatalogue(text);
    EXPECT_NE(v, nullptr) << text;
    return v ? *v : none;
}

const ConstTable& Table(const char* version, bool high, int g)
{
    const CompactCatalogueVersion& v = Version(version);
    return (high ? v.high : v.normal).groups[g];
}

std::string Where(const char* version, bool high, int g)
{
    return std::string(version) + (high ? " H P0" : " N P0") + std::to_string(kCompactGroupNumbers[g]);
}

// Every group table of every version and speed set.
template <typename F>
void ForEachTable(F f)
{
    for (const VersionInfo& v : kVersions)
        for (bool high : {false, true})
            for (int g = 0; g < kCompactGroupCount; ++g) {
                SCOPED_TRACE(Where(v.text, high, g));
                f(v, high, g, Table(v.text, high, g));
            }
}

// The parameter numbers of a group in a version.
std::vector<int> GroupNumbers(const VersionInfo& v, int g)
{
    const bool v204 = std::string(v.text) == "V2.04";
    switch (g) {
    case G04: return v204 ? Numbers(1, 49, {18, 19, 20, 23}) : Numbers(1, 16);
    case G07: return Numbers(1, 36, {21, 35});
    default: return Numbers(1, v.rows[g]);
    }
}

int Base(const VersionInfo& v, int g)
{
    int base = 0;
    for (int k = 0; k < g; ++k)
        base += v.rows[k];
    return base;
}

std::set<std::string> CodesOf(const ConstTable& t)
{
    std::set<std::string> out;
    for (int r = 0; r < t.rows; ++r)
        out.insert(Code(t, r));
    return out;
}

int Scale(const std::string& unit)
{
    return static_cast<int>(std::pow(10, StepDecimals(unit)));
}

} // namespace

// ---------------------------------------------------------------- lookup

TEST(CompactCatalogue, LookupByExactUserVersionText)
{
    int count = 0;
    for (const CompactCatalogueVersion* v = CompactCatalogueVersions(); v->userVersion; ++v)
        ++count;
    EXPECT_EQ(count, 3);
    for (const VersionInfo& info : kVersions) {
        const CompactCatalogueVersion* v = FindCompactCatalogue(info.text);
        ASSERT_NE(v, nullptr) << info.text;
        EXPECT_STREQ(v->userVersion, info.text);
        EXPECT_EQ(std::string(v->namePart), std::string("V") + info.text[1] + (info.text + 3));
    }
    for (const char* other : {"v2.04", "V2.04 ", " V2.03", "V2.09", "V2.08", "V204", "V2.0", ""})
        EXPECT_EQ(FindCompactCatalogue(other), nullptr) << '"' << other << '"';
    EXPECT_EQ(FindCompactCatalogue(nullptr), nullptr);
}

TEST(CompactCatalogue, RowCountsMatchTheTablesOfBothSets)
{
    for (const VersionInfo& info : kVersions) {
        SCOPED_TRACE(info.text);
        const CompactCatalogueVersion& v = Version(info.text);
        ASSERT_NE(v.rowCounts, nullptr);
        int total = 0;
        for (int g = 0; g < kCompactGroupCount; ++g) {
            EXPECT_EQ(v.rowCounts[g], info.rows[g]) << "P0" << kCompactGroupNumbers[g];
            EXPECT_TRUE(Shape(v.normal.groups[g], info.rows[g])) << "P0" << kCompactGroupNumbers[g];
            EXPECT_TRUE(Shape(v.high.groups[g], info.rows[g])) << "P0" << kCompactGroupNumbers[g];
            total += v.rowCounts[g];
        }
        EXPECT_LE(total, 2000);
    }
    EXPECT_EQ(g_nRowCountCompactV204_rows * g_nRowCountCompactV204_columns, kCompactGroupCount);
    EXPECT_EQ(g_nRowCountCompactV203_rows * g_nRowCountCompactV203_columns, kCompactGroupCount);
    EXPECT_EQ(g_nRowCountCompactV202_rows * g_nRowCountCompactV202_columns, kCompactGroupCount);
}

// ---------------------------------------------------------------- rows and keys

TEST(CompactCatalogue, CodesIndexAndSequenceNumbers)
{
    ForEachTable([](const VersionInfo& v, bool, int g, const ConstTable& t) {
        EXPECT_TRUE(catcheck::Codes(t, kCompactGroupNumbers[g], GroupNumbers(v, g)));
        EXPECT_TRUE(IndexAndSeq(t, Base(v, g)));
    });
    // The last row of every version is P07.36 with the last sequence number.
    const std::map<std::string, int> lastSeq = {{"V2.04", 191}, {"V2.03", 149}, {"V2.02", 145}};
    for (const VersionInfo& v : kVersions) {
        const ConstTable& p07 = Table(v.text, false, G07);
        EXPECT_EQ(Code(p07, p07.rows - 1), "P07.36");
        EXPECT_EQ(Cell(p07, p07.rows - 1, PCOL_SEQ), std::to_string(lastSeq.at(v.text))) << v.text;
    }
}

TEST(CompactCatalogue, BothSetsHoldTheSameRowsAndEveryRowLivesOnInLaterVersions)
{
    for (const VersionInfo& v : kVersions)
        for (int g = 0; g < kCompactGroupCount; ++g)
            EXPECT_TRUE(SameKeys(Table(v.text, false, g), Table(v.text, true, g))) << Where(v.text, false, g);
    for (int g = 0; g < kCompactGroupCount; ++g)
        for (bool high : {false, true}) {
            const std::set<std::string> c202 = CodesOf(Table("V2.02", high, g)),
                                        c203 = CodesOf(Table("V2.03", high, g)),
                                        c204 = CodesOf(Table("V2.04", high, g));
            for (const std::string& c : c202)
                EXPECT_TRUE(c203.count(c)) << c << " of V2.02 missing in V2.03";
            for (const std::string& c : c203)
                EXPECT_TRUE(c204.count(c)) << c << " of V2.03 missing in V2.04";
        }
}

// ---------------------------------------------------------------- columns

TEST(CompactCatalogue, FixedAndRequiredColumns)
{
    ForEachTable([](const VersionInfo&, bool high, int g, const ConstTable& t) {
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r);
            EXPECT_EQ(Cell(t, r, PCOL_CODE_EN), code);
            for (int c : {PCOL_SCALE_REF, PCOL_SPARE14, PCOL_SHORTCUT, PCOL_SPARE18})
                EXPECT_EQ(Cell(t, r, c), "") << code << " column " << c;
            // "0" in the spare column on the option rows P07.03 to P07.09 of the normal set only.
            const int n = crt::atoi(code.c_str() + 4);
            const bool spareZero = !high && g == G07 && n >= 3 && n <= 9;
            EXPECT_EQ(Cell(t, r, PCOL_SPARE11), spareZero ? "0" : "") << code;
            for (int c = 0; c < PCOL_COUNT; ++c) {
                if (c == PCOL_READ_BLOCK || c == PCOL_WRITE_BLOCK || c == PCOL_SPARE11 || c == PCOL_SCALE_REF ||
                    c == PCOL_SPARE14 || c == PCOL_SHORTCUT || c == PCOL_SPARE18)
                    continue;
                EXPECT_NE(Cell(t, r, c), "") << code << " column " << c << " empty";
            }
        }
    });
}

TEST(CompactCatalogue, UnitsChangeModesAndNoScaleReference)
{
    const Vocabulary vocabulary{{"1", "1V", "1%", "1RPM", "1KHz", "1 deg C", "0.1", "0.1%", "0.1A", "0.1S", "0.1s",
                                 "0.1Hz", "0.01", "0.01Hz", "0.01S", "0.001", "0.001ohm"},
                                {"Actual", "RUN & STOP", "Stop Only"},
                                {""}};
    std::set<std::string> unitsSeen;
    ForEachTable([&](const VersionInfo&, bool, int, const ConstTable& t) {
        EXPECT_TRUE(Vocabularies(t, vocabulary));
        for (int r = 0; r < t.rows; ++r)
            unitsSeen.insert(Cell(t, r, PCOL_UNIT));
    });
    EXPECT_EQ(unitsSeen, vocabulary.units);
}

TEST(CompactCatalogue, ChangeModesPerGroup)
{
    const std::set<std::string> p01RunStop = CodeSet(1, {4, 8, 9, 20, 21, 23, 24, 25});
    const std::set<std::string> p02StopOnly = CodeSet(2, {1, 2, 20, 21, 24});
    ForEachTable([&](const VersionInfo& v, bool high, int g, const ConstTable& t) {
        std::set<std::string> actual;
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r), mode = Cell(t, r, PCOL_CHANGE_MODE);
            if (mode == "Actual")
                actual.insert(code);
            if (g == G01) {
                EXPECT_EQ(mode, p01RunStop.count(code) ? "RUN & STOP" : "Stop Only") << code;
            }
            if (g == G02) {
                EXPECT_EQ(mode, p02StopOnly.count(code) ? "Stop Only" : "RUN & STOP") << code;
            }
        }
        std::set<std::string> expected;
        if (g == G05 || g == G07)
            expected = CodesOf(t);
        else if (g == G04 && std::string(v.text) == "V2.04")
            expected = high ? CodeSet(4, {39, 40, 49}) : CodeSet(4, {17, 39, 40, 49});
        EXPECT_EQ(actual, expected);
    });
}

// ---------------------------------------------------------------- values

// Defaults and limits are decimal numbers with min <= default <= max, but for
// two stored quirks: the maximum "100.0%" of P02.27 and P02.28 (V2.04), which
// counts by its leading number, and the default of P07.28 below its minimum.
TEST(CompactCatalogue, DefaultsWithinLimits)
{
    ForEachTable([](const VersionInfo& v, bool, int, const ConstTable& t) {
        const bool v204 = std::string(v.text) == "V2.04";
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r), d = Cell(t, r, PCOL_DEFAULT), lo = Cell(t, r, PCOL_MIN),
                              hi = Cell(t, r, PCOL_MAX);
            const bool percentMax = v204 && (code == "P02.27" || code == "P02.28");
            EXPECT_TRUE(IsDecimal(d)) << code << " default '" << d << "'";
            EXPECT_TRUE(IsDecimal(lo)) << code << " min '" << lo << "'";
            if (percentMax)
                EXPECT_EQ(hi, "100.0%") << code;
            else
                EXPECT_TRUE(IsDecimal(hi)) << code << " max '" << hi << "'";
            const double vd = crt::atof(d.c_str()), vlo = crt::atof(lo.c_str()), vhi = crt::atof(hi.c_str());
            EXPECT_LE(vlo, vhi) << code;
            EXPECT_LE(vd, vhi) << code;
            if (code == "P07.28")
                EXPECT_LT(vd, vlo) << code << ": the stored default lies below the minimum";
            else
                EXPECT_LE(vlo, vd) << code;
        }
    });
}

// The default has the decimals of the step (so it equals the display text of
// its register value), limits never more; the one exception is P05.09 of the
// high-speed tables, whose default "0.0" keeps the one decimal of its set.
TEST(CompactCatalogue, DecimalsFollowTheStep)
{
    ForEachTable([](const VersionInfo&, bool high, int, const ConstTable& t) {
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r), unit = Cell(t, r, PCOL_UNIT);
            const int step = StepDecimals(unit);
            if (high && code == "P05.09") {
                EXPECT_EQ(unit, "0.01Hz");
                EXPECT_EQ(Cell(t, r, PCOL_DEFAULT), "0.0");
            } else {
                EXPECT_EQ(Decimals(Cell(t, r, PCOL_DEFAULT)), step) << code << " default " << Cell(t, r, PCOL_DEFAULT);
            }
            for (int c : {PCOL_MIN, PCOL_MAX})
                EXPECT_LE(Decimals(Cell(t, r, c)), step) << code << " column " << c << " " << Cell(t, r, c);
        }
    });
}

// A negative minimum makes a register signed: the signed rows per group, and
// every scaled limit within 16 bits but those of the measured P05.09 in the
// high-speed tables (-1500 to 1500.00 with the step 0.01).
TEST(CompactCatalogue, SignedRowsAndSixteenBitLimits)
{
    ForEachTable([](const VersionInfo& v, bool high, int g, const ConstTable& t) {
        const bool v204 = std::string(v.text) == "V2.04";
        std::set<std::string> expected;
        switch (g) {
        case G02: expected = CodeSet(2, {7, 8, 9, 10}); break;
        case G04: expected = v204 ? CodeSet(4, {1, 17, 33, 39, 40}) : CodeSet(4, {1}); break;
        case G05: expected = CodeSet(5, {5, 8, 9, 13, 14, 15}); break;
        case G07: expected = CodeSet(7, {1, 29, 30, 32}); break;
        }
        std::set<std::string> signedRows, beyond;
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r);
            const double lo = crt::atof(Cell(t, r, PCOL_MIN).c_str()), hi = crt::atof(Cell(t, r, PCOL_MAX).c_str());
            const double scale = Scale(Cell(t, r, PCOL_UNIT));
            const bool isSigned = lo < 0;
            if (isSigned)
                signedRows.insert(code);
            const double rawLo = std::trunc(lo * scale + (lo < 0 ? -0.5e-6 : 0.5e-6) * scale),
                         rawHi = std::trunc(hi * scale + 0.5e-6 * scale);
            if (rawLo < (isSigned ? -32768 : 0) || rawHi > (isSigned ? 32767 : 65535))
                beyond.insert(code);
        }
        EXPECT_EQ(signedRows, expected);
        EXPECT_EQ(beyond, (high && g == G05) ? std::set<std::string>{"P05.09"} : std::set<std::string>{});
    });
}

// PCOL_DEFAULT_TEXT is the default but for the listed rows: the drive-model
// rows, measured values, and printed defaults with a trailing blank.
TEST(CompactCatalogue, DefaultTexts)
{
    ForEachTable([](const VersionInfo& v, bool high, int g, const ConstTable& t) {
        const bool v204 = std::string(v.text) == "V2.04";
        DefaultTexts d;
        switch (g) {
        case G01:
            SetDefaultTexts(d, CodeSet(1, {12, 13, 20, 21}), kByModelText);
            if (!high)
                SetDefaultAndBlank(d, t, CodeSet(1, {6, 7}));
            break;
        case G02:
            if (!high)
                SetDefaultAndBlank(d, t, CodeSet(2, {18, 20, 21, 22, 23}));
            break;
        case G03: SetDefaultTexts(d, CodeSet(3, {9, 14}), kByModelText); break;
        case G04:
            if (v204) {
                SetDefaultTexts(d, CodeSet(4, {29, 30}), "0.000");
                SetDefaultTexts(d, CodeSet(4, {39, 40}), std::string(kMeasuredText) + " ");
                SetDefaultTexts(d, {"P04.49"}, kMeasuredText);
            }
            break;
        case G05:
            SetDefaultTexts(d, CodeSet(5, Numbers(9, v204 ? 27 : 25, {23})), kMeasuredText);
            SetDefaultTexts(d, {"P05.23"}, kByModelText);
            break;
        }
        EXPECT_TRUE(DefaultTextRule(t, d));
    });
}

// ---------------------------------------------------------------- option lists

namespace {

// Splits an option list at ";" and checks that item k starts (after blanks)
// with k and a colon (":" or the full-width "："); returns the item count, or
// -1 when the text is no option list. Problems go to *problems.
int ParseOptions(const std::string& text, std::vector<std::string>* problems)
{
    if (text.find(';') == std::string::npos)
        return -1;
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        items.push_back(text.substr(start, semi - start));
    if (start != text.size())
        problems->push_back("text after the last ';': '" + text.substr(start) + "'");
    for (size_t k = 0; k < items.size(); ++k) {
        const std::string item = items[k].substr(std::min(items[k].find_first_not_of(' '), items[k].size()));
        const std::string number = std::to_string(k);
        if (item.compare(0, number.size(), number) != 0 ||
            (item.compare(number.size(), 1, ":") != 0 && item.compare(number.size(), 3, "：") != 0))
            problems->push_back("item " + number + " '" + items[k] + "'");
    }
    return static_cast<int>(items.size());
}

} // namespace

// Option lists number their items from 0 without gap and end each with ";";
// the highest item is PCOL_MAX and the number after "~" in both range texts.
// The stored exceptions: the first Chinese item "0不禁止" of P03.21, the second
// English item "More than 1: ..." of P03.24 (V2.04 normal set) and the blank
// after the last ";" of the English lists of P04.09 and P04.11 (normal sets).
TEST(CompactCatalogue, OptionLists)
{
    int enumerated = 0, largest = 0;
    std::map<std::string, std::set<std::string>> oddities;  // table -> "code/column"
    ForEachTable([&](const VersionInfo& v, bool high, int g, const ConstTable& t) {
        const std::string where = Where(v.text, high, g);
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r);
            for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
                std::vector<std::string> problems;
                const int items = ParseOptions(Cell(t, r, c), &problems);
                if (items < 0)
                    continue;
                if (!problems.empty())
                    oddities[where].insert(code + "/" + std::to_string(c));
                EXPECT_EQ(Cell(t, r, PCOL_UNIT), "1") << code;
                EXPECT_EQ(std::to_string(items - 1), Cell(t, r, PCOL_MAX)) << code << " column " << c;
                EXPECT_EQ(Cell(t, r, PCOL_MIN), "0") << code;
                for (int rc : {PCOL_RANGE, PCOL_RANGE_EN}) {
                    const std::string range = Cell(t, r, rc);
                    EXPECT_EQ(range.compare(0, 2, "0~"), 0) << code << " range '" << range << "'";
                    EXPECT_EQ(crt::atoi(range.c_str() + 2), items - 1) << code << " range '" << range << "'";
                    // "0~3 " of P02.24 is the one range with a blank after its number.
                    EXPECT_EQ(range, "0~" + std::to_string(items - 1) + (code == "P02.24" ? " " : ""));
                }
                if (c == PCOL_DESCRIPTION_EN) {
                    ++enumerated;
                    largest = std::max(largest, items);
                }
            }
        }
    });
    const std::set<std::string> p0321 = {"P03.21/17"}, p0409 = {"P04.09/22", "P04.11/22"};
    const std::map<std::string, std::set<std::string>> expected = {
        {"V2.04 N P03", {"P03.24/22"}}, {"V2.04 H P03", p0321}, {"V2.03 H P03", p0321},
        {"V2.02 N P03", p0321},         {"V2.02 H P03", p0321}, {"V2.04 N P04", p0409},
        {"V2.03 N P04", p0409},         {"V2.02 N P04", p0409},
    };
    EXPECT_EQ(oddities, expected);
    EXPECT_GT(enumerated, 0);
    EXPECT_EQ(largest, 17);  // "0" to "16": within the 19 items the edit dialog can offer
}

// ---------------------------------------------------------------- runs

namespace {

struct RunsOf
{
    std::vector<BlockRun> read[kCompactGroupCount];
    std::vector<BlockRun> write[kCompactGroupCount];
};

// The runs of the normal-speed tables, per version.
const std::map<std::string, RunsOf>& NormalRuns()
{
    static const std::map<std::string, RunsOf> runs = {
        {"V2.04",
         {{{{"P01.01", 26}}, {{"P02.01", 33}}, {{"P03.01", 27}}, {{"P04.01", 17}, {"P04.21", 2}, {"P04.24", 26}},
           {{"P05.01", 27}}, {{"P07.01", 20}, {"P07.22", 13}, {"P07.36", 1}}},
          {{{"P01.01", 26}}, {{"P02.01", 33}}, {{"P03.01", 27}},
           {{"P04.01", 16}, {"P04.21", 2}, {"P04.24", 15}, {"P04.41", 8}}, {}, {}}}},
        {"V2.03",
         {{{{"P01.01", 26}}, {{"P02.01", 23}}, {{"P03.01", 26}}, {{"P04.01", 16}}, {{"P05.01", 25}},
           {{"P07.01", 20}, {"P07.22", 13}, {"P07.36", 1}}},
          {{{"P01.01", 26}}, {{"P02.01", 23}}, {{"P03.01", 26}}, {{"P04.01", 16}}, {}, {}}}},
        {"V2.02",
         {{{{"P01.01", 26}}, {{"P02.01", 23}}, {{"P03.01", 22}}, {{"P04.01", 16}}, {{"P05.01", 25}},
           {{"P07.01", 20}, {"P07.22", 13}, {"P07.36", 1}}},
          {{{"P01.01", 25}, {"P01.26", 1}}, {{"P02.01", 23}}, {{"P03.01", 22}}, {{"P04.01", 16}}, {}, {}}}},
    };
    return runs;
}

} // namespace

// In the normal-speed tables the read runs cover every row once and the write
// runs exactly the rows that are not "Actual", never across a gap in the codes.
TEST(CompactCatalogue, NormalSetRunsCoverTheRows)
{
    for (const VersionInfo& v : kVersions)
        for (int g = 0; g < kCompactGroupCount; ++g) {
            SCOPED_TRACE(Where(v.text, false, g));
            const ConstTable& t = Table(v.text, false, g);
            EXPECT_TRUE(ReadRuns(t));
            EXPECT_TRUE(WriteRuns(t));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), NormalRuns().at(v.text).read[g]);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), NormalRuns().at(v.text).write[g]);
        }
}

// The poll list (read runs) and download list (write runs) as the loader
// builds them: their sizes per version, and the first read is 26 registers
// from P01.01 in every version.
TEST(CompactCatalogue, PollAndDownloadListSizes)
{
    const std::map<std::string, std::pair<size_t, size_t>> sizes = {
        {"V2.04", {10, 7}}, {"V2.03", {8, 4}}, {"V2.02", {8, 5}}};
    for (const VersionInfo& v : kVersions) {
        std::vector<BlockRun> reads, writes;
        for (int g = 0; g < kCompactGroupCount; ++g) {
            for (const BlockRun& r : Runs(Table(v.text, false, g), PCOL_READ_BLOCK))
                reads.push_back(r);
            for (const BlockRun& r : Runs(Table(v.text, false, g), PCOL_WRITE_BLOCK))
                writes.push_back(r);
        }
        EXPECT_EQ(reads.size(), sizes.at(v.text).first) << v.text;
        EXPECT_EQ(writes.size(), sizes.at(v.text).second) << v.text;
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.front(), (BlockRun{"P01.01", 26})) << v.text;
    }
}

// The high-speed tables carry the runs of their normal-speed twins, but for
// the write runs of V2.02 P01 (those of V2.03) and V2.04 P04 ("45" on P04.01
// in both columns and no other run).
TEST(CompactCatalogue, HighSetRuns)
{
    for (const VersionInfo& v : kVersions)
        for (int g = 0; g < kCompactGroupCount; ++g) {
            SCOPED_TRACE(Where(v.text, true, g));
            const ConstTable &n = Table(v.text, false, g), &h = Table(v.text, true, g);
            const std::string version = v.text;
            std::vector<BlockRun> read = Runs(n, PCOL_READ_BLOCK), write = Runs(n, PCOL_WRITE_BLOCK);
            if (version == "V2.02" && g == G01)
                write = {{"P01.01", 26}};
            if (version == "V2.04" && g == G04)
                read = write = {{"P04.01", 45}};
            EXPECT_EQ(Runs(h, PCOL_READ_BLOCK), read);
            EXPECT_EQ(Runs(h, PCOL_WRITE_BLOCK), write);
        }
}

// ---------------------------------------------------------------- fixed rows

// The model-dependent parameters stand at the rows the drive-model overlay
// writes, in every table; the registers the engine looks up exist in every
// version.
TEST(CompactCatalogue, FixedRows)
{
    const std::vector<std::pair<int, std::pair<int, const char*>>> fixed = {
        {G01, {11, "P01.12"}}, {G01, {12, "P01.13"}}, {G01, {19, "P01.20"}}, {G01, {20, "P01.21"}},
        {G03, {8, "P03.09"}},  {G03, {13, "P03.14"}}, {G05, {22, "P05.23"}}};
    const std::vector<std::string> lookedUp = {"P05.08", "P05.09", "P07.34", "P05.21", "P05.16", "P05.17",
                                               "P05.18", "P05.19", "P05.20", "P05.22", "P07.33", "P01.04",
                                               "P01.03", "P07.10", "P01.06", "P01.13", "P03.12",
                                               // registers of requests: restore, control word, set frequency,
                                               // re-applied terminal selectors
                                               "P01.01", "P02.07", "P04.05", "P04.06", "P04.07", "P04.09",
                                               "P04.11"};
    for (const VersionInfo& v : kVersions)
        for (bool high : {false, true}) {
            SCOPED_TRACE(std::string(v.text) + (high ? " H" : " N"));
            for (const auto& f : fixed) {
                const ConstTable& t = Table(v.text, high, f.first);
                ASSERT_GT(t.rows, f.second.first);
                EXPECT_EQ(Code(t, f.second.first), f.second.second);
                EXPECT_EQ(Cell(t, f.second.first, PCOL_DEFAULT_TEXT), kByModelText);
            }
            for (const std::string& code : lookedUp) {
                const int g = crt::atoi(code.c_str() + 1);
                const int pos = g == 7 ? G07 : g - 1;
                EXPECT_GE(RowOf(Table(v.text, high, pos), code), 0) << code;
            }
        }
    // P03.12, the control word, sits at sequence number 70 with V2.04.
    const ConstTable& p03 = Table("V2.04", false, G03);
    EXPECT_EQ(Cell(p03, RowOf(p03, "P03.12"), PCOL_SEQ), "70");
}

// ---------------------------------------------------------------- menus

TEST(CompactCatalogue, MenuTables)
{
    const ConstTable& reference = Version("V2.02").normal.menu;
    ASSERT_TRUE(reference.exists());
    EXPECT_EQ(reference.rows, 9);
    EXPECT_EQ(reference.columns, PCOL_COUNT);
    for (const VersionInfo& v : kVersions)
        for (bool high : {false, true}) {
            const ConstTable& m = high ? Version(v.text).high.menu : Version(v.text).normal.menu;
            ASSERT_EQ(m.rows, reference.rows);
            EXPECT_TRUE(Differences(reference, m).empty()) << v.text << (high ? " H" : " N");
        }
    // Only the codes and names are filled; the codes are the group codes but for the control page.
    const char* const codes[] = {"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P77", ""};
    for (int r = 0; r < reference.rows; ++r)
        for (int c = 0; c < PCOL_COUNT; ++c) {
            const std::string cell = Cell(reference, r, c);
            if (c == PCOL_CODE || c == PCOL_CODE_EN)
                EXPECT_EQ(cell, codes[r]) << "row " << r;
            else if (c == PCOL_NAME || c == PCOL_NAME_EN)
                EXPECT_NE(cell, "") << "row " << r;
            else
                EXPECT_EQ(cell, "") << "row " << r << " column " << c;
        }
    // The page titles the compact edition takes from this table.
    const std::map<int, std::string> titles = {{0, "Group 1:Basic Parameter"},
                                               {1, "Group 2:Adjustive Parameter"},
                                               {2, "Group 3:Accessorial Parameter"},
                                               {3, "Group 4:Terminal Parameter"},
                                               {4, "Group 5:Display Parameter"},
                                               {8, "Control Panel"}};
    for (const auto& t : titles)
        EXPECT_EQ(Cell(reference, t.first, PCOL_NAME_EN), t.second);
}
