// Invariants of the V2.03 catalogue: both speed sets of groups P00 to P18,
// the alternative tables P08Alt, P09Alt and P15Alt, the menu tables and the
// row counts. The checks look for conversion faults in the data files (a
// lost, shifted or re-stepped cell, a wrong run, a difference between the
// speed sets or against a base table too many or too few) without restating
// the tables cell by cell.
#include "CatalogueChecks.h"
#include "CatalogueData.h"
#include "CatalogueTables.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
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
    std::vector<int> numbers;  // parameter numbers present, in order
    std::vector<BlockRun> readRuns;
    std::vector<BlockRun> writeRuns;
    // How many rows / cells differ in the normal-speed set (description,
    // default text) and between the two sets.
    int descriptionRows;
    int defaultTextRows;
    int highSpeedCells;
    std::set<int> enumerated;  // unit "1" with an option list
    std::set<int> actual;      // "Actual" rows of the normal-speed set
    std::map<int, std::string> scaleRefs;  // scale references other than "0"
};

const int kRowCounts[19] = {24, 26, 33, 28, 54, 32, 12, 14, 23, 45, 25, 16, 18, 19, 22, 30, 22, 36, 8};

int FirstSeq(int group) { return std::accumulate(kRowCounts, kRowCounts + group, 0); }

std::set<int> Range(int first, int last, std::set<int> missing = {})
{
    std::set<int> out;
    for (int n : Numbers(first, last, missing))
        out.insert(n);
    return out;
}

std::set<int> Join(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {0, CATCHECK_TABLE(g_strCatV203N_P00), CATCHECK_TABLE(g_strCatV203H_P00), Numbers(1, 24),
         {{"P00.01", 24}}, {{"P00.01", 24}}, 13, 4, 26, {2, 3, 4, 5, 11, 12, 17, 20, 23, 24}, {},
         {{6, "1"}, {8, "1.1"}, {13, "2"}, {14, "3"}}},
        {1, CATCHECK_TABLE(g_strCatV203N_P01), CATCHECK_TABLE(g_strCatV203H_P01), Numbers(1, 27, {8}),
         {{"P01.01", 7}, {"P01.09", 19}}, {{"P01.01", 7}, {"P01.11", 3}}, 25, 24, 84,
         {1, 11, 15, 16, 17, 18, 22, 23, 24, 25, 26}, Join({9, 10}, Range(14, 27)),
         {{3, "1.1"}, {5, "1.1"}, {6, "1.1"}, {9, "1"}, {10, "1"}, {12, "1.1"}, {13, "1.1"}, {14, "1"}, {20, "1"},
          {21, "1"}, {27, "1"}}},
        {2, CATCHECK_TABLE(g_strCatV203N_P02), CATCHECK_TABLE(g_strCatV203H_P02), Numbers(1, 34, {3}),
         {{"P02.01", 2}, {"P02.04", 31}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 2}}, 17, 8, 0,
         Join({1, 2, 21, 25, 29, 30, 31, 33, 34}, Range(14, 18)), Join({32}, Range(14, 20)), {}},
        {3, CATCHECK_TABLE(g_strCatV203N_P03), CATCHECK_TABLE(g_strCatV203H_P03), Numbers(1, 30, {18, 29}),
         {{"P03.01", 17}, {"P03.19", 10}, {"P03.30", 1}}, {{"P03.01", 17}, {"P03.28", 1}}, 18, 2, 18,
         Join({1, 3, 5, 10, 15, 28, 30}, Range(19, 26)), Join({17, 30}, Range(19, 27)), {{11, "1.1"}, {17, "2.1"}}},
        {4, CATCHECK_TABLE(g_strCatV203N_P04), CATCHECK_TABLE(g_strCatV203H_P04), Numbers(1, 54),
         {{"P04.01", 54}}, {{"P04.01", 52}}, 38, 2, 96,
         {17, 18, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 52, 53, 54}, {53, 54},
         {{1, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}, {7, "1"}, {8, "1"}, {9, "1"}, {10, "1"},
          {11, "1"}, {12, "1"}, {13, "1"}, {14, "1"}, {15, "1"}, {16, "1"}}},
        {5, CATCHECK_TABLE(g_strCatV203N_P05), CATCHECK_TABLE(g_strCatV203H_P05), Numbers(1, 32),
         {{"P05.01", 32}}, {{"P05.01", 7}, {"P05.09", 1}, {"P05.22", 2}}, 20, 22, 10,
         {3, 4, 5, 6, 7, 23, 27, 28}, Join(Join({8}, Range(10, 21)), Range(24, 32)),
         {{11, "1"}, {12, "2"}, {13, "2.2"}, {14, "3.1"}, {15, "3.2"}, {16, "3.1"}}},
        {6, CATCHECK_TABLE(g_strCatV203N_P06), CATCHECK_TABLE(g_strCatV203H_P06), Numbers(1, 12),
         {{"P06.01", 12}}, {{"P06.01", 12}}, 4, 1, 17, {1, 10, 11, 12}, {}, {}},
        {7, CATCHECK_TABLE(g_strCatV203N_P07), CATCHECK_TABLE(g_strCatV203H_P07),
         Numbers(1, 24, {4, 5, 6, 7, 8, 9, 10, 11, 14, 23}),
         {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 8}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 7}},
         5, 3, 1, {1, 2, 19, 24}, {22, 24}, {{18, "1.2"}}},
        {8, CATCHECK_TABLE(g_strCatV203N_P08), CATCHECK_TABLE(g_strCatV203H_P08), Numbers(1, 23),
         {{"P08.01", 23}}, {{"P08.01", 15}, {"P08.20", 4}}, 9, 4, 1, {1, 2, 3, 6, 8, 11, 13, 14, 16}, Range(16, 19),
         {}},
        {9, CATCHECK_TABLE(g_strCatV203N_P09), CATCHECK_TABLE(g_strCatV203H_P09),
         Numbers(1, 50, {25, 26, 36, 37, 39}), {{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}},
         {{"P09.01", 24}, {"P09.27", 9}}, 43, 12, 2, Range(1, 50, {25, 26, 27, 34, 36, 37, 38, 39}),
         Join({38}, Range(40, 50)), {}},
        {10, CATCHECK_TABLE(g_strCatV203N_P10), CATCHECK_TABLE(g_strCatV203H_P10), Numbers(1, 25),
         {{"P10.01", 25}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 4}}, 18, 5, 0,
         Join({1, 3, 4, 7, 8, 9, 11, 12}, Range(16, 24)), {13, 14, 16, 17, 20, 21}, {}},
        {11, CATCHECK_TABLE(g_strCatV203N_P11), CATCHECK_TABLE(g_strCatV203H_P11), Numbers(1, 16),
         {{"P11.01", 16}}, {}, 0, 16, 2, {}, Range(1, 16), {{11, "1"}, {12, "3.1"}, {13, "2.2"}}},
        {12, CATCHECK_TABLE(g_strCatV203N_P12), CATCHECK_TABLE(g_strCatV203H_P12), Numbers(1, 19, {9}),
         {{"P12.01", 8}, {"P12.10", 10}}, {{"P12.02", 7}, {"P12.10", 6}, {"P12.19", 1}}, 13, 5, 0,
         Join({1, 2, 4, 10, 11}, Range(13, 19)), {1, 16, 17, 18}, {{3, "2.1"}, {12, "3"}}},
        {13, CATCHECK_TABLE(g_strCatV203N_P13), CATCHECK_TABLE(g_strCatV203H_P13),
         Numbers(1, 26, {4, 12, 14, 15, 16, 24, 25}),
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}, 8, 4, 19, {1, 2, 3, 9, 21}, {},
         {{6, "2"}, {7, "3"}, {18, "2"}, {19, "3"}}},
        {14, CATCHECK_TABLE(g_strCatV203N_P14), CATCHECK_TABLE(g_strCatV203H_P14), Numbers(1, 22),
         {{"P14.01", 22}}, {{"P14.01", 10}, {"P14.12", 1}, {"P14.14", 2}, {"P14.18", 5}}, 16, 4, 16,
         {1, 9, 13, 16, 17, 18, 19}, {11, 13, 16, 17}, {{2, "1.1"}, {3, "1.1"}}},
        {15, CATCHECK_TABLE(g_strCatV203N_P15), CATCHECK_TABLE(g_strCatV203H_P15), Numbers(1, 34, {8, 31, 32, 33}),
         {{"P15.01", 7}, {"P15.09", 22}, {"P15.34", 1}}, {{"P15.01", 7}, {"P15.09", 9}, {"P15.23", 8}}, 16, 6, 1,
         {4, 5, 7, 16, 17}, Join({34}, Range(18, 22)), {}},
        {16, CATCHECK_TABLE(g_strCatV203N_P16), CATCHECK_TABLE(g_strCatV203H_P16), Numbers(1, 22),
         {{"P16.01", 22}}, {{"P16.01", 19}}, 18, 3, 0, {2, 4, 5, 9, 11, 12, 15, 16, 17, 20, 21}, {20, 21, 22}, {}},
        {17, CATCHECK_TABLE(g_strCatV203N_P17), CATCHECK_TABLE(g_strCatV203H_P17), Numbers(1, 36),
         {{"P17.01", 36}}, {{"P17.01", 31}}, 27, 5, 0, {4, 9, 15, 22, 29, 32, 33}, Range(32, 36), {}},
        {18, CATCHECK_TABLE(g_strCatV203N_P18), CATCHECK_TABLE(g_strCatV203H_P18), Numbers(1, 8),
         {{"P18.01", 8}}, {{"P18.01", 7}}, 2, 1, 18, {1, 8}, {8}, {}},
    };
    return groups;
}

