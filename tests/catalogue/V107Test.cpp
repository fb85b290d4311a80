// Invariants of the V1.07 catalogue tables: both speed sets of groups P00 to
// P18, the alternative tables of P08 and P09 (this version has none for P15)
// and the menu tables. The checks catch a faulty conversion of the data files
// (lost or shifted cells, wrong runs, a speed-set difference too many or too
// few, a broken alternative row) and the places the engine relies on: the
// sequence numbers, the drive-model rows, the shortcuts and the fault code,
// which a V1.07 drive reports in P11.10.
#include "CatalogueChecks.h"
#include "CatalogueData.h"
#include "CatalogueTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

struct Group
{
    int group;
    ConstTable normal;
    ConstTable high;
    int rows;
    std::vector<int> numbers;  // parameter numbers present, in order
    int firstSeq;
    std::vector<BlockRun> readRuns;  // as both speed sets hold them
    std::vector<BlockRun> writeRuns;
};

const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {0, CATCHECK_TABLE(g_strCatV107N_P00), CATCHECK_TABLE(g_strCatV107H_P00), 24, Numbers(1, 24), 0,
         {{"P00.01", 24}}, {{"P00.01", 24}}},
        {1, CATCHECK_TABLE(g_strCatV107N_P01), CATCHECK_TABLE(g_strCatV107H_P01), 26, Numbers(1, 27, {8}), 24,
         {{"P01.01", 7}, {"P01.09", 19}}, {{"P01.01", 7}, {"P01.11", 3}}},
        {2, CATCHECK_TABLE(g_strCatV107N_P02), CATCHECK_TABLE(g_strCatV107H_P02), 32, Numbers(1, 33, {3}), 50,
         {{"P02.01", 2}, {"P02.04", 30}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 1}}},
        {3, CATCHECK_TABLE(g_strCatV107N_P03), CATCHECK_TABLE(g_strCatV107H_P03), 29, Numbers(1, 30, {29}), 82,
         {{"P03.01", 28}, {"P03.30", 1}}, {{"P03.01", 28}}},
        {4, CATCHECK_TABLE(g_strCatV107N_P04), CATCHECK_TABLE(g_strCatV107H_P04), 54, Numbers(1, 54), 111,
         {{"P04.01", 54}}, {{"P04.01", 52}}},
        {5, CATCHECK_TABLE(g_strCatV107N_P05), CATCHECK_TABLE(g_strCatV107H_P05), 30, Numbers(1, 31, {2}), 165,
         {{"P05.01", 1}, {"P05.03", 29}}, {{"P05.01", 1}, {"P05.03", 5}, {"P05.09", 1}, {"P05.22", 2}}},
        {6, CATCHECK_TABLE(g_strCatV107N_P06), CATCHECK_TABLE(g_strCatV107H_P06), 12, Numbers(1, 12), 195,
         {{"P06.01", 12}}, {{"P06.01", 12}}},
        {7, CATCHECK_TABLE(g_strCatV107N_P07), CATCHECK_TABLE(g_strCatV107H_P07), 14,
         Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 14, 23}), 207,
         {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 8}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 7}}},
        {8, CATCHECK_TABLE(g_strCatV107N_P08), CATCHECK_TABLE(g_strCatV107H_P08), 19, Numbers(1, 19), 221,
         {{"P08.01", 19}}, {{"P08.01", 15}}},
        {9, CATCHECK_TABLE(g_strCatV107N_P09), CATCHECK_TABLE(g_strCatV107H_P09), 44,
         Numbers(1, 50, {25, 26, 35, 36, 37, 39}), 240,
         {{"P09.01", 24}, {"P09.27", 8}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 8}}},
        {10, CATCHECK_TABLE(g_strCatV107N_P10), CATCHECK_TABLE(g_strCatV107H_P10), 21, Numbers(1, 21), 284,
         {{"P10.01", 21}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}}},
        {11, CATCHECK_TABLE(g_strCatV107N_P11), CATCHECK_TABLE(g_strCatV107H_P11), 15, Numbers(1, 15), 305,
         {{"P11.01", 15}}, {}},
        {12, CATCHECK_TABLE(g_strCatV107N_P12), CATCHECK_TABLE(g_strCatV107H_P12), 17, Numbers(1, 18, {9}), 320,
         {{"P12.01", 8}, {"P12.10", 9}}, {{"P12.02", 7}, {"P12.10", 6}}},
        {13, CATCHECK_TABLE(g_strCatV107N_P13), CATCHECK_TABLE(g_strCatV107H_P13), 19,
         Numbers(1, 26, {4, 12, 14, 15, 16, 24, 25}), 337,
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}},
        {14, CATCHECK_TABLE(g_strCatV107N_P14), CATCHECK_TABLE(g_strCatV107H_P14), 19, Numbers(1, 19), 356,
         {{"P14.01", 19}}, {{"P14.01", 10}, {"P14.12", 1}, {"P14.14", 2}, {"P14.18", 2}}},
        {15, CATCHECK_TABLE(g_strCatV107N_P15), CATCHECK_TABLE(g_strCatV107H_P15), 21, Numbers(1, 22, {8}), 375,
         {{"P15.01", 7}, {"P15.09", 14}}, {{"P15.01", 7}, {"P15.09", 9}}},
        {16, CATCHECK_TABLE(g_strCatV107N_P16), CATCHECK_TABLE(g_strCatV107H_P16), 22, Numbers(1, 22), 396,
         {{"P16.01", 22}}, {{"P16.01", 19}}},
        {17, CATCHECK_TABLE(g_strCatV107N_P17), CATCHECK_TABLE(g_strCatV107H_P17), 36, Numbers(1, 36), 418,
         {{"P17.01", 36}}, {{"P17.01", 31}}},
        {18, CATCHECK_TABLE(g_strCatV107N_P18), CATCHECK_TABLE(g_strCatV107H_P18), 8, Numbers(1, 8), 454,
         {{"P18.01", 8}}, {{"P18.01", 7}}},
    };
    return groups;
}

