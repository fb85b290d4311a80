// Invariants of the V2.04 catalogue tables (both speed sets, alternative and
// menu tables, row counts): the common column rules, the vocabularies with
// their row counts per speed set, the runs, the enumerated rows, how the
// high-speed set follows from the normal one, and the alternative forms. The
// checks catch a faulty conversion (a lost, shifted or stray cell, a wrong
// run, a difference too many or too few) without restating the data.
#include "CatalogueChecks.h"
#include "CatalogueSetChecks.h"
#include "CatalogueTables.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

const int kRowCounts[19] = {24, 29, 33, 28, 54, 32, 12, 15, 23, 45, 25, 16, 19, 19, 22, 30, 22, 46, 8};
const int kFirstSeq[19] = {0, 24, 53, 86, 114, 168, 200, 212, 227, 250, 295, 320, 336, 355, 374, 396, 426, 448, 494};

std::vector<int> GroupNumbers(int group)
{
    switch (group) {
    case 1: return Numbers(1, 30, {8});
    case 2: return Numbers(1, 34, {3});
    case 3: return Numbers(1, 30, {18, 29});
    case 7: return Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 23});
    case 9: return Numbers(1, 50, {25, 26, 36, 37, 39});
    case 13: return Numbers(1, 26, {4, 12, 14, 15, 16, 24, 25});
    case 15: return Numbers(1, 34, {8, 31, 32, 33});
    default: return Numbers(1, kRowCounts[group]);
    }
}

const FullCatalogueVersion& V204()
{
    const FullCatalogueVersion* v = FindFullCatalogue("V2.04");
    EXPECT_NE(v, nullptr);
    static const FullCatalogueVersion none{};
    return v ? *v : none;
}

const FullCatalogueSet& SetOf(bool normal) { return normal ? V204().normal : V204().high; }
ConstTable Table(bool normal, int kind) { return TableOf(SetOf(normal), kind); }
std::string SetName(bool normal) { return normal ? "normal" : "high"; }

// The codes of a group given as numbers.
std::set<std::string> Codes(int group, std::initializer_list<int> numbers)
{
    return CodeSet(group, std::vector<int>(numbers));
}

std::set<std::string> CodeRange(int group, int first, int last)
{
    return CodeSet(group, Numbers(first, last));
}

std::set<std::string> Join(std::initializer_list<std::set<std::string>> sets)
{
    std::set<std::string> out;
    for (const auto& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

std::map<std::string, std::set<int>> DiffColumns(const ConstTable& a, const ConstTable& b)
{
    std::map<std::string, std::set<int>> out;
    for (const CellDiff& d : DifferencesByCode(a, b))
        out[d.code].insert(d.column);
    return out;
}

const std::set<int> kFormColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                    PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};

} // namespace

TEST(V204, RegistryRowCountsAndShapes)
{
    const FullCatalogueVersion& v = V204();
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.namePart, "V204");
    EXPECT_EQ(std::accumulate(kRowCounts, kRowCounts + 19, 0), 502);
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(v.rowCounts[g], kRowCounts[g]) << "P" << g;
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        const FullCatalogueSet& set = SetOf(normal);
        EXPECT_TRUE(set.menu.exists() && set.menu.rows == 24 && set.menu.columns == PCOL_COUNT);
        for (int kind = 0; kind < kParamKinds; ++kind)
            EXPECT_TRUE(Shape(TableOf(set, kind), v.rowCounts[GroupOfKind(kind)])) << KindName(kind);
    }
    for (const char* other : {"V2.04 ", "v2.04", "V2.4", " V2.04", "V204"})
        EXPECT_EQ(FindFullCatalogue(other), nullptr) << "'" << other << "'";
}

TEST(V204, CodesIndexAndSequence)
{
    int seq = 0;
    for (int g = 0; g < 19; ++g) {
        EXPECT_EQ(kFirstSeq[g], seq) << "P" << g;
        seq += kRowCounts[g];
    }
    EXPECT_EQ(seq, 502);
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (int kind = 0; kind < kParamKinds; ++kind) {
            SCOPED_TRACE(KindName(kind));
            const int g = GroupOfKind(kind);
            const ConstTable t = Table(normal, kind);
            ASSERT_TRUE(Shape(t, kRowCounts[g]));
            EXPECT_TRUE(catcheck::Codes(t, g, GroupNumbers(g)));
            EXPECT_TRUE(IndexAndSeq(t, kFirstSeq[g]));
            EXPECT_TRUE(SameKeys(Table(true, kind), t));
            EXPECT_TRUE(SameKeys(Table(normal, g), t));
        }
    }
    EXPECT_EQ(Cell(Table(false, 18), 7, PCOL_SEQ), "501");
}

