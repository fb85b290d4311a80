// Invariants of the V2.09 catalogue tables of groups P10 to P18 (both speed
// sets), the alternative tables P15Alt and the high-speed P08Alt/P09Alt, the
// two menu tables and the row counts. The checks look for conversion faults
// (a lost or shifted cell, a wrong run, a stray difference between twins);
// they do not repeat the data.
#include "CatalogueData.h"
#include "CatalogueTables.h"
#include "Crt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Column positions within one row of every table. Cell (r, c) is at cells[r * columns + c], so
// this order must match the compiled arrays. PCOL_COUNT, 23, is the width every table is checked
// against.
enum Col {
    PCOL_CODE, PCOL_NAME, PCOL_INDEX, PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
    PCOL_RANGE, PCOL_READ_BLOCK, PCOL_WRITE_BLOCK, PCOL_SPARE11, PCOL_CHANGE_MODE, PCOL_SCALE_REF,
    PCOL_SPARE14, PCOL_SEQ, PCOL_SHORTCUT, PCOL_DESCRIPTION, PCOL_SPARE18, PCOL_CODE_EN, PCOL_NAME_EN,
    PCOL_RANGE_EN, PCOL_DESCRIPTION_EN, PCOL_COUNT
};

// Compared byte for byte with PCOL_DEFAULT_TEXT. A row with kMeasured must have change mode
// "Actual", and kByModel marks the rows the drive model sets.
const char* const kMeasured = "实际检测值";
const char* const kByModel = "机型确定";

// One compiled table with the group it belongs to.
struct View
{
    // Used in failure messages and by the checks that single out one table by its symbol name,
    // such as "g_strCatV209H_P09Alt".
    std::string name;
    // Borrowed pointer to the row-major cell array. View owns nothing and is copied freely by
    // value.
    const char* const* cells = nullptr;
    int rows = 0;
    int columns = 0;
    // Selects the row count and code layout of the group. It is -1 for the menu tables, which
    // never reach those lookups.
    int group = -1;

    // Returns a copy of the cell built from its C string.
    std::string at(int r, int c) const { return cells[r * columns + c]; }
    // Linear search that returns the first row with this code, or -1 when no row has it.
    int rowOf(const std::string& code) const
    {
        for (int r = 0; r < rows; ++r)
            if (at(r, PCOL_CODE) == code)
                return r;
        return -1;
    }
};

// Builds a View from a compiled array and the name##_rows and name##_columns constants beside it.
// #name stringizes the symbol, so the View's name equals the identifier that later name
// comparisons test against.
#define TABLE(name, group) View{#name, name, name##_rows, name##_columns, group}

// Wraps a table that is reached through the registry's ConstTable rather than by its symbol. The
// caller supplies the name used in messages.
View fromRegistry(const char* name, const ConstTable& t, int group)
{
    return View{name, t.cells, t.rows, t.columns, group};
}

// Expected row count of each group 0 to 18, indexed by group number. The counts add up to 505.
const int kRowCounts[19] = {24, 29, 33, 28, 55, 32, 12, 15, 23, 45, 27, 16, 19, 19, 22, 30, 22, 46, 8};

int firstSeq(int group)
{
    // The sequence number of a group's first row is the number of rows in all lower groups. For
    // group 10 the ten counts before it sum to 296, so row r of P10 must carry sequence 296 + r.
    return std::accumulate(kRowCounts, kRowCounts + group, 0);
}

std::vector<View> normalGroups()
{
    // Listed in group order. highGroups returns the high-speed twins in the same order, and
    // several tests pair the two lists by index, so they must stay aligned.
    return {TABLE(g_strCatV209N_P10, 10), TABLE(g_strCatV209N_P11, 11), TABLE(g_strCatV209N_P12, 12),
            TABLE(g_strCatV209N_P13, 13), TABLE(g_strCatV209N_P14, 14), TABLE(g_strCatV209N_P15, 15),
            TABLE(g_strCatV209N_P16, 16), TABLE(g_strCatV209N_P17, 17), TABLE(g_strCatV209N_P18, 18)};
}

std::vector<View> highGroups()
{
    return {TABLE(g_strCatV209H_P10, 10), TABLE(g_strCatV209H_P11, 11), TABLE(g_strCatV209H_P12, 12),
            TABLE(g_strCatV209H_P13, 13), TABLE(g_strCatV209H_P14, 14), TABLE(g_strCatV209H_P15, 15),
            TABLE(g_strCatV209H_P16, 16), TABLE(g_strCatV209H_P17, 17), TABLE(g_strCatV209H_P18, 18)};
}

std::vector<View> altTables()
{
    // Each alternative table takes the group number of the table it stands beside, so it is
    // checked against that group's row count and code layout.
    return {TABLE(g_strCatV209N_P15Alt, 15), TABLE(g_strCatV209H_P08Alt, 8), TABLE(g_strCatV209H_P09Alt, 9),
            TABLE(g_strCatV209H_P15Alt, 15)};
}