std::string GroupName(int g)
{
    return crt::format("P%02d", g).toStdString();
}

const ConstTable kMenuN = CATCHECK_TABLE(g_strCatV107N_Menu);
const ConstTable kMenuH = CATCHECK_TABLE(g_strCatV107H_Menu);
const ConstTable kP08AltN = CATCHECK_TABLE(g_strCatV107N_P08Alt);
const ConstTable kP08AltH = CATCHECK_TABLE(g_strCatV107H_P08Alt);
const ConstTable kP09AltN = CATCHECK_TABLE(g_strCatV107N_P09Alt);
const ConstTable kP09AltH = CATCHECK_TABLE(g_strCatV107H_P09Alt);

// The units, change modes and scale references of this version.
const Vocabulary& V107Vocabulary()
{
    static const Vocabulary v{
        {"1", "1V", "1KHz", "1RPM", "1 deg C", "1m", "1%", "1S", "0.1", "0.1%", "0.1S", "0.1Hz", "0.1A", "0.1KHz",
         "0.1 MWh", "0.01", "0.01Hz", "0.01S", "0.01%", "0.01KWh", "0.001", "0.001ohm"},
        {"Run&Stop", "Stop Only", "Actual"},
        {"0", "1", "1.1", "1.2", "1.3", "2", "2.1", "2.2", "3", "3.1", "3.2"}};
    return v;
}
const std::map<std::string, std::string> kExtraModes = {{"P18.01", "StopOnly"}};

// Default texts that are not the default, per group and speed set (the
// alternative tables keep those of their group).
DefaultTexts DefaultTextExceptions(int group, const ConstTable& t, bool high)
{
    DefaultTexts d;
    switch (group) {
    case 0: SetDefaultTexts(d, CodeSet(0, {13, 14, 21, 22}), kByModelText); break;
    case 1:
        SetDefaultTexts(d, CodeSet(1, {9, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}), kMeasuredText);
        SetDefaultAndBlank(d, t, high ? CodeSet(1, {4, 7}) : CodeSet(1, {2, 3, 4, 5, 6, 7, 12, 13}));
        break;
    case 2: SetDefaultTexts(d, CodeSet(2, {14, 15, 16, 17, 18, 19, 20, 32}), kMeasuredText); break;
    case 3:
        SetDefaultTexts(d, {"P03.17"}, kByModelText);
        SetDefaultTexts(d, {"P03.30"}, kMeasuredText);
        break;
    case 4: SetDefaultTexts(d, CodeSet(4, {53, 54}), kMeasuredText); break;
    case 5:
        SetDefaultTexts(d, CodeSet(5, {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31}),
                        kMeasuredText);
        break;
    case 6: SetDefaultTexts(d, {"P06.08"}, kByModelText); break;
    case 7:
        d["P07.15"] = "1";
        SetDefaultTexts(d, {"P07.22", "P07.24"}, kMeasuredText);
        break;
    case 8:
        d["P08.10"] = "1";
        SetDefaultTexts(d, CodeSet(8, {16, 17, 18, 19}), kMeasuredText);
        break;
    case 9: SetDefaultTexts(d, CodeSet(9, {38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}), kMeasuredText); break;
    case 10:
        SetDefaultTexts(d, {"P10.10", "P10.13"}, kByModelText);
        SetDefaultTexts(d, {"P10.14", "P10.16", "P10.17"}, kMeasuredText);
        break;
    case 11: SetDefaultTexts(d, CodeSet(11, Numbers(1, 15)), kMeasuredText); break;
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
    return d;
}

// The normal-speed tables of both alternative groups, with the rows their
// selectors switch and the selector rows.
struct AltGroup
{
    int group;
    ConstTable normal;
    ConstTable high;
    std::vector<int> controlRows;
    std::vector<int> switchedRows;
};

const std::vector<AltGroup>& AltGroups()
{
    static const std::vector<AltGroup> alts = {
        {8, kP08AltN, kP08AltH, {0, 12}, {2, 7, 13}},
        {9, kP09AltN, kP09AltH, {0, 8, 26}, {1, 2, 3, 4, 5, 6, 7, 9, 10, 27, 28}},
    };
    return alts;
}

// The register of a code as the engine computes it: the last five characters
// read as a number, times 100, rounded.
int RegisterOf(const std::string& code)
{
    const std::string tail = code.size() > 5 ? code.substr(code.size() - 5) : code;
    return static_cast<int>(std::lround(crt::atof(tail.c_str()) * 100.0));
}

// The normal-speed group tables one after the other, as the whole-catalogue
// table is gathered: pairs of (table, row).
std::vector<std::pair<ConstTable, int>> GatheredRows()
{
    std::vector<std::pair<ConstTable, int>> out;
    for (const Group& g : Groups())
        for (int r = 0; r < g.normal.rows; ++r)
            out.push_back({g.normal, r});
    return out;
}

// PCOL_SEQ of the last gathered row whose code gives the register, or -1
// (where the engine's look-up would fall back to 0, the row of P00.01).
int SeqOfRegister(int reg)
{
    int seq = -1;
    for (const auto& [t, r] : GatheredRows())
        if (RegisterOf(Code(t, r)) == reg)
            seq = crt::atoi(t.cell(r, PCOL_SEQ));
    return seq;
}

// The normal-speed row of a code anywhere in the V1.07 catalogue.
std::pair<ConstTable, int> FindRow(const std::string& code, bool high = false)
{
    const int g = crt::atoi(code.c_str() + 1);
    if (code.size() != 6 || code[0] != 'P' || g < 0 || g > 18)
        return {ConstTable{}, -1};
    const ConstTable& t = high ? Groups()[g].high : Groups()[g].normal;
    return {t, RowOf(t, code)};
}

// The items of an option list ("0:a;1:b;" gives "0:a", "1:b").
std::vector<std::string> OptionItems(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        items.push_back(text.substr(start, semi - start));
    return items;
}

} // namespace