struct Alt
{
    int group;
    ConstTable normal;
    ConstTable high;
    int normalCells;  // cells replaced against the base table of the same set
    int highCells;
};

const std::vector<Alt>& Alts()
{
    static const std::vector<Alt> alts = {
        {8, CATCHECK_TABLE(g_strCatV203N_P08Alt), CATCHECK_TABLE(g_strCatV203H_P08Alt), 33, 32},
        {9, CATCHECK_TABLE(g_strCatV203N_P09Alt), CATCHECK_TABLE(g_strCatV203H_P09Alt), 106, 106},
        {15, CATCHECK_TABLE(g_strCatV203N_P15Alt), CATCHECK_TABLE(g_strCatV203H_P15Alt), 9, 9},
    };
    return alts;
}

const ConstTable kMenuN = CATCHECK_TABLE(g_strCatV203N_Menu);
const ConstTable kMenuH = CATCHECK_TABLE(g_strCatV203H_Menu);

const char* const kColumnNames[PCOL_COUNT] = {
    "PCOL_CODE", "PCOL_NAME", "PCOL_INDEX", "PCOL_UNIT", "PCOL_DEFAULT_TEXT", "PCOL_DEFAULT", "PCOL_MIN",
    "PCOL_MAX", "PCOL_RANGE", "PCOL_READ_BLOCK", "PCOL_WRITE_BLOCK", "PCOL_SPARE11", "PCOL_CHANGE_MODE",
    "PCOL_SCALE_REF", "PCOL_SPARE14", "PCOL_SEQ", "PCOL_SHORTCUT", "PCOL_DESCRIPTION", "PCOL_SPARE18",
    "PCOL_CODE_EN", "PCOL_NAME_EN", "PCOL_RANGE_EN", "PCOL_DESCRIPTION_EN"};

enum class Kind { Normal, High, Alt };

