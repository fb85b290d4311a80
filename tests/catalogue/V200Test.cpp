// Invariants of the V2.00 catalogue tables: both speed sets, the alternative
// tables of P08 and P09 and the menu tables. V2.00 is an older edition of the
// V2.09 catalogue, so besides the rules every table follows, the checks
// recompute from the compiled arrays how V2.00 differs from V2.09 (rows it
// lacks, cells it changes) and from itself (speed sets, alternative rows).
// They catch a faulty conversion of the data files without restating them.
#include "CatalogueChecks.h"
#include "CatalogueData.h"
#include "CatalogueTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

constexpr int kRowCounts[19] = {24, 26, 33, 28, 54, 31, 12, 14, 21, 45, 24, 16, 18, 19, 19, 21, 22, 36, 8};

struct Group
{
    int group;
    ConstTable normal;
    ConstTable high;
    std::vector<int> numbers;          // parameter numbers present, in order
    std::set<int> lacking;             // numbers of V2.09 rows that V2.00 lacks
    int firstSeq;
    std::vector<BlockRun> readRuns;    // both speed sets hold the same runs
    std::vector<BlockRun> writeRuns;
};

#define V200_GROUP(nn) CATCHECK_TABLE(g_strCatV200N_P##nn), CATCHECK_TABLE(g_strCatV200H_P##nn)

const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {0, V200_GROUP(00), Numbers(1, 24), {}, 0, {{"P00.01", 24}}, {{"P00.01", 24}}},
        {1, V200_GROUP(01), Numbers(1, 27, {8}), {28, 29, 30}, 24, {{"P01.01", 7}, {"P01.09", 19}},
         {{"P01.01", 7}, {"P01.11", 3}}},
        {2, V200_GROUP(02), Numbers(1, 34, {3}), {}, 50, {{"P02.01", 2}, {"P02.04", 31}},
         {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 2}}},
        {3, V200_GROUP(03), Numbers(1, 30, {18, 29}), {}, 83, {{"P03.01", 17}, {"P03.19", 10}, {"P03.30", 1}},
         {{"P03.01", 17}, {"P03.19", 10}}},
        {4, V200_GROUP(04), Numbers(1, 54), {55}, 111, {{"P04.01", 54}}, {{"P04.01", 52}}},
        {5, V200_GROUP(05), Numbers(1, 32, {2}), {2}, 165, {{"P05.01", 1}, {"P05.03", 30}},
         {{"P05.01", 1}, {"P05.03", 5}, {"P05.09", 1}, {"P05.22", 2}}},
        {6, V200_GROUP(06), Numbers(1, 12), {}, 196, {{"P06.01", 12}}, {{"P06.01", 12}}},
        {7, V200_GROUP(07), Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 14, 23}), {14}, 208,
         {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 8}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 7}}},
        {8, V200_GROUP(08), Numbers(1, 21), {22, 23}, 222, {{"P08.01", 21}}, {{"P08.01", 15}, {"P08.20", 2}}},
        {9, V200_GROUP(09), Numbers(1, 50, {25, 26, 36, 37, 39}), {}, 243,
         {{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 9}}},
        {10, V200_GROUP(10), Numbers(1, 24), {25, 26, 27}, 288, {{"P10.01", 24}},
         {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 3}}},
        {11, V200_GROUP(11), Numbers(1, 16), {}, 312, {{"P11.01", 16}}, {}},
        {12, V200_GROUP(12), Numbers(1, 19, {9}), {9}, 328, {{"P12.01", 8}, {"P12.10", 10}},
         {{"P12.02", 7}, {"P12.10", 6}, {"P12.19", 1}}},
        {13, V200_GROUP(13), Numbers(1, 26, {4, 12, 14, 15, 16, 24, 25}), {}, 346,
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}},
        {14, V200_GROUP(14), Numbers(1, 19), {20, 21, 22}, 365, {{"P14.01", 19}}, {{"P14.01", 15}, {"P14.18", 2}}},
        {15, V200_GROUP(15), Numbers(1, 22, {8}), {23, 24, 25, 26, 27, 28, 29, 30, 34}, 384,
         {{"P15.01", 7}, {"P15.09", 14}}, {{"P15.01", 7}, {"P15.09", 9}}},
        {16, V200_GROUP(16), Numbers(1, 22), {}, 405, {{"P16.01", 22}}, {{"P16.01", 19}}},
        {17, V200_GROUP(17), Numbers(1, 36), {37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 427, {{"P17.01", 36}},
         {{"P17.01", 31}}},
        {18, V200_GROUP(18), Numbers(1, 8), {}, 463, {{"P18.01", 8}}, {{"P18.01", 7}}},
    };
    return groups;
}

const ConstTable kP08AltN = CATCHECK_TABLE(g_strCatV200N_P08Alt);
const ConstTable kP08AltH = CATCHECK_TABLE(g_strCatV200H_P08Alt);
const ConstTable kP09AltN = CATCHECK_TABLE(g_strCatV200N_P09Alt);
const ConstTable kP09AltH = CATCHECK_TABLE(g_strCatV200H_P09Alt);
const ConstTable kMenuN = CATCHECK_TABLE(g_strCatV200N_Menu);
const ConstTable kMenuH = CATCHECK_TABLE(g_strCatV200H_Menu);

const FullCatalogueVersion& Version(const char* userVersion)
{
    const FullCatalogueVersion* v = FindFullCatalogue(userVersion);
    EXPECT_NE(v, nullptr) << userVersion;
    static const FullCatalogueVersion none{};
    return v ? *v : none;
}