TEST(V107Catalogue, RowsCodesIndexAndSeq)
{
    int seq = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE(GroupName(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            ASSERT_TRUE(Shape(t, g.rows));
            EXPECT_TRUE(catcheck::Codes(t, g.group, g.numbers));
            EXPECT_TRUE(IndexAndSeq(t, g.firstSeq));
        }
        EXPECT_TRUE(SameKeys(g.normal, g.high));
        // The sequence numbers run on from group to group.
        EXPECT_EQ(g.firstSeq, seq);
        seq += g.rows;
    }
    EXPECT_EQ(seq, 462);
    int total = 0;
    for (int g = 0; g < 19; ++g) {
        EXPECT_EQ(g_nRowCountV107[g], Groups()[g].rows) << GroupName(g);
        total += g_nRowCountV107[g];
    }
    EXPECT_EQ(g_nRowCountV107_columns, 19);
    EXPECT_EQ(total, 462);
}

TEST(V107Catalogue, RegistryServesTheseTablesAndNoP15Alternative)
{
    const FullCatalogueVersion* v = FindFullCatalogue("V1.07");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->namePart, "V107");
    EXPECT_EQ(v->rowCounts, g_nRowCountV107);
    for (const Group& g : Groups()) {
        EXPECT_EQ(v->normal.groups[g.group].cells, g.normal.cells) << GroupName(g.group);
        EXPECT_EQ(v->high.groups[g.group].cells, g.high.cells) << GroupName(g.group);
    }
    EXPECT_EQ(v->normal.menu.cells, kMenuN.cells);
    EXPECT_EQ(v->high.menu.cells, kMenuH.cells);
    EXPECT_EQ(v->normal.p08Alt.cells, kP08AltN.cells);
    EXPECT_EQ(v->high.p08Alt.cells, kP08AltH.cells);
    EXPECT_EQ(v->normal.p09Alt.cells, kP09AltN.cells);
    EXPECT_EQ(v->high.p09Alt.cells, kP09AltH.cells);
    // This version has no P15 alternative table in either set.
    EXPECT_FALSE(v->normal.p15Alt.exists());
    EXPECT_FALSE(v->high.p15Alt.exists());
    // Only the exact text selects it.
    for (const char* text : {"v1.07", "V1.07 ", " V1.07", "V107", "V1.7"})
        EXPECT_EQ(FindFullCatalogue(text), nullptr) << "'" << text << "'";
}