// Fixed columns, vocabularies, filled columns and the decimals of the limits.
TEST(V204, ColumnRules)
{
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (int kind = 0; kind < kParamKinds; ++kind) {
            SCOPED_TRACE(KindName(kind));
            const ConstTable t = Table(normal, kind);
            EXPECT_TRUE(FixedColumns(t, GroupOfKind(kind) == 0));
            EXPECT_TRUE(Vocabularies(t, FullVocabulary(), {{"P18.01", "StopOnly"}}));
            EXPECT_TRUE(Limits(t));
            EXPECT_TRUE(RequiredCells(t));
            EXPECT_TRUE(ListsEndWithSemicolon(t));
            // Default, minimum and maximum carry as many decimals as the step,
            // but for the few limits listed.
            static const std::set<CellDiff> otherDecimals = {
                {"P11.11", PCOL_MIN}, {"P11.11", PCOL_MAX}, {"P11.12", PCOL_MIN}, {"P11.12", PCOL_MAX},
                {"P15.25", PCOL_MAX}, {"P17.30", PCOL_MIN}, {"P17.31", PCOL_MIN}};
            for (int r = 0; r < t.rows; ++r) {
                const std::string unit = Cell(t, r, PCOL_UNIT);
                const size_t stepEnd = unit.find_first_not_of("0123456789.");
                const std::string step = unit.substr(0, stepEnd);
                const size_t stepDecimals = step.find('.') == std::string::npos ? 0 : step.size() - step.find('.') - 1;
                for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
                    const std::string v = Cell(t, r, c);
                    const size_t decimals = v.find('.') == std::string::npos ? 0 : v.size() - v.find('.') - 1;
                    const bool listed = otherDecimals.count({Code(t, r), c}) > 0 &&
                                        !(Code(t, r) == "P15.25" && kind == kKindP15Alt);
                    EXPECT_EQ(decimals != stepDecimals, listed) << Code(t, r) << " column " << c << " '" << v << "'";
                }
            }
        }
        EXPECT_EQ(Cell(Table(normal, 18), 0, PCOL_CHANGE_MODE), "StopOnly");
    }
}