// One kind of table (group or alternative) in both speed sets, with its V2.09 base.
struct Kind
{
    std::string name;  // "P05", "P08Alt"
    int group;
    ConstTable n, h, baseN, baseH;
};

std::vector<Kind> Kinds()
{
    const FullCatalogueVersion& v209 = Version("V2.09");
    std::vector<Kind> kinds;
    for (const Group& g : Groups())
        kinds.push_back({MakeCode(g.group, 0).substr(0, 3), g.group, g.normal, g.high, v209.normal.groups[g.group],
                         v209.high.groups[g.group]});
    kinds.push_back({"P08Alt", 8, kP08AltN, kP08AltH, v209.normal.p08Alt, v209.high.p08Alt});
    kinds.push_back({"P09Alt", 9, kP09AltN, kP09AltH, v209.normal.p09Alt, v209.high.p09Alt});
    return kinds;
}

// Cells (but PCOL_INDEX and PCOL_SEQ) in which a V2.00 table differs from the
// V2.09 row of the same code.
std::vector<CellDiff> ChangedAgainst(const ConstTable& base, const ConstTable& t)
{
    std::vector<CellDiff> out;
    for (int r = 0; r < t.rows; ++r) {
        const int b = RowOf(base, Code(t, r));
        if (b < 0) {
            out.push_back({Code(t, r), PCOL_CODE});
            continue;
        }
        for (int c = 0; c < PCOL_COUNT; ++c)
            if (c != PCOL_INDEX && c != PCOL_SEQ && Cell(t, r, c) != Cell(base, b, c))
                out.push_back({Code(t, r), c});
    }
    return out;
}

// The row of a code anywhere in the V2.00 group tables of one speed set.
std::pair<ConstTable, int> FindRow(const std::string& code, bool high = false)
{
    const int g = crt::atoi(code.c_str() + 1);
    if (code.size() != 6 || g < 0 || g > 18)
        return {ConstTable{}, -1};
    const ConstTable& t = high ? Groups()[g].high : Groups()[g].normal;
    return {t, RowOf(t, code)};
}

// Number of items of an option list ("0:a;1:b;"), 0 when the row is not enumerated.
int Options(const ConstTable& t, int r, int column = PCOL_DESCRIPTION)
{
    const std::string d = Cell(t, r, column);
    if (Cell(t, r, PCOL_UNIT) != "1" || d.find(';') == std::string::npos)
        return 0;
    return static_cast<int>(std::count(d.begin(), d.end(), ';'));
}

} // namespace

TEST(V200Catalogue, RegistryServesTheTablesAndHasNoP15Alt)
{
    const FullCatalogueVersion& v = Version("V2.00");
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.namePart, "V200");
    EXPECT_EQ(v.rowCounts, g_nRowCountV200);
    ASSERT_EQ(g_nRowCountV200_rows * g_nRowCountV200_columns, 19);
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(v.rowCounts[g], kRowCounts[g]) << "P" << g;
    EXPECT_EQ(std::accumulate(g_nRowCountV200, g_nRowCountV200 + 19, 0), 471);
    for (const Group& g : Groups()) {
        EXPECT_EQ(v.normal.groups[g.group].cells, g.normal.cells) << "P" << g.group;
        EXPECT_EQ(v.high.groups[g.group].cells, g.high.cells) << "P" << g.group;
    }
    EXPECT_EQ(v.normal.p08Alt.cells, kP08AltN.cells);
    EXPECT_EQ(v.high.p08Alt.cells, kP08AltH.cells);
    EXPECT_EQ(v.normal.p09Alt.cells, kP09AltN.cells);
    EXPECT_EQ(v.high.p09Alt.cells, kP09AltH.cells);
    EXPECT_EQ(v.normal.menu.cells, kMenuN.cells);
    EXPECT_EQ(v.high.menu.cells, kMenuH.cells);
    // This version has no alternative table of P15, in either speed set.
    EXPECT_FALSE(v.normal.p15Alt.exists());
    EXPECT_FALSE(v.high.p15Alt.exists());
    EXPECT_EQ(v.normal.p15Alt.rows, 0);
    EXPECT_TRUE(Version("V2.09").normal.p15Alt.exists());
    // Only the exact user-version text finds the version.
    for (const char* other : {"v2.00", "V2.00 ", " V2.00", "V2.0", "V200", ""})
        EXPECT_EQ(FindFullCatalogue(other), nullptr) << "'" << other << "'";
}

TEST(V200Catalogue, RowsCodesIndexAndSeq)
{
    int seq = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        EXPECT_EQ(g.firstSeq, seq);
        seq += kRowCounts[g.group];
        for (const ConstTable& t : {g.normal, g.high}) {
            ASSERT_TRUE(Shape(t, kRowCounts[g.group]));
            EXPECT_TRUE(catcheck::Codes(t, g.group, g.numbers));
            EXPECT_TRUE(IndexAndSeq(t, g.firstSeq));
        }
        EXPECT_TRUE(SameKeys(g.normal, g.high));
    }
    EXPECT_EQ(seq, 471);  // P18.08 carries 470
    EXPECT_EQ(Cell(Groups()[18].normal, 7, PCOL_SEQ), "470");
    // An alternative row carries the index and sequence number of the group row
    // at its place, the switched selector rows included.
    for (const ConstTable& alt : {kP08AltN, kP08AltH}) {
        ASSERT_TRUE(Shape(alt, 21));
        EXPECT_TRUE(SameKeys(Groups()[8].normal, alt));
    }
    for (const ConstTable& alt : {kP09AltN, kP09AltH}) {
        ASSERT_TRUE(Shape(alt, 45));
        EXPECT_TRUE(SameKeys(Groups()[9].normal, alt));
    }
}