TEST(V107Catalogue, ColumnRules)
{
    std::set<std::string> units, scales;
    std::vector<ConstTable> tables;
    for (const Group& g : Groups())
        tables.insert(tables.end(), {g.normal, g.high});
    for (const AltGroup& a : AltGroups())
        tables.insert(tables.end(), {a.normal, a.high});
    for (const ConstTable& t : tables) {
        SCOPED_TRACE(Code(t, 0));
        EXPECT_TRUE(FixedColumns(t, Code(t, 0) == "P00.01"));
        EXPECT_TRUE(Vocabularies(t, V107Vocabulary(), kExtraModes));
        EXPECT_TRUE(Limits(t));
        EXPECT_TRUE(StepMultiples(t));
        EXPECT_TRUE(RequiredCells(t));
        EXPECT_TRUE(ListsEndWithSemicolon(t));
        for (int r = 0; r < t.rows; ++r) {
            units.insert(Cell(t, r, PCOL_UNIT));
            scales.insert(Cell(t, r, PCOL_SCALE_REF));
            if (Cell(t, r, PCOL_SCALE_REF) == "1.3") {
                EXPECT_EQ(Code(t, r), "P00.06") << "scale reference 1.3 stands only on P00.06";
            }
        }
    }
    // Every unit and every scale reference of the vocabulary is in use.
    EXPECT_EQ(units, V107Vocabulary().units);
    EXPECT_EQ(scales, V107Vocabulary().scales);
    EXPECT_EQ(Cell(Groups()[18].normal, 0, PCOL_CHANGE_MODE), "StopOnly");
}

TEST(V107Catalogue, DefaultTexts)
{
    int byModel = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE(GroupName(g.group));
        EXPECT_TRUE(DefaultTextRule(g.normal, DefaultTextExceptions(g.group, g.normal, false)));
        EXPECT_TRUE(DefaultTextRule(g.high, DefaultTextExceptions(g.group, g.high, true)));
        for (int r = 0; r < g.normal.rows; ++r)
            byModel += Cell(g.normal, r, PCOL_DEFAULT_TEXT) == kByModelText;
    }
    EXPECT_EQ(byModel, 13);
    for (const AltGroup& a : AltGroups()) {
        SCOPED_TRACE(GroupName(a.group) + "Alt");
        EXPECT_TRUE(DefaultTextRule(a.normal, DefaultTextExceptions(a.group, a.normal, false)));
        EXPECT_TRUE(DefaultTextRule(a.high, DefaultTextExceptions(a.group, a.high, true)));
    }
}

TEST(V107Catalogue, ReadAndWriteRuns)
{
    size_t readRuns = 0, writeRuns = 0;
    int longestRead = 0, longestWrite = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE(GroupName(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            EXPECT_TRUE(ReadRuns(t));
            EXPECT_TRUE(WriteRuns(t));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), g.readRuns);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), g.writeRuns);
        }
        const std::vector<BlockRun> reads = Runs(g.normal, PCOL_READ_BLOCK);
        const std::vector<BlockRun> writes = Runs(g.normal, PCOL_WRITE_BLOCK);
        readRuns += reads.size();
        writeRuns += writes.size();
        for (const BlockRun& b : reads)
            longestRead = std::max(longestRead, b.count);
        for (const BlockRun& b : writes)
            longestWrite = std::max(longestWrite, b.count);
    }
    // The poll list of a block has 35 reads, the longest of 54 registers; the
    // download list 39 writes, the longest of 52. The first read of every poll
    // cycle is fixed at 24 registers from P00.01.
    EXPECT_EQ(readRuns, 35u);
    EXPECT_EQ(writeRuns, 39u);
    EXPECT_EQ(longestRead, 54);
    EXPECT_EQ(longestWrite, 52);
    EXPECT_EQ(Runs(Groups()[0].normal, PCOL_READ_BLOCK).front(), (BlockRun{"P00.01", 24}));
    // A run ends only at a gap in the codes (and a write run at an "Actual"
    // row): two runs never stand back to back over consecutive codes.
    for (const Group& g : Groups()) {
        for (int column : {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK}) {
            const ConstTable& t = g.normal;
            for (int r = 1; r < t.rows; ++r) {
                if (std::string(t.cell(r, column)).empty())
                    continue;
                const bool consecutive = RegisterOf(Code(t, r)) == RegisterOf(Code(t, r - 1)) + 1;
                const bool afterActual = column == PCOL_WRITE_BLOCK && Cell(t, r - 1, PCOL_CHANGE_MODE) == "Actual";
                EXPECT_TRUE(!consecutive || afterActual) << Code(t, r) << " column " << column;
            }
        }
    }
}

