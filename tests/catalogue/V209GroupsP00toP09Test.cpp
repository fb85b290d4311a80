// Invariants of the V2.09 catalogue tables of groups P00 to P09: both speed
// sets and the normal-speed alternative tables of P08 and P09. The checks
// catch a faulty conversion of the data files (lost or shifted cells, wrong
// runs, a speed-set difference too many or too few) without restating them.
#include "CatalogueChecks.h"
#include "CatalogueData.h"
#include "CatalogueTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace catcheck;

namespace {

// One entry per group P00 to P09, holding both speed-set tables and the facts every check below
// compares them against. The tests index Groups() by group number, so the entries must stay in
// group order with no gaps.
struct Group
{
    int group;
    ConstTable normal;
    ConstTable high;
    // In every entry this count equals the top number given to Numbers minus its listed gaps. For
    // example, P07 spans 24 numbers with nine gaps, leaving 15 rows, and P09 spans 50 with five
    // gaps, leaving 45.
    int rows;
    std::vector<int> numbers;     // parameter numbers present, in order
    // The sequence number of the group's first row. RowsCodesIndexAndSeq requires each value to be
    // the previous group's firstSeq plus its rows, for example 169 + 32 = 201 from P05 to P06.
    int firstSeq;
    // Runs given as a first code and a register count. One list serves both the normal and the
    // high table in ReadAndWriteRuns, so a run that differs between the speed sets fails the test.
    std::vector<BlockRun> readRuns;    // as both speed sets hold them
    std::vector<BlockRun> writeRuns;
    // Applied only to the normal-speed table's write check; the high-speed table gets default
    // rules. Only P03 lists a row, P03.17.
    std::set<std::string> writeActualN;  // "Actual" rows a normal-speed write run spans
};

// Built once on first call as a function-local static, so every test shares the same vector and
// table views.
const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {0, CATCHECK_TABLE(g_strCatV209N_P00), CATCHECK_TABLE(g_strCatV209H_P00), 24, Numbers(1, 24), 0,
         {{"P00.01", 24}}, {{"P00.01", 24}}, {}},
        {1, CATCHECK_TABLE(g_strCatV209N_P01), CATCHECK_TABLE(g_strCatV209H_P01), 29, Numbers(1, 30, {8}), 24,
         {{"P01.01", 7}, {"P01.09", 22}}, {{"P01.01", 7}, {"P01.11", 3}, {"P01.28", 2}}, {}},
        {2, CATCHECK_TABLE(g_strCatV209N_P02), CATCHECK_TABLE(g_strCatV209H_P02), 33, Numbers(1, 34, {3}), 53,
         {{"P02.01", 2}, {"P02.04", 31}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 2}}, {}},
        {3, CATCHECK_TABLE(g_strCatV209N_P03), CATCHECK_TABLE(g_strCatV209H_P03), 28, Numbers(1, 30, {18, 29}), 86,
         {{"P03.01", 17}, {"P03.19", 10}, {"P03.30", 1}}, {{"P03.01", 17}, {"P03.28", 1}}, {"P03.17"}},
        {4, CATCHECK_TABLE(g_strCatV209N_P04), CATCHECK_TABLE(g_strCatV209H_P04), 55, Numbers(1, 55), 114,
         {{"P04.01", 55}}, {{"P04.01", 52}}, {}},
        {5, CATCHECK_TABLE(g_strCatV209N_P05), CATCHECK_TABLE(g_strCatV209H_P05), 32, Numbers(1, 32), 169,
         {{"P05.01", 32}}, {{"P05.01", 7}, {"P05.09", 1}, {"P05.22", 2}}, {}},
        {6, CATCHECK_TABLE(g_strCatV209N_P06), CATCHECK_TABLE(g_strCatV209H_P06), 12, Numbers(1, 12), 201,
         {{"P06.01", 12}}, {{"P06.01", 12}}, {}},
        {7, CATCHECK_TABLE(g_strCatV209N_P07), CATCHECK_TABLE(g_strCatV209H_P07), 15,
         Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 23}), 213, {{"P07.01", 3}, {"P07.12", 11}, {"P07.24", 1}},
         {{"P07.01", 3}, {"P07.12", 10}}, {}},
        {8, CATCHECK_TABLE(g_strCatV209N_P08), CATCHECK_TABLE(g_strCatV209H_P08), 23, Numbers(1, 23), 228,
         {{"P08.01", 23}}, {{"P08.01", 15}, {"P08.20", 4}}, {}},
        {9, CATCHECK_TABLE(g_strCatV209N_P09), CATCHECK_TABLE(g_strCatV209H_P09), 45,
         Numbers(1, 50, {25, 26, 36, 37, 39}), 251, {{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}},
         {{"P09.01", 24}, {"P09.27", 9}}, {}},
    };
    return groups;
}

