// Invariants of the V2.07 catalogue tables (both speed sets, the alternative
// and the menu tables, the row counts). V2.07 is stated as V2.09 without
// P04.55, P10.26 and P10.27 and with 190 (normal) and 191 (high-speed) other
// cells: the checks compare every table with its V2.09 twin and recount
// those cells, the speed-set differences and the alternative forms, so a
// lost, shifted or stray cell of the conversion shows up.
#include "CatalogueChecks.h"
#include "CatalogueData.h"
#include "CatalogueTables.h"
#include "VersionChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

const int kRows[19] = {24, 29, 33, 28, 54, 32, 12, 15, 23, 45, 25, 16, 19, 19, 22, 30, 22, 46, 8};
// First PCOL_SEQ of each group, as the block description lists them.
const int kFirstSeq[19] = {0, 24, 53, 86, 114, 168, 200, 212, 227, 250, 295, 320, 336, 355, 374, 396, 426, 448, 494};

const std::vector<int>& NumbersOf(int group)
{
    static const std::vector<std::vector<int>> numbers = {
        Numbers(1, 24),
        Numbers(1, 30, {8}),
        Numbers(1, 34, {3}),
        Numbers(1, 30, {18, 29}),
        Numbers(1, 54),
        Numbers(1, 32),
        Numbers(1, 12),
        Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 23}),
        Numbers(1, 23),
        Numbers(1, 50, {25, 26, 36, 37, 39}),
        Numbers(1, 25),
        Numbers(1, 16),
        Numbers(1, 19),
        Numbers(1, 26, {4, 12, 14, 15, 16, 24, 25}),
        Numbers(1, 22),
        Numbers(1, 34, {8, 31, 32, 33}),
        Numbers(1, 22),
        Numbers(1, 46),
        Numbers(1, 8),
    };
    return numbers[group];
}

const FullCatalogueVersion& Version(const char* userVersion)
{
    static const FullCatalogueVersion none{};
    const FullCatalogueVersion* v = FindFullCatalogue(userVersion);
    EXPECT_NE(v, nullptr) << userVersion << " is not registered";
    return v ? *v : none;
}

const FullCatalogueVersion& V207() { return Version("V2.07"); }
const FullCatalogueVersion& V209() { return Version("V2.09"); }