// The high-speed tables differ from the normal-speed ones where the frequency
// step changes from 0.01 Hz to 0.1 Hz and in the few text cells listed per group.
TEST(V107Catalogue, HighSpeedDifferences)
{
    const std::map<int, size_t> cellCounts = {{0, 31}, {1, 80}, {2, 1},  {3, 17},  {4, 80},  {5, 8},
                                              {6, 17}, {11, 2}, {13, 16}, {14, 14}, {18, 16}};
    const std::map<int, std::set<std::string>> rowSets = {
        {0, CodeSet(0, {6, 7, 8, 15})},
        {1, CodeSet(1, {2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 20, 21})},
        {2, {"P02.26"}},
        {3, {"P03.06", "P03.11", "P03.18"}},
        {4, CodeSet(4, Numbers(1, 16))},
        {5, CodeSet(5, {1, 11, 24, 25, 26})},
        {6, {"P06.02", "P06.04", "P06.06"}},
        {11, {"P11.11"}},
        {13, {"P13.08", "P13.20"}},
        {14, {"P14.02", "P14.03"}},
        {18, {"P18.04", "P18.05"}},
    };
    const std::set<int> textColumns = {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    const std::set<int> stepColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX};
    size_t total = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE(GroupName(g.group));
        const std::vector<CellDiff> diffs = Differences(g.normal, g.high);
        total += diffs.size();
        EXPECT_EQ(diffs.size(), cellCounts.count(g.group) ? cellCounts.at(g.group) : 0u);
        EXPECT_EQ(DifferingRows(g.normal, g.high),
                  rowSets.count(g.group) ? rowSets.at(g.group) : std::set<std::string>{});
        for (const CellDiff& d : diffs) {
            // Only the step, the numbers in that step, the texts and (P03.11) the
            // scale reference differ.
            const bool allowed = textColumns.count(d.column) || stepColumns.count(d.column) ||
                                 (d.code == "P03.11" && d.column == PCOL_SCALE_REF);
            EXPECT_TRUE(allowed) << d;
        }
        for (int r = 0; r < g.normal.rows; ++r) {
            const std::string code = Code(g.normal, r);
            const std::string unitN = Cell(g.normal, r, PCOL_UNIT), unitH = Cell(g.high, r, PCOL_UNIT);
            if (unitN != "0.01Hz") {
                // Rows of any other unit keep their numbers; at most a text changes.
                for (int c = 0; c < PCOL_COUNT; ++c) {
                    if (!textColumns.count(c)) {
                        EXPECT_EQ(Cell(g.normal, r, c), Cell(g.high, r, c)) << code << " column " << c;
                    }
                }
                continue;
            }
            // Two frequency rows keep the 0.01 Hz step in the high-speed set.
            if (code == "P01.27" || code == "P07.18") {
                for (int c = 0; c < PCOL_COUNT; ++c)
                    EXPECT_EQ(Cell(g.normal, r, c), Cell(g.high, r, c)) << code << " column " << c;
                continue;
            }
            EXPECT_EQ(unitH, "0.1Hz") << code;
            for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
                const std::string n = Cell(g.normal, r, c);
                // P11.11 keeps the limits of its own list ("0" and "99").
                if (code == "P11.11" && c != PCOL_DEFAULT) {
                    EXPECT_EQ(Cell(g.high, r, c), n) << code << " column " << c;
                    continue;
                }
                const double value = crt::atof(n.c_str());
                const std::string expected = value == 300.0    ? "1500.0"
                                             : value == -300.0 ? "-1500.0"
                                                               : crt::format("%.1f", value).toStdString();
                EXPECT_EQ(Cell(g.high, r, c), expected) << code << " column " << c;
            }
            // The printed default follows the default (a trailing blank may stay).
            const std::string textH = Cell(g.high, r, PCOL_DEFAULT_TEXT);
            if (Cell(g.normal, r, PCOL_DEFAULT_TEXT) != kMeasuredText) {
                const std::string trimmed = textH.substr(0, textH.find_last_not_of(' ') + 1);
                EXPECT_EQ(trimmed, Cell(g.high, r, PCOL_DEFAULT)) << code;
            } else {
                EXPECT_EQ(textH, kMeasuredText) << code;
            }
        }
    }
    EXPECT_EQ(total, 282u);
    // The menu and alternative tables are the same in both sets.
    EXPECT_TRUE(Differences(kMenuN, kMenuH).empty());
    EXPECT_TRUE(Differences(kP08AltN, kP08AltH).empty());
    EXPECT_TRUE(Differences(kP09AltN, kP09AltH).empty());
}

