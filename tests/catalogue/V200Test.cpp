// The V2.00 catalogue, an older edition of V2.09: its facts for the checks of
// FullVersionTest.cpp (rows it lacks and cells it changes against V2.09
// included) and the options, limits and texts V2.00 changed.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace catcheck;

FullVersionFacts catcheck::V200Facts()
{
    FullVersionFacts f;
    f.entry = CATCHECK_REGISTRY_ENTRY(V200, "V2.00", CATCHECK_NAMED_SET_WITHOUT_P15ALT);

    f.rows = {24, 26, 33, 28, 54, 31, 12, 14, 21, 45, 24, 16, 18, 19, 19, 21, 22, 36, 8};
    f.firstSeq = {0, 24, 50, 83, 111, 165, 196, 208, 222, 243, 288, 312, 328, 346, 365, 384, 405, 427, 463};
    f.totalRows = 471;  // P18.08 carries 470
    f.gaps = {{1, {8}}, {2, {3}}, {3, {18, 29}}, {5, {2}}, {7, {4, 5, 6, 7, 8, 9, 10, 11, 14, 23}},
              {9, {25, 26, 36, 37, 39}}, {12, {9}}, {13, {4, 12, 14, 15, 16, 24, 25}}, {15, {8}}};

    // Metres of the textile group and the kWh meter, no 0.1 kWh step.
    f.vocabulary.units.insert({"1m", "0.01KWh"});
    f.vocabulary.units.erase("0.1KWh");
    f.defaultOutsideLimits = {"P00.16"};  // its default 0 lies below its minimum 1
    f.otherDecimals[kHigh] = {{"P05.22", PCOL_DEFAULT}, {"P05.22", PCOL_MIN}, {"P05.22", PCOL_MAX},
                              {"P05.24", PCOL_DEFAULT}, {"P05.24", PCOL_MIN}, {"P05.24", PCOL_MAX},
                              {"P11.11", PCOL_MIN},     {"P11.11", PCOL_MAX}, {"P11.12", PCOL_MIN},
                              {"P11.12", PCOL_MAX},     {"P17.30", PCOL_MIN}, {"P17.31", PCOL_MIN}};
    f.otherDecimals[kNormal] = f.otherDecimals[kHigh];
    f.otherDecimals[kNormal].insert({"P05.11", PCOL_MIN});  // "-300.0" in 0.01 Hz steps
    f.optionListExceptions[kNormal] = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                       {"P10.18", PCOL_DESCRIPTION_EN}};
    f.optionListExceptions[kHigh] = f.optionListExceptions[kNormal];
    // The high-speed DO lists end after option 7 in English.
    f.optionListExceptions[kHigh].insert({{"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN}});
    f.listInOneLanguage[kNormal] = f.listInOneLanguage[kHigh] = {"P10/P10.20", "P10/P10.21"};
    f.enumerated = {10, 11, 14, 15, 22, 8, 4, 4, 9, 42, 17, 0, 12, 5, 7, 5, 11, 7, 2};

    f.byModel = Join({GroupCodes(0, {13, 14, 21, 22}), GroupCodes(3, {17}), GroupCodes(6, {8}),
                      GroupCodes(10, {10, 13}), GroupCodes(12, {3}), GroupCodes(13, {6, 7, 18, 19})});
    f.measured = Join({GroupCodes(1, {9, 10}), CodeRange(1, 14, 27), CodeRange(2, 14, 20), GroupCodes(2, {32}),
                       GroupCodes(3, {30}), GroupCodes(4, {53, 54}), GroupCodes(5, {8}), CodeRange(5, 10, 21),
                       CodeRange(5, 24, 32), GroupCodes(7, {22, 24}), CodeRange(8, 16, 21), GroupCodes(9, {38}),
                       CodeRange(9, 40, 50), GroupCodes(10, {14, 16, 17}), CodeRange(11, 1, 16),
                       GroupCodes(12, {1, 16, 17, 18}), GroupCodes(14, {11, 13, 16, 17}), CodeRange(15, 18, 22),
                       CodeRange(16, 20, 22), CodeRange(17, 32, 36), GroupCodes(18, {8})});
    // The limits of analogue input 1 carry the measured-value text though settable.
    f.measuredOnSettable = {"P08.20", "P08.21"};
    f.printedWithBlank[kNormal] = GroupCodes(1, {2, 3, 4, 5, 6, 7, 12, 13});
    f.printedWithBlank[kHigh] = GroupCodes(1, {4, 7});
    f.otherDefaultTexts[kNormal] = {{"P07/P07.15", "1"}, {"P08/P08.10", "1"}, {"P08Alt/P08.10", "1"}};
    f.otherDefaultTexts[kHigh] = f.otherDefaultTexts[kNormal];

    f.runs = {{
        {{{"P00.01", 24}}, {{"P00.01", 24}}},
        {{{"P01.01", 7}, {"P01.09", 19}}, {{"P01.01", 7}, {"P01.11", 3}}},
        {{{"P02.01", 2}, {"P02.04", 31}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 2}}},
        {{{"P03.01", 17}, {"P03.19", 10}, {"P03.30", 1}}, {{"P03.01", 17}, {"P03.19", 10}}},
        {{{"P04.01", 54}}, {{"P04.01", 52}}},
        {{{"P05.01", 1}, {"P05.03", 30}}, {{"P05.01", 1}, {"P05.03", 5}, {"P05.09", 1}, {"P05.22", 2}}},
        {{{"P06.01", 12}}, {{"P06.01", 12}}},
        {{{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 8}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 7}}},
        {{{"P08.01", 21}}, {{"P08.01", 15}, {"P08.20", 2}}},
        {{{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 9}}},
        {{{"P10.01", 24}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 3}}},
        {{{"P11.01", 16}}, {}},
        {{{"P12.01", 8}, {"P12.10", 10}}, {{"P12.02", 7}, {"P12.10", 6}, {"P12.19", 1}}},
        {{{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}},
        {{{"P14.01", 19}}, {{"P14.01", 15}, {"P14.18", 2}}},
        {{{"P15.01", 7}, {"P15.09", 14}}, {{"P15.01", 7}, {"P15.09", 9}}},
        {{{"P16.01", 22}}, {{"P16.01", 19}}},
        {{{"P17.01", 36}}, {{"P17.01", 31}}},
        {{{"P18.01", 8}}, {{"P18.01", 7}}},
    }};
    // The write run of 15 from P14.01 spans P14.11 and P14.13.
    f.actualInWriteRun[kNormal] = f.actualInWriteRun[kHigh] = {"P14.11", "P14.13"};
    // P09Alt holds one read and one write run on P09.01 that span the
    // group across its absent codes.
    f.p09AltRuns = GroupRuns{{{"P09.01", 45}}, {{"P09.01", 33}}};
    f.reads[kNormal] = f.reads[kHigh] = {36, 471};
    f.writes[kNormal] = f.writes[kHigh] = {41, 362};

    f.shortcutOfP0001 = "P00.01(P10.06)";
    // P00.16 starts at 1 where P13.10 starts at 0.
    f.shortcutOwnCells = {{"P00.16", PCOL_MIN}, {"P00.22", PCOL_UNIT}};

    f.altOtherCells[kNormal]["P08Alt"] = {{"P08.20", PCOL_NAME_EN}, {"P08.21", PCOL_NAME_EN}};
    f.altOtherCells[kNormal]["P09Alt"] = kP09AltRunCells;
    f.altOtherCells[kHigh] = f.altOtherCells[kNormal];

    // In P15 to P17 the rows that name another parameter are exactly the
    // rows the engine re-applies after a write.
    f.addressRows = Join({GroupCodes(15, {1, 2, 3, 15}), GroupCodes(16, {1, 3, 7, 8, 10, 14, 19}),
                          GroupCodes(17, {1, 5, 6, 10, 11, 12, 17, 18, 19, 24, 25, 26, 31})});

    // "0.01Hz" becomes "0.1Hz" but on P01.27 and P07.18, which keep it.
    f.keepHz = {"P01.27", "P07.18"};
    f.speedSetCells = {{"Menu", 0}, {"P00", 28},    {"P01", 79}, {"P02", 0},  {"P03", 16}, {"P04", 96},
                       {"P05", 7},  {"P06", 17},    {"P07", 0},  {"P08", 0},  {"P08Alt", 0}, {"P09", 2},
                       {"P09Alt", 0}, {"P10", 0},   {"P11", 2},  {"P12", 0},  {"P13", 18}, {"P14", 14},
                       {"P15", 0},  {"P16", 0},     {"P17", 0},  {"P18", 18}};
    f.speedSetSingles = {
        {"P05", {"P05.01", PCOL_DESCRIPTION}},    {"P05", {"P05.01", PCOL_DESCRIPTION_EN}},
        {"P05", {"P05.19", PCOL_RANGE_EN}},       {"P09", {"P09.30", PCOL_DESCRIPTION_EN}},
        {"P09", {"P09.31", PCOL_DESCRIPTION_EN}},
    };
    f.restepRows = 46;
    f.stepRuleCells = 265;

    // The rows of V2.09 that V2.00 lacks (34 of the groups, two of P08Alt)
    // and the cells it changes against the V2.09 row of the same code.
    AgainstV209 against;
    against.lacking = Join({CodeRange(1, 28, 30), GroupCodes(4, {55}), GroupCodes(5, {2}), GroupCodes(7, {14}),
                            GroupCodes(8, {22, 23}), CodeRange(10, 25, 27), GroupCodes(12, {9}),
                            CodeRange(14, 20, 22), CodeRange(15, 23, 30), GroupCodes(15, {34}),
                            CodeRange(17, 37, 46)});
    against.changedCells = {
        {"P00", {22, 27}}, {"P01", {17, 28}}, {"P02", {34, 33}}, {"P03", {41, 40}}, {"P04", {17, 17}},
        {"P05", {44, 42}}, {"P06", {0, 0}},   {"P07", {7, 6}},   {"P08", {17, 16}}, {"P09", {37, 22}},
        {"P10", {8, 7}},   {"P11", {6, 0}},   {"P12", {10, 9}},  {"P13", {15, 15}}, {"P14", {23, 23}},
        {"P15", {1, 1}},   {"P16", {0, 0}},   {"P17", {40, 40}}, {"P18", {0, 0}},   {"P08Alt", {18, 16}},
        {"P09Alt", {2, 3}}};
    // The drive-model rows are V2.09's but for the change mode of P03.17,
    // which V2.00 gives as "Stop Only" in both sets.
    against.modelRowChanges[kNormal] = {{"P03.17", PCOL_CHANGE_MODE}};
    f.againstV209 = against;
    return f;
}

