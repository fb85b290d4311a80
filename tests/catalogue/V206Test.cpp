// Invariants of the V2.06 catalogue tables (both speed sets, alternative and
// menu tables, row counts) and their relation to V2.09, from which V2.06 is
// derived: three rows fewer and a known number of changed cells per table.
// The checks catch a faulty conversion (a lost, shifted or stray cell, a wrong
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

// The parameter numbers of each group, in order.
std::vector<int> GroupNumbers(int group)
{
    switch (group) {
    case 0: return Numbers(1, 24);
    case 1: return Numbers(1, 30, {8});
    case 2: return Numbers(1, 34, {3});
    case 3: return Numbers(1, 30, {18, 29});
    case 4: return Numbers(1, 54);
    case 5: return Numbers(1, 32);
    case 6: return Numbers(1, 12);
    case 7: return Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 23});
    case 8: return Numbers(1, 23);
    case 9: return Numbers(1, 50, {25, 26, 36, 37, 39});
    case 10: return Numbers(1, 25);
    case 11: return Numbers(1, 16);
    case 12: return Numbers(1, 19);
    case 13: return Numbers(1, 26, {4, 12, 14, 15, 16, 24, 25});
    case 14: return Numbers(1, 22);
    case 15: return Numbers(1, 34, {8, 31, 32, 33});
    case 16: return Numbers(1, 22);
    case 17: return Numbers(1, 46);
    default: return Numbers(1, 8);
    }
}

const FullCatalogueVersion& Version(const char* userVersion)
{
    const FullCatalogueVersion* v = FindFullCatalogue(userVersion);
    EXPECT_NE(v, nullptr) << userVersion;
    static const FullCatalogueVersion none{};
    return v ? *v : none;
}

const FullCatalogueVersion& V206() { return Version("V2.06"); }
const FullCatalogueVersion& V209() { return Version("V2.09"); }

const FullCatalogueSet& SetOf(const FullCatalogueVersion& v, bool normal) { return normal ? v.normal : v.high; }

ConstTable Table(bool normal, int kind) { return TableOf(SetOf(V206(), normal), kind); }
ConstTable Base(bool normal, int kind) { return TableOf(SetOf(V209(), normal), kind); }

std::string SetName(bool normal) { return normal ? "normal" : "high"; }

// The columns in which the rows of two tables of the same codes differ, by code.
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

TEST(V206, RegistryRowCountsAndShapes)
{
    const FullCatalogueVersion& v = V206();
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.namePart, "V206");
    EXPECT_EQ(std::accumulate(kRowCounts, kRowCounts + 19, 0), 502);
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(v.rowCounts[g], kRowCounts[g]) << "P" << g;
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        const FullCatalogueSet& set = SetOf(v, normal);
        EXPECT_TRUE(set.menu.exists() && set.menu.rows == 24 && set.menu.columns == PCOL_COUNT);
        for (int kind = 0; kind < kParamKinds; ++kind)
            EXPECT_TRUE(Shape(TableOf(set, kind), v.rowCounts[GroupOfKind(kind)])) << KindName(kind);
    }
    // The user version is matched as a whole text.
    for (const char* other : {"V2.06 ", "v2.06", "V2.6", " V2.06", "V206"})
        EXPECT_EQ(FindFullCatalogue(other), nullptr) << "'" << other << "'";
}

TEST(V206, CodesIndexAndSequence)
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
            EXPECT_TRUE(IndexAndSeq(t, kFirstSeq[g]));  // alternative rows repeat their base row's numbers
            EXPECT_TRUE(SameKeys(Table(true, kind), t));
            EXPECT_TRUE(SameKeys(Table(normal, g), t));
        }
    }
    // Where the removed rows stood, the sequence runs on without a gap.
    const ConstTable p04 = Table(true, 4), p05 = Table(true, 5), p10 = Table(true, 10), p11 = Table(true, 11);
    EXPECT_EQ(Code(p04, p04.rows - 1), "P04.54");
    EXPECT_EQ(Cell(p04, p04.rows - 1, PCOL_SEQ), "167");
    EXPECT_EQ(Cell(p05, 0, PCOL_SEQ), "168");
    EXPECT_EQ(Code(p10, p10.rows - 1), "P10.25");
    EXPECT_EQ(Cell(p10, p10.rows - 1, PCOL_SEQ), "319");
    EXPECT_EQ(Cell(p11, 0, PCOL_SEQ), "320");
    EXPECT_EQ(Cell(Table(false, 18), 7, PCOL_SEQ), "501");
}

