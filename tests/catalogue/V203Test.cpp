// The V2.03 catalogue: its facts for the checks of FullVersionTest.cpp (by
// group, as the group descriptions state them) and what only V2.03's tables
// are checked for: descriptions other than the range, the blanks at the edge
// of a text and a few single cells.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

namespace {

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

// Per group: rows with an option list, "Actual" rows (normal-speed set) and
// scale references other than "0", by parameter number.
struct GroupRows
{
    std::set<int> enumerated;
    std::set<int> actual;
    std::map<int, std::string> scaleRefs;
};

const GroupRows kGroupRows[19] = {
    {{2, 3, 4, 5, 11, 12, 17, 20, 23, 24}, {}, {{6, "1"}, {8, "1.1"}, {13, "2"}, {14, "3"}}},
    {{1, 11, 15, 16, 17, 18, 22, 23, 24, 25, 26}, Join({9, 10}, Range(14, 27)),
     {{3, "1.1"}, {5, "1.1"}, {6, "1.1"}, {9, "1"}, {10, "1"}, {12, "1.1"}, {13, "1.1"}, {14, "1"}, {20, "1"},
      {21, "1"}, {27, "1"}}},
    {Join({1, 2, 21, 25, 29, 30, 31, 33, 34}, Range(14, 18)), Join({32}, Range(14, 20)), {}},
    {Join({1, 3, 5, 10, 15, 28, 30}, Range(19, 26)), Join({17, 30}, Range(19, 27)), {{11, "1.1"}, {17, "2.1"}}},
    {{17, 18, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 52, 53, 54}, {53, 54},
     {{1, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}, {7, "1"}, {8, "1"}, {9, "1"}, {10, "1"},
      {11, "1"}, {12, "1"}, {13, "1"}, {14, "1"}, {15, "1"}, {16, "1"}}},
    {{3, 4, 5, 6, 7, 23, 27, 28}, Join(Join({8}, Range(10, 21)), Range(24, 32)),
     {{11, "1"}, {12, "2"}, {13, "2.2"}, {14, "3.1"}, {15, "3.2"}, {16, "3.1"}}},
    {{1, 10, 11, 12}, {}, {}},
    {{1, 2, 19, 24}, {22, 24}, {{18, "1.2"}}},
    {{1, 2, 3, 6, 8, 11, 13, 14, 16}, Range(16, 19), {}},
    {Range(1, 50, {25, 26, 27, 34, 36, 37, 38, 39}), Join({38}, Range(40, 50)), {}},
    {Join({1, 3, 4, 7, 8, 9, 11, 12}, Range(16, 24)), {13, 14, 16, 17, 20, 21}, {}},
    {{}, Range(1, 16), {{11, "1"}, {12, "3.1"}, {13, "2.2"}}},
    {Join({1, 2, 4, 10, 11}, Range(13, 19)), {1, 16, 17, 18}, {{3, "2.1"}, {12, "3"}}},
    {{1, 2, 3, 9, 21}, {}, {{6, "2"}, {7, "3"}, {18, "2"}, {19, "3"}}},
    {{1, 9, 13, 16, 17, 18, 19}, {11, 13, 16, 17}, {{2, "1.1"}, {3, "1.1"}}},
    {{4, 5, 7, 16, 17}, Join({34}, Range(18, 22)), {}},
    {{2, 4, 5, 9, 11, 12, 15, 16, 17, 20, 21}, {20, 21, 22}, {}},
    {{4, 9, 15, 22, 29, 32, 33}, Range(32, 36), {}},
    {{1, 8}, {8}, {}},
};

} // namespace