// Default texts that are not the default.
DefaultTexts DefaultTextExceptions(int group, const ConstTable& t, Kind kind)
{
    DefaultTexts d;
    auto measured = [&](const std::set<int>& numbers) {
        SetDefaultTexts(d, CodeSet(group, {numbers.begin(), numbers.end()}), kMeasuredText);
    };
    auto byModel = [&](const std::set<int>& numbers) {
        SetDefaultTexts(d, CodeSet(group, {numbers.begin(), numbers.end()}), kByModelText);
    };
    switch (group) {
    case 0: byModel({13, 14, 21, 22}); break;
    case 1:
        measured(Join({9, 10}, Range(14, 27)));
        SetDefaultAndBlank(d, t, kind == Kind::High ? CodeSet(1, {4, 7}) : CodeSet(1, {2, 3, 4, 5, 6, 7, 12, 13}));
        break;
    case 2: measured(Join({32}, Range(14, 20))); break;
    case 3:
        byModel({17});
        measured({30});
        break;
    case 4: measured({53, 54}); break;
    case 5: measured(Join(Join({8}, Range(10, 21)), Range(24, 32))); break;
    case 6: byModel({8}); break;
    case 7:
        byModel({3});
        measured({22, 24});
        if (kind == Kind::High)
            d["P07.15"] = "1";
        break;
    case 8:
        measured(Range(16, 19));
        if (kind == Kind::High)
            d["P08.10"] = "1";
        if (kind == Kind::Alt)
            d["P08.12"] = " ";
        break;
    case 9: measured(Join({38}, Range(40, 50))); break;
    case 10:
        byModel({10, 13});
        measured({14, 16, 17});
        break;
    case 11: measured(Range(1, 16)); break;
    case 12:
        byModel({3});
        measured({1, 16, 17, 18});
        break;
    case 13: byModel({6, 7, 18, 19}); break;
    case 14: measured({11, 13, 16, 17}); break;
    case 15: measured(Join({34}, Range(18, 22))); break;
    case 16: measured({20, 21, 22}); break;
    case 17: measured(Range(32, 36)); break;
    case 18: measured({8}); break;
    }
    return d;
}

const FullCatalogueVersion& V203()
{
    const FullCatalogueVersion* v = FindFullCatalogue("V2.03");
    EXPECT_NE(v, nullptr);
    static const FullCatalogueVersion none{};
    return v ? *v : none;
}

// The normal-speed row of a code anywhere in the V2.03 catalogue.
std::pair<ConstTable, int> FindRow(const std::string& code, bool high = false)
{
    const int g = crt::atoi(code.c_str() + 1);
    if (code.size() != 6 || code[0] != 'P' || g < 0 || g > 18)
        return {ConstTable{}, -1};
    const Group& group = Groups()[g];
    const ConstTable& t = high ? group.high : group.normal;
    return {t, RowOf(t, code)};
}

// The parameter a two-decimal address "gg.nn" names, as a code "Pgg.nn".
std::string AddressedCode(const std::string& address)
{
    const size_t dot = address.find('.');
    if (!IsDecimal(address) || dot == std::string::npos || address.size() - dot != 3 || address[0] == '-')
        return "<not an address: " + address + ">";
    return MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + dot + 1));
}

// A number of the normal-speed set as the high-speed set writes it: the
// bounds of the maximum frequency become 1500.0, every other number with two
// decimals loses its last (zero) decimal.
std::string ToHighSpeedNumber(const std::string& n)
{
    if (n == "300.00")
        return "1500.0";
    if (n == "-300.00")
        return "-1500.0";
    const size_t dot = n.find('.');
    if (IsDecimal(n) && dot != std::string::npos && n.size() - dot == 3 && n.back() == '0')
        return n.substr(0, n.size() - 1);
    return n;
}

bool HasEdgeBlank(const char* text)
{
    const std::string s = text;
    return !s.empty() && (s.front() == ' ' || s.back() == ' ');
}

} // namespace

TEST(V203Catalogue, RowCountsAndRegistry)
{
    ASSERT_EQ(g_nRowCountV203_rows * g_nRowCountV203_columns, 19);
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(g_nRowCountV203[g], kRowCounts[g]) << "P" << g;
    EXPECT_EQ(std::accumulate(g_nRowCountV203, g_nRowCountV203 + 19, 0), 487);

    const FullCatalogueVersion& v = V203();
    ASSERT_NE(v.userVersion, nullptr);
    EXPECT_STREQ(v.namePart, "V203");
    EXPECT_EQ(v.rowCounts, g_nRowCountV203);
    EXPECT_EQ(v.normal.menu.cells, kMenuN.cells);
    EXPECT_EQ(v.high.menu.cells, kMenuH.cells);
    for (const Group& g : Groups()) {
        EXPECT_EQ(v.normal.groups[g.group].cells, g.normal.cells) << "P" << g.group;
        EXPECT_EQ(v.high.groups[g.group].cells, g.high.cells) << "P" << g.group;
    }
    EXPECT_EQ(v.normal.p08Alt.cells, Alts()[0].normal.cells);
    EXPECT_EQ(v.high.p08Alt.cells, Alts()[0].high.cells);
    EXPECT_EQ(v.normal.p09Alt.cells, Alts()[1].normal.cells);
    EXPECT_EQ(v.high.p09Alt.cells, Alts()[1].high.cells);
    EXPECT_EQ(v.normal.p15Alt.cells, Alts()[2].normal.cells);
    EXPECT_EQ(v.high.p15Alt.cells, Alts()[2].high.cells);
}