// Collects the normal tables, then the high-speed ones, then the alternatives. The menu tables are
// left out because their rows are groups, not parameters.
std::vector<View> allParamTables()
{
    std::vector<View> all = normalGroups();
    for (const View& v : highGroups())
        all.push_back(v);
    for (const View& v : altTables())
        all.push_back(v);
    return all;
}

// Parameter numbers a group skips, up to its last code.
std::map<int, std::pair<int, std::set<int>>> codeLayout()
{
    // Maps a group to its last parameter number and the numbers it skips, so the row count is the
    // last number minus the skips. Group 13 gives 26 − 7 = 19 and group 9 gives 50 − 5 = 45, both
    // matching kRowCounts. layout.at throws for a group missing here.
    return {{8, {23, {}}},
            {9, {50, {25, 26, 36, 37, 39}}},
            {10, {27, {}}},
            {11, {16, {}}},
            {12, {19, {}}},
            {13, {26, {4, 12, 14, 15, 16, 24, 25}}},
            {14, {22, {}}},
            {15, {34, {8, 31, 32, 33}}},
            {16, {22, {}}},
            {17, {46, {}}},
            {18, {8, {}}}};
}

int numberOf(const std::string& code)  // "P13.06" -> 6
{
    // Drops the four characters "Pgg." and reads the digits that follow. CodesIndexAndSequence
    // checks the six-character shape this relies on.
    return crt::atoi(code.substr(4).c_str());
}

bool isDecimal(const std::string& s)
{
    // Accepts an optional minus sign, digits, and an optional fraction of at least one digit. "-5"
    // and "0.01" pass, while ".5", "1." and "+1" fail. Being static, the regex is compiled once.
    static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    return std::regex_match(s, number);
}

int cellsThatDiffer(const View& a, const View& b)
{
    // Counts cells that differ, over the shorter table's rows and all PCOL_COUNT columns. A row
    // missing from one table is therefore not counted here, so callers that need row counts to
    // match compare them separately.
    int n = 0;
    for (int r = 0; r < std::min(a.rows, b.rows); ++r)
        for (int c = 0; c < PCOL_COUNT; ++c)
            if (a.at(r, c) != b.at(r, c))
                ++n;
    return n;
}

// Problems of the runs in one block column: a run over a gap in the codes or
// past the table's end, a cell that is no count, a row covered other than
// once (rows that are "Actual" must stay uncovered when skipActual).
std::vector<std::string> runProblems(const View& t, int column, bool skipActual)
{
    // Problems are kept as text so a test can compare the whole list with an expected list, which
    // is empty for most tables.
    std::vector<std::string> problems;
    // covered[r] counts how many runs include row r.
    std::vector<int> covered(t.rows, 0);
    for (int r = 0; r < t.rows; ++r) {
        const std::string cell = t.at(r, column);
        // An empty cell starts no run.
        if (cell.empty())
            continue;
        // Any non-digit, a lone space included, is reported, and the row starts no run.
        if (cell.find_first_not_of("0123456789") != std::string::npos) {
            problems.push_back(t.at(r, PCOL_CODE) + " holds '" + cell + "'");
            continue;
        }
        // A cell holding k at row r claims rows r to r+k−1, and their parameter numbers must rise
        // by one per row. "3" on P10.01 covers P10.01 to P10.03. Group 13 skips 4, so a run "2"
        // starting at P13.03 meets P13.05 and is reported as a gap.
        const int k = crt::atoi(cell.c_str());
        for (int j = r; j < r + k; ++j) {
            if (j >= t.rows) {
                problems.push_back(t.at(r, PCOL_CODE) + " runs past the end");
                // Stops at the first fault so a bad run adds one problem. Rows it reached before
                // the fault stay counted.
                break;
            }
            if (numberOf(t.at(j, PCOL_CODE)) != numberOf(t.at(r, PCOL_CODE)) + (j - r)) {
                problems.push_back(t.at(r, PCOL_CODE) + " runs over a gap");
                break;
            }
            ++covered[j];
        }
    }
    // Each row must be covered exactly once. With skipActual set, "Actual" rows must be covered
    // zero times, so a write run reaching into one shows as "covered 1 times" on that row.
    for (int r = 0; r < t.rows; ++r) {
        const int want = skipActual && t.at(r, PCOL_CHANGE_MODE) == "Actual" ? 0 : 1;
        if (covered[r] != want)
            problems.push_back(t.at(r, PCOL_CODE) + " covered " + std::to_string(covered[r]) + " times");
    }
    return problems;
}