TEST(V200Catalogue, RowsRemovedAgainstV209)
{
    size_t lacking = 0;
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const Group& g = Groups()[k.group];
        for (const auto& [t, base] : {std::pair{k.n, k.baseN}, std::pair{k.h, k.baseH}}) {
            // The V2.09 rows less the lacking ones, in the V2.09 order; none added.
            std::vector<std::string> expected, got;
            for (int r = 0; r < base.rows; ++r)
                if (!g.lacking.count(crt::atoi(Code(base, r).c_str() + 4)))
                    expected.push_back(Code(base, r));
            for (int r = 0; r < t.rows; ++r)
                got.push_back(Code(t, r));
            EXPECT_EQ(got, expected);
            for (int n : g.lacking)
                EXPECT_GE(RowOf(base, MakeCode(k.group, n)), 0) << MakeCode(k.group, n) << " is no V2.09 row";
        }
        if (k.name.size() == 3)
            lacking += k.baseN.rows - k.n.rows;
    }
    EXPECT_EQ(lacking, 34u);
    EXPECT_EQ(Version("V2.09").normal.p08Alt.rows - kP08AltN.rows, 2);
}

TEST(V200Catalogue, ColumnRules)
{
    Vocabulary vocabulary = FullVocabulary();
    vocabulary.units.insert({"1m", "0.01KWh"});  // metres of the textile group, the kWh meter
    const std::map<std::string, std::string> stopOnlyWithoutBlank = {{"P18.01", "StopOnly"}};
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        for (const ConstTable& t : {k.n, k.h}) {
            EXPECT_TRUE(FixedColumns(t, k.name == "P00"));
            EXPECT_TRUE(Vocabularies(t, vocabulary, stopOnlyWithoutBlank));
            // P00.16 starts at its default 0 below its minimum 1.
            EXPECT_TRUE(Limits(t, k.name == "P00" ? std::set<std::string>{"P00.16"} : std::set<std::string>{}));
            EXPECT_TRUE(RequiredCells(t));
            EXPECT_TRUE(ListsEndWithSemicolon(t));
        }
    }
    EXPECT_EQ(Cell(Groups()[18].normal, 0, PCOL_CHANGE_MODE), "StopOnly");
    EXPECT_EQ(Cell(Groups()[18].high, 0, PCOL_CHANGE_MODE), "StopOnly");
}

TEST(V200Catalogue, DefaultTexts)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        for (const ConstTable& t : {k.n, k.h}) {
            const bool normal = t.cells == k.n.cells;
            DefaultTexts d;
            std::set<std::string> measuredOnSettable;
            switch (k.group) {
            case 0: SetDefaultTexts(d, CodeSet(0, {13, 14, 21, 22}), kByModelText); break;
            case 1:
                SetDefaultTexts(d, CodeSet(1, {9, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}),
                                kMeasuredText);
                SetDefaultAndBlank(d, t, normal ? CodeSet(1, {2, 3, 4, 5, 6, 7, 12, 13}) : CodeSet(1, {4, 7}));
                break;
            case 2: SetDefaultTexts(d, CodeSet(2, {14, 15, 16, 17, 18, 19, 20, 32}), kMeasuredText); break;
            case 3:
                SetDefaultTexts(d, {"P03.17"}, kByModelText);
                SetDefaultTexts(d, {"P03.30"}, kMeasuredText);
                break;
            case 4: SetDefaultTexts(d, CodeSet(4, {53, 54}), kMeasuredText); break;
            case 5:
                SetDefaultTexts(d, CodeSet(5, {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28,
                                               29, 30, 31, 32}),
                                kMeasuredText);
                break;
            case 6: SetDefaultTexts(d, {"P06.08"}, kByModelText); break;
            case 7:
                d["P07.15"] = "1";
                SetDefaultTexts(d, {"P07.22", "P07.24"}, kMeasuredText);
                break;
            case 8:
                d["P08.10"] = "1";
                // The limits of analogue input 1 carry the measured-value text though settable.
                SetDefaultTexts(d, CodeSet(8, {16, 17, 18, 19, 20, 21}), kMeasuredText);
                measuredOnSettable = {"P08.20", "P08.21"};
                break;
            case 9: SetDefaultTexts(d, CodeSet(9, {38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}), kMeasuredText); break;
            case 10:
                SetDefaultTexts(d, {"P10.10", "P10.13"}, kByModelText);
                SetDefaultTexts(d, {"P10.14", "P10.16", "P10.17"}, kMeasuredText);
                break;
            case 11: SetDefaultTexts(d, CodeSet(11, Numbers(1, 16)), kMeasuredText); break;
            case 12:
                SetDefaultTexts(d, {"P12.03"}, kByModelText);
                SetDefaultTexts(d, {"P12.01", "P12.16", "P12.17", "P12.18"}, kMeasuredText);
                break;
            case 13: SetDefaultTexts(d, {"P13.06", "P13.07", "P13.18", "P13.19"}, kByModelText); break;
            case 14: SetDefaultTexts(d, {"P14.11", "P14.13", "P14.16", "P14.17"}, kMeasuredText); break;
            case 15: SetDefaultTexts(d, CodeSet(15, Numbers(18, 22)), kMeasuredText); break;
            case 16: SetDefaultTexts(d, CodeSet(16, Numbers(20, 22)), kMeasuredText); break;
            case 17: SetDefaultTexts(d, CodeSet(17, Numbers(32, 36)), kMeasuredText); break;
            case 18: SetDefaultTexts(d, {"P18.08"}, kMeasuredText); break;
            }
            EXPECT_TRUE(DefaultTextRule(t, d, measuredOnSettable)) << (normal ? "normal" : "high");
        }
    }
    // The texts no code reads but that V2.00 changed: P07.03 prints its default.
    EXPECT_EQ(Cell(Groups()[7].normal, RowOf(Groups()[7].normal, "P07.03"), PCOL_DEFAULT_TEXT), "200.0");
}