#define V207_SET(S)                                                                                                   \
    {CATCHECK_TABLE(g_strCatV207##S##_P00), CATCHECK_TABLE(g_strCatV207##S##_P01),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P02), CATCHECK_TABLE(g_strCatV207##S##_P03),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P04), CATCHECK_TABLE(g_strCatV207##S##_P05),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P06), CATCHECK_TABLE(g_strCatV207##S##_P07),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P08), CATCHECK_TABLE(g_strCatV207##S##_P09),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P10), CATCHECK_TABLE(g_strCatV207##S##_P11),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P12), CATCHECK_TABLE(g_strCatV207##S##_P13),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P14), CATCHECK_TABLE(g_strCatV207##S##_P15),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P16), CATCHECK_TABLE(g_strCatV207##S##_P17),                                     \
     CATCHECK_TABLE(g_strCatV207##S##_P18), CATCHECK_TABLE(g_strCatV207##S##_P08Alt),                                  \
     CATCHECK_TABLE(g_strCatV207##S##_P09Alt), CATCHECK_TABLE(g_strCatV207##S##_P15Alt),                               \
     CATCHECK_TABLE(g_strCatV207##S##_Menu)}

std::vector<std::pair<const char*, const FullCatalogueSet*>> Sets()
{
    return {{"normal", &V207().normal}, {"high", &V207().high}};
}

// "P01.02" ... for a group and numbers.
std::set<std::string> Rows(int group, std::initializer_list<int> numbers) { return CodeSet(group, numbers); }

} // namespace

TEST(V207, RowCountsAndRegistry)
{
    ASSERT_EQ(g_nRowCountV207_rows * g_nRowCountV207_columns, 19);
    for (int g = 0; g < 19; ++g) {
        EXPECT_EQ(g_nRowCountV207[g], kRows[g]) << "P" << g;
        // V2.09's counts but for P04 (no P04.55) and P10 (no P10.26, P10.27).
        EXPECT_EQ(g_nRowCountV207[g], g_nRowCountV209[g] - (g == 4 ? 1 : g == 10 ? 2 : 0)) << "P" << g;
        EXPECT_EQ(std::accumulate(kRows, kRows + g, 0), kFirstSeq[g]) << "P" << g;
    }
    EXPECT_EQ(std::accumulate(g_nRowCountV207, g_nRowCountV207 + 19, 0), 502);

    const FullCatalogueVersion& v = V207();
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.userVersion, "V2.07");
    EXPECT_STREQ(v.namePart, "V207");
    EXPECT_EQ(v.rowCounts, g_nRowCountV207);
    const ConstTable named[2][23] = {V207_SET(N), V207_SET(H)};
    for (int s = 0; s < 2; ++s) {
        const FullCatalogueSet& set = s == 0 ? v.normal : v.high;
        for (int k = 0; k < kParamKinds; ++k)
            EXPECT_EQ(TableOf(set, k).cells, named[s][k].cells) << KindName(k) << " set " << s;
        EXPECT_EQ(set.menu.cells, named[s][22].cells);
    }
    for (const char* text : {"v2.07", "V2.07 ", "V2.7", "V207", ""})
        EXPECT_EQ(FindFullCatalogue(text), nullptr) << "'" << text << "'";
}

TEST(V207, RowsCodesIndexAndSeq)
{
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        for (int k = 0; k < kParamKinds; ++k) {
            SCOPED_TRACE(KindName(k));
            const ConstTable t = TableOf(*set, k);
            const int g = GroupOfKind(k);
            ASSERT_TRUE(Shape(t, kRows[g]));
            EXPECT_TRUE(catcheck::Codes(t, g, NumbersOf(g)));
            EXPECT_TRUE(IndexAndSeq(t, kFirstSeq[g]));
            EXPECT_TRUE(SameKeys(TableOf(V207().normal, k), t));
            if (k >= 19) {
                EXPECT_TRUE(SameKeys(set->groups[g], t));
            }
        }
        EXPECT_EQ(Cell(set->groups[18], 7, PCOL_SEQ), "501");
        EXPECT_EQ(Code(set->groups[4], 53), "P04.54");
        EXPECT_EQ(Code(set->groups[10], 24), "P10.25");
    }
}

TEST(V207, ColumnRules)
{
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        const bool normal = set == &V207().normal;
        for (int k = 0; k < kParamKinds; ++k) {
            SCOPED_TRACE(KindName(k));
            const ConstTable t = TableOf(*set, k);
            if (!normal && k == 20) {
                for (int r = 0; r < t.rows; ++r)
                    EXPECT_EQ(Cell(t, r, PCOL_SHORTCUT), Code(t, r) == "P09.30" ? "  " : "") << Code(t, r);
            } else {
                EXPECT_TRUE(FixedColumns(t, k == 0));
            }
            EXPECT_TRUE(Vocabularies(t, FullVocabulary(), {{"P18.01", "StopOnly"}}));
            EXPECT_TRUE(Limits(t));
            EXPECT_TRUE(StepMultiples(t));
            EXPECT_TRUE(RequiredCells(t));  // P02.34 holds its options in both sets here
            EXPECT_TRUE(ListsEndWithSemicolon(t));
            // Option lists run from 0 to PCOL_MAX, but for the texts kept as stored.
            std::set<CellDiff> odd;
            if (k == 2)
                odd.insert({"P02.33", PCOL_DESCRIPTION_EN});  // five English options for the maximum 5
            if (k == 9 && !normal) {
                odd.insert({"P09.30", PCOL_DESCRIPTION_EN});  // without "8:no function;"
                odd.insert({"P09.31", PCOL_DESCRIPTION_EN});
            }
            if (k == 10)
                odd.insert({"P10.18", PCOL_DESCRIPTION_EN});  // a note after the last option
            EXPECT_TRUE(OptionLists(t, odd));
        }
    }
}

TEST(V207, ShortcutsMirrorTheirParameters)
{
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        const ConstTable p00 = set->groups[0];
        const ConstTable ref = name == std::string("normal") ? V209().normal.groups[0] : V209().high.groups[0];
        for (int r = 0; r < p00.rows; ++r) {
            const std::string code = Code(p00, r);
            EXPECT_EQ(Cell(p00, r, PCOL_SHORTCUT), Cell(ref, r, PCOL_SHORTCUT)) << code;  // the targets of V2.09
            std::string target;
            ASSERT_TRUE(ParseShortcut(Cell(p00, r, PCOL_SHORTCUT), code, &target)) << code;
            const int g = crt::atoi(target.c_str() + 1);
            ASSERT_TRUE(g > 0 && g < 19) << code;
            const int row = RowOf(set->groups[g], target);
            ASSERT_GE(row, 0) << code << " mirrors " << target << ", which V2.07 lacks";
            // Same default, limits and step as the mirrored row (P00.16 and
            // P13.10 both end at 18000, P00.20 and P13.01 at 1).
            for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
                if (code == "P00.22" && c == PCOL_UNIT) {
                    EXPECT_EQ(Cell(p00, r, c), "0.1");
                    EXPECT_EQ(Cell(set->groups[g], row, c), "0.1%");
                    continue;
                }
                EXPECT_EQ(Cell(p00, r, c), Cell(set->groups[g], row, c)) << code << " / " << target << " column " << c;
            }
        }
    }
}