TEST(V206, ColumnRules)
{
    // Option lists that do not match their limits and range texts, as stored.
    const std::set<CellDiff> listExceptionsN = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                                {"P02.33", PCOL_DESCRIPTION_EN}, {"P10.18", PCOL_DESCRIPTION_EN}};
    std::set<CellDiff> listExceptionsH = listExceptionsN;
    listExceptionsH.insert({{"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN}});

    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (int kind = 0; kind < kParamKinds; ++kind) {
            SCOPED_TRACE(KindName(kind));
            const ConstTable t = Table(normal, kind);
            const int g = GroupOfKind(kind);
            if (!normal && kind == kKindP09Alt) {
                // The one stray shortcut cell of the catalogue: two blanks on P09.30.
                const ::testing::AssertionResult r = FixedColumns(t);
                EXPECT_FALSE(r);
                EXPECT_NE(std::string(r.message()).find("1 problem(s)"), std::string::npos) << r.message();
                EXPECT_EQ(Cell(t, RowOf(t, "P09.30"), PCOL_SHORTCUT), "  ");
            } else {
                EXPECT_TRUE(FixedColumns(t, g == 0));
            }
            EXPECT_TRUE(Vocabularies(t, FullVocabulary(), {{"P18.01", "StopOnly"}}));
            EXPECT_TRUE(Limits(t));
            EXPECT_TRUE(RequiredCells(t));
            EXPECT_TRUE(ListsEndWithSemicolon(t));
            std::set<CellDiff> exceptions;
            for (const CellDiff& e : normal ? listExceptionsN : listExceptionsH)
                if (crt::atoi(e.code.c_str() + 1) == g && !(kind == kKindP09Alt && e.code.rfind("P09.3", 0) == 0))
                    exceptions.insert(e);
            EXPECT_TRUE(OptionListsAgree(t, exceptions));
        }
        EXPECT_EQ(Cell(Table(normal, 18), 0, PCOL_CHANGE_MODE), "StopOnly");
    }
}

// Default texts: the default itself, the default and a blank, the measured-value
// text on "Actual" rows or the drive-model text on the model rows; a few others.
TEST(V206, DefaultTexts)
{
    const std::set<std::string> byModel = {"P00.13", "P00.14", "P00.21", "P00.22", "P03.17", "P06.08", "P07.03",
                                           "P10.10", "P10.13", "P12.03", "P13.06", "P13.07", "P13.18", "P13.19"};
    for (bool normal : {true, false}) {
        std::map<std::string, std::string> others;
        if (normal)
            others = {{"P08Alt/P08.12", " "}};
        else
            others = {{"P07/P07.15", "1"}, {"P08/P08.10", "1"}, {"P08Alt/P08.10", "1"}};
        std::set<std::string> modelRowsSeen;
        for (int kind = 0; kind < kParamKinds; ++kind) {
            const ConstTable t = Table(normal, kind);
            for (int r = 0; r < t.rows; ++r) {
                const std::string code = Code(t, r), text = Cell(t, r, PCOL_DEFAULT_TEXT);
                const std::string def = Cell(t, r, PCOL_DEFAULT), where = KindName(kind) + "/" + code;
                if (text == kByModelText) {
                    EXPECT_TRUE(byModel.count(code)) << SetName(normal) << " " << where;
                    modelRowsSeen.insert(code);
                } else if (text == kMeasuredText) {
                    EXPECT_EQ(Cell(t, r, PCOL_CHANGE_MODE), "Actual") << SetName(normal) << " " << where;
                } else if (text != def && text != def + " ") {
                    EXPECT_TRUE(others.count(where) && others[where] == text)
                        << SetName(normal) << " " << where << ": '" << text << "' for '" << def << "'";
                    others.erase(where);
                }
            }
        }
        EXPECT_EQ(modelRowsSeen, byModel) << SetName(normal);
        EXPECT_TRUE(others.empty()) << SetName(normal) << ": " << others.size() << " listed default text(s) not found";
    }
}

TEST(V206, ReadAndWriteRuns)
{
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (int g = 0; g < 19; ++g) {
            SCOPED_TRACE("P" + std::to_string(g));
            const ConstTable t = Table(normal, g), base = Base(normal, g);
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            if (normal && g == 3)
                w.actualInRun = {"P03.17"};
            EXPECT_TRUE(WriteRuns(t, w));
            if (g == 4) {
                EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P04.01", 54}}));
                EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P04.01", 52}}));
            } else if (g == 10) {
                EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P10.01", 25}}));
                EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK),
                          (std::vector<BlockRun>{{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 4}}));
            } else {
                EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), Runs(base, PCOL_READ_BLOCK));
                EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), Runs(base, PCOL_WRITE_BLOCK));
            }
        }
        const FullCatalogueSet& set = SetOf(V206(), normal);
        EXPECT_EQ(Blocks(set, PCOL_READ_BLOCK), (BlockTotals{34, 502}));
        EXPECT_EQ(Blocks(set, PCOL_WRITE_BLOCK), (BlockTotals{43, 380}));
        // P08Alt and P15Alt keep their group's runs; P09Alt spans the group in
        // one read and one write run across the absent codes.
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
}