TEST(V200Catalogue, ReadAndWriteRuns)
{
    size_t readBlocks = 0, writeBlocks = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            if (g.group == 14)
                w.actualInRun = {"P14.11", "P14.13"};  // the run of 15 from P14.01 spans them
            EXPECT_TRUE(WriteRuns(t, w));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), g.readRuns);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), g.writeRuns);
        }
        readBlocks += Runs(g.normal, PCOL_READ_BLOCK).size();
        writeBlocks += Runs(g.normal, PCOL_WRITE_BLOCK).size();
    }
    // The poll and download lists built from the normal-speed tables.
    EXPECT_EQ(readBlocks, 36u);
    EXPECT_EQ(writeBlocks, 41u);
    // P08Alt keeps the runs of its group; P09Alt holds one read and one write
    // run on P09.01 that span the group across its absent codes.
    for (const ConstTable& alt : {kP08AltN, kP08AltH}) {
        EXPECT_EQ(Runs(alt, PCOL_READ_BLOCK), Groups()[8].readRuns);
        EXPECT_EQ(Runs(alt, PCOL_WRITE_BLOCK), Groups()[8].writeRuns);
    }
    RunRules acrossGaps;
    acrossGaps.acrossGaps = true;
    for (const ConstTable& alt : {kP09AltN, kP09AltH}) {
        EXPECT_TRUE(ReadRuns(alt, acrossGaps));
        EXPECT_TRUE(WriteRuns(alt, acrossGaps));
        EXPECT_EQ(Runs(alt, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P09.01", 45}}));
        EXPECT_EQ(Runs(alt, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P09.01", 33}}));
    }
}

// The two speed sets hold equal texts but in nine columns, and there only on
// the frequency rows and the few rows whose wording differs.
TEST(V200Catalogue, SpeedSetsDifferOnlyInFrequencyColumns)
{
    const std::set<int> nine = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    const std::set<std::string> equal = {"P02", "P07", "P08", "P10", "P12", "P15", "P16", "P17", "P08Alt", "P09Alt"};
    const std::map<std::string, std::set<std::string>> rows = {
        {"P00", CodeSet(0, {6, 7, 8, 15})},
        {"P01", CodeSet(1, {2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 20, 21})},
        {"P03", {"P03.06", "P03.11"}},
        {"P04", CodeSet(4, Numbers(1, 16))},
        {"P05", {"P05.01", "P05.11", "P05.19"}},
        {"P06", {"P06.02", "P06.04", "P06.06"}},
        {"P13", {"P13.08", "P13.20"}},
        {"P14", {"P14.02", "P14.03"}},
        {"P18", {"P18.04", "P18.05"}}};
    const std::map<std::string, std::vector<CellDiff>> cells = {
        {"P09", {{"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN}}},
        {"P11", {{"P11.11", PCOL_UNIT}, {"P11.11", PCOL_DEFAULT}}}};
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const std::vector<CellDiff> diffs = Differences(k.n, k.h);
        for (const CellDiff& d : diffs)
            EXPECT_TRUE(nine.count(d.column)) << d;
        if (equal.count(k.name)) {
            EXPECT_TRUE(diffs.empty()) << diffs.size() << " cells differ, first " << diffs.front();
        }
        if (rows.count(k.name)) {
            EXPECT_EQ(DifferingRows(k.n, k.h), rows.at(k.name));
        }
        if (cells.count(k.name)) {
            EXPECT_EQ(diffs, cells.at(k.name));
        }
        // "0.01Hz" becomes "0.1Hz" but on P01.27 and P07.18, which keep it.
        for (int r = 0; r < k.n.rows; ++r) {
            const std::string code = Code(k.n, r), unitN = Cell(k.n, r, PCOL_UNIT), unitH = Cell(k.h, r, PCOL_UNIT);
            const bool keeps = code == "P01.27" || code == "P07.18";
            if (unitN == "0.01Hz")
                EXPECT_EQ(unitH, keeps ? "0.01Hz" : "0.1Hz") << code;
            else
                EXPECT_EQ(unitH, unitN) << code;
            if (unitN != "0.01Hz" || keeps)
                continue;
            // Numbers lose a decimal and +-300.00 becomes +-1500.0, as a rule.
            for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
                const std::string n = Cell(k.n, r, c);
                if ((code == "P05.11" && c == PCOL_MIN) || (code == "P11.11" && c != PCOL_DEFAULT)) {
                    EXPECT_EQ(Cell(k.h, r, c), code == "P05.11" ? "-1500.0" : n) << code;
                    continue;
                }
                const std::string expected = n == "300.00"    ? "1500.0"
                                             : n == "-300.00" ? "-1500.0"
                                                              : crt::format("%.1f", crt::atof(n.c_str())).toStdString();
                EXPECT_EQ(Cell(k.h, r, c), expected) << code << " column " << c;
            }
        }
    }
    // The preset speeds share their English range; the English description
    // repeats it in the high-speed set only.
    const Group& p04 = Groups()[4];
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(Cell(p04.normal, r, PCOL_RANGE_EN), "-max. frequency~+max. frequency");
        EXPECT_EQ(Cell(p04.high, r, PCOL_RANGE_EN), "-max. frequency~+max. frequency");
        EXPECT_EQ(Cell(p04.high, r, PCOL_DESCRIPTION_EN), Cell(p04.high, r, PCOL_RANGE_EN)) << Code(p04.high, r);
        EXPECT_NE(Cell(p04.normal, r, PCOL_DESCRIPTION_EN), Cell(p04.normal, r, PCOL_RANGE_EN)) << Code(p04.normal, r);
    }
}

// How many cells of each table V2.00 changes against the V2.09 row of the same
// code and speed set (PCOL_INDEX and PCOL_SEQ aside). A lost or a stray change
// in the conversion shows here.
TEST(V200Catalogue, CellsChangedAgainstV209)
{
    const std::map<std::string, std::pair<size_t, size_t>> counts = {
        {"P00", {22, 27}}, {"P01", {17, 28}}, {"P02", {34, 33}}, {"P03", {41, 40}}, {"P04", {17, 17}},
        {"P05", {44, 42}}, {"P06", {0, 0}},   {"P07", {7, 6}},   {"P08", {17, 16}}, {"P09", {37, 22}},
        {"P10", {8, 7}},   {"P11", {6, 0}},   {"P12", {10, 9}},  {"P13", {15, 15}}, {"P14", {23, 23}},
        {"P15", {1, 1}},   {"P16", {0, 0}},   {"P17", {40, 40}}, {"P18", {0, 0}},   {"P08Alt", {18, 16}},
        {"P09Alt", {2, 3}}};
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.baseN.exists() && k.baseH.exists());
        const std::vector<CellDiff> n = ChangedAgainst(k.baseN, k.n), h = ChangedAgainst(k.baseH, k.h);
        EXPECT_EQ(n.size(), counts.at(k.name).first);
        EXPECT_EQ(h.size(), counts.at(k.name).second);
        // No row changes its code.
        for (const std::vector<CellDiff>* d : {&n, &h})
            for (const CellDiff& c : *d)
                EXPECT_TRUE(c.column != PCOL_CODE && c.column != PCOL_CODE_EN) << c;
    }
    // The preset-speed group: the read run and the English range of the 16 presets.
    std::set<std::string> p04;
    for (const CellDiff& d : ChangedAgainst(Kinds()[4].baseN, Groups()[4].normal))
        p04.insert(d.code + (d.column == PCOL_READ_BLOCK ? "/read" : d.column == PCOL_RANGE_EN ? "/range" : "/?"));
    EXPECT_EQ(p04.size(), 17u);
    EXPECT_TRUE(p04.count("P04.01/read") && p04.count("P04.16/range") && !p04.count("P04.17/range"));
}

TEST(V200Catalogue, DriveModelRowsAtTheirPlaces)
{
    struct Place { int group; int row; const char* code; };
    const Place places[] = {{0, 12, "P00.13"},  {0, 13, "P00.14"},  {0, 20, "P00.21"}, {0, 21, "P00.22"},
                            {3, 16, "P03.17"},  {6, 7, "P06.08"},   {10, 9, "P10.10"}, {10, 12, "P10.13"},
                            {12, 2, "P12.03"},  {13, 4, "P13.06"},  {13, 5, "P13.07"}, {13, 12, "P13.18"},
                            {13, 13, "P13.19"}};
    const FullCatalogueVersion& v209 = Version("V2.09");
    for (const Place& p : places) {
        const Group& g = Groups()[p.group];
        for (const auto& [t, base] : {std::pair{g.normal, v209.normal.groups[p.group]},
                                      std::pair{g.high, v209.high.groups[p.group]}}) {
            ASSERT_EQ(Code(t, p.row), p.code);
            // Every cell but index and sequence is the V2.09 row's, except the
            // change mode of P03.17, which V2.00 gives as "Stop Only".
            std::vector<CellDiff> changed;
            for (const CellDiff& d : ChangedAgainst(base, t))
                if (d.code == p.code)
                    changed.push_back(d);
            if (std::string(p.code) == "P03.17") {
                EXPECT_EQ(Cell(t, p.row, PCOL_CHANGE_MODE), "Stop Only");
                EXPECT_LE(changed.size(), 1u);
            } else {
                EXPECT_TRUE(changed.empty()) << p.code << " " << changed.size() << " cells changed";
            }
        }
    }
}

TEST(V200Catalogue, SelectorRowsAndAlternativeForms)
{
    const std::set<int> formColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                       PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    struct Switched { const char* code; const char* address; const char* groupDefault; };
    struct Selector
    {
        int group;
        ConstTable altN, altH;
        std::vector<std::pair<int, const char*>> levels;  // level rows and their codes
        std::vector<Switched> switched;
        std::vector<CellDiff> otherDiffs;                 // further cells in which the tables differ
    };
    const Selector selectors[] = {
        {8, kP08AltN, kP08AltH, {{0, "P08.01"}, {12, "P08.13"}},
         {{"P08.03", "1.20", "0"}, {"P08.08", "1.21", "0"}, {"P08.14", "5.11", "0"}},
         {{"P08.20", PCOL_NAME_EN}, {"P08.21", PCOL_NAME_EN}}},
        {9, kP09AltN, kP09AltH, {{0, "P09.01"}, {8, "P09.09"}, {26, "P09.29"}},
         {{"P09.02", "3.22", "3"}, {"P09.03", "3.23", "4"}, {"P09.04", "3.25", "7"}, {"P09.05", "1.15", "0"},
          {"P09.06", "1.16", "1"}, {"P09.07", "3.19", "10"}, {"P09.08", "12.15", "11"}, {"P09.10", "12.01", "0"},
          {"P09.11", "5.27", "1"}, {"P09.30", "1.24", "6"}, {"P09.31", "12.18", "2"}},
         {{"P09.01", PCOL_READ_BLOCK}, {"P09.01", PCOL_WRITE_BLOCK}, {"P09.27", PCOL_READ_BLOCK},
          {"P09.27", PCOL_WRITE_BLOCK}, {"P09.38", PCOL_READ_BLOCK}, {"P09.40", PCOL_READ_BLOCK}}},
    };
    // The named parameters and their Chinese names.
    const std::map<std::string, std::string> named = {
        {"P03.22", "正转运行"},       {"P03.23", "反转运行"},       {"P03.25", "正转点动"},
        {"P01.15", "多段速选择位0显示"}, {"P01.16", "多段速选择位1显示"}, {"P03.19", "变频器禁止"},
        {"P12.15", "故障复位"},       {"P12.01", "变频器状态显示"},   {"P05.27", "变频器运行中"},
        {"P01.24", "变频器零速运行中"}, {"P12.18", "变频器报警显示"},   {"P01.20", "模拟给定频率1显示"},
    };
    for (const Selector& s : selectors) {
        SCOPED_TRACE("P" + std::to_string(s.group));
        const Group& g = Groups()[s.group];
        for (const auto& [n, alt] : {std::pair{g.normal, s.altN}, std::pair{g.high, s.altH}}) {
            for (const auto& [row, code] : s.levels) {
                EXPECT_EQ(Code(n, row), code);
                EXPECT_EQ(Cell(n, row, PCOL_UNIT), "1") << code;
                EXPECT_EQ(Cell(n, row, PCOL_RANGE), "0~1") << code;
                EXPECT_EQ(Cell(n, row, PCOL_DEFAULT), "0") << code;
            }
            std::map<std::string, std::set<int>> columns;
            std::vector<CellDiff> others;
            std::set<std::string> switched;
            for (const Switched& w : s.switched)
                switched.insert(w.code);
            for (const CellDiff& d : Differences(n, alt)) {
                if (switched.count(d.code))
                    columns[d.code].insert(d.column);
                else
                    others.push_back(d);
            }
            EXPECT_EQ(others, s.otherDiffs);
            for (const Switched& w : s.switched) {
                const int r = RowOf(n, w.code);
                ASSERT_GE(r, 0) << w.code;
                // The group row: an option list with the default option.
                EXPECT_EQ(Cell(n, r, PCOL_UNIT), "1") << w.code;
                EXPECT_GT(Options(n, r), 1) << w.code;
                EXPECT_EQ(Cell(n, r, PCOL_DEFAULT), w.groupDefault) << w.code;
                // The alternative row: a parameter address in exactly nine columns.
                EXPECT_EQ(columns[w.code], formColumns) << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_UNIT), "0.01") << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_MIN), "0.00") << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_MAX), "18.08") << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT), w.address) << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT_TEXT), w.address) << w.code;
                for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                    EXPECT_EQ(Cell(alt, r, c), "0.00~18.08") << w.code << " column " << c;
                const std::string address = w.address;
                const std::string code =
                    MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + address.find('.') + 1));
                const auto [table, row] = FindRow(code);
                ASSERT_GE(row, 0) << w.code << " names " << code << ", which V2.00 lacks";
                if (named.count(code)) {
                    EXPECT_EQ(Cell(table, row, PCOL_NAME), named.at(code)) << code;
                }
            }
        }
    }
}

