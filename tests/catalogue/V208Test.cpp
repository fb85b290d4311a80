// Invariants of the V2.08 catalogue tables (both speed sets, the alternative
// and the menu tables, the row counts). V2.08 is V2.09 without P10.27: the
// checks compare every table with its V2.09 twin and count what differs, so a
// lost, shifted or stray cell of the conversion shows up.
#include "CatalogueChecks.h"
#include "CatalogueData.h"
#include "CatalogueTables.h"
#include "VersionChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

const int kRows[19] = {24, 29, 33, 28, 55, 32, 12, 15, 23, 45, 26, 16, 19, 19, 22, 30, 22, 46, 8};

// Parameter numbers per group, in order.
const std::vector<int>& NumbersOf(int group)
{
    static const std::vector<std::vector<int>> numbers = {
        Numbers(1, 24),
        Numbers(1, 30, {8}),
        Numbers(1, 34, {3}),
        Numbers(1, 30, {18, 29}),
        Numbers(1, 55),
        Numbers(1, 32),
        Numbers(1, 12),
        Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 23}),
        Numbers(1, 23),
        Numbers(1, 50, {25, 26, 36, 37, 39}),
        Numbers(1, 26),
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

int FirstSeq(int group) { return std::accumulate(kRows, kRows + group, 0); }

const FullCatalogueVersion& Version(const char* userVersion)
{
    static const FullCatalogueVersion none{};
    const FullCatalogueVersion* v = FindFullCatalogue(userVersion);
    EXPECT_NE(v, nullptr) << userVersion << " is not registered";
    return v ? *v : none;
}

const FullCatalogueVersion& V208() { return Version("V2.08"); }
const FullCatalogueVersion& V209() { return Version("V2.09"); }