// Only normal-speed alternative tables exist for P08 and P09. They are checked against the normal
// table of their group.
const ConstTable kP08Alt = CATCHECK_TABLE(g_strCatV209N_P08Alt);
const ConstTable kP09Alt = CATCHECK_TABLE(g_strCatV209N_P09Alt);

// Default texts that are not the default, per group and table kind.
enum class Kind { Normal, High, Alt };

// Collects, as code-to-text entries, the rows whose default text deviates from the plain rule, so
// DefaultTextRule can skip them. Kind picks the variant: Alt is also passed for kP09Alt, which
// then gets the same measured rows as the normal P09 table.
DefaultTexts DefaultTextExceptions(int group, const ConstTable& t, Kind kind)
{
    DefaultTexts d;
    switch (group) {
    case 0: SetDefaultTexts(d, CodeSet(0, {13, 14, 21, 22}), kByModelText); break;
    case 1:
        SetDefaultTexts(d, CodeSet(1, {9, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}), kMeasuredText);
        // The high-speed set blank-prints only P01.04 and P01.07; the normal and Alt tables use
        // the eight codes.
        SetDefaultAndBlank(d, t, kind == Kind::High ? CodeSet(1, {4, 7}) : CodeSet(1, {2, 3, 4, 5, 6, 7, 12, 13}));
        break;
    case 2: SetDefaultTexts(d, CodeSet(2, {14, 15, 16, 17, 18, 19, 20, 32}), kMeasuredText); break;
    case 3:
        SetDefaultTexts(d, {"P03.17"}, kByModelText);
        SetDefaultTexts(d, {"P03.30"}, kMeasuredText);
        break;
    case 4: SetDefaultTexts(d, CodeSet(4, {53, 54, 55}), kMeasuredText); break;
    case 5:
        SetDefaultTexts(d, CodeSet(5, {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32}),
                        kMeasuredText);
        break;
    case 6: SetDefaultTexts(d, {"P06.08"}, kByModelText); break;
    case 7:
        SetDefaultTexts(d, {"P07.03"}, kByModelText);
        SetDefaultTexts(d, {"P07.22", "P07.24"}, kMeasuredText);
        // Only the high-speed P07 table prints "1" for P07.15.
        if (kind == Kind::High)
            d["P07.15"] = "1";
        break;
    case 8:
        SetDefaultTexts(d, CodeSet(8, {16, 17, 18, 19}), kMeasuredText);
        if (kind == Kind::High)
            d["P08.10"] = "1";
        // P08.12's default text is a single space in the alternative table only.
        if (kind == Kind::Alt)
            d["P08.12"] = " ";
        break;
    case 9: SetDefaultTexts(d, CodeSet(9, {38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}), kMeasuredText); break;
    }
    return d;
}

// On a failed lookup the EXPECT_NE records a failure, but an empty static version is returned, so
// callers test userVersion instead of dereferencing null.
const FullCatalogueVersion& V209()
{
    const FullCatalogueVersion* v = FindFullCatalogue("V2.09");
    EXPECT_NE(v, nullptr);
    static const FullCatalogueVersion none{};
    return v ? *v : none;
}

// The normal-speed row of a code anywhere in the V2.09 catalogue, or nullptr table.
std::pair<ConstTable, int> FindRow(const std::string& code)
{
    // atoi reads the digits after the leading letter and stops at the dot: "P09.43" gives 9.
    const int g = crt::atoi(code.c_str() + 1);
    const FullCatalogueVersion& v = V209();
    // A null userVersion means the lookup fell back to the empty version. Groups outside 0 to 18
    // also yield an empty table with row -1, which callers check with second >= 0.
    if (!v.userVersion || g < 0 || g > 18)
        return {ConstTable{}, -1};
    return {v.normal.groups[g], RowOf(v.normal.groups[g], code)};
}

} // namespace