TEST(V200Catalogue, ShortcutsAndTheUserCode)
{
    const Group& p00 = Groups()[0];
    const Group& p10 = Groups()[10];
    for (const auto& [t, users] : {std::pair{p00.normal, p10.normal}, std::pair{p00.high, p10.high}}) {
        std::set<std::string> mirroredCodes;
        for (int r = 0; r < t.rows; ++r) {
            std::string mirrored;
            ASSERT_TRUE(ParseShortcut(Cell(t, r, PCOL_SHORTCUT), Code(t, r), &mirrored))
                << Code(t, r) << ": '" << Cell(t, r, PCOL_SHORTCUT) << "'";
            mirroredCodes.insert(mirrored);
            const auto [table, row] = FindRow(mirrored, t.cells == p00.high.cells);
            ASSERT_GE(row, 0) << Code(t, r) << " mirrors " << mirrored << ", which V2.00 lacks";
            // The shortcut carries the unit, limits, mode and scale of the row it
            // mirrors; P00.16 starts at 1 where P13.10 starts at 0, and P00.22
            // shows its percentage with the unit "0.1".
            for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
                const std::string code = Code(t, r);
                if ((code == "P00.16" && c == PCOL_MIN) || (code == "P00.22" && c == PCOL_UNIT)) {
                    EXPECT_NE(Cell(t, r, c), Cell(table, row, c)) << code;
                } else {
                    EXPECT_EQ(Cell(t, r, c), Cell(table, row, c)) << code << " / " << mirrored << " column " << c;
                }
            }
        }
        EXPECT_EQ(mirroredCodes.size(), 24u);
        // P00.01 is the user code P10.06, cell for cell but for its own code,
        // place, runs and shortcut.
        ASSERT_EQ(Code(users, 5), "P10.06");
        EXPECT_EQ(Cell(t, 0, PCOL_SHORTCUT), "P00.01(P10.06)");
        std::set<int> differ;
        for (int c = 0; c < PCOL_COUNT; ++c)
            if (Cell(t, 0, c) != Cell(users, 5, c))
                differ.insert(c);
        EXPECT_EQ(differ, (std::set<int>{PCOL_CODE, PCOL_INDEX, PCOL_READ_BLOCK, PCOL_WRITE_BLOCK, PCOL_SEQ,
                                         PCOL_SHORTCUT, PCOL_CODE_EN}));
        EXPECT_EQ(Cell(t, 0, PCOL_NAME_EN), "User Code");
        EXPECT_EQ(Cell(t, 0, PCOL_CHANGE_MODE), "Run&Stop");
        EXPECT_EQ(Options(t, 0), 0);
        EXPECT_EQ(Cell(t, 0, PCOL_MAX), "9999");
    }
    // P00.16 keeps the default 0 under the minimum 1 in both sets.
    for (const ConstTable& t : {p00.normal, p00.high}) {
        EXPECT_EQ(Cell(t, 15, PCOL_DEFAULT), "0");
        EXPECT_EQ(Cell(t, 15, PCOL_MIN), "1");
    }
}