TEST(V207, ReadAndWriteRuns)
{
    struct Expected
    {
        std::vector<BlockRun> read, write;
    };
    const Expected groups[19] = {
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
        {{{"P18.01", 8}}, {{"P18.01", 7}}},
    };
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        const bool normal = set == &V207().normal;
        for (int g = 0; g < 19; ++g) {
            SCOPED_TRACE(KindName(g));
            const ConstTable t = set->groups[g];
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            if (normal && g == 3)
                w.actualInRun = {"P03.17"};
            EXPECT_TRUE(WriteRuns(t, w));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), groups[g].read);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), groups[g].write);
        }
        for (int k : {19, 21}) {
            const ConstTable t = TableOf(*set, k);
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), groups[GroupOfKind(k)].read) << KindName(k);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), groups[GroupOfKind(k)].write) << KindName(k);
        }
        // P09Alt: row counts (45, 33) in place of runs, a blank write cell on P09.43.
        const ConstTable p09Alt = set->p09Alt;
        RunRules acrossGaps;
        acrossGaps.acrossGaps = true;
        EXPECT_TRUE(ReadRuns(p09Alt, acrossGaps));
        acrossGaps.blankCells = {"P09.43"};
        EXPECT_TRUE(WriteRuns(p09Alt, acrossGaps));
        EXPECT_EQ(Runs(p09Alt, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P09.01", 45}}));
        EXPECT_EQ(Runs(p09Alt, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P09.01", 33}}));
    }
    // The two tables of a kind hold the same block cells in every row.
    for (int k = 0; k < kParamKinds; ++k)
        for (const CellDiff& d : Differences(TableOf(V207().normal, k), TableOf(V207().high, k)))
            EXPECT_TRUE(d.column != PCOL_READ_BLOCK && d.column != PCOL_WRITE_BLOCK) << KindName(k) << " " << d;
    // Poll list: every one of the 502 registers once; download list 43 writes.
    EXPECT_EQ(Blocks(V207().normal, PCOL_READ_BLOCK), (BlockTotals{34, 502}));
    EXPECT_EQ(Blocks(V207().normal, PCOL_WRITE_BLOCK), (BlockTotals{43, 380}));
}

// Each table is its V2.09 twin without the three missing rows, with PCOL_SEQ
// renumbered (the same up to P04, 1 lower from P05 to P10, 3 lower from P11)
// and with the cells each group lists: 190 in the normal-speed block and 191
// in the high-speed block.
TEST(V207, DifferencesFromV209)
{
    struct Expected
    {
        size_t normal, high;
        std::set<std::string> rowsN, rowsH;
    };
    const std::set<std::string> p01H = Rows(1, {2, 3, 4, 5, 6, 7, 12, 13, 14, 27, 28, 29, 30});
    const std::set<std::string> p09Sel = Rows(9, {2, 3, 4, 5, 6, 7, 8});
    std::set<std::string> p09N = p09Sel;
    p09N.insert("P09.35");
    const std::map<int, Expected> expected = {
        {0, {12, 12, Rows(0, {1, 16, 20}), Rows(0, {1, 16, 20})}},
        {1, {12, 37, Rows(1, {4, 28, 29, 30}), p01H}},
        {2, {15, 14, Rows(2, {25, 27, 28, 29, 32, 33, 34}), Rows(2, {25, 27, 28, 29, 32, 33, 34})}},
        {3, {9, 9, Rows(3, {3, 4, 5, 6, 7, 8, 9}), Rows(3, {3, 4, 5, 6, 7, 8, 9})}},
        {4, {1, 1, Rows(4, {1}), Rows(4, {1})}},
        {5, {7, 7, Rows(5, {2, 13}), Rows(5, {2, 13})}},
        {6, {0, 0, {}, {}}},
        {7, {2, 2, Rows(7, {14}), Rows(7, {14})}},
        {8, {12, 12, Rows(8, {4, 9}), Rows(8, {4, 9})}},
        {9, {36, 21, p09N, p09Sel}},
        {10, {5, 4, Rows(10, {1, 4, 15, 22}), Rows(10, {1, 4, 22})}},
        {11, {6, 0, Rows(11, {13, 14, 15}), {}}},
        {12, {5, 5, Rows(12, {10}), Rows(12, {10})}},
        {13, {15, 15, Rows(13, {1, 10, 22}), Rows(13, {1, 10, 22})}},
        {14, {0, 0, {}, {}}},
        {15, {2, 2, Rows(15, {27}), Rows(15, {27})}},
        {16, {0, 0, {}, {}}},
        {17, {36, 36, Rows(17, {13, 14, 20, 21, 27, 28}), Rows(17, {13, 14, 20, 21, 27, 28})}},
        {18, {0, 0, {}, {}}},
        {19, {12, 12, Rows(8, {4, 9}), Rows(8, {4, 9})}},  // P08Alt
        {20, {0, 0, {}, {}}},                              // P09Alt
        {21, {3, 2, Rows(15, {23, 27}), Rows(15, {27})}},  // P15Alt
    };
    size_t total[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const FullCatalogueSet& mine = s == 0 ? V207().normal : V207().high;
        const FullCatalogueSet& ref = s == 0 ? V209().normal : V209().high;
        SCOPED_TRACE(s == 0 ? "normal" : "high");
        for (int k = 0; k < kParamKinds; ++k) {
            SCOPED_TRACE(KindName(k));
            const int g = GroupOfKind(k);
            const int shift = g <= 4 ? 0 : g <= 10 ? 1 : 3;
            const AgainstReference d = CompareWithReference(TableOf(ref, k), TableOf(mine, k), shift);
            const Expected& e = expected.at(k);
            EXPECT_EQ(d.cells.size(), s == 0 ? e.normal : e.high);
            std::set<std::string> rows;
            for (const CellDiff& c : d.cells)
                rows.insert(c.code);
            EXPECT_EQ(rows, s == 0 ? e.rowsN : e.rowsH);
            EXPECT_EQ(d.seqProblems, std::vector<std::string>{});
            const std::vector<std::string> missing = g == 4    ? std::vector<std::string>{"P04.55"}
                                                     : g == 10 ? std::vector<std::string>{"P10.26", "P10.27"}
                                                               : std::vector<std::string>{};
            EXPECT_EQ(d.missingCodes, k < 19 ? missing : std::vector<std::string>{});
            total[s] += d.cells.size();
        }
        EXPECT_EQ(Differences(ref.menu, mine.menu), std::vector<CellDiff>{});  // the menus are V2.09's
    }
    EXPECT_EQ(total[0], 190u);
    EXPECT_EQ(total[1], 191u);
    // The rows V2.07 lacks are the last rows of their V2.09 groups.
    EXPECT_EQ(Cell(V209().normal.groups[4], 54, PCOL_NAME), "PLC 记忆清除指示");
    EXPECT_EQ(Cell(V209().normal.groups[10], 25, PCOL_NAME), "运转方向设定");
    EXPECT_EQ(Cell(V209().normal.groups[10], 26, PCOL_NAME), "通讯超时检测使能");
}

// Within V2.07 the high-speed tables restate the 46 frequency rows in 0.1 Hz
// steps; five frequency rows keep 0.01 Hz; beyond that the two sets differ
// only in a few listed cells.
TEST(V207, SpeedSetDifferences)
{
    const FullCatalogueVersion& v = V207();
    std::set<std::string> freqRows;
    std::set<std::pair<std::string, CellDiff>> others;
    std::map<std::string, size_t> counts;
    for (int k = -1; k < kParamKinds; ++k) {
        const ConstTable n = k < 0 ? v.normal.menu : TableOf(v.normal, k);
        const ConstTable h = k < 0 ? v.high.menu : TableOf(v.high, k);
        const std::string kind = k < 0 ? "Menu" : KindName(k);
        std::set<std::string> rowsHere;
        for (int r = 0; r < n.rows && k >= 0; ++r)
            if (Cell(n, r, PCOL_UNIT) == "0.01Hz" && Cell(h, r, PCOL_UNIT) == "0.1Hz") {
                rowsHere.insert(Code(n, r));
                // Defaults and limits keep their value with one decimal less
                // (300.00 becomes 1500.0); a default text may lose its trailing blank.
                for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX})
                    EXPECT_EQ(Cell(h, r, c), HighSpeedText(Cell(n, r, c))) << Code(n, r) << " column " << c;
                const auto trimmed = [](std::string s) {
                    while (!s.empty() && s.back() == ' ')
                        s.pop_back();
                    return s;
                };
                EXPECT_EQ(trimmed(Cell(h, r, PCOL_DEFAULT_TEXT)), HighSpeedText(trimmed(Cell(n, r, PCOL_DEFAULT_TEXT))))
                    << Code(n, r);
            }
        const std::vector<CellDiff> diffs = Differences(n, h);
        counts[kind] = diffs.size();
        for (const CellDiff& d : diffs)
            if (!rowsHere.count(d.code))
                others.insert({kind, d});
        if (k >= 19) {
            EXPECT_TRUE(rowsHere.empty()) << kind;
        }
        freqRows.insert(rowsHere.begin(), rowsHere.end());
    }
    std::set<std::string> listed = {"P00.06", "P00.07", "P00.08", "P00.15", "P03.06", "P03.11", "P05.11", "P06.02",
                                    "P06.04", "P06.06", "P11.11", "P13.08", "P13.20", "P14.02", "P14.03", "P18.04",
                                    "P18.05"};
    for (const std::string& c : Rows(1, {2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 20, 21}))
        listed.insert(c);
    for (int n = 1; n <= 16; ++n)
        listed.insert(MakeCode(4, n));
    EXPECT_EQ(listed.size(), 46u);
    EXPECT_EQ(freqRows, listed);

    // These keep 0.01 Hz and the normal-speed limits in the high-speed set.
    const std::pair<int, const char*> kept[] = {{1, "P01.27"}, {1, "P01.28"}, {1, "P01.29"}, {7, "P07.18"}, {15, "P15.25"}};
    for (const auto& [g, code] : kept) {
        const int r = RowOf(v.high.groups[g], code);
        ASSERT_GE(r, 0) << code;
        EXPECT_EQ(Cell(v.high.groups[g], r, PCOL_UNIT), "0.01Hz") << code;
        for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX})
            EXPECT_EQ(Cell(v.high.groups[g], r, c), Cell(v.normal.groups[g], r, c)) << code << " column " << c;
    }
    for (int n : {27, 28, 29})  // these three rows are alike in both sets
        EXPECT_EQ(DifferingRows(v.normal.groups[1], v.high.groups[1]).count(MakeCode(1, n)), 0u) << n;

    // Outside the frequency rows only these cells differ; P08.10's default
    // text ("1.000" against "1") as the analogue group gives it.
    const std::set<std::pair<std::string, CellDiff>> expectedOthers = {
        {"Menu", {"P22", PCOL_CODE}},
        {"Menu", {"P23", PCOL_CODE}},
        {"P03", {"P03.17", PCOL_CHANGE_MODE}},
        {"P05", {"P05.01", PCOL_DESCRIPTION_EN}},
        {"P05", {"P05.22", PCOL_NAME}},
        {"P07", {"P07.15", PCOL_DEFAULT_TEXT}},
        {"P08", {"P08.10", PCOL_DEFAULT_TEXT}},
        {"P08Alt", {"P08.10", PCOL_DEFAULT_TEXT}},
        {"P08Alt", {"P08.12", PCOL_DEFAULT_TEXT}},
        {"P09", {"P09.30", PCOL_DESCRIPTION_EN}},
        {"P09", {"P09.31", PCOL_DESCRIPTION_EN}},
        {"P09Alt", {"P09.30", PCOL_SHORTCUT}},
        {"P12", {"P12.08", PCOL_RANGE}},
        {"P13", {"P13.22", PCOL_DESCRIPTION_EN}},
        {"P15", {"P15.25", PCOL_DESCRIPTION_EN}},
    };
    EXPECT_EQ(others, expectedOthers);
    EXPECT_EQ(Cell(v.normal.groups[8], 9, PCOL_DEFAULT_TEXT), "1.000");
    EXPECT_EQ(Cell(v.high.groups[8], 9, PCOL_DEFAULT_TEXT), "1");

    // Cell counts per kind, as the groups state them.
    const std::map<std::string, size_t> expectedCounts = {
        {"Menu", 2}, {"P02", 0}, {"P04", 96}, {"P05", 6}, {"P06", 17}, {"P07", 1}, {"P08", 1}, {"P08Alt", 2},
        {"P09", 2},  {"P09Alt", 1}, {"P10", 0}, {"P11", 2}, {"P12", 1}, {"P15", 1}, {"P15Alt", 0}, {"P16", 0},
        {"P17", 0}};
    for (const auto& [kind, count] : expectedCounts)
        EXPECT_EQ(counts.at(kind), count) << kind;
}