// The counts of cells in which V2.06 differs from V2.09, per table and in all.
TEST(V206, DifferencesAgainstV209)
{
    struct Expected { int normal; int high; };
    const Expected perKind[kParamKinds] = {
        {12, 12}, {12, 37}, {20, 19}, {9, 9},   {1, 1}, {7, 7}, {0, 0},   {2, 2},   {12, 12}, {36, 21}, {5, 4},
        {6, 0},   {5, 5},   {15, 15}, {0, 0},   {2, 2}, {0, 0}, {36, 36}, {0, 0},   {12, 12}, {0, 0},   {3, 2}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        size_t cells = 0, rows = 0;
        for (int kind = 0; kind < kParamKinds; ++kind) {
            const ConstTable t = Table(normal, kind), base = Base(normal, kind);
            const std::vector<CellDiff> diffs = DifferencesByCode(base, t);
            EXPECT_EQ(static_cast<int>(diffs.size()), normal ? perKind[kind].normal : perKind[kind].high)
                << KindName(kind) << ": " << ::testing::PrintToString(diffs);
            cells += diffs.size();
            rows += RowsOf(diffs).size();
            // Only P04.55, P10.26 and P10.27 are gone; the codes keep their order.
            std::set<std::string> missing;
            if (kind == 4)
                missing = {"P04.55"};
            if (kind == 10)
                missing = {"P10.26", "P10.27"};
            EXPECT_EQ(MissingCodes(base, t), missing) << KindName(kind);
            for (int r = 0; r < t.rows; ++r)
                EXPECT_EQ(Code(t, r), Code(base, r)) << KindName(kind);
        }
        EXPECT_EQ(cells, normal ? 195u : 196u);
        EXPECT_EQ(rows, normal ? 58u : 61u);
        // The menu tables are those of V2.09 cell for cell.
        const ConstTable menu = SetOf(V206(), normal).menu, baseMenu = SetOf(V209(), normal).menu;
        EXPECT_TRUE(Differences(baseMenu, menu).empty());
        EXPECT_EQ(Cell(menu, 22, PCOL_CODE), normal ? "P22" : "");
        EXPECT_EQ(Cell(menu, 23, PCOL_NAME_EN), "Control Panel");
    }
}