// The rows per unit and per change mode of each block (22 group and
// alternative tables), and the rows of every scale reference.
TEST(V204, VocabularyCounts)
{
    const std::map<std::string, std::pair<int, int>> units = {
        {"1", {298, 298}},   {"0.01", {61, 61}},     {"0.1%", {56, 56}},   {"0.1S", {36, 36}},
        {"0.1", {33, 33}},   {"0.01Hz", {51, 5}},    {"0.1Hz", {0, 46}},   {"0.001", {23, 23}},
        {"1V", {8, 8}},      {"0.1A", {7, 7}},       {"0.01S", {5, 5}},    {"1RPM", {5, 5}},
        {"0.1KHz", {4, 4}},  {"0.001ohm", {3, 3}},   {"0.01%", {2, 2}},    {"1 deg C", {2, 2}},
        {"1%", {2, 2}},      {"1KHz", {2, 2}},       {"0.1KWh", {1, 1}},   {"0.1MWh", {1, 1}}};
    const std::map<std::string, std::pair<int, int>> modes = {
        {"Run&Stop", {308, 308}}, {"Stop Only", {146, 147}}, {"Actual", {145, 144}}, {"StopOnly", {1, 1}}};
    const std::map<std::string, std::set<std::string>> scales = {
        {"1", Join({Codes(0, {6}), Codes(1, {9, 10, 14, 20, 21, 27, 28, 29, 30}), CodeRange(4, 1, 16), Codes(5, {11}),
                    Codes(11, {11})})},
        {"1.1", Join({Codes(0, {8}), Codes(1, {3, 5, 6, 12, 13}), Codes(3, {11}), Codes(14, {2, 3})})},
        {"1.2", Codes(7, {18})},
        {"2", Join({Codes(0, {13}), Codes(5, {12}), Codes(13, {6, 18})})},
        {"2.1", Join({Codes(3, {17}), Codes(12, {3})})},
        {"2.2", Join({Codes(5, {13}), Codes(11, {13})})},
        {"3", Join({Codes(0, {14}), Codes(12, {12}), Codes(13, {7, 19})})},
        {"3.1", Join({Codes(5, {14, 16}), Codes(11, {12})})},
        {"3.2", Codes(5, {15})}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        std::map<std::string, int> unitRows, modeRows;
        std::map<std::string, std::set<std::string>> scaleRows;
        for (int kind = 0; kind < kParamKinds; ++kind) {
            const ConstTable t = Table(normal, kind);
            for (int r = 0; r < t.rows; ++r) {
                ++unitRows[Cell(t, r, PCOL_UNIT)];
                ++modeRows[Cell(t, r, PCOL_CHANGE_MODE)];
                const std::string scale = Cell(t, r, PCOL_SCALE_REF);
                if (kind >= 19)
                    EXPECT_EQ(scale, "0") << KindName(kind) << " " << Code(t, r);
                else if (scale != "0")
                    scaleRows[scale].insert(Code(t, r));
            }
        }
        std::map<std::string, int> expectedUnits, expectedModes;
        for (const auto& [unit, counts] : units)
            if ((normal ? counts.first : counts.second) > 0)
                expectedUnits[unit] = normal ? counts.first : counts.second;
        for (const auto& [mode, counts] : modes)
            expectedModes[mode] = normal ? counts.first : counts.second;
        EXPECT_EQ(unitRows, expectedUnits);
        EXPECT_EQ(modeRows, expectedModes);
        EXPECT_EQ(scaleRows, scales);
    }
}

// Default texts that are not the default: measured values, model-set rows and
// the defaults followed by a blank.
TEST(V204, DefaultTexts)
{
    enum Kind { Measured, ByModel, Blank };
    std::map<std::string, Kind> expected;
    auto add = [&expected](const std::set<std::string>& codes, Kind k) {
        for (const std::string& c : codes)
            expected[c] = k;
    };
    add(Join({Codes(0, {13, 14, 21, 22}), Codes(3, {17}), Codes(6, {8}), Codes(7, {3}), Codes(10, {10, 13}),
              Codes(12, {3}), Codes(13, {6, 7, 18, 19})}),
        ByModel);
    add(Join({Codes(1, {9, 10}), CodeRange(1, 14, 27), CodeRange(2, 14, 20), Codes(2, {32}), Codes(3, {30}),
              Codes(4, {53, 54}), Codes(5, {8}), CodeRange(5, 10, 21), CodeRange(5, 24, 32), Codes(7, {22, 24}),
              CodeRange(8, 16, 19), Codes(9, {38}), CodeRange(9, 40, 50), Codes(10, {14, 16, 17}), CodeRange(11, 1, 16),
              Codes(12, {1, 16, 17, 18}), Codes(14, {11, 13, 16, 17}), CodeRange(15, 18, 22), Codes(15, {34}),
              CodeRange(16, 20, 22), CodeRange(17, 32, 36), Codes(18, {8})}),
        Measured);
    add(Codes(1, {2, 3, 4, 5, 6, 7, 12, 13}), Blank);
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        // The high-speed P01 drops the blank but on P01.04 and P01.07.
        std::map<std::string, Kind> exceptions = expected;
        if (!normal)
            for (int n : {2, 3, 5, 6, 12, 13})
                exceptions.erase(MakeCode(1, n));
        for (int kind = 0; kind < kParamKinds; ++kind) {
            const ConstTable t = Table(normal, kind);
            DefaultTexts texts;
            for (int r = 0; r < t.rows; ++r) {
                const auto e = exceptions.find(Code(t, r));
                if (e == exceptions.end())
                    continue;
                texts[e->first] = e->second == Measured ? kMeasuredText
                                  : e->second == ByModel ? kByModelText
                                                         : Cell(t, r, PCOL_DEFAULT) + " ";
            }
            EXPECT_TRUE(DefaultTextRule(t, texts)) << KindName(kind);
        }
    }
}