// The alternative tables repeat their group except in the switched rows,
// which take the form of a parameter address gg.nn, and whose PCOL_SEQ is
// one higher than the row's running number.
TEST(V107Catalogue, AlternativeTables)
{
    const std::set<int> formColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                       PCOL_RANGE, PCOL_SEQ, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    const std::map<int, size_t> altCells = {{8, 30}, {9, 110}};
    const std::map<int, std::set<int>> twiceSeq = {{8, {224, 229, 235}}, {9, {248, 251, 269}}};
    const std::map<int, std::set<int>> missingSeq = {{8, {223, 228, 234}}, {9, {241, 249, 267}}};
    for (const AltGroup& a : AltGroups()) {
        SCOPED_TRACE(GroupName(a.group) + "Alt");
        const Group& g = Groups()[a.group];
        const ConstTable& n = g.normal;
        ASSERT_TRUE(Shape(a.normal, g.rows));
        ASSERT_TRUE(Shape(a.high, g.rows));
        EXPECT_TRUE(catcheck::Codes(a.normal, a.group, g.numbers));
        const std::set<int> switched(a.switchedRows.begin(), a.switchedRows.end());
        std::map<int, std::set<int>> diffColumns;
        const std::vector<CellDiff> diffs = Differences(n, a.normal);
        EXPECT_EQ(diffs.size(), altCells.at(a.group));
        for (const CellDiff& d : diffs) {
            const int r = RowOf(n, d.code);
            EXPECT_TRUE(switched.count(r)) << d << ": only the switched rows differ from the group";
            diffColumns[r].insert(d.column);
        }
        std::map<int, int> seqUses;
        for (int r = 0; r < a.normal.rows; ++r) {
            const int groupSeq = crt::atoi(n.cell(r, PCOL_SEQ));
            const int altSeq = crt::atoi(a.normal.cell(r, PCOL_SEQ));
            ++seqUses[altSeq];
            EXPECT_EQ(Cell(a.normal, r, PCOL_INDEX), std::to_string(r));
            if (!switched.count(r)) {
                EXPECT_EQ(altSeq, groupSeq) << Code(n, r);
                continue;
            }
            const std::string code = Code(n, r);
            // The switched row carries the number of the row after it.
            EXPECT_EQ(altSeq, groupSeq + 1) << code;
            ASSERT_LT(r + 1, n.rows);
            EXPECT_EQ(altSeq, crt::atoi(n.cell(r + 1, PCOL_SEQ))) << code;
            EXPECT_EQ(diffColumns[r], formColumns) << code;
            // Basic form: an option list from 0; advanced form: an address 0.00 to 18.08.
            EXPECT_EQ(Cell(n, r, PCOL_UNIT), "1") << code;
            EXPECT_EQ(OptionItems(Cell(n, r, PCOL_DESCRIPTION)).front().rfind("0:", 0), 0u) << code;
            EXPECT_EQ(Cell(a.normal, r, PCOL_UNIT), "0.01") << code;
            EXPECT_EQ(Cell(a.normal, r, PCOL_MIN), "0.00") << code;
            EXPECT_EQ(Cell(a.normal, r, PCOL_MAX), "18.08") << code;
            for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                EXPECT_EQ(Cell(a.normal, r, c), "0.00~18.08") << code << " column " << c;
            const std::string address = Cell(a.normal, r, PCOL_DEFAULT);
            EXPECT_EQ(Cell(a.normal, r, PCOL_DEFAULT_TEXT), address) << code;
            const size_t dot = address.find('.');
            ASSERT_TRUE(IsDecimal(address) && dot != std::string::npos && address.size() - dot == 3) << address;
            const std::string named = MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + dot + 1));
            EXPECT_GE(FindRow(named).second, 0) << code << " names " << named << ", which V1.07 lacks";
        }
        std::set<int> twice, missing;
        for (const auto& [seq, uses] : seqUses)
            if (uses == 2)
                twice.insert(seq);
        for (int seq = g.firstSeq; seq < g.firstSeq + g.rows; ++seq)
            if (!seqUses.count(seq))
                missing.insert(seq);
        EXPECT_EQ(twice, twiceSeq.at(a.group));
        EXPECT_EQ(missing, missingSeq.at(a.group));
        // The level controls: 0 basic (the default), higher values the advanced form.
        for (int r : a.controlRows) {
            EXPECT_EQ(Cell(n, r, PCOL_UNIT), "1") << Code(n, r);
            EXPECT_EQ(Cell(n, r, PCOL_DEFAULT), "0") << Code(n, r);
            EXPECT_EQ(Cell(n, r, PCOL_RANGE), Code(n, r) == "P09.29" ? "0~3" : "0~1") << Code(n, r);
        }
    }
}