// Enumerated rows offer exactly their options (the highest is PCOL_MAX), and
// the limits that decide what the edit dialog accepts.
TEST(V200Catalogue, OptionListsAndLimits)
{
    std::map<std::string, int> options = {
        {"P00.20", 2}, {"P02.01", 2}, {"P02.33", 4}, {"P02.34", 2}, {"P03.03", 2}, {"P03.05", 5},
        {"P09.01", 2}, {"P09.09", 2}, {"P09.29", 2}, {"P09.10", 13}, {"P09.11", 13}, {"P09.30", 9},
        {"P09.31", 9}, {"P09.22", 3}, {"P09.23", 3}, {"P09.24", 3}, {"P09.28", 3}, {"P09.35", 3},
        {"P09.32", 2}, {"P09.33", 2}, {"P10.04", 4}, {"P12.10", 2}, {"P13.01", 2}, {"P03.27", 0}};
    for (int n = 19; n <= 26; ++n)
        options[MakeCode(3, n)] = 2;
    for (int n = 2; n <= 8; ++n)
        options[MakeCode(9, n)] = 17;
    for (int n = 12; n <= 21; ++n)
        options[MakeCode(9, n)] = 2;
    for (int n = 40; n <= 50; ++n)
        options[MakeCode(9, n)] = 2;
    for (const auto& [code, count] : options) {
        const Group& g = Groups()[crt::atoi(code.c_str() + 1)];
        for (const ConstTable& t : {g.normal, g.high}) {
            const int r = RowOf(t, code);
            ASSERT_GE(r, 0) << code;
            EXPECT_EQ(Options(t, r), count) << code;
            if (count == 0)
                continue;
            EXPECT_EQ(crt::atoi(Cell(t, r, PCOL_MAX).c_str()), count - 1) << code;
            // The English list has as many items; the high-speed DO lists end after option 7.
            const bool shortEnglish = t.cells == g.high.cells && (code == "P09.30" || code == "P09.31");
            EXPECT_EQ(Options(t, r, PCOL_DESCRIPTION_EN), shortEnglish ? count - 1 : count) << code;
        }
    }
    EXPECT_EQ(Cell(Groups()[9].normal, 1, PCOL_DESCRIPTION).substr(Cell(Groups()[9].normal, 1, PCOL_DESCRIPTION).rfind(";16:") + 1),
              "16:无功能;");
    // Limits named by the version: (code, min, max) in both sets unless the set is given.
    struct Limit { const char* code; const char* min; const char* max; char set; };
    const Limit limits[] = {
        {"P01.04", "0.00", "50.00", 'N'},    {"P01.04", "0.0", "50.0", 'H'},     {"P03.06", "0.00", "50.00", 'N'},
        {"P03.06", "0.0", "50.0", 'H'},       {"P01.27", "-300.00", "300.00", 0}, {"P02.22", "0.1", "60.0", 0},
        {"P02.24", "0.1", "60.0", 0},         {"P02.28", "0.00", "18.08", 0},     {"P03.12", "0.0", "20.0", 0},
        {"P03.14", "0.0", "60.0", 0},         {"P04.01", "-300.00", "300.00", 'N'}, {"P04.01", "-1500.0", "1500.0", 'H'},
        {"P04.20", "0.0", "6553.5", 0},       {"P05.13", "0", "1150", 0},         {"P05.21", "0.00", "99.99", 0},
        {"P05.24", "-3200.0", "3200.0", 0},   {"P08.04", "-100.0", "100.0", 0},   {"P08.09", "-100.0", "100.0", 0},
        {"P09.27", "0.1", "50.0", 0},         {"P09.34", "0.1", "50.0", 0},       {"P09.38", "-100.0", "100.0", 0},
        {"P10.15", "0", "60000", 0},          {"P11.13", "0", "99", 0},           {"P11.14", "0", "99", 0},
        {"P13.10", "0", "18000", 0},          {"P13.22", "0", "18000", 0},        {"P14.10", "0", "60000", 0},
        {"P14.11", "0", "60000", 0},          {"P14.12", "0.1", "6000.0", 0},     {"P14.14", "1", "60000", 0},
        {"P17.13", "-4.000", "4.000", 0},     {"P17.28", "-4.000", "4.000", 0},
    };
    for (const Limit& l : limits) {
        const Group& g = Groups()[crt::atoi(l.code + 1)];
        for (const ConstTable& t : {g.normal, g.high}) {
            const char set = t.cells == g.normal.cells ? 'N' : 'H';
            if (l.set && l.set != set)
                continue;
            const int r = RowOf(t, l.code);
            ASSERT_GE(r, 0) << l.code;
            EXPECT_EQ(Cell(t, r, PCOL_MIN), l.min) << l.code << " " << set;
            EXPECT_EQ(Cell(t, r, PCOL_MAX), l.max) << l.code << " " << set;
        }
    }
    // Units that set the scale of the values these rows carry.
    const std::map<std::string, std::string> units = {{"P01.27", "0.01Hz"}, {"P03.14", "0.1S"}, {"P05.21", "0.01KWh"},
                                                      {"P09.27", "0.1KHz"}, {"P14.10", "1m"},   {"P14.11", "1m"}};
    for (const auto& [code, unit] : units) {
        const Group& g = Groups()[crt::atoi(code.c_str() + 1)];
        EXPECT_EQ(Cell(g.high, RowOf(g.high, code), PCOL_UNIT), unit) << code;
    }
}