namespace {

const FullCatalogueVersion& V200() { return RegisteredVersion("V2.00"); }

// The row of a code in the group tables of a speed set.
std::pair<ConstTable, int> FindRow(const std::string& code, bool high = false)
{
    const ConstTable t = (high ? V200().high : V200().normal).groups[crt::atoi(code.c_str() + 1)];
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

// Cells V2.00 changed against V2.09 that no count pins down: the change mode
// of P03.17, the printed default of P07.03, and in the preset-speed group the
// read run and the English range of the 16 presets.
TEST(V200Catalogue, ChangedCells)
{
    const FullCatalogueVersion& v209 = RegisteredVersion("V2.09");
    for (bool high : {false, true})
        EXPECT_EQ(Cell(FindRow("P03.17", high).first, 16, PCOL_CHANGE_MODE), "Stop Only");
    EXPECT_EQ(Cell(V200().normal.groups[7], RowOf(V200().normal.groups[7], "P07.03"), PCOL_DEFAULT_TEXT), "200.0");
    std::set<std::string> p04;
    for (const CellDiff& d : DifferencesByCode(v209.normal.groups[4], V200().normal.groups[4]))
        p04.insert(d.code + (d.column == PCOL_READ_BLOCK ? "/read" : d.column == PCOL_RANGE_EN ? "/range" : "/?"));
    EXPECT_EQ(p04.size(), 17u);
    EXPECT_TRUE(p04.count("P04.01/read") && p04.count("P04.16/range") && !p04.count("P04.17/range"));
    // The preset speeds share their English range; the English description
    // repeats it in the high-speed set only.
    const ConstTable n = V200().normal.groups[4], h = V200().high.groups[4];
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(Cell(n, r, PCOL_RANGE_EN), "-max. frequency~+max. frequency");
        EXPECT_EQ(Cell(h, r, PCOL_RANGE_EN), "-max. frequency~+max. frequency");
        EXPECT_EQ(Cell(h, r, PCOL_DESCRIPTION_EN), Cell(h, r, PCOL_RANGE_EN)) << Code(h, r);
        EXPECT_NE(Cell(n, r, PCOL_DESCRIPTION_EN), Cell(n, r, PCOL_RANGE_EN)) << Code(n, r);
    }
}

// P00.01 is the user code P10.06, cell for cell but for its own code, place,
// runs and shortcut; P00.16 keeps the default 0 under the minimum 1.
TEST(V200Catalogue, TheUserCode)
{
    for (bool high : {false, true}) {
        const ConstTable t = (high ? V200().high : V200().normal).groups[0];
        const ConstTable users = (high ? V200().high : V200().normal).groups[10];
        ASSERT_EQ(Code(users, 5), "P10.06");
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
    for (const auto& [code, count] : options)
        for (bool high : {false, true}) {
            const auto [t, r] = FindRow(code, high);
            ASSERT_GE(r, 0) << code;
            EXPECT_EQ(Options(t, r), count) << code;
            if (count == 0)
                continue;
            EXPECT_EQ(crt::atoi(Cell(t, r, PCOL_MAX).c_str()), count - 1) << code;
            // The English list has as many items; the high-speed DO lists end after option 7.
            const bool shortEnglish = high && (code == "P09.30" || code == "P09.31");
            EXPECT_EQ(Options(t, r, PCOL_DESCRIPTION_EN), shortEnglish ? count - 1 : count) << code;
        }
    const std::string p0902 = Cell(V200().normal.groups[9], 1, PCOL_DESCRIPTION);
    EXPECT_EQ(p0902.substr(p0902.rfind(";16:") + 1), "16:无功能;");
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
    for (const Limit& l : limits)
        for (bool high : {false, true}) {
            if (l.set && l.set != (high ? 'H' : 'N'))
                continue;
            const auto [t, r] = FindRow(l.code, high);
            ASSERT_GE(r, 0) << l.code;
            EXPECT_EQ(Cell(t, r, PCOL_MIN), l.min) << l.code << (high ? " H" : " N");
            EXPECT_EQ(Cell(t, r, PCOL_MAX), l.max) << l.code << (high ? " H" : " N");
        }
    // Units that set the scale of the values these rows carry.
    const std::map<std::string, std::string> units = {{"P01.27", "0.01Hz"}, {"P03.14", "0.1S"}, {"P05.21", "0.01KWh"},
                                                      {"P09.27", "0.1KHz"}, {"P14.10", "1m"},   {"P14.11", "1m"}};
    for (const auto& [code, unit] : units) {
        const auto [t, r] = FindRow(code, true);
        EXPECT_EQ(Cell(t, r, PCOL_UNIT), unit) << code;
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
        const auto [t, r] = FindRow(x.code);
        EXPECT_EQ(Cell(t, r, x.column), x.text) << x.code << " column " << x.column;
    }
    // In the high-speed set P05.19 writes its English range without the blank.
    const auto [t, r] = FindRow("P05.19", true);
    EXPECT_EQ(Cell(t, r, PCOL_RANGE_EN), "0.00~23.59hour.minute");
}