// The alternative tables differ from their group tables in the switched rows
// only (and, for P09Alt, in its block cells).
TEST(V207, AlternativeForms)
{
    const FullCatalogueVersion& v = V207();
    struct Expected
    {
        int group;
        size_t normal, high;
        std::set<std::string> rows;
    };
    std::set<std::string> p08Rows = Rows(8, {3, 8, 12, 14, 20, 21, 22, 23});
    std::set<std::string> p09Rows = Rows(9, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 27, 30, 31, 38, 40, 43});
    const Expected alts[] = {{8, 33, 32, p08Rows}, {9, 106, 107, p09Rows}, {15, 9, 9, {"P15.25"}}};
    for (const Expected& e : alts) {
        for (const auto& [name, set] : Sets()) {
            const bool normal = set == &v.normal;
            const ConstTable group = set->groups[e.group];
            const ConstTable alt = e.group == 8 ? set->p08Alt : e.group == 9 ? set->p09Alt : set->p15Alt;
            EXPECT_EQ(Differences(group, alt).size(), normal ? e.normal : e.high) << name << " P" << e.group;
            std::set<std::string> rows = DifferingRows(group, alt);
            if (e.group == 8 && !normal)
                rows.insert("P08.12");  // the blank default text is normal-speed only
            EXPECT_EQ(rows, e.rows) << name << " P" << e.group;
        }
    }
    // P15.25: hertz in the group table, percent in the alternative table.
    for (const auto& [name, set] : Sets()) {
        EXPECT_EQ(Cell(set->groups[15], 23, PCOL_MAX), "300.0") << name;
        EXPECT_EQ(Cell(set->p15Alt, 23, PCOL_UNIT), "0.1%") << name;
        EXPECT_EQ(Cell(set->p15Alt, 23, PCOL_MAX), "100.0") << name;
        // P15.23 and P15.27 are plain numbers 0 to 1 in all four tables.
        for (const ConstTable& t : {set->groups[15], set->p15Alt})
            for (int r : {21, 25})
                for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN})
                    EXPECT_EQ(Cell(t, r, c), "0~1") << name << " " << Code(t, r) << " column " << c;
    }
}