TEST(V209GroupsP00toP09, RowsCodesIndexAndSeq)
{
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            // ASSERT stops this test at the first malformed table, because the later checks index
            // rows by the expected count.
            ASSERT_TRUE(Shape(t, g.rows));
            EXPECT_TRUE(catcheck::Codes(t, g.group, g.numbers));
            EXPECT_TRUE(IndexAndSeq(t, g.firstSeq));
        }
        // The two speed sets must list the same rows under the same keys.
        EXPECT_TRUE(SameKeys(g.normal, g.high));
    }
    // The sequence numbers run on from group to group: P00.01 is 0, P09.50 is 295.
    int seq = 0;
    for (const Group& g : Groups()) {
        EXPECT_EQ(g.firstSeq, seq) << "P" << g.group;
        seq += g.rows;
    }
    // The last group ends at 251 + 45 = 296, so P09.50 holds sequence number 295.
    EXPECT_EQ(seq, 296);
    for (const ConstTable& alt : {kP08Alt, kP09Alt}) {
        // The loop variable is a copy, so the alternative is told apart by comparing cells with
        // kP08Alt's, which selects group 8 or 9 as its base.
        const Group& base = Groups()[alt.cells == kP08Alt.cells ? 8 : 9];
        ASSERT_TRUE(Shape(alt, base.rows));
        EXPECT_TRUE(SameKeys(base.normal, alt));
    }
}

TEST(V209GroupsP00toP09, RegistryServesTheseTables)
{
    const FullCatalogueVersion& v = V209();
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.namePart, "V209");
    for (const Group& g : Groups()) {
        EXPECT_EQ(v.rowCounts[g.group], g.rows) << "P" << g.group;
        // The registry must serve exactly the tables named in Groups(), not other data of the same
        // shape.
        EXPECT_EQ(v.normal.groups[g.group].cells, g.normal.cells) << "P" << g.group;
        EXPECT_EQ(v.high.groups[g.group].cells, g.high.cells) << "P" << g.group;
    }
    EXPECT_EQ(v.normal.p08Alt.cells, kP08Alt.cells);
    EXPECT_EQ(v.normal.p09Alt.cells, kP09Alt.cells);
}

TEST(V209GroupsP00toP09, ColumnRules)
{
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        // Only P00 carries shortcut cells, so only its tables are checked with shortcuts enabled.
        const bool shortcuts = g.group == 0;
        for (const ConstTable& t : {g.normal, g.high}) {
            // Both tables pass through the same variable, so the normal-speed one is recognised by
            // its cells.
            const bool normal = t.cells == g.normal.cells;
            SCOPED_TRACE(normal ? "normal" : "high");
            EXPECT_TRUE(FixedColumns(t, shortcuts));
            EXPECT_TRUE(Vocabularies(t));
            EXPECT_TRUE(Limits(t));
            // P02.34 has no Chinese option list in the normal-speed set only.
            EXPECT_TRUE(RequiredCells(t, normal && g.group == 2 ? std::set<std::string>{"P02.34"}
                                                                 : std::set<std::string>{}));
            EXPECT_TRUE(ListsEndWithSemicolon(t));
        }
    }
    for (const ConstTable& alt : {kP08Alt, kP09Alt}) {
        EXPECT_TRUE(FixedColumns(alt));
        EXPECT_TRUE(Vocabularies(alt));
        EXPECT_TRUE(Limits(alt));
        EXPECT_TRUE(RequiredCells(alt));
        EXPECT_TRUE(ListsEndWithSemicolon(alt));
    }
}

TEST(V209GroupsP00toP09, DefaultTexts)
{
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        EXPECT_TRUE(DefaultTextRule(g.normal, DefaultTextExceptions(g.group, g.normal, Kind::Normal)));
        EXPECT_TRUE(DefaultTextRule(g.high, DefaultTextExceptions(g.group, g.high, Kind::High)));
    }
    EXPECT_TRUE(DefaultTextRule(kP08Alt, DefaultTextExceptions(8, kP08Alt, Kind::Alt)));
    EXPECT_TRUE(DefaultTextRule(kP09Alt, DefaultTextExceptions(9, kP09Alt, Kind::Alt)));
}