TEST(V203Catalogue, CodesIndexAndSequence)
{
    int seq = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        EXPECT_EQ(FirstSeq(g.group), seq);
        for (const ConstTable& t : {g.normal, g.high}) {
            ASSERT_TRUE(Shape(t, kRowCounts[g.group]));
            EXPECT_TRUE(catcheck::Codes(t, g.group, g.numbers));
            EXPECT_TRUE(IndexAndSeq(t, FirstSeq(g.group)));
        }
        EXPECT_TRUE(SameKeys(g.normal, g.high));
        seq += kRowCounts[g.group];
    }
    EXPECT_EQ(seq, 487);
    EXPECT_EQ(Cell(Groups()[18].normal, 7, PCOL_SEQ), "486");
    for (const Alt& a : Alts()) {
        SCOPED_TRACE("P" + std::to_string(a.group) + "Alt");
        for (const ConstTable& t : {a.normal, a.high}) {
            ASSERT_TRUE(Shape(t, kRowCounts[a.group]));
            EXPECT_TRUE(SameKeys(Groups()[a.group].normal, t));
        }
    }
}

TEST(V203Catalogue, ColumnRules)
{
    const std::map<std::string, std::string> stopOnlyWithoutBlank = {{"P18.01", "StopOnly"}};
    std::vector<ConstTable> tables;
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            EXPECT_TRUE(FixedColumns(t, g.group == 0));
            tables.push_back(t);
        }
    }
    for (const Alt& a : Alts()) {
        EXPECT_TRUE(FixedColumns(a.normal)) << "P" << a.group << "Alt";
        if (a.group != 9) {
            EXPECT_TRUE(FixedColumns(a.high)) << "P" << a.group << "Alt";
        }
        tables.push_back(a.normal);
        tables.push_back(a.high);
    }
    // The high-speed P09Alt holds two blanks as the shortcut of P09.30 and is
    // otherwise as fixed as every other table.
    const ConstTable& p09AltH = Alts()[1].high;
    for (int r = 0; r < p09AltH.rows; ++r) {
        const std::string code = Code(p09AltH, r);
        EXPECT_EQ(Cell(p09AltH, r, PCOL_SHORTCUT), code == "P09.30" ? "  " : "") << code;
        EXPECT_EQ(Cell(p09AltH, r, PCOL_CODE_EN), code);
        for (int c : {PCOL_SPARE11, PCOL_SPARE14, PCOL_SPARE18})
            EXPECT_EQ(Cell(p09AltH, r, c), "") << code;
    }
    for (const ConstTable& t : tables) {
        SCOPED_TRACE(Code(t, 0));
        EXPECT_TRUE(Vocabularies(t, FullVocabulary(), stopOnlyWithoutBlank));
        EXPECT_TRUE(Limits(t));
        EXPECT_TRUE(RequiredCells(t));
        EXPECT_TRUE(ListsEndWithSemicolon(t));
    }
    // P07.12 is stepped in thousandths and holds the same number in both sets.
    EXPECT_EQ(Cell(Groups()[7].normal, 3, PCOL_CODE), "P07.12");
    EXPECT_EQ(Cell(Groups()[7].normal, 3, PCOL_DEFAULT), "0.020");
    EXPECT_EQ(Cell(Groups()[7].high, 3, PCOL_DEFAULT), "0.020");
}

TEST(V203Catalogue, EnumeratedActualAndScaledRows)
{
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        std::set<int> enumerated, actual;
        std::map<int, std::string> scales;
        const ConstTable& t = g.normal;
        for (int r = 0; r < t.rows; ++r) {
            const int number = crt::atoi(Code(t, r).c_str() + 4);
            if (Cell(t, r, PCOL_UNIT) == "1" && Cell(t, r, PCOL_DESCRIPTION).find(';') != std::string::npos)
                enumerated.insert(number);
            if (Cell(t, r, PCOL_CHANGE_MODE) == "Actual")
                actual.insert(number);
            if (Cell(t, r, PCOL_SCALE_REF) != "0")
                scales[number] = Cell(t, r, PCOL_SCALE_REF);
            // The two sets agree on these columns, but for P03.17's change mode.
            for (int c : {PCOL_SCALE_REF, PCOL_CHANGE_MODE}) {
                if (!(Code(t, r) == "P03.17" && c == PCOL_CHANGE_MODE)) {
                    EXPECT_EQ(Cell(t, r, c), Cell(g.high, r, c)) << Code(t, r);
                }
            }
        }
        EXPECT_EQ(enumerated, g.enumerated);
        EXPECT_EQ(actual, g.actual);
        EXPECT_EQ(scales, g.scaleRefs);
    }
    EXPECT_EQ(Cell(Groups()[3].high, 16, PCOL_CHANGE_MODE), "Stop Only");
}

TEST(V203Catalogue, DescriptionsAndDefaultTexts)
{
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        int descriptions = 0, defaultTexts = 0;
        for (int r = 0; r < g.normal.rows; ++r) {
            if (Cell(g.normal, r, PCOL_DESCRIPTION) != Cell(g.normal, r, PCOL_RANGE) ||
                Cell(g.normal, r, PCOL_DESCRIPTION_EN) != Cell(g.normal, r, PCOL_RANGE_EN))
                ++descriptions;
            if (Cell(g.normal, r, PCOL_DEFAULT_TEXT) != Cell(g.normal, r, PCOL_DEFAULT))
                ++defaultTexts;
        }
        EXPECT_EQ(descriptions, g.descriptionRows);
        EXPECT_EQ(defaultTexts, g.defaultTextRows);
        EXPECT_TRUE(DefaultTextRule(g.normal, DefaultTextExceptions(g.group, g.normal, Kind::Normal)));
        EXPECT_TRUE(DefaultTextRule(g.high, DefaultTextExceptions(g.group, g.high, Kind::High)));
    }
    EXPECT_TRUE(DefaultTextRule(Alts()[0].normal, DefaultTextExceptions(8, Alts()[0].normal, Kind::Alt)));
    EXPECT_TRUE(DefaultTextRule(Alts()[0].high, DefaultTextExceptions(8, Alts()[0].high, Kind::High)));
    for (const Alt& a : {Alts()[1], Alts()[2]})
        for (const ConstTable& t : {a.normal, a.high})
            EXPECT_TRUE(DefaultTextRule(t, DefaultTextExceptions(a.group, t, Kind::Normal)));

    // The sleep and wake-up channel addresses describe themselves with their range text.
    for (const ConstTable& t : {Groups()[15].normal, Groups()[15].high})
        for (const char* code : {"P15.24", "P15.28"}) {
            const int r = RowOf(t, code);
            ASSERT_GE(r, 0);
            EXPECT_EQ(Cell(t, r, PCOL_DESCRIPTION), "P00.00~P18.08") << code;
            EXPECT_EQ(Cell(t, r, PCOL_DESCRIPTION_EN), "P00.00~P18.08") << code;
        }
}