// Where the two speed sets of V2.06 differ from each other.
TEST(V206, SpeedSetTwins)
{
    auto twinDiffs = [](int kind) { return DiffColumns(Table(true, kind), Table(false, kind)); };
    using Cols = std::map<std::string, std::set<int>>;
    EXPECT_EQ(twinDiffs(2), Cols{});
    EXPECT_EQ(twinDiffs(10), Cols{});
    EXPECT_EQ(twinDiffs(kKindP15Alt), Cols{});
    EXPECT_EQ(twinDiffs(9), (Cols{{"P09.30", {PCOL_DESCRIPTION_EN}}, {"P09.31", {PCOL_DESCRIPTION_EN}}}));
    EXPECT_EQ(twinDiffs(11), (Cols{{"P11.11", {PCOL_UNIT, PCOL_DEFAULT}}}));
    EXPECT_EQ(twinDiffs(12), (Cols{{"P12.08", {PCOL_RANGE}}}));
    Cols p13 = {{"P13.08", kFormColumns}, {"P13.20", kFormColumns}, {"P13.22", {PCOL_DESCRIPTION_EN}}};
    EXPECT_EQ(twinDiffs(13), p13);
    // P04 and P05 differ between the sets exactly as in V2.09.
    for (int g : {4, 5}) {
        Cols base = DiffColumns(Base(true, g), Base(false, g));
        base.erase("P04.55");
        EXPECT_EQ(twinDiffs(g), base) << "P" << g;
    }
    // The high-speed FDT rows P01.27 to P01.29 stay in normal-speed form.
    const ConstTable n = Table(true, 1), h = Table(false, 1);
    for (const char* code : {"P01.27", "P01.28", "P01.29"})
        for (int c = 0; c < PCOL_COUNT; ++c)
            EXPECT_EQ(Cell(n, RowOf(n, code), c), Cell(h, RowOf(h, code), c)) << code << " column " << c;
    // Every other 0.01 Hz row of the normal set takes 0.1 Hz in the high-speed set.
    const std::set<std::string> keepUnit = {"P01.27", "P01.28", "P01.29", "P07.18", "P15.25"};
    for (int g = 0; g < 19; ++g) {
        const ConstTable tn = Table(true, g), th = Table(false, g);
        for (int r = 0; r < tn.rows; ++r) {
            const std::string code = Code(tn, r), un = Cell(tn, r, PCOL_UNIT), uh = Cell(th, r, PCOL_UNIT);
            if (un != "0.01Hz") {
                EXPECT_EQ(uh, un) << code;
            } else {
                EXPECT_EQ(uh, keepUnit.count(code) ? "0.01Hz" : "0.1Hz") << code;
            }
        }
    }
}