// Enumerated rows offer one item per value from 0 to the range's highest
// value, in both languages, but for the few English lists that carry one item
// too many or too few.
TEST(V107Catalogue, OptionLists)
{
    const std::map<std::string, size_t> englishItems = {
        {"P02.31", 3}, {"P10.18", 3}, {"P09.30", 9}, {"P09.31", 9}};
    // Option-list rows per group, where the groups count them.
    const std::map<int, int> listRows = {{0, 10}, {4, 22}, {6, 4},   {8, 9},   {10, 12}, {11, 0},
                                         {12, 11}, {13, 5}, {14, 7}, {15, 5}, {16, 11}, {17, 7}};
    for (const Group& g : Groups()) {
        int enumerated = 0;
        for (const ConstTable& t : {g.normal, g.high}) {
            for (int r = 0; r < t.rows; ++r) {
                const std::string code = Code(t, r), desc = Cell(t, r, PCOL_DESCRIPTION);
                if (Cell(t, r, PCOL_UNIT) != "1" || desc.find(';') == std::string::npos)
                    continue;
                enumerated += t.cells == g.normal.cells;
                const std::string range = Cell(t, r, PCOL_RANGE);
                const size_t tilde = range.find('~');
                ASSERT_NE(tilde, std::string::npos) << code;
                const int highest = crt::atoi(range.c_str() + tilde + 1);
                EXPECT_EQ(crt::atoi(Cell(t, r, PCOL_MAX).c_str()), highest) << code;
                EXPECT_LE(highest, 15) << code << ": more than 16 options";
                const std::vector<std::string> zh = OptionItems(desc);
                const std::vector<std::string> en = OptionItems(Cell(t, r, PCOL_DESCRIPTION_EN));
                EXPECT_EQ(zh.size(), static_cast<size_t>(highest + 1)) << code;
                const auto e = englishItems.find(code);
                EXPECT_EQ(en.size(), e != englishItems.end() ? e->second : static_cast<size_t>(highest + 1)) << code;
                for (size_t i = 0; i < zh.size(); ++i)
                    EXPECT_EQ(zh[i].rfind(std::to_string(i) + ":", 0), 0u) << code << " item " << i;
                for (size_t i = 0; i < en.size() && i <= static_cast<size_t>(highest); ++i)
                    EXPECT_EQ(en[i].rfind(std::to_string(i) + ":", 0), 0u) << code << " English item " << i;
            }
        }
        if (listRows.count(g.group)) {
            EXPECT_EQ(enumerated, listRows.at(g.group)) << GroupName(g.group);
        }
    }
}

// Parts of the catalogue other code finds by place: the drive-model rows.
TEST(V107Catalogue, DriveModelRowsAtTheirPlaces)
{
    struct Place { int group; int row; const char* code; };
    const Place places[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                            {3, 16, "P03.17"}, {6, 7, "P06.08"},  {10, 9, "P10.10"},  {10, 12, "P10.13"},
                            {12, 2, "P12.03"}, {13, 4, "P13.06"}, {13, 5, "P13.07"}, {13, 12, "P13.18"},
                            {13, 13, "P13.19"}};
    for (const Place& p : places) {
        const Group& g = Groups()[p.group];
        for (const ConstTable& t : {g.normal, g.high}) {
            ASSERT_GT(t.rows, p.row);
            EXPECT_EQ(Code(t, p.row), p.code);
            EXPECT_EQ(Cell(t, p.row, PCOL_DEFAULT_TEXT), kByModelText) << p.code;
            // The model apply copies no block cell: no run begins here.
            EXPECT_EQ(Cell(t, p.row, PCOL_READ_BLOCK), "") << p.code;
            EXPECT_EQ(Cell(t, p.row, PCOL_WRITE_BLOCK), "") << p.code;
        }
        EXPECT_FALSE(DifferingRows(g.normal, g.high).count(p.code)) << p.code << " differs between the speed sets";
    }
}

TEST(V107Catalogue, ShortcutsMirrorTheirParameters)
{
    const Group& g = Groups()[0];
    for (const ConstTable& t : {g.normal, g.high}) {
        const bool high = t.cells == g.high.cells;
        SCOPED_TRACE(high ? "high" : "normal");
        std::set<std::string> mirroredCodes;
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r);
            std::string mirrored;
            ASSERT_TRUE(ParseShortcut(Cell(t, r, PCOL_SHORTCUT), code, &mirrored))
                << code << ": '" << Cell(t, r, PCOL_SHORTCUT) << "'";
            mirroredCodes.insert(mirrored);
            EXPECT_NE(mirrored.substr(0, 3), "P00") << code;
            const auto [table, row] = FindRow(mirrored, high);
            ASSERT_GE(row, 0) << code << " mirrors " << mirrored << ", which V1.07 lacks";
            // A shortcut and its parameter share one value, so they share the
            // step; P00.22 writes its percent step as "0.1".
            const std::string unit = Cell(t, r, PCOL_UNIT), mirroredUnit = Cell(table, row, PCOL_UNIT);
            if (code == "P00.22") {
                EXPECT_EQ(unit, "0.1");
                EXPECT_EQ(mirroredUnit, "0.1%");
            } else {
                EXPECT_EQ(unit, mirroredUnit) << code << " / " << mirrored;
            }
            for (int c : {PCOL_DEFAULT, PCOL_MAX, PCOL_CHANGE_MODE})
                EXPECT_EQ(Cell(t, r, c), Cell(table, row, c)) << code << " / " << mirrored << " column " << c;
            // P00.06 takes no negative frequency and has its own scale reference;
            // P00.16 starts at 1 rpm.
            if (code == "P00.06") {
                EXPECT_EQ(Cell(t, r, PCOL_MIN), high ? "0.0" : "0.00");
                EXPECT_EQ(Cell(t, r, PCOL_SCALE_REF), "1.3");
                EXPECT_EQ(Cell(table, row, PCOL_SCALE_REF), "1");
            } else if (code == "P00.16") {
                EXPECT_EQ(Cell(t, r, PCOL_MIN), "1");
                EXPECT_EQ(Cell(table, row, PCOL_MIN), "0");
            } else {
                EXPECT_EQ(Cell(t, r, PCOL_MIN), Cell(table, row, PCOL_MIN)) << code << " / " << mirrored;
                EXPECT_EQ(Cell(t, r, PCOL_SCALE_REF), Cell(table, row, PCOL_SCALE_REF)) << code;
            }
        }
        EXPECT_EQ(mirroredCodes.size(), 24u);  // every shortcut mirrors a parameter of its own
    }
    EXPECT_EQ(Cell(g.normal, 0, PCOL_SHORTCUT), "P00.01(P10.06)");
    EXPECT_EQ(Cell(g.normal, 23, PCOL_SHORTCUT), "P00.24(P10.08)");
}