// Enumerated rows (unit "1" and an option list), group by group.
TEST(V204, EnumeratedRows)
{
    const std::set<std::string> enumerated = Join({
        Codes(0, {2, 3, 4, 5, 11, 12, 17, 20, 23, 24}),
        Codes(1, {1, 11, 15, 16, 17, 18, 22, 23, 24, 25, 26}),
        Join({Codes(2, {1, 2, 21, 25, 29, 30, 31, 33, 34}), CodeRange(2, 14, 18)}),
        Join({Codes(3, {1, 3, 5, 10, 15, 28, 30}), CodeRange(3, 19, 26)}),
        Join({Codes(4, {17, 18, 19, 52, 53, 54}), Codes(4, {21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51})}),
        Codes(5, {3, 4, 5, 6, 7, 23, 27, 28}),
        Codes(6, {1, 10, 11, 12}),
        Codes(7, {1, 2, 19, 24}),
        Codes(8, {1, 2, 3, 6, 8, 11, 13, 14, 16}),
        Join({CodeRange(9, 1, 24), Codes(9, {28, 29, 30, 31, 32, 33, 35}), CodeRange(9, 40, 50)}),
        Join({Codes(10, {1, 3, 4, 7, 8, 9, 11, 12}), CodeRange(10, 16, 24)}),
        Join({Codes(12, {1, 2, 4, 10, 11}), CodeRange(12, 13, 19)}),
        Codes(13, {1, 2, 3, 9, 21}),
        Codes(14, {1, 9, 13, 16, 17, 18, 19}),
        Codes(15, {4, 5, 7, 16, 17}),
        Codes(16, {2, 4, 5, 9, 11, 12, 15, 16, 17, 20, 21}),
        Codes(17, {4, 9, 15, 22, 29, 32, 33}),
        Codes(18, {1, 8})});
    // Lists that do not agree with their limits or range texts, as stored:
    // the voltage classes of P00.13, the English lists of P02.33 (five options
    // below a maximum of 5) and P10.18 (a note as third item), and, in the
    // high-speed set, the English lists of P09.30 and P09.31 (options 0 to 7).
    const std::set<CellDiff> listExceptions = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                               {"P02.33", PCOL_DESCRIPTION_EN}, {"P10.18", PCOL_DESCRIPTION_EN}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        std::set<std::string> found;
        for (int g = 0; g < 19; ++g) {
            const ConstTable t = Table(normal, g);
            for (int r = 0; r < t.rows; ++r)
                if (Cell(t, r, PCOL_UNIT) == "1" && Cell(t, r, PCOL_DESCRIPTION).find(';') != std::string::npos)
                    found.insert(Code(t, r));
            std::set<CellDiff> exceptions;
            for (const CellDiff& e : listExceptions)
                if (crt::atoi(e.code.c_str() + 1) == g)
                    exceptions.insert(e);
            if (!normal && g == 9)
                exceptions.insert({{"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN}});
            EXPECT_TRUE(OptionListsAgree(t, exceptions)) << "P" << g;
        }
        EXPECT_EQ(found, enumerated);
        // The English lists of P10.20 and P10.21 are a bare range; that of
        // P02.31 ends with an empty item.
        const ConstTable p10 = Table(normal, 10), p02 = Table(normal, 2);
        for (const char* code : {"P10.20", "P10.21"})
            EXPECT_EQ(Cell(p10, RowOf(p10, code), PCOL_DESCRIPTION_EN), "0~1") << code;
        const std::string p0231 = Cell(p02, RowOf(p02, "P02.31"), PCOL_DESCRIPTION_EN);
        EXPECT_EQ(p0231.substr(p0231.size() - 2), ";;");
    }
}

// The read and write runs of every group.
TEST(V204, ReadAndWriteRuns)
{
    using Runs_ = std::vector<BlockRun>;
    const std::vector<std::pair<Runs_, Runs_>> runs = {
        {{{"P00.01", 24}}, {{"P00.01", 24}}},
        {{{"P01.01", 7}, {"P01.09", 22}}, {{"P01.01", 7}, {"P01.11", 3}, {"P01.28", 2}}},
        {{{"P02.01", 2}, {"P02.04", 31}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 2}}},
        {{{"P03.01", 17}, {"P03.19", 10}, {"P03.30", 1}}, {{"P03.01", 17}, {"P03.28", 1}}},
        {{{"P04.01", 54}}, {{"P04.01", 52}}},
        {{{"P05.01", 32}}, {{"P05.01", 7}, {"P05.09", 1}, {"P05.22", 2}}},
        {{{"P06.01", 12}}, {{"P06.01", 12}}},
        {{{"P07.01", 3}, {"P07.12", 11}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 10}}},
        {{{"P08.01", 23}}, {{"P08.01", 15}, {"P08.20", 4}}},
        {{{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 9}}},
        {{{"P10.01", 25}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 4}}},
        {{{"P11.01", 16}}, {}},
        {{{"P12.01", 19}}, {{"P12.02", 14}, {"P12.19", 1}}},
        {{{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}},
        {{{"P14.01", 22}}, {{"P14.01", 10}, {"P14.12", 1}, {"P14.14", 2}, {"P14.18", 5}}},
        {{{"P15.01", 7}, {"P15.09", 22}, {"P15.34", 1}}, {{"P15.01", 7}, {"P15.09", 9}, {"P15.23", 8}}},
        {{{"P16.01", 22}}, {{"P16.01", 19}}},
        {{{"P17.01", 46}}, {{"P17.01", 31}, {"P17.37", 10}}},
        {{{"P18.01", 8}}, {{"P18.01", 7}}}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (int g = 0; g < 19; ++g) {
            SCOPED_TRACE("P" + std::to_string(g));
            const ConstTable t = Table(normal, g);
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            if (normal && g == 3)
                w.actualInRun = {"P03.17"};  // "Actual" in the normal set only
            EXPECT_TRUE(WriteRuns(t, w));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), runs[g].first);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), runs[g].second);
        }
        EXPECT_EQ(Blocks(SetOf(normal), PCOL_READ_BLOCK), (BlockTotals{34, 502}));
        EXPECT_EQ(Blocks(SetOf(normal), PCOL_WRITE_BLOCK), (BlockTotals{43, 380}));
        for (int kind : {kKindP08Alt, kKindP15Alt}) {
            const ConstTable alt = Table(normal, kind), group = Table(normal, GroupOfKind(kind));
            EXPECT_EQ(Runs(alt, PCOL_READ_BLOCK), Runs(group, PCOL_READ_BLOCK)) << KindName(kind);
            EXPECT_EQ(Runs(alt, PCOL_WRITE_BLOCK), Runs(group, PCOL_WRITE_BLOCK)) << KindName(kind);
        }
        const ConstTable p09Alt = Table(normal, kKindP09Alt);
        EXPECT_EQ(Runs(p09Alt, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P09.01", 45}}));
        EXPECT_EQ(Runs(p09Alt, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P09.01", 33}}));
        EXPECT_EQ(Cell(p09Alt, RowOf(p09Alt, "P09.43"), PCOL_WRITE_BLOCK), " ");
    }
    EXPECT_EQ(Cell(Table(true, 3), 16, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(Table(false, 3), 16, PCOL_CHANGE_MODE), "Stop Only");
}

// How the high-speed set follows from the normal one.
TEST(V204, HighSpeedSet)
{
    // Tables equal in both sets, and the number of differing cells of the others.
    const std::map<int, size_t> cells = {{0, 26}, {3, 18}, {4, 96}, {5, 6}, {6, 17}, {9, 2}, {11, 2},
                                         {12, 1}, {13, 19}, {14, 16}, {15, 1}, {18, 18}};
    for (int kind = 0; kind < kParamKinds; ++kind) {
        const std::vector<CellDiff> diffs = DifferencesByCode(Table(true, kind), Table(false, kind));
        if (kind == 1)
            continue;
        const auto c = cells.find(kind);
        EXPECT_EQ(diffs.size(), c == cells.end() ? 0u : c->second) << KindName(kind);
    }
    // P01: thirteen rows, in eight columns only.
    std::set<std::string> p01Rows;
    for (const CellDiff& d : DifferencesByCode(Table(true, 1), Table(false, 1))) {
        p01Rows.insert(d.code);
        EXPECT_TRUE(d.column != PCOL_DESCRIPTION_EN && d.column != PCOL_NAME && d.column != PCOL_NAME_EN) << d;
    }
    EXPECT_EQ(p01Rows, Join({CodeRange(1, 2, 7), Codes(1, {9, 10, 12, 13, 14, 20, 21})}));

    // The frequency rule on the rows whose normal unit is 0.01 Hz, but five;
    // outside it only the single texts listed differ.
    const std::set<std::string> keep = {"P01.27", "P01.28", "P01.29", "P07.18", "P15.25"};
    const std::set<CellDiff> singles = {
        {"P03.17", PCOL_CHANGE_MODE}, {"P05.01", PCOL_DESCRIPTION_EN}, {"P09.30", PCOL_DESCRIPTION_EN},
        {"P09.31", PCOL_DESCRIPTION_EN}, {"P13.22", PCOL_DESCRIPTION_EN}, {"P15.25", PCOL_DESCRIPTION_EN},
        {"P05.22", PCOL_NAME}, {"P12.08", PCOL_RANGE}, {"P01.02", PCOL_DESCRIPTION}, {"P01.07", PCOL_DESCRIPTION}};
    std::set<CellDiff> singlesSeen;
    int frequencyRows = 0;
    for (int g = 0; g < 19; ++g) {
        const ConstTable n = Table(true, g), h = Table(false, g);
        for (int r = 0; r < n.rows; ++r) {
            const std::string code = Code(n, r);
            const bool frequencyRow = Cell(n, r, PCOL_UNIT) == "0.01Hz" && !keep.count(code);
            if (Cell(n, r, PCOL_UNIT) == "0.01Hz") {
                EXPECT_EQ(Cell(h, r, PCOL_UNIT), frequencyRow ? "0.1Hz" : "0.01Hz") << code;
            }
            frequencyRows += frequencyRow;
            for (int c = 0; c < PCOL_COUNT; ++c) {
                const std::string a = Cell(n, r, c), b = Cell(h, r, c);
                if (a == b || c == PCOL_UNIT)
                    continue;
                const bool english = c == PCOL_DESCRIPTION_EN && g == 4 && frequencyRow;  // the presets
                if (singles.count({code, c}) || english) {
                    singlesSeen.insert({code, c});
                    continue;
                }
                EXPECT_TRUE(frequencyRow) << code << " column " << c << ": '" << a << "' / '" << b << "'";
                std::string expected = HighSpeedText(a);
                if (c == PCOL_DEFAULT_TEXT && g == 1 && code != "P01.04" && code != "P01.07" && !expected.empty() &&
                    expected.back() == ' ')
                    expected.pop_back();  // six default texts of P01 drop their blank
                EXPECT_EQ(b, expected) << code << " column " << c;
            }
        }
    }
    for (const CellDiff& s : singles)
        EXPECT_TRUE(singlesSeen.count(s)) << s << " does not differ";
    EXPECT_EQ(frequencyRows, 46);  // every "0.1Hz" row of the high-speed block
}

TEST(V204, AlternativeTables)
{
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        // The high-speed alternative tables equal the normal ones.
        for (int kind : {kKindP08Alt, kKindP09Alt, kKindP15Alt})
            EXPECT_TRUE(Differences(Table(true, kind), Table(normal, kind)).empty()) << KindName(kind);
        // P08Alt: the three selectors and five cells of the last four rows.
        std::map<std::string, std::set<int>> p08 = {{"P08.03", kFormColumns}, {"P08.08", kFormColumns},
                                                    {"P08.14", kFormColumns}, {"P08.20", {PCOL_NAME_EN}},
                                                    {"P08.21", {PCOL_NAME_EN}}, {"P08.22", {PCOL_NAME_EN, PCOL_RANGE_EN}},
                                                    {"P08.23", {PCOL_NAME_EN}}};
        EXPECT_EQ(DiffColumns(Table(normal, 8), Table(normal, kKindP08Alt)), p08);
        // P09Alt: 106 cells, in the eleven selectors and the run cells.
        const std::vector<CellDiff> p09 = DifferencesByCode(Table(true, 9), Table(normal, kKindP09Alt));
        EXPECT_EQ(p09.size(), 106u);
        std::map<std::string, std::set<int>> p09Cols;
        for (int n : {2, 3, 4, 5, 6, 7, 8, 10, 11, 30, 31})
            p09Cols[MakeCode(9, n)] = kFormColumns;
        p09Cols["P09.01"] = {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK};
        p09Cols["P09.27"] = {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK};
        p09Cols["P09.38"] = {PCOL_READ_BLOCK};
        p09Cols["P09.40"] = {PCOL_READ_BLOCK};
        p09Cols["P09.43"] = {PCOL_WRITE_BLOCK};
        EXPECT_EQ(DiffColumns(Table(true, 9), Table(normal, kKindP09Alt)), p09Cols);
        // P15Alt: the nine cells of the sleep threshold.
        EXPECT_EQ(DiffColumns(Table(true, 15), Table(normal, kKindP15Alt)),
                  (std::map<std::string, std::set<int>>{{"P15.25", kFormColumns}}));
    }
    // Every address form names a parameter of the catalogue; for P09Alt the
    // parameters are those the defaults stand for, with these names.
    const std::map<std::string, std::pair<std::string, std::string>> p09Named = {
        {"P09.02", {"正转运行", "FWD"}}, {"P09.03", {"反转运行", "REV"}}, {"P09.04", {"正转点动", "Jog forward"}},
        {"P09.05", {"多段速选择位0显示", "Preset select bit0"}}, {"P09.06", {"多段速选择位1显示", "Preset select bit1"}},
        {"P09.07", {"变频器禁止", "Stop"}}, {"P09.08", {"故障复位", "Reset trip"}},
        {"P09.10", {"变频器状态显示", "Drive healthy"}}, {"P09.11", {"变频器运行中", "Drive is active"}},
        {"P09.30", {"变频器零速运行中", "Zero speed indicator"}}, {"P09.31", {"变频器报警显示", "Alarm indicator"}}};
    for (int kind : {kKindP08Alt, kKindP09Alt}) {
        const ConstTable alt = Table(true, kind);
        for (int r = 0; r < alt.rows; ++r) {
            if (Cell(alt, r, PCOL_UNIT) != "0.01")
                continue;
            const std::string address = Cell(alt, r, PCOL_DEFAULT);
            const size_t dot = address.find('.');
            ASSERT_NE(dot, std::string::npos) << Code(alt, r);
            const std::string named = MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + dot + 1));
            const ConstTable target = Table(true, crt::atoi(named.c_str() + 1));
            const int row = RowOf(target, named);
            ASSERT_GE(row, 0) << Code(alt, r) << " names " << named;
            const auto expected = p09Named.find(Code(alt, r));
            if (kind == kKindP09Alt && expected != p09Named.end()) {
                EXPECT_EQ(Cell(target, row, PCOL_NAME), expected->second.first) << named;
                EXPECT_EQ(Cell(target, row, PCOL_NAME_EN), expected->second.second) << named;
            }
        }
    }
}