TEST(V206, AlternativeTables)
{
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        // P15Alt differs from P15 only in the sleep threshold, a percentage.
        const ConstTable p15 = Table(normal, 15), p15Alt = Table(normal, kKindP15Alt);
        EXPECT_EQ(DiffColumns(p15, p15Alt), (std::map<std::string, std::set<int>>{{"P15.25", kFormColumns}}));
        const int r25 = RowOf(p15Alt, "P15.25");
        EXPECT_EQ(Cell(p15Alt, r25, PCOL_UNIT), "0.1%");
        EXPECT_EQ(Cell(p15Alt, r25, PCOL_MAX), "100.0");
        EXPECT_EQ(Cell(p15, r25, PCOL_UNIT), "0.01Hz");
        EXPECT_EQ(Cell(p15, r25, PCOL_MAX), "300.0");
        EXPECT_EQ(Cell(p15, r25 - 1, PCOL_DEFAULT), "5.11");  // P15.24 selects P05.11 by default
        // P08Alt differs from P08 as in V2.09.
        EXPECT_EQ(DiffColumns(Table(normal, 8), Table(normal, kKindP08Alt)),
                  DiffColumns(Base(normal, 8), Base(normal, kKindP08Alt)));
        // P09Alt: the eleven selectors become parameter addresses; the block
        // cells of P09.01, P09.27, P09.38, P09.40 and P09.43 differ.
        std::map<std::string, std::set<int>> p09;
        for (int n : {2, 3, 4, 5, 6, 7, 8, 10, 11, 30, 31})
            p09[MakeCode(9, n)] = kFormColumns;
        p09["P09.01"] = {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK};
        p09["P09.27"] = {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK};
        p09["P09.38"] = {PCOL_READ_BLOCK};
        p09["P09.40"] = {PCOL_READ_BLOCK};
        p09["P09.43"] = {PCOL_WRITE_BLOCK};
        if (!normal)
            p09["P09.30"].insert(PCOL_SHORTCUT);
        EXPECT_EQ(DiffColumns(Table(normal, 9), Table(normal, kKindP09Alt)), p09);
        // Every address form names a parameter of the catalogue.
        for (int kind : {kKindP08Alt, kKindP09Alt}) {
            const ConstTable alt = Table(normal, kind);
            for (int r = 0; r < alt.rows; ++r) {
                if (Cell(alt, r, PCOL_UNIT) != "0.01" || Cell(alt, r, PCOL_MAX) != "18.08")
                    continue;
                const std::string address = Cell(alt, r, PCOL_DEFAULT);
                const size_t dot = address.find('.');
                ASSERT_NE(dot, std::string::npos) << Code(alt, r);
                EXPECT_EQ(address, Cell(alt, r, PCOL_DEFAULT_TEXT)) << Code(alt, r);
                const std::string named = MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + dot + 1));
                EXPECT_GE(SeqOfRegister(SetOf(V206(), normal), RegisterOf(named)), 0)
                    << Code(alt, r) << " names " << named;
            }
        }
    }
}

// Rows that the engine reaches by place or by register.
TEST(V206, FixedPlacesAndLookUps)
{
    struct Place { int group; int row; const char* code; };
    const Place modelRows[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                               {3, 16, "P03.17"}, {6, 7, "P06.08"},  {10, 9, "P10.10"},  {10, 12, "P10.13"},
                               {12, 2, "P12.03"}, {13, 4, "P13.06"}, {13, 5, "P13.07"},  {13, 12, "P13.18"},
                               {13, 13, "P13.19"}};
    const Place selectorRows[] = {{8, 0, "P08.01"},  {8, 2, "P08.03"},  {8, 7, "P08.08"},  {8, 12, "P08.13"},
                                  {8, 13, "P08.14"}, {9, 0, "P09.01"},  {9, 8, "P09.09"},  {9, 10, "P09.11"},
                                  {9, 26, "P09.29"}, {9, 27, "P09.30"}, {9, 28, "P09.31"}, {10, 5, "P10.06"},
                                  {15, 22, "P15.24"}, {15, 23, "P15.25"}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (const Place& p : modelRows) {
            const ConstTable t = Table(normal, p.group), base = Base(normal, p.group);
            ASSERT_EQ(Code(t, p.row), p.code);
            // The drive-model rows keep their V2.09 cells.
            for (int c = 0; c < PCOL_COUNT; ++c) {
                if (c != PCOL_SEQ) {
                    EXPECT_EQ(Cell(t, p.row, c), Cell(base, p.row, c)) << p.code << " column " << c;
                }
            }
        }
        for (const Place& p : selectorRows)
            EXPECT_EQ(Code(Table(normal, p.group), p.row), p.code);
        // The shortcuts mirror the same parameters as in V2.09.
        const ConstTable p00 = Table(normal, 0);
        for (int r = 0; r < p00.rows; ++r) {
            std::string mirrored;
            EXPECT_TRUE(ParseShortcut(Cell(p00, r, PCOL_SHORTCUT), Code(p00, r), &mirrored)) << Code(p00, r);
            EXPECT_GE(SeqOfRegister(SetOf(V206(), normal), RegisterOf(mirrored)), 0) << Code(p00, r);
        }
        // The registers the engine looks up after loading all exist.
        const FullCatalogueSet& set = SetOf(V206(), normal);
        for (int reg : {401, 511, 1116, 947, 948, 817, 818, 819, 940, 941, 942, 943, 944, 945, 946, 949, 950, 1201,
                        1006, 101, 1007, 527, 510, 102, 1307, 327})
            EXPECT_GE(SeqOfRegister(set, reg), 0) << reg;
        EXPECT_EQ(SeqOfRegister(set, 1006), 300);
        EXPECT_EQ(SeqOfRegister(set, 1116), 335);
        EXPECT_EQ(SeqOfRegister(set, 1201), 336);
        EXPECT_EQ(SeqOfRegister(set, 1307), 360);
        for (int gone : {455, 1026, 1027})
            EXPECT_EQ(SeqOfRegister(set, gone), -1) << gone;
    }
}

