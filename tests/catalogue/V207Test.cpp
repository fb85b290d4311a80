// The V2.07 catalogue: V2.09 without P04.55, P10.26 and P10.27 and with 190
// (normal) and 191 (high-speed) other cells. Its facts for the checks of
// FullVersionTest.cpp (which compare every table with its V2.09 twin) and the
// cells only V2.07 holds as they are. V2.04 and V2.06 are stated against
// these facts.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

FullVersionFacts catcheck::V207Facts()
{
    FullVersionFacts f;
    f.entry = CATCHECK_REGISTRY_ENTRY(V207, "V2.07", CATCHECK_NAMED_SET);

    f.rows = {24, 29, 33, 28, 54, 32, 12, 15, 23, 45, 25, 16, 19, 19, 22, 30, 22, 46, 8};
    f.firstSeq = {0, 24, 53, 86, 114, 168, 200, 212, 227, 250, 295, 320, 336, 355, 374, 396, 426, 448, 494};
    f.totalRows = 502;
    f.gaps = {{1, {8}}, {2, {3}}, {3, {18, 29}}, {7, {4, 5, 6, 7, 8, 9, 10, 11, 23}}, {9, {25, 26, 36, 37, 39}},
              {13, {4, 12, 14, 15, 16, 24, 25}}, {15, {8, 31, 32, 33}}};

    // P02.34 holds its options in both sets here.
    f.blankShortcutInHighP09Alt = true;
    f.otherDecimals[kNormal] = {{"P11.11", PCOL_MIN}, {"P11.11", PCOL_MAX}, {"P11.12", PCOL_MIN},
                                {"P11.12", PCOL_MAX}, {"P15.25", PCOL_MAX}, {"P17.30", PCOL_MIN},
                                {"P17.31", PCOL_MIN}};
    f.otherDecimals[kHigh] = f.otherDecimals[kNormal];
    // The voltage classes of P00.13, five English options of P02.33 for the
    // maximum 5 and a note after the last option of P10.18 in English; in
    // the high-speed set P09.30 and P09.31 without "8:no function;".
    f.optionListExceptions[kNormal] = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                       {"P02.33", PCOL_DESCRIPTION_EN}, {"P10.18", PCOL_DESCRIPTION_EN}};
    f.optionListExceptions[kHigh] = f.optionListExceptions[kNormal];
    f.optionListExceptions[kHigh].insert({{"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN}});
    // The English lists of P10.20 and P10.21 are a bare range.
    f.listInOneLanguage[kNormal] = f.listInOneLanguage[kHigh] = {"P10/P10.20", "P10/P10.21"};
    f.enumerated = {10, 11, 14, 15, 22, 8, 4, 4, 9, 42, 17, 0, 11, 5, 7, 5, 11, 7, 2};

    f.byModel = Join({GroupCodes(0, {13, 14, 21, 22}), GroupCodes(3, {17}), GroupCodes(6, {8}), GroupCodes(7, {3}),
                      GroupCodes(10, {10, 13}), GroupCodes(12, {3}), GroupCodes(13, {6, 7, 18, 19})});
    f.measured = Join({GroupCodes(1, {9, 10}), CodeRange(1, 14, 27), CodeRange(2, 14, 20), GroupCodes(2, {32}),
                       GroupCodes(3, {30}), GroupCodes(4, {53, 54}), GroupCodes(5, {8}), CodeRange(5, 10, 21),
                       CodeRange(5, 24, 32), GroupCodes(7, {22, 24}), CodeRange(8, 16, 19), GroupCodes(9, {38}),
                       CodeRange(9, 40, 50), GroupCodes(10, {14, 16, 17}), CodeRange(11, 1, 16),
                       GroupCodes(12, {1, 16, 17, 18}), GroupCodes(14, {11, 13, 16, 17}), CodeRange(15, 18, 22),
                       GroupCodes(15, {34}), CodeRange(16, 20, 22), CodeRange(17, 32, 36), GroupCodes(18, {8})});
    f.printedWithBlank[kNormal] = GroupCodes(1, {2, 3, 4, 5, 6, 7, 12, 13});
    f.printedWithBlank[kHigh] = GroupCodes(1, {4, 7});
    f.otherDefaultTexts[kNormal] = {{"P08Alt/P08.12", " "}};
    f.otherDefaultTexts[kHigh] = {{"P07/P07.15", "1"}, {"P08/P08.10", "1"}, {"P08Alt/P08.10", "1"}};

    f.runs = {{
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
    }};
    f.actualInWriteRun[kNormal] = {"P03.17"};  // "Actual" here, yet inside the write run of P03.01
    // P09Alt: row counts in place of runs, a blank write cell on P09.43.
    f.p09AltRuns = GroupRuns{{{"P09.01", 45}}, {{"P09.01", 33}}};
    f.p09AltBlankWriteCell[kNormal] = f.p09AltBlankWriteCell[kHigh] = true;
    // Poll list: every one of the 502 registers once; download list: 43 writes.
    f.reads[kNormal] = f.reads[kHigh] = {34, 502};
    f.writes[kNormal] = f.writes[kHigh] = {43, 380};

    f.menuPageCodes[kNormal] = true;
    f.shortcutOfP0001 = "P00.01(P05.02)";
    f.shortcutOwnCells = {{"P00.22", PCOL_UNIT}};

    f.altOtherCells[kNormal]["P08Alt"] = kP08AltEnglishCells;
    f.altOtherCells[kNormal]["P08Alt"].insert({"P08.12", PCOL_DEFAULT_TEXT});  // the blank default text
    f.altOtherCells[kNormal]["P09Alt"] = kP09AltRunCells;
    f.altOtherCells[kHigh]["P08Alt"] = kP08AltEnglishCells;
    f.altOtherCells[kHigh]["P09Alt"] = kP09AltRunCells;
    for (int s : {kNormal, kHigh})
        f.altOtherCells[s]["P09Alt"].insert({"P09.43", PCOL_WRITE_BLOCK});  // the blank write cell

    f.addressRows = Join({GroupCodes(15, {1, 2, 3, 15, 24, 28}), GroupCodes(16, {1, 3, 7, 8, 10, 14, 19}),
                          GroupCodes(17, {1, 5, 6, 10, 11, 12, 17, 18, 19, 24, 25, 26, 31})});

    // Registers looked up after loading, with their V2.07 numbers; the
    // removed registers are found nowhere.
    f.registerSeqs = {{101, 24},   {102, 25},   {327, 111},  {328, 112},  {401, 114},  {454, 167},  {455, -1},
                      {511, 178},  {527, 194},  {1006, 300}, {1007, 301}, {1025, 319}, {1026, -1},  {1027, -1},
                      {1101, 320}, {1116, 335}, {1201, 336}, {1307, 360}, {1737, 484}, {1808, 501}};

    // Five frequency rows keep 0.01 Hz and their normal-speed numbers.
    f.keepHz = {"P01.27", "P01.28", "P01.29", "P07.18", "P15.25"};
    f.speedSetCells = {{"Menu", 2},  {"P00", 26},   {"P01", 84}, {"P02", 0},  {"P03", 18},    {"P04", 96},
                       {"P05", 6},   {"P06", 17},   {"P07", 1},  {"P08", 1},  {"P08Alt", 2},  {"P09", 2},
                       {"P09Alt", 1}, {"P10", 0},   {"P11", 2},  {"P12", 1},  {"P13", 19},    {"P14", 16},
                       {"P15", 1},   {"P15Alt", 0}, {"P16", 0},  {"P17", 0},  {"P18", 18}};
    // Outside the frequency rows only these cells differ; P08.10's default
    // text ("1.000" against "1") as the analogue group gives it.
    f.speedSetSingles = {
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
    f.restepRows = 46;
    f.stepRuleCells = 274;

    // PCOL_SEQ is V2.09's up to P04, 1 lower from P05 to P10 and 3 lower from P11.
    AgainstV209 against;
    against.lacking = {"P04.55", "P10.26", "P10.27"};
    against.changedCells = {
        {"P00", {12, 12}}, {"P01", {12, 37}}, {"P02", {15, 14}}, {"P03", {9, 9}},   {"P04", {1, 1}},
        {"P05", {7, 7}},   {"P06", {0, 0}},   {"P07", {2, 2}},   {"P08", {12, 12}}, {"P09", {36, 21}},
        {"P10", {5, 4}},   {"P11", {6, 0}},   {"P12", {5, 5}},   {"P13", {15, 15}}, {"P14", {0, 0}},
        {"P15", {2, 2}},   {"P16", {0, 0}},   {"P17", {36, 36}}, {"P18", {0, 0}},   {"P08Alt", {12, 12}},
        {"P09Alt", {0, 0}}, {"P15Alt", {3, 2}}};
    const auto same = [](const std::set<std::string>& rows) { return std::pair{rows, rows}; };
    const std::set<std::string> p09Selectors = CodeRange(9, 2, 8);
    against.changedRows = {
        {"P00", same(GroupCodes(0, {1, 16, 20}))},
        {"P01", {GroupCodes(1, {4, 28, 29, 30}), GroupCodes(1, {2, 3, 4, 5, 6, 7, 12, 13, 14, 27, 28, 29, 30})}},
        {"P02", same(GroupCodes(2, {25, 27, 28, 29, 32, 33, 34}))},
        {"P03", same(CodeRange(3, 3, 9))},
        {"P04", same({"P04.01"})},
        {"P05", same(GroupCodes(5, {2, 13}))},
        {"P07", same({"P07.14"})},
        {"P08", same(GroupCodes(8, {4, 9}))},
        {"P09", {Join({p09Selectors, {"P09.35"}}), p09Selectors}},
        {"P10", {GroupCodes(10, {1, 4, 15, 22}), GroupCodes(10, {1, 4, 22})}},
        {"P11", {CodeRange(11, 13, 15), {}}},
        {"P12", same({"P12.10"})},
        {"P13", same(GroupCodes(13, {1, 10, 22}))},
        {"P15", same({"P15.27"})},
        {"P17", same(GroupCodes(17, {13, 14, 20, 21, 27, 28}))},
        {"P08Alt", same(GroupCodes(8, {4, 9}))},
        {"P15Alt", {GroupCodes(15, {23, 27}), {"P15.27"}}},
    };
    f.againstV209 = against;
    return f;
}

// Cells that only V2.07 holds as they are.
TEST(V207Catalogue, OwnCells)
{
    const FullCatalogueVersion& v = RegisteredVersion("V2.07");
    const FullCatalogueVersion& v209 = RegisteredVersion("V2.09");
    // The rows V2.07 lacks are the last rows of their V2.09 groups.
    EXPECT_EQ(Cell(v209.normal.groups[4], 54, PCOL_NAME), "PLC 记忆清除指示");
    EXPECT_EQ(Cell(v209.normal.groups[10], 25, PCOL_NAME), "运转方向设定");
    EXPECT_EQ(Cell(v209.normal.groups[10], 26, PCOL_NAME), "通讯超时检测使能");
    // P08.10 prints its default as "1.000" in the normal-speed set only.
    EXPECT_EQ(Cell(v.normal.groups[8], 9, PCOL_DEFAULT_TEXT), "1.000");
    EXPECT_EQ(Cell(v.high.groups[8], 9, PCOL_DEFAULT_TEXT), "1");
    for (const FullCatalogueSet* set : {&v.normal, &v.high}) {
        // The seven digital-input selectors offer 0 to 16 in both sets.
        for (int r = 1; r <= 7; ++r) {
            EXPECT_EQ(Cell(set->groups[9], r, PCOL_MAX), "16") << Code(set->groups[9], r);
            EXPECT_EQ(Cell(set->groups[9], r, PCOL_RANGE), "0~16") << Code(set->groups[9], r);
        }
        // P15.23 and P15.27 are plain numbers 0 to 1 in all four tables.
        for (const ConstTable& t : {set->groups[15], set->p15Alt})
            for (int r : {21, 25})
                for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN})
                    EXPECT_EQ(Cell(t, r, c), "0~1") << Code(t, r) << " column " << c;
    }
}