// The engine looks up fixed parameters by register in the gathered
// normal-speed tables; for V1.07 it takes the fault code from P11.10, since
// this version has no P11.16.
TEST(V107Catalogue, RegistersTheEngineLooksUp)
{
    const std::vector<std::pair<ConstTable, int>> gathered = GatheredRows();
    ASSERT_EQ(gathered.size(), 462u);
    for (size_t k = 0; k < gathered.size(); ++k)
        EXPECT_EQ(crt::atoi(gathered[k].first.cell(gathered[k].second, PCOL_SEQ)), static_cast<int>(k));

    // Fault code.
    EXPECT_EQ(SeqOfRegister(1116), -1) << "V1.07 has no P11.16";
    ASSERT_EQ(SeqOfRegister(1110), 314);
    const auto [t, r] = gathered[314];
    EXPECT_EQ(Code(t, r), "P11.10");
    EXPECT_EQ(Cell(t, r, PCOL_NAME), "最近一次故障记录");
    EXPECT_EQ(Cell(t, r, PCOL_NAME_EN), "Last trip");
    EXPECT_EQ(Cell(t, r, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(t, r, PCOL_UNIT), "1");      // shown as the plain code number
    EXPECT_EQ(Cell(t, r, PCOL_DEFAULT), "0");   // "0" reads as no fault
    EXPECT_EQ(Groups()[11].normal.rows, 15);
    EXPECT_EQ(Code(Groups()[11].normal, 14), "P11.15");

    // The other look-ups, with the positions the engine keeps.
    const std::map<int, int> known = {{401, 111}, {511, 174}, {527, 190}, {327, 108}, {1110, 314}};
    for (const auto& [reg, seq] : known)
        EXPECT_EQ(SeqOfRegister(reg), seq) << reg;
    for (int reg : {101, 102, 327, 401, 511, 527, 817, 818, 819, 940, 941, 942, 943, 944, 945, 946, 947, 948, 949,
                    950, 1006, 1007, 1110, 1201, 1307}) {
        const int seq = SeqOfRegister(reg);
        ASSERT_GE(seq, 0) << "register " << reg << " is missing";
        EXPECT_EQ(RegisterOf(Code(gathered[seq].first, gathered[seq].second)), reg);
    }
}

TEST(V107Catalogue, MenuTables)
{
    ASSERT_TRUE(Shape(kMenuN, 24));
    ASSERT_TRUE(Shape(kMenuH, 24));
    const std::set<int> filled = {PCOL_CODE, PCOL_NAME, PCOL_CODE_EN, PCOL_NAME_EN};
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < PCOL_COUNT; ++c) {
            if (!filled.count(c)) {
                EXPECT_EQ(Cell(kMenuN, r, c), "") << "row " << r << " column " << c;
            }
        }
        EXPECT_FALSE(Cell(kMenuN, r, PCOL_NAME).empty()) << r;
        EXPECT_FALSE(Cell(kMenuN, r, PCOL_NAME_EN).empty()) << r;
        const std::string code = r < 22 ? crt::format("P%02d", r).toStdString() : "";
        EXPECT_EQ(Cell(kMenuN, r, PCOL_CODE), code) << r;
        EXPECT_EQ(Cell(kMenuN, r, PCOL_CODE_EN), code) << r;
    }
    EXPECT_EQ(Cell(kMenuN, 0, PCOL_NAME), "菜单0：快捷菜单");
    EXPECT_EQ(Cell(kMenuN, 18, PCOL_NAME_EN), "Group 18:Brake logic control");
    EXPECT_EQ(Cell(kMenuN, 22, PCOL_NAME), "示波器");
    EXPECT_EQ(Cell(kMenuN, 22, PCOL_NAME_EN), "Scope");
    EXPECT_EQ(Cell(kMenuN, 23, PCOL_NAME), "控制台");
    EXPECT_EQ(Cell(kMenuN, 23, PCOL_NAME_EN), "Control Panel");
}