TEST(V209GroupsP00toP09, ReadAndWriteRuns)
{
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            const bool normal = t.cells == g.normal.cells;
            SCOPED_TRACE(normal ? "normal" : "high");
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            // Only the normal-speed write run of P03.01 may span an "Actual" row; in the
            // high-speed set P03.17 is "Stop Only".
            if (normal)
                w.actualInRun = g.writeActualN;
            EXPECT_TRUE(WriteRuns(t, w));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), g.readRuns);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), g.writeRuns);
        }
    }
    // P08Alt keeps the runs of its group; P09Alt reads and writes the group
    // each in one run across the absent codes, with a blank write cell on P09.43.
    EXPECT_TRUE(ReadRuns(kP08Alt));
    EXPECT_TRUE(WriteRuns(kP08Alt));
    EXPECT_EQ(Runs(kP08Alt, PCOL_READ_BLOCK), Groups()[8].readRuns);
    EXPECT_EQ(Runs(kP08Alt, PCOL_WRITE_BLOCK), Groups()[8].writeRuns);
    // acrossGaps lets a P09Alt run continue over the absent parameter numbers. A read run of 45
    // therefore covers every row, although the codes reach P09.50.
    RunRules acrossGaps;
    acrossGaps.acrossGaps = true;
    EXPECT_TRUE(ReadRuns(kP09Alt, acrossGaps));
    // The blank cell is allowed only for the write check, after the read check has already run
    // without it.
    acrossGaps.blankCells = {"P09.43"};
    EXPECT_TRUE(WriteRuns(kP09Alt, acrossGaps));
    EXPECT_EQ(Runs(kP09Alt, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P09.01", 45}}));
    EXPECT_EQ(Runs(kP09Alt, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P09.01", 33}}));
    // The blank is stored as a single space, not as an empty string.
    EXPECT_STREQ(kP09Alt.cell(RowOf(kP09Alt, "P09.43"), PCOL_WRITE_BLOCK), " ");
}

// The high-speed tables differ from the normal-speed ones only where the
// frequency step changes and in the few cells listed per group.
TEST(V209GroupsP00toP09, HighSpeedDifferences)
{
    // Exact difference counts for P02 to P08, and exact differing-row sets for P00, P01 and P09.
    // Groups in neither map, or in only one, get only the unit and number checks of the row loop
    // below.
    const std::map<int, size_t> cellCounts = {{2, 3}, {3, 18}, {4, 96}, {5, 6}, {6, 17}, {7, 1}, {8, 1}};
    const std::map<int, std::set<std::string>> rowSets = {
        {0, CodeSet(0, {6, 7, 8, 15})},
        {1, CodeSet(1, {2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 20, 21, 27, 28, 29})},
        {9, CodeSet(9, {2, 3, 4, 5, 6, 7, 8, 30, 31, 35})},
    };
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        const std::vector<CellDiff> diffs = Differences(g.normal, g.high);
        if (cellCounts.count(g.group)) {
            EXPECT_EQ(diffs.size(), cellCounts.at(g.group));
        }
        if (rowSets.count(g.group)) {
            EXPECT_EQ(DifferingRows(g.normal, g.high), rowSets.at(g.group));
        }
        // Every 0.01 Hz row takes 0.1 Hz, except the torque-mode speed limit P07.18;
        // its numbers get one decimal and the limits +-300.00 become +-1500.0.
        for (int r = 0; r < g.normal.rows; ++r) {
            const std::string code = Code(g.normal, r);
            const std::string unitN = Cell(g.normal, r, PCOL_UNIT), unitH = Cell(g.high, r, PCOL_UNIT);
            if (code == "P07.18") {
                EXPECT_EQ(unitH, "0.01Hz");
                continue;
            }
            // No high-speed row other than P07.18 may keep the 0.01 Hz unit.
            EXPECT_NE(unitH, "0.01Hz") << code;
            if (unitN != "0.01Hz")
                continue;
            EXPECT_EQ(unitH, "0.1Hz") << code;
            // A value such as "50.00" goes through atof to 50.0 and "%.1f" to "50.0". The ±300.00
            // limits are not just rounded but become ±1500.0.
            for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
                if (code == "P01.27" && c == PCOL_DEFAULT) {  // keeps its two-decimal default
                    EXPECT_EQ(Cell(g.high, r, c), Cell(g.normal, r, c));
                    continue;
                }
                const std::string n = Cell(g.normal, r, c);
                const std::string expected = n == "300.00"    ? "1500.0"
                                             : n == "-300.00" ? "-1500.0"
                                                              : crt::format("%.1f", crt::atof(n.c_str())).toStdString();
                EXPECT_EQ(Cell(g.high, r, c), expected) << code << " column " << c;
            }
        }
    }
}

// Part of the catalogue that other code finds by place: the drive-model rows
// and the level selectors with the rows they switch.
TEST(V209GroupsP00toP09, DriveModelRowsAtTheirPlaces)
{
    // Row indexes paired with the codes expected there. A shifted table fails at Code before the
    // cell comparisons.
    struct Place { int group; int row; const char* code; };
    const Place places[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                            {3, 16, "P03.17"}, {6, 7, "P06.08"}};
    for (const Place& p : places) {
        const Group& g = Groups()[p.group];
        EXPECT_EQ(Code(g.normal, p.row), p.code);
        for (const ConstTable& t : {g.normal, g.high})
            EXPECT_EQ(Cell(t, p.row, PCOL_DEFAULT_TEXT), kByModelText) << p.code;
        for (int c = 0; c < PCOL_COUNT; ++c) {
            // The two sets hold the same drive-model row; P03.17 is "Actual"
            // in the normal-speed set and "Stop Only" in the high-speed set.
            if (std::string(p.code) == "P03.17" && c == PCOL_CHANGE_MODE)
                continue;
            EXPECT_EQ(Cell(g.normal, p.row, c), Cell(g.high, p.row, c)) << p.code << " column " << c;
        }
    }
    EXPECT_EQ(Cell(Groups()[3].normal, 16, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(Groups()[3].high, 16, PCOL_CHANGE_MODE), "Stop Only");
    // P06.08's unit is a percentage with one decimal.
    EXPECT_EQ(Cell(Groups()[6].normal, 7, PCOL_UNIT), "0.1%");
}

TEST(V209GroupsP00toP09, SelectorRowsAndAlternativeForms)
{
    // controlRows are the basic/advanced level selectors; switchedRows are the rows whose form the
    // alternative table replaces.
    struct Selector { const ConstTable* alt; int group; std::vector<int> controlRows; std::vector<int> switchedRows; };
    const Selector selectors[] = {
        {&kP08Alt, 8, {0, 12}, {2, 7, 13}},
        {&kP09Alt, 9, {0, 8, 26}, {1, 2, 3, 4, 5, 6, 7, 9, 10, 27, 28}},
    };
    const std::set<int> formColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                       PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    // Differences between a normal table and its alternative outside the switched rows: 6 for P08
    // and 8 for P09. Another change anywhere in the table changes this count.
    const std::map<int, size_t> otherDiffs = {{8, 6}, {9, 8}};
    for (const Selector& s : selectors) {
        SCOPED_TRACE("P" + std::to_string(s.group));
        const ConstTable& n = Groups()[s.group].normal;
        const ConstTable& alt = *s.alt;
        // The level controls: 0 basic, 1 advanced.
        for (int r : s.controlRows) {
            EXPECT_EQ(Cell(n, r, PCOL_UNIT), "1") << Code(n, r);
            EXPECT_EQ(Cell(n, r, PCOL_RANGE), "0~1") << Code(n, r);
            EXPECT_EQ(Cell(n, r, PCOL_DEFAULT), "0") << Code(n, r);
        }
        std::map<std::string, std::set<int>> diffColumns;
        size_t others = 0;
        std::set<std::string> switched;
        for (int r : s.switchedRows)
            switched.insert(Code(n, r));
        for (const CellDiff& d : Differences(n, alt)) {
            if (switched.count(d.code))
                diffColumns[d.code].insert(d.column);
            else
                ++others;
        }
        EXPECT_EQ(others, otherDiffs.at(s.group));
        for (int r : s.switchedRows) {
            const std::string code = Code(n, r);
            // Basic form: an option list.
            EXPECT_EQ(Cell(n, r, PCOL_UNIT), "1") << code;
            EXPECT_EQ(Cell(n, r, PCOL_MIN), "0") << code;
            // rfind at position 0 tests that the Chinese option list begins with option "0".
            EXPECT_EQ(Cell(n, r, PCOL_DESCRIPTION).rfind("0", 0), 0u) << code;
            EXPECT_EQ(Cell(n, r, PCOL_DESCRIPTION).back(), ';') << code;
            EXPECT_EQ(Cell(n, r, PCOL_DESCRIPTION_EN).back(), ';') << code;
            // Advanced form: a parameter address gg.nn in exactly these nine columns.
            EXPECT_EQ(diffColumns[code], formColumns) << code;
            EXPECT_EQ(Cell(alt, r, PCOL_UNIT), "0.01") << code;
            EXPECT_EQ(Cell(alt, r, PCOL_MIN), "0.00") << code;
            // The upper limit 18.08 matches the last code the catalogue holds, P18.08.
            EXPECT_EQ(Cell(alt, r, PCOL_MAX), "18.08") << code;
            for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                EXPECT_EQ(Cell(alt, r, c), "0.00~18.08") << code << " column " << c;
            const std::string address = Cell(alt, r, PCOL_DEFAULT);
            EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT_TEXT), address) << code;
            const size_t dot = address.find('.');
            // The address must be a decimal number with two digits after the dot. For "5.02", the
            // dot is at index 1 and the size is 4, so 4 - 1 = 3.
            ASSERT_TRUE(IsDecimal(address) && dot != std::string::npos && address.size() - dot == 3) << address;
            // "5.02" gives group 5 from atoi of the whole text and number 2 from atoi of "02". The
            // resulting code must be found as a V2.09 row.
            const std::string named = MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + dot + 1));
            EXPECT_GE(FindRow(named).second, 0) << code << " names " << named << ", which is no parameter";
        }
    }
}