// The high-speed text of a frequency cell: unit step 0.01Hz -> 0.1Hz, the
// ceiling 300.00 -> 1500.0, every other two-decimal number one decimal.
std::string toHighSpeed(const std::string& normal)
{
    // The unit cell is matched whole before the numeric rules apply.
    if (normal == "0.01Hz")
        return "0.1Hz";
    // Captures the digits, the dot and the first decimal, then drops the second decimal, so
    // "50.00" becomes "50.0".
    static const std::regex twoDecimals("([0-9]+\\.[0-9])[0-9]");
    // The ceiling is replaced before the trimming step. In the other order, 300.00 would become
    // 300.0 and no longer match. "0.00~300.00Hz" becomes "0.00~1500.0Hz" here, then
    // "0.0~1500.0Hz".
    const std::string s = std::regex_replace(normal, std::regex("300\\.00"), "1500.0");
    return std::regex_replace(s, twoDecimals, "$1");
}

const FullCatalogueVersion& v209()
{
    // Throwing instead of returning null lets gtest fail the calling test with this message.
    const FullCatalogueVersion* v = FindFullCatalogue("V2.09");
    if (!v)
        throw std::runtime_error("user version V2.09 is not registered");
    return *v;
}

} // namespace

TEST(V209GroupsP10toP18, RowCountsAndTableSizes)
{
    // The count table must hold exactly 19 cells, one for each group 0 to 18, before the loop
    // indexes it.
    ASSERT_EQ(g_nRowCountV209_rows * g_nRowCountV209_columns, 19);
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(g_nRowCountV209[g], kRowCounts[g]) << "group " << g;
    EXPECT_EQ(std::accumulate(g_nRowCountV209, g_nRowCountV209 + 19, 0), 505);

    // Each table's height must equal its group's registered count, and the alternative tables
    // reuse the count of their group.
    for (const View& t : allParamTables()) {
        EXPECT_EQ(t.columns, PCOL_COUNT) << t.name;
        EXPECT_EQ(t.rows, g_nRowCountV209[t.group]) << t.name;
    }
    // A menu has one row for each group P00 to P21 plus the two page rows 22 and 23, 24 in all.
    for (const View& m : {TABLE(g_strCatV209N_Menu, -1), TABLE(g_strCatV209H_Menu, -1)}) {
        EXPECT_EQ(m.rows, 24) << m.name;
        EXPECT_EQ(m.columns, PCOL_COUNT) << m.name;
    }
    // The registry hands out these very arrays.
    const FullCatalogueVersion& v = v209();
    // These are pointer comparisons. The registry must serve the very arrays checked in this file,
    // not copies with equal content.
    EXPECT_EQ(v.rowCounts, g_nRowCountV209);
    EXPECT_EQ(v.normal.groups[15].cells, g_strCatV209N_P15);
    EXPECT_EQ(v.high.groups[10].cells, g_strCatV209H_P10);
    EXPECT_EQ(v.normal.p15Alt.cells, g_strCatV209N_P15Alt);
    EXPECT_EQ(v.high.p09Alt.cells, g_strCatV209H_P09Alt);
    EXPECT_EQ(v.normal.menu.cells, g_strCatV209N_Menu);
}

TEST(V209GroupsP10toP18, CodesIndexAndSequence)
{
    const auto layout = codeLayout();
    for (const View& t : allParamTables()) {
        SCOPED_TRACE(t.name);
        const auto& [last, gaps] = layout.at(t.group);
        std::vector<int> expected;
        // Lists the expected parameter numbers in order with the gaps left out, and row r must
        // carry expected[r].
        for (int n = 1; n <= last; ++n)
            if (!gaps.count(n))
                expected.push_back(n);
        // As an ASSERT, this stops the table before expected[r] could be read past its end.
        ASSERT_EQ(static_cast<int>(expected.size()), t.rows);
        char prefix[16];
        // Builds the four-character prefix, for example "P09." for group 9.
        std::snprintf(prefix, sizeof prefix, "P%02d.", t.group);
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = t.at(r, PCOL_CODE);
            // As an ASSERT, this keeps a short code from reaching substr and numberOf.
            ASSERT_EQ(code.size(), 6u) << "row " << r;
            EXPECT_EQ(code.substr(0, 4), prefix) << code;
            EXPECT_TRUE(isdigit(code[4]) && isdigit(code[5])) << code;
            EXPECT_EQ(numberOf(code), expected[r]) << "row " << r;
            // Index counts from 0 within the table, while sequence counts across all groups. Row 3
            // of P10 has index "3" and sequence "299".
            EXPECT_EQ(t.at(r, PCOL_INDEX), std::to_string(r)) << code;
            EXPECT_EQ(t.at(r, PCOL_SEQ), std::to_string(firstSeq(t.group) + r)) << code;
            EXPECT_EQ(t.at(r, PCOL_CODE_EN), code);
            EXPECT_EQ(t.at(r, PCOL_SPARE11), "") << code;
            EXPECT_EQ(t.at(r, PCOL_SPARE14), "") << code;
            EXPECT_EQ(t.at(r, PCOL_SPARE18), "") << code;
            // This is the one cell expected to hold two spaces in the shortcut column. Every other
            // shortcut cell must be empty.
            const bool twoBlanks = t.name == "g_strCatV209H_P09Alt" && code == "P09.30";
            EXPECT_EQ(t.at(r, PCOL_SHORTCUT), twoBlanks ? "  " : "") << code;
        }
    }
}