#define V208_SET(S)                                                                                                   \
    {CATCHECK_TABLE(g_strCatV208##S##_P00), CATCHECK_TABLE(g_strCatV208##S##_P01),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P02), CATCHECK_TABLE(g_strCatV208##S##_P03),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P04), CATCHECK_TABLE(g_strCatV208##S##_P05),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P06), CATCHECK_TABLE(g_strCatV208##S##_P07),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P08), CATCHECK_TABLE(g_strCatV208##S##_P09),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P10), CATCHECK_TABLE(g_strCatV208##S##_P11),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P12), CATCHECK_TABLE(g_strCatV208##S##_P13),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P14), CATCHECK_TABLE(g_strCatV208##S##_P15),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P16), CATCHECK_TABLE(g_strCatV208##S##_P17),                                     \
     CATCHECK_TABLE(g_strCatV208##S##_P18), CATCHECK_TABLE(g_strCatV208##S##_P08Alt),                                  \
     CATCHECK_TABLE(g_strCatV208##S##_P09Alt), CATCHECK_TABLE(g_strCatV208##S##_P15Alt),                               \
     CATCHECK_TABLE(g_strCatV208##S##_Menu)}

// Both speed sets of the version, normal first.
std::vector<std::pair<const char*, const FullCatalogueSet*>> Sets()
{
    return {{"normal", &V208().normal}, {"high", &V208().high}};
}

} // namespace

TEST(V208, RowCountsAndRegistry)
{
    ASSERT_EQ(g_nRowCountV208_rows * g_nRowCountV208_columns, 19);
    for (int g = 0; g < 19; ++g) {
        EXPECT_EQ(g_nRowCountV208[g], kRows[g]) << "P" << g;
        // The same counts as V2.09 but for P10, which lacks P10.27.
        EXPECT_EQ(g_nRowCountV208[g], g_nRowCountV209[g] - (g == 10 ? 1 : 0)) << "P" << g;
    }
    EXPECT_EQ(std::accumulate(g_nRowCountV208, g_nRowCountV208 + 19, 0), 504);

    const FullCatalogueVersion& v = V208();
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.userVersion, "V2.08");
    EXPECT_STREQ(v.namePart, "V208");
    EXPECT_EQ(v.rowCounts, g_nRowCountV208);
    // The registry hands out the named arrays; the version is found by its exact text only.
    const ConstTable named[2][23] = {V208_SET(N), V208_SET(H)};
    for (int s = 0; s < 2; ++s) {
        const FullCatalogueSet& set = s == 0 ? v.normal : v.high;
        for (int k = 0; k < kParamKinds; ++k)
            EXPECT_EQ(TableOf(set, k).cells, named[s][k].cells) << KindName(k) << " set " << s;
        EXPECT_EQ(set.menu.cells, named[s][22].cells);
        EXPECT_EQ(set.menu.rows, 24);
        EXPECT_EQ(set.menu.columns, PCOL_COUNT);
    }
    for (const char* text : {"v2.08", "V2.08 ", " V2.08", "V2.8", "V208", ""})
        EXPECT_EQ(FindFullCatalogue(text), nullptr) << "'" << text << "'";
}

TEST(V208, RowsCodesIndexAndSeq)
{
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        for (int k = 0; k < kParamKinds; ++k) {
            SCOPED_TRACE(KindName(k));
            const ConstTable t = TableOf(*set, k);
            const int g = GroupOfKind(k);
            ASSERT_TRUE(Shape(t, kRows[g]));
            EXPECT_TRUE(catcheck::Codes(t, g, NumbersOf(g)));
            EXPECT_TRUE(IndexAndSeq(t, FirstSeq(g)));
            EXPECT_TRUE(SameKeys(TableOf(V208().normal, k), t));  // twins and alternative tables share keys
            if (k >= 19) {
                EXPECT_TRUE(SameKeys(set->groups[g], t));
            }
        }
    }
    // The numbering as stated: P10 ends with P10.26 at 321, P11.01 follows at
    // 322 and P18.08 closes at 503.
    const FullCatalogueSet& n = V208().normal;
    EXPECT_EQ(Code(n.groups[10], 25), "P10.26");
    EXPECT_EQ(Cell(n.groups[10], 25, PCOL_NAME), "运转方向设定");
    EXPECT_EQ(Cell(n.groups[10], 25, PCOL_SEQ), "321");
    EXPECT_EQ(Cell(n.groups[11], 0, PCOL_SEQ), "322");
    EXPECT_EQ(Cell(n.groups[18], 7, PCOL_SEQ), "503");
}

TEST(V208, ColumnRules)
{
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        const bool normal = set == &V208().normal;
        for (int k = 0; k < kParamKinds; ++k) {
            SCOPED_TRACE(KindName(k));
            const ConstTable t = TableOf(*set, k);
            if (!normal && k == 20) {
                // The high-speed P09Alt holds two blanks as the shortcut of P09.30.
                for (int r = 0; r < t.rows; ++r)
                    EXPECT_EQ(Cell(t, r, PCOL_SHORTCUT), Code(t, r) == "P09.30" ? "  " : "") << Code(t, r);
            } else {
                EXPECT_TRUE(FixedColumns(t, k == 0));
            }
            EXPECT_TRUE(Vocabularies(t, FullVocabulary(), {{"P18.01", "StopOnly"}}));
            EXPECT_TRUE(Limits(t));
            EXPECT_TRUE(StepMultiples(t));
            // P02.34 has no Chinese description in the normal-speed set.
            EXPECT_TRUE(RequiredCells(t, normal && k == 2 ? std::set<std::string>{"P02.34"} : std::set<std::string>{}));
            EXPECT_TRUE(ListsEndWithSemicolon(t));
            // Option lists run from 0 to PCOL_MAX, but for a few texts kept as stored.
            std::set<CellDiff> odd;
            if (k == 9 && !normal) {
                for (int n = 2; n <= 8; ++n)  // twenty options for the maximum 16
                    for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN})
                        odd.insert({MakeCode(9, n), c});
                odd.insert({"P09.30", PCOL_DESCRIPTION_EN});  // lacks "8:no function;"
                odd.insert({"P09.31", PCOL_DESCRIPTION_EN});
            }
            if (k == 10)
                odd.insert({"P10.18", PCOL_DESCRIPTION_EN});  // a note after the last option
            EXPECT_TRUE(OptionLists(t, odd));
        }
    }
}