// The shortcut group mirrors its parameters (unit, default, limits, change
// mode and scale; P00.22 shows its percentage with the unit "0.1").
TEST(V204, Shortcuts)
{
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        const ConstTable p00 = Table(normal, 0);
        std::set<std::string> mirroredCodes;
        for (int r = 0; r < p00.rows; ++r) {
            const std::string code = Code(p00, r);
            std::string mirrored;
            ASSERT_TRUE(ParseShortcut(Cell(p00, r, PCOL_SHORTCUT), code, &mirrored)) << code;
            mirroredCodes.insert(mirrored);
            const ConstTable t = Table(normal, crt::atoi(mirrored.c_str() + 1));
            const int row = RowOf(t, mirrored);
            ASSERT_GE(row, 0) << code << " mirrors " << mirrored;
            for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
                if (code == "P00.22" && c == PCOL_UNIT) {
                    EXPECT_EQ(Cell(p00, r, c), "0.1");
                    EXPECT_EQ(Cell(t, row, c), "0.1%");
                    continue;
                }
                EXPECT_EQ(Cell(p00, r, c), Cell(t, row, c)) << code << " / " << mirrored << " column " << c;
            }
            // The English range equals the range but on P00.06 and P00.08, and
            // in the high-speed set on P00.07 and P00.15, whose English range
            // keeps the normal form.
            std::set<std::string> ownEnglish = {"P00.06", "P00.08"};
            if (!normal)
                ownEnglish.insert({"P00.07", "P00.15"});
            EXPECT_EQ(Cell(p00, r, PCOL_RANGE_EN) == Cell(p00, r, PCOL_RANGE), !ownEnglish.count(code)) << code;
        }
        EXPECT_EQ(mirroredCodes.size(), 24u);
    }
}