TEST(V203Catalogue, ReadAndWriteRuns)
{
    int readBlocks = 0, writeBlocks = 0, readRegisters = 0;
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        for (const ConstTable& t : {g.normal, g.high}) {
            const bool normal = t.cells == g.normal.cells;
            SCOPED_TRACE(normal ? "normal" : "high");
            EXPECT_TRUE(ReadRuns(t));
            RunRules w;
            if (normal && g.group == 3)
                w.actualInRun = {"P03.17"};  // "Actual" in this set, downloaded with its run
            EXPECT_TRUE(WriteRuns(t, w));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), g.readRuns);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), g.writeRuns);
        }
        readBlocks += static_cast<int>(g.readRuns.size());
        writeBlocks += static_cast<int>(g.writeRuns.size());
        for (const BlockRun& run : g.readRuns)
            readRegisters += run.count;
    }
    // The poll and download lists of the engine hold at most 36 and 43 blocks.
    EXPECT_EQ(readBlocks, 36);
    EXPECT_EQ(writeBlocks, 43);
    EXPECT_EQ(readRegisters, 487);

    // P08Alt and P15Alt keep the runs of their group; P09Alt reads and writes
    // the group each in one run across the absent codes, with a blank write
    // cell on P09.43 in the normal-speed set only.
    for (const Alt& a : Alts()) {
        SCOPED_TRACE("P" + std::to_string(a.group) + "Alt");
        for (const ConstTable& t : {a.normal, a.high}) {
            if (a.group == 9) {
                EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), (std::vector<BlockRun>{{"P09.01", 45}}));
                EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), (std::vector<BlockRun>{{"P09.01", 33}}));
                RunRules acrossGaps;
                acrossGaps.acrossGaps = true;
                EXPECT_TRUE(ReadRuns(t, acrossGaps));
                if (t.cells == a.normal.cells)
                    acrossGaps.blankCells = {"P09.43"};
                EXPECT_TRUE(WriteRuns(t, acrossGaps));
                continue;
            }
            const Group& g = Groups()[a.group];
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), g.readRuns);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), g.writeRuns);
        }
    }
    EXPECT_STREQ(Alts()[1].normal.cell(RowOf(Alts()[1].normal, "P09.43"), PCOL_WRITE_BLOCK), " ");
    EXPECT_STREQ(Alts()[1].high.cell(RowOf(Alts()[1].high, "P09.43"), PCOL_WRITE_BLOCK), "");
}

// An option list numbers its options from PCOL_MIN to PCOL_MAX, one item each,
// in both languages; the listed English lists are the drive's own exceptions.
TEST(V203Catalogue, OptionListsCoverTheRange)
{
    const std::set<std::string> englishExceptions = {"P02.31", "P02.33", "P10.18", "P10.20", "P10.21"};
    const std::set<std::string> highEnglishExceptions = {"P09.30", "P09.31"};  // lack option 8
    int lists = 0, enumerated = 0;
    for (const Group& g : Groups()) {
        enumerated += 2 * static_cast<int>(g.enumerated.size());
        for (const ConstTable& t : {g.normal, g.high}) {
            const bool high = t.cells == g.high.cells;
            for (int r = 0; r < t.rows; ++r) {
                const std::string code = Code(t, r);
                if (Cell(t, r, PCOL_UNIT) != "1" || Cell(t, r, PCOL_DESCRIPTION).find(';') == std::string::npos)
                    continue;
                ++lists;
                std::vector<std::string> expected;
                for (int v = crt::atoi(Cell(t, r, PCOL_MIN).c_str()); v <= crt::atoi(Cell(t, r, PCOL_MAX).c_str()); ++v)
                    expected.push_back(std::to_string(v));
                for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
                    if (c == PCOL_DESCRIPTION_EN &&
                        (englishExceptions.count(code) || (high && highEnglishExceptions.count(code))))
                        continue;
                    std::vector<std::string> numbers;
                    const std::string text = Cell(t, r, c);
                    size_t start = 0;
                    for (size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
                        const std::string item = text.substr(start, end - start);
                        const std::string number = item.substr(0, item.find(':'));
                        const size_t digits = number.find_first_not_of(' ');
                        numbers.push_back(digits == std::string::npos ? "" : number.substr(digits));
                    }
                    EXPECT_EQ(numbers, expected) << code << " " << kColumnNames[c] << (high ? " high" : "");
                }
            }
        }
    }
    EXPECT_EQ(lists, enumerated);
}