TEST(V208, ShortcutsMirrorParametersOfThisVersion)
{
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        const ConstTable p00 = set->groups[0];
        std::set<std::string> mirrored;
        for (int r = 0; r < p00.rows; ++r) {
            const std::string code = Code(p00, r);
            std::string target;
            ASSERT_TRUE(ParseShortcut(Cell(p00, r, PCOL_SHORTCUT), code, &target)) << code;
            mirrored.insert(target);
            const int g = crt::atoi(target.c_str() + 1);
            ASSERT_GT(g, 0) << code;
            ASSERT_LT(g, 19) << code;
            const int row = RowOf(set->groups[g], target);
            ASSERT_GE(row, 0) << code << " mirrors " << target << ", which V2.08 lacks";
            for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
                if (code == "P00.22" && c == PCOL_UNIT) {  // the percentage shown with the unit "0.1"
                    EXPECT_EQ(Cell(p00, r, c), "0.1");
                    EXPECT_EQ(Cell(set->groups[g], row, c), "0.1%");
                    continue;
                }
                EXPECT_EQ(Cell(p00, r, c), Cell(set->groups[g], row, c)) << code << " / " << target << " column " << c;
            }
        }
        EXPECT_EQ(mirrored.size(), 24u);
    }
}

TEST(V208, ReadAndWriteRuns)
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
        {{{"P04.01", 55}}, {{"P04.01", 52}}},
        {{{"P05.01", 32}}, {{"P05.01", 7}, {"P05.09", 1}, {"P05.22", 2}}},
        {{{"P06.01", 12}}, {{"P06.01", 12}}},
        {{{"P07.01", 3}, {"P07.12", 11}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 10}}},
        {{{"P08.01", 23}}, {{"P08.01", 15}, {"P08.20", 4}}},
        {{{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 9}}},
        // P10 ends at P10.26: one poll read of 26 registers, the last write run 5.
        {{{"P10.01", 26}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 5}}},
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
        const bool normal = set == &V208().normal;
        for (int g = 0; g < 19; ++g) {
            SCOPED_TRACE(KindName(g));
            const ConstTable t = set->groups[g];
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            if (normal && g == 3)
                w.actualInRun = {"P03.17"};  // "Actual" here, yet inside the write run of P03.01
            EXPECT_TRUE(WriteRuns(t, w));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), groups[g].read);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), groups[g].write);
        }
        // The alternative tables: P08Alt and P15Alt keep their group's runs,
        // P09Alt holds row counts (45, 33) and a blank write cell on P09.43.
        for (int k : {19, 21}) {
            const ConstTable t = TableOf(*set, k);
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), groups[GroupOfKind(k)].read) << KindName(k);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), groups[GroupOfKind(k)].write) << KindName(k);
        }
        const ConstTable p09Alt = set->p09Alt;
        RunRules acrossGaps;
        acrossGaps.acrossGaps = true;
        EXPECT_TRUE(ReadRuns(p09Alt, acrossGaps));
        acrossGaps.blankCells = {"P09.43"};
        EXPECT_TRUE(WriteRuns(p09Alt, acrossGaps));
        EXPECT_EQ(Runs(p09Alt, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P09.01", 45}}));
        EXPECT_EQ(Runs(p09Alt, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P09.01", 33}}));
    }
    // Poll list: 34 reads of 504 registers; download list: 43 writes of 381
    // registers. V2.09 has as many entries and one register more in each.
    EXPECT_EQ(Blocks(V208().normal, PCOL_READ_BLOCK), (BlockTotals{34, 504}));
    EXPECT_EQ(Blocks(V208().normal, PCOL_WRITE_BLOCK), (BlockTotals{43, 381}));
    EXPECT_EQ(Blocks(V209().normal, PCOL_READ_BLOCK), (BlockTotals{34, 505}));
    EXPECT_EQ(Blocks(V209().normal, PCOL_WRITE_BLOCK), (BlockTotals{43, 382}));
}

// Every table holds the cells of its V2.09 twin, except P10 (no P10.27, block
// cells of the normal set shortened) and the sequence numbers behind it.
TEST(V208, SameAsV209ButForP10)
{
    for (int s = 0; s < 2; ++s) {
        const FullCatalogueSet& mine = s == 0 ? V208().normal : V208().high;
        const FullCatalogueSet& ref = s == 0 ? V209().normal : V209().high;
        SCOPED_TRACE(s == 0 ? "normal" : "high");
        for (int k = 0; k < kParamKinds; ++k) {
            SCOPED_TRACE(KindName(k));
            const int g = GroupOfKind(k);
            const AgainstReference d = CompareWithReference(TableOf(ref, k), TableOf(mine, k), g > 10 ? 1 : 0);
            std::vector<CellDiff> expected;
            if (k == 10 && s == 0)
                expected = {{"P10.01", PCOL_READ_BLOCK}, {"P10.22", PCOL_WRITE_BLOCK}};
            EXPECT_EQ(d.cells, expected);
            EXPECT_EQ(d.seqProblems, std::vector<std::string>{});
            EXPECT_EQ(d.missingCodes, k == 10 ? std::vector<std::string>{"P10.27"} : std::vector<std::string>{});
        }
        // Both V2.08 sets read 26 registers from P10.01 and write 5 from
        // P10.22; of V2.09 only the high-speed set holds these numbers.
        EXPECT_EQ(Cell(mine.groups[10], 0, PCOL_READ_BLOCK), "26");
        EXPECT_EQ(Cell(mine.groups[10], 21, PCOL_WRITE_BLOCK), "5");
        EXPECT_EQ(Cell(ref.groups[10], 0, PCOL_READ_BLOCK), s == 0 ? "27" : "26");
        EXPECT_EQ(Differences(ref.menu, mine.menu), std::vector<CellDiff>{});
    }
    const ConstTable ref10 = V209().normal.groups[10];
    EXPECT_EQ(Cell(ref10, 26, PCOL_NAME), "通讯超时检测使能");
    EXPECT_EQ(Cell(ref10, 26, PCOL_NAME_EN), "Communication timeout detection enabled");
}

// The two speed sets differ in 373 cells of 81 rows: 303 restate the
// frequencies of the 49 rows of step 0.01 Hz / 0.1 Hz, 70 are single changes.
// V2.09 has three more (P10.01 and P10.22 block cells, P10.27 description).
TEST(V208, SpeedSetDifferences)
{
    const FullCatalogueVersion& v = V208();
    size_t cells = 0, ruleCells = 0;
    std::set<std::string> rows, freqRows;
    for (int k = -1; k < kParamKinds; ++k) {
        const ConstTable n = k < 0 ? v.normal.menu : TableOf(v.normal, k);
        const ConstTable h = k < 0 ? v.high.menu : TableOf(v.high, k);
        const std::string kind = k < 0 ? "Menu" : KindName(k);
        for (int r = 0; r < n.rows && k >= 0; ++r)
            if (Cell(n, r, PCOL_UNIT) == "0.01Hz" && Cell(h, r, PCOL_UNIT) == "0.1Hz")
                freqRows.insert(kind + " " + Code(n, r));
        for (const CellDiff& d : Differences(n, h)) {
            ++cells;
            rows.insert(kind + " " + d.code);
            const int r = RowOf(n, d.code);
            if (freqRows.count(kind + " " + d.code) && FollowsStepRule(d.column, Cell(n, r, d.column), Cell(h, r, d.column)))
                ++ruleCells;
        }
        if (k == 16 || k == 17) {
            EXPECT_EQ(Differences(n, h), std::vector<CellDiff>{}) << kind;
        }
    }
    EXPECT_EQ(cells, 373u);
    EXPECT_EQ(rows.size(), 81u);
    EXPECT_EQ(freqRows.size(), 49u);
    EXPECT_EQ(ruleCells, 303u);
    EXPECT_EQ(Differences(v.normal.menu, v.high.menu), (std::vector<CellDiff>{{"P22", PCOL_CODE}, {"P23", PCOL_CODE}}));

    size_t cells209 = Differences(V209().normal.menu, V209().high.menu).size();
    for (int k = 0; k < kParamKinds; ++k)
        cells209 += Differences(TableOf(V209().normal, k), TableOf(V209().high, k)).size();
    EXPECT_EQ(cells209, cells + 3);
    const std::vector<CellDiff> p10 = Differences(V209().normal.groups[10], V209().high.groups[10]);
    for (const CellDiff& extra : std::vector<CellDiff>{{"P10.01", PCOL_READ_BLOCK}, {"P10.22", PCOL_WRITE_BLOCK},
                                                       {"P10.27", PCOL_DESCRIPTION}})
        EXPECT_NE(std::find(p10.begin(), p10.end(), extra), p10.end()) << extra;

    // Two of the single changes, as stated.
    EXPECT_EQ(Cell(v.normal.groups[3], 16, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(v.high.groups[3], 16, PCOL_CHANGE_MODE), "Stop Only");
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(Cell(v.normal.groups[9], r, PCOL_MAX), "19") << Code(v.normal.groups[9], r);
        EXPECT_EQ(Cell(v.high.groups[9], r, PCOL_MAX), "16") << Code(v.high.groups[9], r);
    }
}

// Rows that other code finds by place or by register.
TEST(V208, FixedPlaces)
{
    struct Place { int group; int row; const char* code; };
    const Place modelRows[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                               {3, 16, "P03.17"}, {6, 7, "P06.08"},  {10, 9, "P10.10"},  {10, 12, "P10.13"},
                               {12, 2, "P12.03"}, {13, 4, "P13.06"}, {13, 5, "P13.07"},  {13, 12, "P13.18"},
                               {13, 13, "P13.19"}};
    const Place selectors[] = {{8, 0, "P08.01"}, {8, 12, "P08.13"}, {9, 0, "P09.01"}, {9, 8, "P09.09"},
                               {9, 26, "P09.29"}, {15, 22, "P15.24"}};
    const Place switched[] = {{8, 2, "P08.03"}, {8, 7, "P08.08"}, {8, 13, "P08.14"}, {9, 1, "P09.02"},
                              {9, 7, "P09.08"}, {9, 9, "P09.10"}, {9, 10, "P09.11"}, {9, 27, "P09.30"},
                              {9, 28, "P09.31"}, {15, 23, "P15.25"}};
    for (const auto& [name, set] : Sets()) {
        SCOPED_TRACE(name);
        for (const Place& p : modelRows) {
            EXPECT_EQ(Code(set->groups[p.group], p.row), p.code);
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_DEFAULT_TEXT), kByModelText) << p.code;
        }
        for (const Place& p : selectors)
            EXPECT_EQ(Code(set->groups[p.group], p.row), p.code);
        for (const Place& p : switched)
            EXPECT_EQ(Code(set->groups[p.group], p.row), p.code);
        // The level controls offer 0 (basic) and 1 (this table's advanced form).
        for (const Place& p : selectors) {
            if (p.group == 15)
                continue;
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_MAX), "1") << p.code;
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_DEFAULT), "0") << p.code;
        }
        // Switched rows: an option number in the group table, a parameter
        // address (0.00 to 18.08) in the alternative table.
        for (const Place& p : switched) {
            if (p.group == 15)
                continue;
            const ConstTable alt = p.group == 8 ? set->p08Alt : set->p09Alt;
            EXPECT_EQ(Cell(set->groups[p.group], p.row, PCOL_UNIT), "1") << p.code;
            EXPECT_EQ(Cell(alt, p.row, PCOL_UNIT), "0.01") << p.code;
            EXPECT_EQ(Cell(alt, p.row, PCOL_MAX), "18.08") << p.code;
        }
        const char* altDefaults[] = {"1.20", "1.21", "5.11"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Cell(set->groups[8], switched[i].row, PCOL_DEFAULT), "0") << switched[i].code;
            EXPECT_EQ(Cell(set->p08Alt, switched[i].row, PCOL_DEFAULT), altDefaults[i]) << switched[i].code;
        }
        // P15.24 names P05.11 (raw 511) by default; P15.25 is a frequency in
        // the group table and a percentage in the alternative table.
        EXPECT_EQ(Cell(set->groups[15], 22, PCOL_UNIT), "0.01");
        EXPECT_EQ(Cell(set->groups[15], 22, PCOL_DEFAULT), "5.11");
        EXPECT_EQ(Cell(set->groups[15], 23, PCOL_UNIT), "0.01Hz");
        EXPECT_EQ(Cell(set->p15Alt, 23, PCOL_UNIT), "0.1%");
    }

    // Registers the engine looks up after loading, with their V2.08 numbers.
    const std::pair<int, int> seqs[] = {{1001, 296}, {1006, 301}, {1007, 302}, {1010, 305}, {1013, 308},
                                        {1026, 321}, {1027, -1}, {1101, 322}, {1116, 337}, {1201, 338},
                                        {1203, 340}, {1306, 361}, {1307, 362}, {1318, 369}, {1319, 370},
                                        {327, 111},  {401, 114},  {511, 179},  {527, 195},  {1808, 503}};
    for (const auto& [reg, seq] : seqs) {
        EXPECT_EQ(SeqOfRegister(V208().normal, reg), seq) << "register " << reg;
        EXPECT_EQ(SeqOfRegister(V208().high, reg), seq) << "register " << reg;
    }
}