TEST(V209GroupsP10toP18, TwinsShareCodesIndexAndSequence)
{
    const std::vector<View> n = normalGroups(), h = highGroups();
    const FullCatalogueVersion& v = v209();
    std::vector<std::pair<View, View>> twins;
    for (size_t i = 0; i < n.size(); ++i)
        twins.push_back({n[i], h[i]});
    // Each alternative table is paired with the main table of its group. The high-speed P08 and
    // P09 come from the registry.
    twins.push_back({TABLE(g_strCatV209N_P15, 15), TABLE(g_strCatV209N_P15Alt, 15)});
    twins.push_back({TABLE(g_strCatV209H_P15, 15), TABLE(g_strCatV209H_P15Alt, 15)});
    twins.push_back({fromRegistry("g_strCatV209H_P08", v.high.groups[8], 8), TABLE(g_strCatV209H_P08Alt, 8)});
    twins.push_back({fromRegistry("g_strCatV209H_P09", v.high.groups[9], 9), TABLE(g_strCatV209H_P09Alt, 9)});
    // Only the identity and naming columns must match between twins. Their units, ranges and
    // defaults may differ, and those are counted in the next test.
    for (const auto& [a, b] : twins) {
        SCOPED_TRACE(a.name + " / " + b.name);
        ASSERT_EQ(a.rows, b.rows);
        for (int r = 0; r < a.rows; ++r)
            for (int c : {PCOL_CODE, PCOL_INDEX, PCOL_SEQ, PCOL_NAME, PCOL_CHANGE_MODE})
                EXPECT_EQ(a.at(r, c), b.at(r, c)) << "row " << r << " column " << c;
    }
}

TEST(V209GroupsP10toP18, CellsThatDifferBetweenTwins)
{
    const FullCatalogueVersion& v = v209();
    const std::vector<View> n = normalGroups(), h = highGroups();
    // Exact count of differing cells for each normal and high-speed pair, in normalGroups order. A
    // lost or shifted cell changes the count.
    const int highVsNormal[] = {5, 8, 1, 18, 16, 2, 0, 0, 18};  // P10 .. P18
    for (size_t i = 0; i < n.size(); ++i)
        EXPECT_EQ(cellsThatDiffer(n[i], h[i]), highVsNormal[i]) << h[i].name;

    struct Pair
    {
        View a, b;
        int differ;
    };
    // Each pair of tables carries its exact count of differing cells. N_P08Alt, N_P09Alt and the
    // high-speed P08 and P09 are taken from the registry.
    const Pair pairs[] = {
        {TABLE(g_strCatV209N_P15, 15), TABLE(g_strCatV209N_P15Alt, 15), 12},
        {TABLE(g_strCatV209N_P15Alt, 15), TABLE(g_strCatV209H_P15Alt, 15), 4},
        {TABLE(g_strCatV209H_P15, 15), TABLE(g_strCatV209H_P15Alt, 15), 9},
        {fromRegistry("g_strCatV209N_P08Alt", v.normal.p08Alt, 8), TABLE(g_strCatV209H_P08Alt, 8), 2},
        {fromRegistry("g_strCatV209H_P08", v.high.groups[8], 8), TABLE(g_strCatV209H_P08Alt, 8), 32},
        {fromRegistry("g_strCatV209N_P09Alt", v.normal.p09Alt, 9), TABLE(g_strCatV209H_P09Alt, 9), 1},
        {fromRegistry("g_strCatV209H_P09", v.high.groups[9], 9), TABLE(g_strCatV209H_P09Alt, 9), 107},
        {TABLE(g_strCatV209N_Menu, -1), TABLE(g_strCatV209H_Menu, -1), 2},
    };
    for (const Pair& p : pairs) {
        // A table the registry leaves null fails here before any of its cells is read.
        ASSERT_TRUE(p.a.cells != nullptr) << p.a.name;
        ASSERT_EQ(p.a.rows, p.b.rows) << p.a.name;
        EXPECT_EQ(cellsThatDiffer(p.a, p.b), p.differ) << p.a.name << " / " << p.b.name;
    }
}