// Texts whose blanks V2.00 changed against V2.09 (exact texts matter: they are
// shown as they stand).
TEST(V200Catalogue, TextsKeepTheirBlanks)
{
    struct Text { const char* code; int column; const char* text; };
    const Text texts[] = {
        {"P02.24", PCOL_NAME, "点动间隔时间 "},          {"P02.23", PCOL_DESCRIPTION, "0.1 S~60.0S"},
        {"P02.24", PCOL_DESCRIPTION, "0.1 S~60.0S"},     {"P02.22", PCOL_DESCRIPTION, "0.1S~60.0S"},
        {"P03.12", PCOL_RANGE, "0.0%~20.0% "},           {"P03.12", PCOL_DESCRIPTION, "0.0%~20.0% "},
        {"P03.12", PCOL_RANGE_EN, "0.0%~20.0% "},        {"P00.08", PCOL_RANGE, "0.00Hz~最大运行频率 "},
        {"P01.14", PCOL_DESCRIPTION_EN, "- max. frequency~300.0Hz"},
        {"P05.19", PCOL_RANGE_EN, "0.00~23.59 hour.minute"}, {"P12.08", PCOL_RANGE, "2.0 S~20.0 S"},
    };
    for (const Text& x : texts) {
        const Group& g = Groups()[crt::atoi(x.code + 1)];
        EXPECT_EQ(Cell(g.normal, RowOf(g.normal, x.code), x.column), x.text) << x.code << " column " << x.column;
    }
    // In the high-speed set P05.19 writes its English range without the blank.
    EXPECT_EQ(Cell(Groups()[5].high, RowOf(Groups()[5].high, "P05.19"), PCOL_RANGE_EN), "0.00~23.59hour.minute");
}