FullVersionFacts catcheck::V203Facts()
{
    FullVersionFacts f;
    f.entry = CATCHECK_REGISTRY_ENTRY(V203, "V2.03", CATCHECK_NAMED_SET);

    f.rows = {24, 26, 33, 28, 54, 32, 12, 14, 23, 45, 25, 16, 18, 19, 22, 30, 22, 36, 8};
    f.firstSeq = {0, 24, 50, 83, 111, 165, 197, 209, 223, 246, 291, 316, 332, 350, 369, 391, 421, 443, 479};
    f.totalRows = 487;
    f.gaps = {{1, {8}}, {2, {3}}, {3, {18, 29}}, {7, {4, 5, 6, 7, 8, 9, 10, 11, 14, 23}}, {9, {25, 26, 36, 37, 39}},
              {12, {9}}, {13, {4, 12, 14, 15, 16, 24, 25}}, {15, {8, 31, 32, 33}}};

    f.blankShortcutInHighP09Alt = true;  // two blanks as the shortcut of P09.30
    f.otherDecimals[kNormal] = {{"P11.11", PCOL_MIN}, {"P11.11", PCOL_MAX}, {"P11.12", PCOL_MIN},
                                {"P11.12", PCOL_MAX}, {"P15.25", PCOL_MAX}, {"P17.30", PCOL_MIN},
                                {"P17.31", PCOL_MIN}};
    f.otherDecimals[kHigh] = f.otherDecimals[kNormal];
    // The drive's own English lists: P02.33 and P10.18 (and, in the
    // high-speed set, P09.30 and P09.31, which lack option 8); the voltage
    // classes of P00.13 in both languages.
    f.optionListExceptions[kNormal] = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                       {"P02.33", PCOL_DESCRIPTION_EN}, {"P10.18", PCOL_DESCRIPTION_EN}};
    f.optionListExceptions[kHigh] = f.optionListExceptions[kNormal];
    f.optionListExceptions[kHigh].insert({{"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN}});
    f.listInOneLanguage[kNormal] = f.listInOneLanguage[kHigh] = {"P10/P10.20", "P10/P10.21"};
    f.enumeratedCodes.emplace();
    f.actualRows.emplace();
    f.scaleReferences.emplace();
    for (int g = 0; g < 19; ++g) {
        f.enumerated[g] = static_cast<int>(kGroupRows[g].enumerated.size());
        for (int n : kGroupRows[g].enumerated)
            f.enumeratedCodes->insert(MakeCode(g, n));
        for (int n : kGroupRows[g].actual)
            f.actualRows->insert(MakeCode(g, n));
        for (const auto& [n, scale] : kGroupRows[g].scaleRefs)
            (*f.scaleReferences)[MakeCode(g, n)] = scale;
    }

    f.byModel = catcheck::Join({GroupCodes(0, {13, 14, 21, 22}), GroupCodes(3, {17}), GroupCodes(6, {8}),
                                GroupCodes(7, {3}), GroupCodes(10, {10, 13}), GroupCodes(12, {3}),
                                GroupCodes(13, {6, 7, 18, 19})});
    f.measured = catcheck::Join(
        {GroupCodes(1, {9, 10}), CodeRange(1, 14, 27), CodeRange(2, 14, 20), GroupCodes(2, {32}),
         GroupCodes(3, {30}), GroupCodes(4, {53, 54}), GroupCodes(5, {8}), CodeRange(5, 10, 21),
         CodeRange(5, 24, 32), GroupCodes(7, {22, 24}), CodeRange(8, 16, 19), GroupCodes(9, {38}),
         CodeRange(9, 40, 50), GroupCodes(10, {14, 16, 17}), CodeRange(11, 1, 16), GroupCodes(12, {1, 16, 17, 18}),
         GroupCodes(14, {11, 13, 16, 17}), CodeRange(15, 18, 22), GroupCodes(15, {34}), CodeRange(16, 20, 22),
         CodeRange(17, 32, 36), GroupCodes(18, {8})});
    f.printedWithBlank[kNormal] = GroupCodes(1, {2, 3, 4, 5, 6, 7, 12, 13});
    f.printedWithBlank[kHigh] = GroupCodes(1, {4, 7});
    f.otherDefaultTexts[kNormal] = {{"P08Alt/P08.12", " "}};
    f.otherDefaultTexts[kHigh] = {{"P07/P07.15", "1"}, {"P08/P08.10", "1"}, {"P08Alt/P08.10", "1"}};

    f.runs = {{
        {{{"P00.01", 24}}, {{"P00.01", 24}}},
        {{{"P01.01", 7}, {"P01.09", 19}}, {{"P01.01", 7}, {"P01.11", 3}}},
        {{{"P02.01", 2}, {"P02.04", 31}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 2}}},
        {{{"P03.01", 17}, {"P03.19", 10}, {"P03.30", 1}}, {{"P03.01", 17}, {"P03.28", 1}}},
        {{{"P04.01", 54}}, {{"P04.01", 52}}},
        {{{"P05.01", 32}}, {{"P05.01", 7}, {"P05.09", 1}, {"P05.22", 2}}},
        {{{"P06.01", 12}}, {{"P06.01", 12}}},
        {{{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 8}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 7}}},
        {{{"P08.01", 23}}, {{"P08.01", 15}, {"P08.20", 4}}},
        {{{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 9}}},
        {{{"P10.01", 25}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 4}}},
        {{{"P11.01", 16}}, {}},
        {{{"P12.01", 8}, {"P12.10", 10}}, {{"P12.02", 7}, {"P12.10", 6}, {"P12.19", 1}}},
        {{{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}},
        {{{"P14.01", 22}}, {{"P14.01", 10}, {"P14.12", 1}, {"P14.14", 2}, {"P14.18", 5}}},
        {{{"P15.01", 7}, {"P15.09", 22}, {"P15.34", 1}}, {{"P15.01", 7}, {"P15.09", 9}, {"P15.23", 8}}},
        {{{"P16.01", 22}}, {{"P16.01", 19}}},
        {{{"P17.01", 36}}, {{"P17.01", 31}}},
        {{{"P18.01", 8}}, {{"P18.01", 7}}},
    }};
    f.actualInWriteRun[kNormal] = {"P03.17"};  // "Actual" in this set, downloaded with its run
    // P09Alt reads and writes the group each in one run across the absent
    // codes, with a blank write cell on P09.43 in the normal-speed set only.
    f.p09AltRuns = GroupRuns{{{"P09.01", 45}}, {{"P09.01", 33}}};
    f.p09AltBlankWriteCell[kNormal] = true;
    // The poll and download lists of the engine hold 36 and 43 blocks.
    f.reads[kNormal] = f.reads[kHigh] = {36, 487};
    f.writes[kNormal] = f.writes[kHigh] = {43, 366};

    f.shortcutOfP0001 = "P00.01(P10.06)";
    f.shortcutOwnCells = {{"P00.22", PCOL_UNIT}};

    f.altOtherCells[kNormal]["P08Alt"] = kP08AltEnglishCells;
    f.altOtherCells[kNormal]["P08Alt"].insert({"P08.12", PCOL_DEFAULT_TEXT});
    f.altOtherCells[kNormal]["P09Alt"] = kP09AltRunCells;
    f.altOtherCells[kNormal]["P09Alt"].insert({"P09.43", PCOL_WRITE_BLOCK});
    f.altOtherCells[kHigh]["P08Alt"] = kP08AltEnglishCells;
    f.altOtherCells[kHigh]["P09Alt"] = kP09AltRunCells;

    // P15.01-03, P15.15, P15.24, P15.28, seven in P16, thirteen in P17 (with
    // P02.28 and P05.01, 28 address rows in each set).
    f.addressRows = catcheck::Join({GroupCodes(15, {1, 2, 3, 15, 24, 28}), GroupCodes(16, {1, 3, 7, 8, 10, 14, 19}),
                                    GroupCodes(17, {1, 5, 6, 10, 11, 12, 17, 18, 19, 24, 25, 26, 31})});

    // Three rows keep the 0.01 Hz step in the high-speed set; the two sets
    // differ in 315 cells: the 46 re-stepped frequency rows and a few single texts.
    f.keepHz = {"P01.27", "P07.18", "P15.25"};
    f.speedSetCells = {{"Menu", 0},  {"P00", 26},   {"P01", 84}, {"P02", 0},  {"P03", 18},    {"P04", 96},
                       {"P05", 10},  {"P06", 17},   {"P07", 1},  {"P08", 1},  {"P08Alt", 2},  {"P09", 2},
                       {"P09Alt", 2}, {"P10", 0},   {"P11", 2},  {"P12", 0},  {"P13", 19},    {"P14", 16},
                       {"P15", 1},   {"P15Alt", 0}, {"P16", 0},  {"P17", 0},  {"P18", 18}};
    f.speedSetSingles = {
        {"P03", {"P03.17", PCOL_CHANGE_MODE}},      {"P05", {"P05.01", PCOL_DESCRIPTION_EN}},
        {"P05", {"P05.22", PCOL_NAME}},             {"P05", {"P05.25", PCOL_RANGE}},
        {"P05", {"P05.25", PCOL_DESCRIPTION}},      {"P05", {"P05.26", PCOL_RANGE}},
        {"P05", {"P05.26", PCOL_DESCRIPTION}},      {"P07", {"P07.15", PCOL_DEFAULT_TEXT}},
        {"P08", {"P08.10", PCOL_DEFAULT_TEXT}},     {"P08Alt", {"P08.10", PCOL_DEFAULT_TEXT}},
        {"P08Alt", {"P08.12", PCOL_DEFAULT_TEXT}},  {"P09", {"P09.30", PCOL_DESCRIPTION_EN}},
        {"P09", {"P09.31", PCOL_DESCRIPTION_EN}},   {"P09Alt", {"P09.30", PCOL_SHORTCUT}},
        {"P09Alt", {"P09.43", PCOL_WRITE_BLOCK}},   {"P13", {"P13.22", PCOL_DESCRIPTION_EN}},
        {"P15", {"P15.25", PCOL_DESCRIPTION_EN}},
    };
    f.restepRows = 46;
    f.stepRuleCells = 274;
    f.speedSetCellsByColumn = std::map<int, int>{
        {PCOL_DEFAULT, 46},       {PCOL_UNIT, 46},        {PCOL_MIN, 45},    {PCOL_MAX, 45},
        {PCOL_DEFAULT_TEXT, 43},  {PCOL_DESCRIPTION_EN, 26}, {PCOL_RANGE, 22}, {PCOL_DESCRIPTION, 21},
        {PCOL_RANGE_EN, 17},      {PCOL_CHANGE_MODE, 1},  {PCOL_NAME, 1},    {PCOL_SHORTCUT, 1},
        {PCOL_WRITE_BLOCK, 1}};
    return f;
}