TEST(V209GroupsP10toP18, HighSpeedFrequencyCellsFollowTheStepRule)
{
    // In P13, P14 and P18 every cell that differs from the normal set is a
    // frequency written with the high-speed step.
    const View pairs[][2] = {{TABLE(g_strCatV209N_P13, 13), TABLE(g_strCatV209H_P13, 13)},
                             {TABLE(g_strCatV209N_P14, 14), TABLE(g_strCatV209H_P14, 14)},
                             {TABLE(g_strCatV209N_P18, 18), TABLE(g_strCatV209H_P18, 18)}};
    // Each differing cell must equal the normal cell rewritten by toHighSpeed. All such cells must
    // lie in exactly two rows.
    for (const auto& p : pairs) {
        std::set<std::string> rows;
        for (int r = 0; r < p[0].rows; ++r)
            for (int c = 0; c < PCOL_COUNT; ++c)
                if (p[0].at(r, c) != p[1].at(r, c)) {
                    rows.insert(p[0].at(r, PCOL_CODE));
                    EXPECT_EQ(p[1].at(r, c), toHighSpeed(p[0].at(r, c))) << p[1].name << " " << p[0].at(r, PCOL_CODE);
                }
        EXPECT_EQ(rows.size(), 2u) << p[1].name;
        for (const std::string& code : rows) {
            // Looking the row up in the high table also gives the normal row, since twins share
            // codes row for row.
            const int r = p[1].rowOf(code);
            // Those two rows must be the ones whose step changes from 0.01Hz to 0.1Hz.
            EXPECT_EQ(p[0].at(r, PCOL_UNIT), "0.01Hz") << code;
            EXPECT_EQ(p[1].at(r, PCOL_UNIT), "0.1Hz") << code;
        }
    }
}

TEST(V209GroupsP10toP18, DefaultTextDiffersOnlyWhereListed)
{
    struct Expect
    {
        View t;
        int measured;  // rows with the measured-value text
        int byModel;   // rows set by the drive model
        int other;     // rows with any other text
    };
    std::vector<Expect> cases;
    // Expected counts for P10 to P18. The same counts apply to both speed sets.
    const int measured[] = {3, 16, 4, 0, 4, 6, 3, 5, 1};
    const int byModel[] = {2, 0, 1, 4, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) {
        cases.push_back({normalGroups()[i], measured[i], byModel[i], 0});
        cases.push_back({highGroups()[i], measured[i], byModel[i], 0});
    }
    cases.push_back({TABLE(g_strCatV209N_P15Alt, 15), 6, 0, 0});
    cases.push_back({TABLE(g_strCatV209H_P15Alt, 15), 6, 0, 0});
    cases.push_back({TABLE(g_strCatV209H_P08Alt, 8), 4, 0, 1});  // P08.10 "1"
    cases.push_back({TABLE(g_strCatV209H_P09Alt, 9), 12, 0, 0});
    for (const Expect& e : cases) {
        int m = 0, b = 0, o = 0;
        for (int r = 0; r < e.t.rows; ++r) {
            const std::string text = e.t.at(r, PCOL_DEFAULT_TEXT);
            // A default text equal to the numeric default counts as none of the three kinds. Only
            // differing texts are sorted below.
            if (text == e.t.at(r, PCOL_DEFAULT))
                continue;
            if (text == kMeasured) {
                ++m;
                EXPECT_EQ(e.t.at(r, PCOL_CHANGE_MODE), "Actual") << e.t.name << " " << e.t.at(r, PCOL_CODE);
            } else if (text == kByModel) {
                ++b;
            } else {
                ++o;
            }
        }
        EXPECT_EQ(m, e.measured) << e.t.name;
        EXPECT_EQ(b, e.byModel) << e.t.name;
        EXPECT_EQ(o, e.other) << e.t.name;
    }
}

TEST(V209GroupsP10toP18, ReadAndWriteRuns)
{
    for (const View& t : allParamTables()) {
        if (t.name == "g_strCatV209H_P09Alt")
            continue;  // its runs are checked below
        std::vector<std::string> readExpected, writeExpected;
        if (t.name == "g_strCatV209H_P10") {  // the high-speed runs stop one short
            readExpected = {"P10.27 covered 0 times"};
            writeExpected = {"P10.27 covered 0 times"};
        }
        // Read runs must cover every row once. Write runs must leave "Actual" rows uncovered,
        // since skipActual is set only for the write column.
        EXPECT_EQ(runProblems(t, PCOL_READ_BLOCK, false), readExpected) << t.name;
        EXPECT_EQ(runProblems(t, PCOL_WRITE_BLOCK, true), writeExpected) << t.name;
    }

    // Whole-group runs as the group descriptions give them.
    EXPECT_EQ(std::string(g_strCatV209N_P11[PCOL_READ_BLOCK]), "16");
    // The first row's cells sit at indexes 0 to PCOL_COUNT−1. P18's read run covers all 8 rows and
    // its write run 7, so for the write check above to pass, the one row left out must be
    // "Actual".
    EXPECT_EQ(std::string(g_strCatV209N_P18[PCOL_READ_BLOCK]), "8");
    EXPECT_EQ(std::string(g_strCatV209N_P18[PCOL_WRITE_BLOCK]), "7");
    // With no write runs at all, P11 passes the write check above only if every row is "Actual".
    // That matches the 16 measured-value rows expected for P11.
    for (int r = 0; r < g_strCatV209N_P11_rows; ++r)
        EXPECT_EQ(std::string(g_strCatV209N_P11[r * PCOL_COUNT + PCOL_WRITE_BLOCK]), "");
    const View p13 = TABLE(g_strCatV209N_P13, 13);  // no "Actual" row: the same runs
    for (int r = 0; r < p13.rows; ++r)
        EXPECT_EQ(p13.at(r, PCOL_READ_BLOCK), p13.at(r, PCOL_WRITE_BLOCK)) << p13.at(r, PCOL_CODE);
}