// The two speed sets differ in 315 cells: the re-stepped frequency rows and a
// few single texts.
TEST(V203Catalogue, HighSpeedDifferences)
{
    std::map<std::string, int> byColumn;
    int total = 0, restepRows = 0, restepCells = 0;
    auto count = [&](const ConstTable& n, const ConstTable& h) {
        const std::vector<CellDiff> diffs = Differences(n, h);
        for (const CellDiff& d : diffs)
            ++byColumn[kColumnNames[d.column]];
        total += static_cast<int>(diffs.size());
        return static_cast<int>(diffs.size());
    };
    for (const Group& g : Groups()) {
        SCOPED_TRACE("P" + std::to_string(g.group));
        EXPECT_EQ(count(g.normal, g.high), g.highSpeedCells);
        for (int r = 0; r < g.normal.rows; ++r) {
            const std::string code = Code(g.normal, r);
            const std::string unitN = Cell(g.normal, r, PCOL_UNIT), unitH = Cell(g.high, r, PCOL_UNIT);
            // Three rows keep the 0.01 Hz step in the high-speed set.
            if (code == "P01.27" || code == "P07.18" || code == "P15.25") {
                EXPECT_EQ(unitH, "0.01Hz") << code;
                continue;
            }
            EXPECT_NE(unitH, "0.01Hz") << code;
            if (unitN != "0.01Hz")
                continue;
            EXPECT_EQ(unitH, "0.1Hz") << code;
            ++restepRows;
            for (int c = 0; c < PCOL_COUNT; ++c)
                if (Cell(g.normal, r, c) != Cell(g.high, r, c))
                    ++restepCells;
            for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX})
                EXPECT_EQ(Cell(g.high, r, c), ToHighSpeedNumber(Cell(g.normal, r, c))) << code << " " << kColumnNames[c];
        }
    }
    const int altCells[] = {2, 2, 0};
    for (size_t i = 0; i < Alts().size(); ++i)
        EXPECT_EQ(count(Alts()[i].normal, Alts()[i].high), altCells[i]) << "P" << Alts()[i].group << "Alt";
    EXPECT_EQ(count(kMenuN, kMenuH), 0);

    EXPECT_EQ(total, 315);
    EXPECT_EQ(restepRows, 46);
    EXPECT_EQ(restepCells, 298);
    const std::map<std::string, int> expectedByColumn = {
        {"PCOL_DEFAULT", 46}, {"PCOL_UNIT", 46}, {"PCOL_MIN", 45}, {"PCOL_MAX", 45}, {"PCOL_DEFAULT_TEXT", 43},
        {"PCOL_DESCRIPTION_EN", 26}, {"PCOL_RANGE", 22}, {"PCOL_DESCRIPTION", 21}, {"PCOL_RANGE_EN", 17},
        {"PCOL_CHANGE_MODE", 1}, {"PCOL_NAME", 1}, {"PCOL_SHORTCUT", 1}, {"PCOL_WRITE_BLOCK", 1}};
    EXPECT_EQ(byColumn, expectedByColumn);

    // The alternative tables differ between the sets only in these cells.
    EXPECT_EQ(Differences(Alts()[0].normal, Alts()[0].high),
              (std::vector<CellDiff>{{"P08.10", PCOL_DEFAULT_TEXT}, {"P08.12", PCOL_DEFAULT_TEXT}}));
    EXPECT_EQ(Differences(Alts()[1].normal, Alts()[1].high),
              (std::vector<CellDiff>{{"P09.30", PCOL_SHORTCUT}, {"P09.43", PCOL_WRITE_BLOCK}}));
}

// Each alternative table is the base table of its set with the cells of the
// rows a selector switches replaced, the switched rows becoming parameter
// addresses (P08, P09) or a percentage (P15.25).
TEST(V203Catalogue, AlternativeTables)
{
    const std::set<int> formColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                       PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    const std::map<int, std::set<std::string>> switched = {
        {8, CodeSet(8, {3, 8, 14})},
        {9, CodeSet(9, {2, 3, 4, 5, 6, 7, 8, 10, 11, 30, 31})},
        {15, {"P15.25"}},
    };
    // Cells replaced outside the switched rows, per set.
    const std::map<int, std::pair<std::set<CellDiff>, std::set<CellDiff>>> others = {
        {8,
         {{{"P08.12", PCOL_DEFAULT_TEXT}, {"P08.20", PCOL_NAME_EN}, {"P08.21", PCOL_NAME_EN}, {"P08.22", PCOL_NAME_EN},
           {"P08.22", PCOL_RANGE_EN}, {"P08.23", PCOL_NAME_EN}},
          {{"P08.20", PCOL_NAME_EN}, {"P08.21", PCOL_NAME_EN}, {"P08.22", PCOL_NAME_EN}, {"P08.22", PCOL_RANGE_EN},
           {"P08.23", PCOL_NAME_EN}}}},
        {9,
         {{{"P09.01", PCOL_READ_BLOCK}, {"P09.01", PCOL_WRITE_BLOCK}, {"P09.27", PCOL_READ_BLOCK},
           {"P09.27", PCOL_WRITE_BLOCK}, {"P09.38", PCOL_READ_BLOCK}, {"P09.40", PCOL_READ_BLOCK},
           {"P09.43", PCOL_WRITE_BLOCK}},
          {{"P09.01", PCOL_READ_BLOCK}, {"P09.01", PCOL_WRITE_BLOCK}, {"P09.27", PCOL_READ_BLOCK},
           {"P09.27", PCOL_WRITE_BLOCK}, {"P09.38", PCOL_READ_BLOCK}, {"P09.40", PCOL_READ_BLOCK}}}},
        {15, {{}, {}}},
    };
    for (const Alt& a : Alts()) {
        const Group& g = Groups()[a.group];
        for (const bool high : {false, true}) {
            SCOPED_TRACE("P" + std::to_string(a.group) + "Alt " + (high ? "high" : "normal"));
            const ConstTable& base = high ? g.high : g.normal;
            const ConstTable& alt = high ? a.high : a.normal;
            const std::vector<CellDiff> diffs = Differences(base, alt);
            EXPECT_EQ(static_cast<int>(diffs.size()), high ? a.highCells : a.normalCells);
            std::map<std::string, std::set<int>> switchedColumns;
            std::set<CellDiff> other;
            for (const CellDiff& d : diffs) {
                if (switched.at(a.group).count(d.code))
                    switchedColumns[d.code].insert(d.column);
                else
                    other.insert(d);
            }
            EXPECT_EQ(other, high ? others.at(a.group).second : others.at(a.group).first);
            for (const std::string& code : switched.at(a.group)) {
                const int r = RowOf(alt, code);
                ASSERT_GE(r, 0) << code;
                std::set<int> columns = formColumns;
                if (high && code == "P09.30")
                    columns.insert(PCOL_SHORTCUT);  // two blanks in the high-speed set
                EXPECT_EQ(switchedColumns[code], columns) << code;
                EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT_TEXT), Cell(alt, r, PCOL_DEFAULT)) << code;
                if (a.group == 15) {
                    EXPECT_EQ(Cell(alt, r, PCOL_UNIT), "0.1%");
                    EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT), "0.0");
                    EXPECT_EQ(Cell(alt, r, PCOL_MIN), "0.0");
                    EXPECT_EQ(Cell(alt, r, PCOL_MAX), "100.0");
                    for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                        EXPECT_EQ(Cell(alt, r, c), "0.0%~100.0%") << kColumnNames[c];
                    continue;
                }
                // The basic form is an option list; the advanced form an address.
                EXPECT_EQ(Cell(base, r, PCOL_UNIT), "1") << code;
                EXPECT_EQ(Cell(base, r, PCOL_DESCRIPTION).back(), ';') << code;
                EXPECT_EQ(Cell(alt, r, PCOL_UNIT), "0.01") << code;
                EXPECT_EQ(Cell(alt, r, PCOL_MIN), "0.00") << code;
                EXPECT_EQ(Cell(alt, r, PCOL_MAX), "18.08") << code;
                for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                    EXPECT_EQ(Cell(alt, r, c), "0.00~18.08") << code << " " << kColumnNames[c];
                const std::string named = AddressedCode(Cell(alt, r, PCOL_DEFAULT));
                EXPECT_GE(FindRow(named).second, 0) << code << " names " << named << ", which is no parameter";
            }
        }
    }
    EXPECT_EQ(Differences(Alts()[2].normal, Alts()[2].high).size(), 0u);
}