namespace {

const FullCatalogueVersion& V203() { return RegisteredVersion("V2.03"); }

const char* const kColumnNames[PCOL_COUNT] = {
    "PCOL_CODE", "PCOL_NAME", "PCOL_INDEX", "PCOL_UNIT", "PCOL_DEFAULT_TEXT", "PCOL_DEFAULT", "PCOL_MIN",
    "PCOL_MAX", "PCOL_RANGE", "PCOL_READ_BLOCK", "PCOL_WRITE_BLOCK", "PCOL_SPARE11", "PCOL_CHANGE_MODE",
    "PCOL_SCALE_REF", "PCOL_SPARE14", "PCOL_SEQ", "PCOL_SHORTCUT", "PCOL_DESCRIPTION", "PCOL_SPARE18",
    "PCOL_CODE_EN", "PCOL_NAME_EN", "PCOL_RANGE_EN", "PCOL_DESCRIPTION_EN"};

} // namespace

// Rows of the normal-speed set whose description is more than the range, per group.
TEST(V203Catalogue, DescriptionsBesideTheRange)
{
    const int descriptionRows[19] = {13, 25, 17, 18, 38, 20, 4, 5, 9, 43, 18, 0, 13, 8, 16, 16, 18, 27, 2};
    for (int g = 0; g < 19; ++g) {
        const ConstTable t = V203().normal.groups[g];
        int descriptions = 0;
        for (int r = 0; r < t.rows; ++r)
            if (Cell(t, r, PCOL_DESCRIPTION) != Cell(t, r, PCOL_RANGE) ||
                Cell(t, r, PCOL_DESCRIPTION_EN) != Cell(t, r, PCOL_RANGE_EN))
                ++descriptions;
        EXPECT_EQ(descriptions, descriptionRows[g]) << KindName(g);
    }
    // The sleep and wake-up channel addresses describe themselves with their range text.
    for (const ConstTable& t : {V203().normal.groups[15], V203().high.groups[15]})
        for (const char* code : {"P15.24", "P15.28"}) {
            const int r = RowOf(t, code);
            ASSERT_GE(r, 0);
            EXPECT_EQ(Cell(t, r, PCOL_DESCRIPTION), "P00.00~P18.08") << code;
            EXPECT_EQ(Cell(t, r, PCOL_DESCRIPTION_EN), "P00.00~P18.08") << code;
        }
    // P07.12 is stepped in thousandths and holds the same number in both sets.
    EXPECT_EQ(Cell(V203().normal.groups[7], 3, PCOL_CODE), "P07.12");
    EXPECT_EQ(Cell(V203().normal.groups[7], 3, PCOL_DEFAULT), "0.020");
    EXPECT_EQ(Cell(V203().high.groups[7], 3, PCOL_DEFAULT), "0.020");
    EXPECT_EQ(Cell(V203().high.groups[3], 16, PCOL_CHANGE_MODE), "Stop Only");
}