// Rows that the engine reaches by place or by register.
TEST(V204, FixedPlacesAndLookUps)
{
    struct Place { int group; int row; const char* code; };
    const Place places[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                            {3, 16, "P03.17"}, {6, 7, "P06.08"},  {10, 9, "P10.10"},  {10, 12, "P10.13"},
                            {12, 2, "P12.03"}, {13, 4, "P13.06"}, {13, 5, "P13.07"},  {13, 12, "P13.18"},
                            {13, 13, "P13.19"}, {8, 0, "P08.01"}, {8, 2, "P08.03"},   {8, 7, "P08.08"},
                            {8, 12, "P08.13"}, {8, 13, "P08.14"}, {9, 0, "P09.01"},   {9, 8, "P09.09"},
                            {9, 26, "P09.29"}, {9, 27, "P09.30"}, {9, 28, "P09.31"},  {10, 5, "P10.06"},
                            {15, 22, "P15.24"}, {15, 23, "P15.25"}};
    // The engine's look-ups by register and the sequence numbers they give.
    const std::vector<std::pair<int, int>> lookUps = {
        {401, 114}, {511, 178}, {1116, 335}, {947, 291}, {948, 292}, {817, 243}, {818, 244}, {819, 245},
        {940, 284}, {941, 285}, {942, 286},  {943, 287}, {944, 288}, {945, 289}, {946, 290}, {949, 293},
        {950, 294}, {1201, 336}, {1006, 300}, {101, 24}, {1007, 301}, {527, 194}, {102, 25}, {1307, 360},
        {327, 111}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (const Place& p : places)
            EXPECT_EQ(Code(Table(normal, p.group), p.row), p.code);
        for (const auto& [reg, seq] : lookUps)
            EXPECT_EQ(SeqOfRegister(SetOf(normal), reg), seq) << reg;
    }
}