// What V2.06's changed rows offer the user, in both sets and languages.
TEST(V206, ChangedChoicesAndLimits)
{
    struct Choice { int group; const char* code; int options; };  // options -1: a bare range, no list
    const Choice choices[] = {{0, "P00.20", 2}, {2, "P02.01", 2}, {12, "P12.10", 2}, {13, "P13.01", 2},
                              {9, "P09.02", 17}, {9, "P09.08", 17}, {0, "P00.01", -1}, {1, "P01.30", -1},
                              {5, "P05.02", -1}, {7, "P07.14", -1}, {15, "P15.27", -1}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(SetName(normal));
        for (const Choice& ch : choices) {
            const ConstTable t = Table(normal, ch.group);
            const int r = RowOf(t, ch.code);
            ASSERT_GE(r, 0) << ch.code;
            for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
                const std::string text = Cell(t, r, c);
                if (ch.options < 0) {
                    EXPECT_EQ(text.find(';'), std::string::npos) << ch.code << ": '" << text << "'";
                } else {
                    EXPECT_EQ(static_cast<int>(OptionNumbers(text).size()), ch.options) << ch.code << " column " << c;
                }
            }
        }
        // P15.23 and P15.27 are plain numbers in P15Alt too.
        const ConstTable alt = Table(normal, kKindP15Alt);
        for (const char* code : {"P15.23", "P15.27"})
            for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN})
                EXPECT_EQ(Cell(alt, RowOf(alt, code), c), "0~1") << code;
        // Narrower limits.
        struct Limit { int group; const char* code; const char* min; const char* max; };
        const Limit limits[] = {{0, "P00.16", "0", "18000"},     {13, "P13.10", "0", "18000"},
                                {13, "P13.22", "0", "18000"},    {5, "P05.13", "0", "1150"},
                                {8, "P08.04", "-100.0", "100.0"}, {8, "P08.09", "-100.0", "100.0"},
                                {17, "P17.13", "-4.000", "4.000"}, {17, "P17.28", "-4.000", "4.000"},
                                {11, "P11.13", "0", "99"},       {2, "P02.28", "0.00", "18.08"}};
        for (const Limit& l : limits) {
            const ConstTable t = Table(normal, l.group);
            const int r = RowOf(t, l.code);
            EXPECT_EQ(Cell(t, r, PCOL_MIN), l.min) << l.code;
            EXPECT_EQ(Cell(t, r, PCOL_MAX), l.max) << l.code;
        }
        // Group P03 writes "起动" throughout.
        const ConstTable p03 = Table(normal, 3);
        for (int r = 0; r < p03.rows; ++r)
            for (int c = 0; c < PCOL_COUNT; ++c)
                EXPECT_EQ(Cell(p03, r, c).find("启动"), std::string::npos) << Code(p03, r) << " column " << c;
    }
}