TEST(V207, FixedPlaces)
{
    struct Place { int group; int row; const char* code; };
    const Place modelRows[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                               {3, 16, "P03.17"}, {6, 7, "P06.08"},  {10, 9, "P10.10"},  {10, 12, "P10.13"},
                               {12, 2, "P12.03"}, {13, 4, "P13.06"}, {13, 5, "P13.07"},  {13, 12, "P13.18"},
                               {13, 13, "P13.19"}};
    const Place selectors[] = {{8, 0, "P08.01"}, {8, 12, "P08.13"}, {9, 0, "P09.01"}, {9, 8, "P09.09"},
                               {9, 26, "P09.29"}};
    const Place switched[] = {{8, 2, "P08.03"}, {8, 7, "P08.08"}, {8, 13, "P08.14"}, {9, 1, "P09.02"},
                              {9, 2, "P09.03"}, {9, 3, "P09.04"}, {9, 4, "P09.05"}, {9, 5, "P09.06"},
                              {9, 6, "P09.07"}, {9, 7, "P09.08"}, {9, 9, "P09.10"}, {9, 10, "P09.11"},
                              {9, 27, "P09.30"}, {9, 28, "P09.31"}};
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        for (const Place& p : modelRows) {
            EXPECT_EQ(Code(set->groups[p.group], p.row), p.code);
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_DEFAULT_TEXT), kByModelText) << p.code;
        }
        for (const Place& p : selectors) {
            EXPECT_EQ(Code(set->groups[p.group], p.row), p.code);
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_MAX), "1") << p.code;
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_DEFAULT), "0") << p.code;
        }
        for (const Place& p : switched) {
            const ConstTable alt = p.group == 8 ? set->p08Alt : set->p09Alt;
            EXPECT_EQ(Code(set->groups[p.group], p.row), p.code);
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_UNIT), "1") << p.code;
            EXPECT_EQ(Cell(alt, p.row, PCOL_UNIT), "0.01") << p.code;
            EXPECT_EQ(Cell(alt, p.row, PCOL_MAX), "18.08") << p.code;
        }
        // The seven digital-input selectors offer 0 to 16 in both sets.
        for (int r = 1; r <= 7; ++r) {
            EXPECT_EQ(Cell(set->groups[9], r, PCOL_MAX), "16") << Code(set->groups[9], r);
            EXPECT_EQ(Cell(set->groups[9], r, PCOL_RANGE), "0~16") << Code(set->groups[9], r);
        }
        const char* altDefaults[] = {"1.20", "1.21", "5.11"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Cell(set->groups[8], switched[i].row, PCOL_DEFAULT), "0") << switched[i].code;
            EXPECT_EQ(Cell(set->p08Alt, switched[i].row, PCOL_DEFAULT), altDefaults[i]) << switched[i].code;
        }
        EXPECT_EQ(Code(set->groups[15], 22), "P15.24");
        EXPECT_EQ(Cell(set->groups[15], 22, PCOL_DEFAULT), "5.11");
        EXPECT_EQ(Code(set->groups[15], 23), "P15.25");
    }

    // Registers looked up after loading, with their V2.07 numbers; the
    // removed registers are found nowhere.
    const std::pair<int, int> seqs[] = {{101, 24},   {102, 25},   {327, 111},  {328, 112},  {401, 114},
                                        {454, 167},  {455, -1},   {511, 178},  {527, 194},  {1006, 300},
                                        {1007, 301}, {1025, 319}, {1026, -1},  {1027, -1},  {1101, 320},
                                        {1116, 335}, {1201, 336}, {1307, 360}, {1737, 484}, {1808, 501}};
    for (const auto& [reg, seq] : seqs) {
        EXPECT_EQ(SeqOfRegister(V207().normal, reg), seq) << "register " << reg;
        EXPECT_EQ(SeqOfRegister(V207().high, reg), seq) << "register " << reg;
    }
}