TEST(V209GroupsP10toP18, HighSpeedP09AltRunsSpanTheWholeGroup)
{
    const View t = TABLE(g_strCatV209H_P09Alt, 9);
    int notActual = 0;
    // The changeable rows must be rows 0 to notActual−1, so any "Actual" row ahead of a changeable
    // one fails.
    for (int r = 0; r < t.rows; ++r)
        if (t.at(r, PCOL_CHANGE_MODE) != "Actual") {
            EXPECT_EQ(r, notActual) << "the changeable rows come first";
            ++notActual;
        }
    // One read run from row 0 spans all 45 rows, and one write run spans the 33 changeable rows.
    // The other tables use one run per block instead.
    EXPECT_EQ(t.at(0, PCOL_READ_BLOCK), std::to_string(t.rows));
    EXPECT_EQ(t.at(0, PCOL_WRITE_BLOCK), std::to_string(notActual));
    EXPECT_EQ(notActual, 33);
    for (int r = 1; r < t.rows; ++r) {
        const std::string code = t.at(r, PCOL_CODE);
        EXPECT_EQ(t.at(r, PCOL_READ_BLOCK), "") << code;
        // P09.43 holds a single space in the write column. runProblems would report it as not a
        // count, so this table is left out of ReadAndWriteRuns.
        EXPECT_EQ(t.at(r, PCOL_WRITE_BLOCK), code == "P09.43" ? " " : "") << code;
    }
}

TEST(V209GroupsP10toP18, DriveModelAndSelectorRowsAtTheirPlaces)
{
    struct Place
    {
        View t;
        int row;
        const char* code;
    };
    std::vector<Place> model;
    // P10 skips no numbers, so P10.10 sits at row 9.
    for (const View& t : {TABLE(g_strCatV209N_P10, 10), TABLE(g_strCatV209H_P10, 10)}) {
        model.push_back({t, 9, "P10.10"});
        model.push_back({t, 12, "P10.13"});
    }
    for (const View& t : {TABLE(g_strCatV209N_P12, 12), TABLE(g_strCatV209H_P12, 12)})
        model.push_back({t, 2, "P12.03"});
    for (const View& t : {TABLE(g_strCatV209N_P13, 13), TABLE(g_strCatV209H_P13, 13)}) {
        // P13 skips 4, 12, 14, 15 and 16, so P13.06 is row 4 and P13.18 is row 12.
        model.push_back({t, 4, "P13.06"});
        model.push_back({t, 5, "P13.07"});
        model.push_back({t, 12, "P13.18"});
        model.push_back({t, 13, "P13.19"});
    }
    for (const Place& p : model) {
        EXPECT_EQ(p.t.at(p.row, PCOL_CODE), p.code) << p.t.name;
        EXPECT_EQ(p.t.at(p.row, PCOL_DEFAULT_TEXT), kByModel) << p.t.name << " " << p.code;
    }

    // Selector rows: the controlling parameter (an option 0 or 1) and the rows
    // it switches, which the alternative tables give as parameter addresses.
    struct Selector
    {
        View t;
        std::vector<std::pair<int, const char*>> controls;
        std::vector<std::pair<int, const char*>> switched;
    };
    const Selector selectors[] = {
        {TABLE(g_strCatV209H_P08Alt, 8),
         {{0, "P08.01"}, {12, "P08.13"}},
         {{2, "P08.03"}, {7, "P08.08"}, {13, "P08.14"}}},
        {TABLE(g_strCatV209H_P09Alt, 9),
         {{0, "P09.01"}, {8, "P09.09"}, {26, "P09.29"}},
         {{1, "P09.02"}, {2, "P09.03"}, {3, "P09.04"}, {4, "P09.05"}, {5, "P09.06"}, {6, "P09.07"},
          {7, "P09.08"}, {9, "P09.10"}, {10, "P09.11"}, {27, "P09.30"}, {28, "P09.31"}}},
    };
    for (const Selector& s : selectors) {
        // A controlling row is an option with step 1 and maximum 1, and its description starts
        // with "0:".
        for (const auto& [row, code] : s.controls) {
            EXPECT_EQ(s.t.at(row, PCOL_CODE), code);
            EXPECT_EQ(s.t.at(row, PCOL_UNIT), "1") << code;
            EXPECT_EQ(s.t.at(row, PCOL_MAX), "1") << code;
            EXPECT_EQ(s.t.at(row, PCOL_DESCRIPTION).rfind("0:", 0), 0u) << code;
        }
        // A switched row holds a parameter address with step 0.01 from 0.00 to 18.08. Its range
        // and description texts in both languages give exactly that span.
        for (const auto& [row, code] : s.switched) {
            EXPECT_EQ(s.t.at(row, PCOL_CODE), code);
            EXPECT_EQ(s.t.at(row, PCOL_UNIT), "0.01") << code;
            EXPECT_EQ(s.t.at(row, PCOL_MIN), "0.00") << code;
            EXPECT_EQ(s.t.at(row, PCOL_MAX), "18.08") << code;
            EXPECT_EQ(s.t.at(row, PCOL_DEFAULT_TEXT), s.t.at(row, PCOL_DEFAULT)) << code;
            for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                EXPECT_EQ(s.t.at(row, c), "0.00~18.08") << code << " column " << c;
        }
    }

    // P15: row 22 is the sleep channel (a parameter address naming P05.11),
    // row 23 the threshold it switches between hertz and percent.
    for (const View& t : {TABLE(g_strCatV209N_P15, 15), TABLE(g_strCatV209H_P15, 15),
                          TABLE(g_strCatV209N_P15Alt, 15), TABLE(g_strCatV209H_P15Alt, 15)}) {
        // P15 skips 8, so P15.24 is row 22 and P15.25 is row 23.
        EXPECT_EQ(t.at(22, PCOL_CODE), "P15.24") << t.name;
        EXPECT_EQ(t.at(22, PCOL_UNIT), "0.01") << t.name;
        EXPECT_EQ(t.at(22, PCOL_DEFAULT), "5.11") << t.name;
        EXPECT_EQ(t.at(23, PCOL_CODE), "P15.25") << t.name;
    }
    // Row 23's unit marks the switch: hertz in the main P15 tables and percent in the
    // alternatives.
    EXPECT_EQ(std::string(g_strCatV209N_P15[23 * PCOL_COUNT + PCOL_UNIT]), "0.01Hz");
    EXPECT_EQ(std::string(g_strCatV209H_P15[23 * PCOL_COUNT + PCOL_UNIT]), "0.01Hz");
    EXPECT_EQ(std::string(g_strCatV209N_P15Alt[23 * PCOL_COUNT + PCOL_UNIT]), "0.1%");
    EXPECT_EQ(std::string(g_strCatV209H_P15Alt[23 * PCOL_COUNT + PCOL_UNIT]), "0.1%");
}

