// The V2.09 catalogue: its facts for the checks of FullVersionTest.cpp (V2.09
// is the version V2.06, V2.07 and V2.08 are stated against) and the cells
// only V2.09 holds as they are.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

FullVersionFacts catcheck::V209Facts()
{
    FullVersionFacts f;
    f.entry = CATCHECK_REGISTRY_ENTRY(V209, "V2.09", CATCHECK_NAMED_SET);

    f.rows = {24, 29, 33, 28, 55, 32, 12, 15, 23, 45, 27, 16, 19, 19, 22, 30, 22, 46, 8};
    f.firstSeq = {0, 24, 53, 86, 114, 169, 201, 213, 228, 251, 296, 323, 339, 358, 377, 399, 429, 451, 497};
    f.totalRows = 505;
    f.gaps = {{1, {8}}, {2, {3}}, {3, {18, 29}}, {7, {4, 5, 6, 7, 8, 9, 10, 11, 23}}, {9, {25, 26, 36, 37, 39}},
              {13, {4, 12, 14, 15, 16, 24, 25}}, {15, {8, 31, 32, 33}}};

    // P02.34 has no Chinese option list in the normal-speed set only.
    f.emptyDescriptionNormal = {"P02.34"};
    f.blankShortcutInHighP09Alt = true;
    // P01.27 keeps its two-decimal default in the high-speed set.
    f.otherDecimals[kNormal] = {{"P11.11", PCOL_MIN}, {"P11.11", PCOL_MAX}, {"P11.12", PCOL_MIN},
                                {"P11.12", PCOL_MAX}, {"P15.25", PCOL_MAX}, {"P17.30", PCOL_MIN},
                                {"P17.31", PCOL_MIN}};
    f.otherDecimals[kHigh] = f.otherDecimals[kNormal];
    f.otherDecimals[kHigh].insert({"P01.27", PCOL_DEFAULT});
    // The voltage classes of P00.13, a note as third item of P10.18's
    // English list and the full-width colons of P10.27; in the high-speed
    // set twenty options of P09.02 to P09.08 for the maximum 16 and
    // P09.30/P09.31 in English without "8:no function;".
    f.optionListExceptions[kNormal] = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                       {"P10.18", PCOL_DESCRIPTION_EN}, {"P10.27", PCOL_DESCRIPTION}};
    f.optionListExceptions[kHigh] = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                     {"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN},
                                     {"P10.18", PCOL_DESCRIPTION_EN}};
    for (int n = 2; n <= 8; ++n)
        for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN})
            f.optionListExceptions[kHigh].insert({MakeCode(9, n), c});
    // English bare ranges for the lists of P10.20 and P10.21; in the
    // normal-speed set no Chinese list for P02.34 and only a Chinese range
    // for P15.27 in P15Alt.
    f.listInOneLanguage[kHigh] = {"P10/P10.20", "P10/P10.21"};
    f.listInOneLanguage[kNormal] = {"P10/P10.20", "P10/P10.21", "P02/P02.34", "P15Alt/P15.27"};
    f.enumerated = {11, 12, 13, 15, 23, 9, 4, 5, 9, 42, 19, 0, 11, 5, 7, 6, 11, 7, 2};

    f.byModel = Join({GroupCodes(0, {13, 14, 21, 22}), GroupCodes(3, {17}), GroupCodes(6, {8}), GroupCodes(7, {3}),
                      GroupCodes(10, {10, 13}), GroupCodes(12, {3}), GroupCodes(13, {6, 7, 18, 19})});
    f.measured = Join({GroupCodes(1, {9, 10}), CodeRange(1, 14, 27), CodeRange(2, 14, 20), GroupCodes(2, {32}),
                       GroupCodes(3, {30}), CodeRange(4, 53, 55), GroupCodes(5, {8}), CodeRange(5, 10, 21),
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
        {{{"P04.01", 55}}, {{"P04.01", 52}}},
        {{{"P05.01", 32}}, {{"P05.01", 7}, {"P05.09", 1}, {"P05.22", 2}}},
        {{{"P06.01", 12}}, {{"P06.01", 12}}},
        {{{"P07.01", 3}, {"P07.12", 11}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 10}}},
        {{{"P08.01", 23}}, {{"P08.01", 15}, {"P08.20", 4}}},
        {{{"P09.01", 24}, {"P09.27", 9}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 9}}},
        {{{"P10.01", 27}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 6}}},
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
    // The high-speed runs of P10 stop one short: no run covers P10.27.
    f.highRuns[10] = {{{"P10.01", 26}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 5}}};
    f.outsideRuns[kHigh] = {"P10.27"};
    f.actualInWriteRun[kNormal] = {"P03.17"};  // "Actual" in this set, downloaded with its run
    f.p09AltRuns = GroupRuns{{{"P09.01", 45}}, {{"P09.01", 33}}};
    f.p09AltBlankWriteCell[kNormal] = f.p09AltBlankWriteCell[kHigh] = true;
    f.reads[kNormal] = {34, 505};
    f.writes[kNormal] = {43, 382};
    f.reads[kHigh] = {34, 504};
    f.writes[kHigh] = {43, 381};

    f.menuPageCodes[kNormal] = true;
    f.shortcutOfP0001 = "P00.01(P05.02)";
    f.shortcutOwnCells = {{"P00.22", PCOL_UNIT}};

    f.altOtherCells[kNormal]["P08Alt"] = kP08AltEnglishCells;
    f.altOtherCells[kNormal]["P08Alt"].insert({"P08.12", PCOL_DEFAULT_TEXT});
    f.altOtherCells[kNormal]["P09Alt"] = kP09AltRunCells;
    f.altOtherCells[kNormal]["P09Alt"].insert({"P09.35", PCOL_DESCRIPTION});
    f.altOtherCells[kNormal]["P15Alt"] = {
        {"P15.23", PCOL_DESCRIPTION}, {"P15.23", PCOL_DESCRIPTION_EN}, {"P15.27", PCOL_DESCRIPTION}};
    f.altOtherCells[kHigh]["P08Alt"] = kP08AltEnglishCells;
    f.altOtherCells[kHigh]["P09Alt"] = kP09AltRunCells;
    for (int s : {kNormal, kHigh})
        f.altOtherCells[s]["P09Alt"].insert({"P09.43", PCOL_WRITE_BLOCK});  // the blank write cell

    f.addressRows = Join({GroupCodes(15, {1, 2, 3, 15, 24, 28}), GroupCodes(16, {1, 3, 7, 8, 10, 14, 19}),
                          GroupCodes(17, {1, 5, 6, 10, 11, 12, 17, 18, 19, 24, 25, 26, 31})});

    f.keepHz = {"P07.18", "P15.25"};
    f.restepNumberExceptions = {{"P01.27", PCOL_DEFAULT}};
    f.speedSetCells = {{"Menu", 2},  {"P00", 26},    {"P01", 114}, {"P02", 3},     {"P03", 18}, {"P04", 96},
                       {"P05", 6},   {"P06", 17},    {"P07", 1},   {"P08", 1},     {"P08Alt", 2}, {"P09", 17},
                       {"P09Alt", 1}, {"P10", 5},    {"P11", 8},   {"P12", 1},     {"P13", 18}, {"P14", 16},
                       {"P15", 2},   {"P15Alt", 4},  {"P16", 0},   {"P17", 0},     {"P18", 18}};
    f.speedSetSingles = {
        {"Menu", {"P22", PCOL_CODE}},
        {"Menu", {"P23", PCOL_CODE}},
        {"P02", {"P02.28", PCOL_MIN}},
        {"P02", {"P02.28", PCOL_DESCRIPTION}},
        {"P02", {"P02.34", PCOL_DESCRIPTION}},
        {"P03", {"P03.17", PCOL_CHANGE_MODE}},
        {"P05", {"P05.01", PCOL_DESCRIPTION_EN}},
        {"P05", {"P05.22", PCOL_NAME}},
        {"P07", {"P07.15", PCOL_DEFAULT_TEXT}},
        {"P08", {"P08.10", PCOL_DEFAULT_TEXT}},
        {"P08Alt", {"P08.10", PCOL_DEFAULT_TEXT}},
        {"P08Alt", {"P08.12", PCOL_DEFAULT_TEXT}},
        {"P09", {"P09.30", PCOL_DESCRIPTION_EN}},
        {"P09", {"P09.31", PCOL_DESCRIPTION_EN}},
        {"P09", {"P09.35", PCOL_DESCRIPTION}},
        {"P09Alt", {"P09.30", PCOL_SHORTCUT}},
        {"P10", {"P10.01", PCOL_READ_BLOCK}},
        {"P10", {"P10.15", PCOL_DESCRIPTION_EN}},
        {"P10", {"P10.22", PCOL_WRITE_BLOCK}},
        {"P10", {"P10.26", PCOL_DESCRIPTION_EN}},
        {"P10", {"P10.27", PCOL_DESCRIPTION}},
        {"P11", {"P11.13", PCOL_MAX}},
        {"P11", {"P11.13", PCOL_RANGE}},
        {"P11", {"P11.14", PCOL_MAX}},
        {"P11", {"P11.14", PCOL_RANGE}},
        {"P11", {"P11.15", PCOL_MAX}},
        {"P11", {"P11.15", PCOL_RANGE}},
        {"P12", {"P12.08", PCOL_RANGE}},
        {"P15", {"P15.25", PCOL_DESCRIPTION_EN}},
        {"P15", {"P15.27", PCOL_DESCRIPTION_EN}},
        {"P15Alt", {"P15.23", PCOL_DESCRIPTION}},
        {"P15Alt", {"P15.23", PCOL_DESCRIPTION_EN}},
        {"P15Alt", {"P15.27", PCOL_DESCRIPTION}},
        {"P15Alt", {"P15.27", PCOL_DESCRIPTION_EN}},
    };
    // The maximum and range of the seven digital-input selectors (19 against 16).
    for (int n = 2; n <= 8; ++n)
        for (int c : {PCOL_MAX, PCOL_RANGE})
            f.speedSetSingles.insert({"P09", {MakeCode(9, n), c}});
    f.restepRows = 49;
    f.stepRuleCells = 303;
    return f;
}

// Cells that no other check pins down: the drive-model row P06.08 counts in
// percent, and P03.17 is "Actual" in the normal-speed set only.
TEST(V209Catalogue, OwnCells)
{
    const FullCatalogueVersion& v = RegisteredVersion("V2.09");
    EXPECT_EQ(Cell(v.normal.groups[6], 7, PCOL_UNIT), "0.1%");
    EXPECT_EQ(Cell(v.normal.groups[3], 16, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(v.high.groups[3], 16, PCOL_CHANGE_MODE), "Stop Only");
}