// Blanks at the edge of a text belong to it: 121 such cells over the 46
// tables, three of them blanks only.
TEST(V203Catalogue, BlanksAtTheEdgeAreKept)
{
    std::vector<ConstTable> tables = {V203().normal.menu, V203().high.menu};
    for (int g = 0; g < 19; ++g) {
        tables.push_back(V203().normal.groups[g]);
        tables.push_back(V203().high.groups[g]);
    }
    for (int kind : {kKindP08Alt, kKindP09Alt, kKindP15Alt}) {
        tables.push_back(TableOf(V203().normal, kind));
        tables.push_back(TableOf(V203().high, kind));
    }
    ASSERT_EQ(tables.size(), 46u);
    int edged = 0;
    std::set<std::string> blankOnly;
    for (size_t i = 0; i < tables.size(); ++i) {
        const ConstTable& t = tables[i];
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.columns; ++c) {
                const std::string s = t.cell(r, c);
                if (s.empty() || (s.front() != ' ' && s.back() != ' '))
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
    EXPECT_EQ(Cell(V203().normal.groups[1], 1, PCOL_DEFAULT_TEXT), "50.00 ");
    EXPECT_EQ(Cell(V203().high.groups[1], 1, PCOL_DEFAULT_TEXT), "50.0");
    EXPECT_EQ(Cell(V203().normal.groups[5], 24, PCOL_NAME), "散热器温度  ");
    EXPECT_EQ(Cell(V203().normal.groups[14], 9, PCOL_NAME), "设定长度  ");
    EXPECT_EQ(Cell(V203().normal.groups[15], 12, PCOL_NAME_EN), "PID  output scaling");
}