TEST(V204, MenuTables)
{
    const ConstTable n = V204().normal.menu, h = V204().high.menu;
    ASSERT_TRUE(n.exists() && h.exists());
    // Equal but for the codes of rows 22 and 23 in the high-speed table.
    std::vector<CellDiff> expected = {{"P22", PCOL_CODE}, {"P23", PCOL_CODE}};
    EXPECT_EQ(Differences(n, h), expected);
    for (const ConstTable& t : {n, h})
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < PCOL_COUNT; ++c) {
                const bool filled = c == PCOL_CODE || c == PCOL_NAME || c == PCOL_NAME_EN || (c == PCOL_CODE_EN && r < 22);
                const bool codeCell = c == PCOL_CODE && r >= 22;
                if (!codeCell) {
                    EXPECT_EQ(!Cell(t, r, c).empty(), filled) << "row " << r << " column " << c;
                }
            }
    for (int r = 0; r < 22; ++r) {
        char code[8];
        std::snprintf(code, sizeof code, "P%02d", r);
        EXPECT_EQ(Cell(n, r, PCOL_CODE), code);
        EXPECT_EQ(Cell(n, r, PCOL_CODE_EN), code);
        EXPECT_EQ(Cell(n, r, PCOL_NAME).rfind("菜单" + std::to_string(r) + "：", 0), 0u) << r;
        EXPECT_EQ(Cell(n, r, PCOL_NAME_EN).rfind("Group " + std::to_string(r) + ":", 0), 0u) << r;
    }
    EXPECT_EQ(Cell(n, 22, PCOL_CODE), "P22");
    EXPECT_EQ(Cell(n, 22, PCOL_NAME), "示波器");
    EXPECT_EQ(Cell(n, 23, PCOL_NAME_EN), "Control Panel");
    EXPECT_EQ(Cell(h, 23, PCOL_CODE), "");
}