TEST(V209GroupsP00toP09, ShortcutsMirrorTheirParameters)
{
    const Group& g = Groups()[0];
    std::set<std::string> mirroredCodes;
    for (const ConstTable& t : {g.normal, g.high}) {
        for (int r = 0; r < t.rows; ++r) {
            std::string mirrored;
            // Every P00 row in both sets must carry a parseable shortcut; only the normal-speed
            // targets are collected.
            EXPECT_TRUE(ParseShortcut(Cell(t, r, PCOL_SHORTCUT), Code(t, r), &mirrored))
                << Code(t, r) << ": '" << Cell(t, r, PCOL_SHORTCUT) << "'";
            if (t.cells == g.normal.cells)
                mirroredCodes.insert(mirrored);
        }
    }
    // Twenty-four distinct targets for 24 rows means no two shortcuts mirror the same parameter.
    EXPECT_EQ(mirroredCodes.size(), 24u);  // every shortcut mirrors a parameter of its own
    // In the normal-speed set each row carries the unit, limits, mode and scale
    // of the row it mirrors; P00.22 shows its percentage with the unit "0.1".
    for (int r = 0; r < g.normal.rows; ++r) {
        const std::string code = Code(g.normal, r);
        std::string mirrored;
        if (!ParseShortcut(Cell(g.normal, r, PCOL_SHORTCUT), code, &mirrored))
            continue;
        // A shortcut may not point back into P00 itself.
        EXPECT_NE(mirrored.substr(0, 3), "P00") << code;
        const auto [table, row] = FindRow(mirrored);
        ASSERT_GE(row, 0) << code << " mirrors " << mirrored << ", which is not in the catalogue";
        // Each listed column must match the mirrored row. P00.22 is the only exception: it shows
        // "0.1" where its target has "0.1%".
        for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
            if (code == "P00.22" && c == PCOL_UNIT) {
                EXPECT_EQ(Cell(g.normal, r, c), "0.1");
                EXPECT_EQ(Cell(table, row, c), "0.1%");
                continue;
            }
            EXPECT_EQ(Cell(g.normal, r, c), Cell(table, row, c)) << code << " / " << mirrored << " column " << c;
        }
    }
}