TEST(V209GroupsP10toP18, ParameterAddressRows)
{
    // Rows whose value names a parameter: unit 0.01, up to 18.08.
    const std::pair<View, int> groups[] = {{TABLE(g_strCatV209N_P15, 15), 6},
                                           {TABLE(g_strCatV209N_P16, 16), 7},
                                           {TABLE(g_strCatV209N_P17, 17), 13}};
    for (const auto& [t, count] : groups) {
        int n = 0;
        // Rows are found by range text rather than position, so the counts 6, 7 and 13 catch a row
        // gained or lost.
        for (int r = 0; r < t.rows; ++r)
            if (t.at(r, PCOL_RANGE) == "P00.00~P18.08") {
                ++n;
                EXPECT_EQ(t.at(r, PCOL_UNIT), "0.01") << t.at(r, PCOL_CODE);
                EXPECT_EQ(t.at(r, PCOL_MAX), "18.08") << t.at(r, PCOL_CODE);
            }
        EXPECT_EQ(n, count) << t.name;
    }
}

TEST(V209GroupsP10toP18, VocabulariesAndNumbers)
{
    // Every unit must come from this list.
    const std::set<std::string> units = {"1",      "0.1%",   "0.01",     "0.1S", "0.01Hz",  "0.1",   "0.1Hz",
                                         "0.001",  "1V",     "0.1A",     "1RPM", "0.01S",   "0.1KHz", "0.001ohm",
                                         "1KHz",   "1 deg C", "0.1MWh",  "0.1KWh", "0.01%", "1%"};
    const std::set<std::string> modes = {"Run&Stop", "Stop Only", "Actual"};
    const std::set<std::string> scales = {"0", "1", "1.1", "1.2", "2", "2.1", "2.2", "3", "3.1", "3.2"};
    // Columns that must be filled in every parameter row.
    const std::set<int> nonEmpty = {PCOL_NAME,        PCOL_UNIT,      PCOL_DEFAULT_TEXT, PCOL_DEFAULT,
                                    PCOL_MIN,         PCOL_MAX,       PCOL_RANGE,        PCOL_CHANGE_MODE,
                                    PCOL_SCALE_REF,   PCOL_NAME_EN,   PCOL_RANGE_EN,     PCOL_DESCRIPTION_EN,
                                    PCOL_DESCRIPTION};
    // Counts change modes spelled "StopOnly" without a space, which are accepted only at P18.01.
    int stopOnlyWithoutBlank = 0;
    for (const View& t : allParamTables()) {
        // Alternative tables are recognised by "Alt" in the symbol name, and each of their rows
        // must have scale reference "0".
        const bool alt = t.name.find("Alt") != std::string::npos;
        for (int r = 0; r < t.rows; ++r) {
            const std::string code = t.at(r, PCOL_CODE);
            SCOPED_TRACE(t.name + " " + code);
            for (int c : nonEmpty)
                EXPECT_NE(t.at(r, c), "") << "column " << c;

            const std::string unit = t.at(r, PCOL_UNIT);
            EXPECT_TRUE(units.count(unit)) << unit;
            EXPECT_LE(unit.size(), 9u);
            const double step = crt::atof(unit.c_str());
            // The step becomes a scale by rounding 1/step. For "0.01Hz", 1/0.01 + 0.5 = 100.5
            // truncates to 100. The +0.5 keeps a quotient such as 9.999… for a step of 0.1 from
            // truncating to 9.
            const int scale = static_cast<int>(1.0 / step + 0.5);
            EXPECT_TRUE(scale == 1 || scale == 10 || scale == 100 || scale == 1000) << unit;

            const std::string mode = t.at(r, PCOL_CHANGE_MODE);
            if (mode == "StopOnly") {
                ++stopOnlyWithoutBlank;
                EXPECT_EQ(code, "P18.01");
            } else {
                EXPECT_TRUE(modes.count(mode)) << mode;
            }
            EXPECT_TRUE(scales.count(t.at(r, PCOL_SCALE_REF))) << t.at(r, PCOL_SCALE_REF);
            if (alt) {
                EXPECT_EQ(t.at(r, PCOL_SCALE_REF), "0");
            }

            const std::string def = t.at(r, PCOL_DEFAULT), lo = t.at(r, PCOL_MIN), hi = t.at(r, PCOL_MAX);
            EXPECT_TRUE(isDecimal(def)) << def;
            EXPECT_TRUE(isDecimal(lo)) << lo;
            EXPECT_TRUE(isDecimal(hi)) << hi;
            // The bounds are compared as numbers, so "9.5" ≤ "10" holds even though a text
            // comparison would reverse it.
            EXPECT_LE(crt::atof(lo.c_str()), crt::atof(def.c_str()));
            EXPECT_LE(crt::atof(def.c_str()), crt::atof(hi.c_str()));

            // An option list ends every item, the last one included, with ";".
            for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
                const std::string d = t.at(r, c);
                if (d.find(';') != std::string::npos) {
                    EXPECT_EQ(d.back(), ';') << d;
                }
            }
        }
    }
    EXPECT_EQ(stopOnlyWithoutBlank, 2);  // P18.01 of both speed sets
}