// In P15 to P17 the rows that name another parameter are exactly the rows the
// engine re-applies after a write.
TEST(V200Catalogue, ParameterAddressRows)
{
    const std::set<std::string> expected = {
        "P15.01", "P15.02", "P15.03", "P15.15", "P16.01", "P16.03", "P16.07", "P16.08", "P16.10", "P16.14",
        "P16.19", "P17.01", "P17.05", "P17.06", "P17.10", "P17.11", "P17.12", "P17.17", "P17.18", "P17.19",
        "P17.24", "P17.25", "P17.26", "P17.31"};
    std::set<std::string> found;
    for (int g = 15; g <= 17; ++g)
        for (const ConstTable& t : {Groups()[g].normal, Groups()[g].high})
            for (int r = 0; r < t.rows; ++r)
                if (Cell(t, r, PCOL_RANGE).find("P00.00~P18.08") != std::string::npos) {
                    found.insert(Code(t, r));
                    EXPECT_EQ(Cell(t, r, PCOL_UNIT), "0.01") << Code(t, r);
                    EXPECT_EQ(Cell(t, r, PCOL_SCALE_REF), "0") << Code(t, r);
                }
    EXPECT_EQ(found, expected);
}

TEST(V200Catalogue, MenuTables)
{
    const FullCatalogueVersion& v209 = Version("V2.09");
    for (const ConstTable& m : {kMenuN, kMenuH}) {
        ASSERT_EQ(m.rows, 24);
        ASSERT_EQ(m.columns, PCOL_COUNT);
        // Equal to the V2.09 high-speed menu cell for cell.
        EXPECT_TRUE(Differences(v209.high.menu, m).empty());
        EXPECT_EQ(Differences(v209.normal.menu, m), (std::vector<CellDiff>{{"P22", PCOL_CODE}, {"P23", PCOL_CODE}}));
        for (int r = 0; r < 24; ++r) {
            EXPECT_EQ(Cell(m, r, PCOL_CODE), r < 22 ? MakeCode(r, 0).substr(0, 3) : "") << "row " << r;
            EXPECT_EQ(Cell(m, r, PCOL_CODE_EN), Cell(m, r, PCOL_CODE));
            for (int c = 0; c < PCOL_COUNT; ++c) {
                if (c != PCOL_CODE && c != PCOL_NAME && c != PCOL_CODE_EN && c != PCOL_NAME_EN) {
                    EXPECT_EQ(Cell(m, r, c), "") << "row " << r << " column " << c;
                }
            }
            EXPECT_FALSE(Cell(m, r, PCOL_NAME).empty());
            EXPECT_FALSE(Cell(m, r, PCOL_NAME_EN).empty());
        }
        EXPECT_EQ(Cell(m, 0, PCOL_NAME), "菜单0：快捷菜单");
        EXPECT_EQ(Cell(m, 22, PCOL_NAME_EN), "Scope");
        EXPECT_EQ(Cell(m, 23, PCOL_NAME), "控制台");
    }
}