// Rows that other code finds by their place in the table.
TEST(V203Catalogue, DriveModelAndSelectorRowsAtTheirPlaces)
{
    struct Place { int group; int row; const char* code; };
    const Place modelRows[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                               {3, 16, "P03.17"}, {6, 7, "P06.08"},   {10, 9, "P10.10"},  {10, 12, "P10.13"},
                               {12, 2, "P12.03"}, {13, 4, "P13.06"},  {13, 5, "P13.07"},  {13, 12, "P13.18"},
                               {13, 13, "P13.19"}};
    for (const Place& p : modelRows)
        for (const ConstTable& t : {Groups()[p.group].normal, Groups()[p.group].high}) {
            EXPECT_EQ(Code(t, p.row), p.code);
            EXPECT_EQ(Cell(t, p.row, PCOL_DEFAULT_TEXT), kByModelText) << p.code;
            EXPECT_EQ(Cell(t, p.row, PCOL_READ_BLOCK), "") << p.code;
            EXPECT_EQ(Cell(t, p.row, PCOL_WRITE_BLOCK), "") << p.code;
        }
    const Place selectorRows[] = {
        {8, 0, "P08.01"},  {8, 2, "P08.03"},  {8, 7, "P08.08"},  {8, 12, "P08.13"}, {8, 13, "P08.14"},
        {9, 0, "P09.01"},  {9, 1, "P09.02"},  {9, 2, "P09.03"},  {9, 3, "P09.04"},  {9, 4, "P09.05"},
        {9, 5, "P09.06"},  {9, 6, "P09.07"},  {9, 7, "P09.08"},  {9, 8, "P09.09"},  {9, 9, "P09.10"},
        {9, 10, "P09.11"}, {9, 26, "P09.29"}, {9, 27, "P09.30"}, {9, 28, "P09.31"}, {15, 22, "P15.24"},
        {15, 23, "P15.25"}};
    for (const Place& p : selectorRows) {
        for (const ConstTable& t : {Groups()[p.group].normal, Groups()[p.group].high})
            EXPECT_EQ(Code(t, p.row), p.code);
        for (const Alt& a : Alts())
            if (a.group == p.group) {
                EXPECT_EQ(Code(a.normal, p.row), p.code);
                EXPECT_EQ(Code(a.high, p.row), p.code);
            }
    }
    // The level controls choose between 0 (option list) and 1 (address).
    for (const char* code : {"P08.01", "P08.13", "P09.01", "P09.09", "P09.29"}) {
        const auto [t, r] = FindRow(code);
        ASSERT_GE(r, 0) << code;
        EXPECT_EQ(Cell(t, r, PCOL_RANGE), "0~1") << code;
        EXPECT_EQ(Cell(t, r, PCOL_DEFAULT), "0") << code;
    }
    // The sleep channel starts at the running frequency's address (raw 511).
    EXPECT_EQ(AddressedCode(Cell(Groups()[15].normal, 22, PCOL_DEFAULT)), "P05.11");
}

// Every address a default names (gg.nn with the step 0.01 up to 18.08) is a
// parameter of this catalogue, or 0.00 for none.
TEST(V203Catalogue, DefaultAddressesNameParameters)
{
    int addressRows = 0;
    for (const Group& g : Groups())
        for (const ConstTable& t : {g.normal, g.high})
            for (int r = 0; r < t.rows; ++r) {
                if (Cell(t, r, PCOL_UNIT) != "0.01" || Cell(t, r, PCOL_MAX) != "18.08")
                    continue;
                ++addressRows;
                const std::string address = Cell(t, r, PCOL_DEFAULT);
                if (address == "0.00")
                    continue;
                const std::string named = AddressedCode(address);
                EXPECT_GE(FindRow(named).second, 0) << Code(t, r) << " names " << named;
            }
    // P02.28, P05.01, P15.01-03, P15.15, P15.24, P15.28, seven in P16, thirteen in P17; both sets.
    EXPECT_EQ(addressRows, 2 * 28);
}