TEST(V209GroupsP10toP18, MenuTables)
{
    const View n = TABLE(g_strCatV209N_Menu, -1), h = TABLE(g_strCatV209H_Menu, -1);
    for (const auto& [m, high] : {std::pair{n, false}, std::pair{h, true}}) {
        SCOPED_TRACE(m.name);
        for (int r = 0; r < m.rows; ++r) {
            for (int c = 0; c < PCOL_COUNT; ++c) {
                // A menu row fills only the code and name columns, in both languages.
                if (c != PCOL_CODE && c != PCOL_NAME && c != PCOL_CODE_EN && c != PCOL_NAME_EN) {
                    EXPECT_EQ(m.at(r, c), "") << "row " << r << " column " << c;
                }
            }
            char code[16];
            std::snprintf(code, sizeof code, "P%02d", r);
            // Rows 22 and 23 are page entries, not groups.
            const bool pageRow = r >= 22;
            // The high-speed menu leaves the code empty on page rows, while the normal menu keeps
            // "P22" and "P23". The English code is empty on page rows in both menus.
            EXPECT_EQ(m.at(r, PCOL_CODE), (pageRow && high) ? "" : code) << "row " << r;
            EXPECT_EQ(m.at(r, PCOL_CODE_EN), pageRow ? "" : code) << "row " << r;
            if (!pageRow) {
                // "菜单<n>：..." with the full-width colon, "Group <n>:..."
                EXPECT_EQ(m.at(r, PCOL_NAME).rfind("菜单" + std::to_string(r) + "：", 0), 0u) << "row " << r;
                EXPECT_EQ(m.at(r, PCOL_NAME_EN).rfind("Group " + std::to_string(r) + ":", 0), 0u) << "row " << r;
            }
        }
        EXPECT_EQ(m.at(22, PCOL_NAME), "示波器");
        EXPECT_EQ(m.at(22, PCOL_NAME_EN), "Scope");
        EXPECT_EQ(m.at(23, PCOL_NAME), "控制台");
        EXPECT_EQ(m.at(23, PCOL_NAME_EN), "Control Panel");
    }
    // Both speed sets name the groups alike.
    for (int r = 0; r < n.rows; ++r) {
        // With names, English codes and all other columns pinned, the only possible differences
        // are the two page-row codes. That is the count of 2 expected for the menus in
        // CellsThatDifferBetweenTwins.
        EXPECT_EQ(n.at(r, PCOL_NAME), h.at(r, PCOL_NAME));
        EXPECT_EQ(n.at(r, PCOL_NAME_EN), h.at(r, PCOL_NAME_EN));
    }
}