TEST(V203Catalogue, ShortcutsMirrorTheirParameters)
{
    const Group& g = Groups()[0];
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "high" : "normal");
        const ConstTable& t = high ? g.high : g.normal;
        std::set<std::string> mirroredCodes;
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = Code(t, r);
            EXPECT_EQ(Cell(t, r, PCOL_SHORTCUT), Cell(g.normal, r, PCOL_SHORTCUT)) << code;
            std::string mirrored;
            ASSERT_TRUE(ParseShortcut(Cell(t, r, PCOL_SHORTCUT), code, &mirrored))
                << code << ": '" << Cell(t, r, PCOL_SHORTCUT) << "'";
            mirroredCodes.insert(mirrored);
            EXPECT_NE(mirrored.substr(0, 3), "P00") << code;
            const auto [table, row] = FindRow(mirrored, high);
            ASSERT_GE(row, 0) << code << " mirrors " << mirrored << ", which is not in the catalogue";
            // Same step, limits, default, mode and scale as the mirrored row;
            // P00.22 writes the step of P06.08 without its "%".
            for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
                if (code == "P00.22" && c == PCOL_UNIT) {
                    EXPECT_EQ(Cell(t, r, c), "0.1");
                    EXPECT_EQ(Cell(table, row, c), "0.1%");
                    continue;
                }
                EXPECT_EQ(Cell(t, r, c), Cell(table, row, c)) << code << " / " << mirrored << " " << kColumnNames[c];
            }
        }
        EXPECT_EQ(mirroredCodes.size(), 24u);
    }
}

TEST(V203Catalogue, MenuTables)
{
    ASSERT_TRUE(kMenuN.exists() && kMenuH.exists());
    ASSERT_EQ(kMenuN.rows, 24);
    ASSERT_EQ(kMenuN.columns, PCOL_COUNT);
    ASSERT_EQ(kMenuH.rows, 24);
    EXPECT_TRUE(Differences(kMenuN, kMenuH).empty());
    const FullCatalogueVersion* v209 = FindFullCatalogue("V2.09");
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < PCOL_COUNT; ++c) {
            const bool filled = c == PCOL_CODE || c == PCOL_NAME || c == PCOL_CODE_EN || c == PCOL_NAME_EN;
            if (!filled) {
                EXPECT_EQ(Cell(kMenuN, r, c), "") << "row " << r << " " << kColumnNames[c];
            }
        }
        const std::string code = r < 22 ? MakeCode(r, 0).substr(0, 3) : "";
        EXPECT_EQ(Cell(kMenuN, r, PCOL_CODE), code) << "row " << r;
        EXPECT_EQ(Cell(kMenuN, r, PCOL_CODE_EN), code) << "row " << r;
        EXPECT_FALSE(Cell(kMenuN, r, PCOL_NAME).empty());
        // The group names are those of the reference version's menu.
        if (v209) {
            for (int c : {PCOL_NAME, PCOL_NAME_EN})
                EXPECT_EQ(Cell(kMenuN, r, c), v209->normal.menu.cell(r, c)) << "row " << r;
        }
    }
    EXPECT_EQ(Cell(kMenuN, 22, PCOL_NAME_EN), "Scope");
    EXPECT_EQ(Cell(kMenuN, 23, PCOL_NAME_EN), "Control Panel");
}

// Blanks at the edge of a text belong to it: 121 such cells over the 46
// tables, three of them blanks only.
TEST(V203Catalogue, BlanksAtTheEdgeAreKept)
{
    std::vector<ConstTable> tables = {kMenuN, kMenuH};
    for (const Group& g : Groups()) {
        tables.push_back(g.normal);
        tables.push_back(g.high);
    }
    for (const Alt& a : Alts()) {
        tables.push_back(a.normal);
        tables.push_back(a.high);
    }
    ASSERT_EQ(tables.size(), 46u);
    int edged = 0;
    std::set<std::string> blankOnly;
    for (size_t i = 0; i < tables.size(); ++i) {
        const ConstTable& t = tables[i];
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.columns; ++c) {
                const std::string s = t.cell(r, c);
                if (!HasEdgeBlank(s.c_str()))
                    continue;
                ++edged;
                if (s.find_first_not_of(' ') == std::string::npos)
                    blankOnly.insert(std::to_string(i) + ":" + Code(t, r) + "/" + kColumnNames[c] + "=" +
                                     std::to_string(s.size()));
            }
    }
    EXPECT_EQ(edged, 121);
    // Tables 40 to 45 are P08Alt, P09Alt and P15Alt, normal then high.
    EXPECT_EQ(blankOnly, (std::set<std::string>{"40:P08.12/PCOL_DEFAULT_TEXT=1", "42:P09.43/PCOL_WRITE_BLOCK=1",
                                                "43:P09.30/PCOL_SHORTCUT=2"}));
    // A few that a careless conversion trims.
    EXPECT_EQ(Cell(Groups()[1].normal, 1, PCOL_DEFAULT_TEXT), "50.00 ");
    EXPECT_EQ(Cell(Groups()[1].high, 1, PCOL_DEFAULT_TEXT), "50.0");
    EXPECT_EQ(Cell(Groups()[5].normal, 24, PCOL_NAME), "散热器温度  ");
    EXPECT_EQ(Cell(Groups()[14].normal, 9, PCOL_NAME), "设定长度  ");
    EXPECT_EQ(Cell(Groups()[15].normal, 12, PCOL_NAME_EN), "PID  output scaling");
}
