// The V2.04 catalogue: the rows, runs and texts of V2.07 (its facts for the
// checks of FullVersionTest.cpp are V2.07's) but for the default texts and
// the high-speed cells V2.07 added. The rows per unit, change mode and scale
// reference and the texts only V2.04 holds as they are are checked here.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

FullVersionFacts catcheck::V204Facts()
{
    FullVersionFacts f = V207Facts();
    f.entry = CATCHECK_REGISTRY_ENTRY(V204, "V2.04", CATCHECK_NAMED_SET);

    // The alternative tables are the same in both speed sets: no blank
    // default text on P08.12 nor shortcut on P09.30.
    f.blankShortcutInHighP09Alt = false;
    f.otherDefaultTexts[kNormal].clear();
    f.otherDefaultTexts[kHigh].clear();
    f.altOtherCells[kNormal]["P08Alt"].erase({"P08.12", PCOL_DEFAULT_TEXT});
    f.enumerated[12] = 12;
    f.enumeratedCodes = Join({
        GroupCodes(0, {2, 3, 4, 5, 11, 12, 17, 20, 23, 24}),
        GroupCodes(1, {1, 11, 15, 16, 17, 18, 22, 23, 24, 25, 26}),
        GroupCodes(2, {1, 2, 21, 25, 29, 30, 31, 33, 34}), CodeRange(2, 14, 18),
        GroupCodes(3, {1, 3, 5, 10, 15, 28, 30}), CodeRange(3, 19, 26),
        GroupCodes(4, {17, 18, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 52, 53, 54}),
        GroupCodes(5, {3, 4, 5, 6, 7, 23, 27, 28}),
        GroupCodes(6, {1, 10, 11, 12}),
        GroupCodes(7, {1, 2, 19, 24}),
        GroupCodes(8, {1, 2, 3, 6, 8, 11, 13, 14, 16}),
        CodeRange(9, 1, 24), GroupCodes(9, {28, 29, 30, 31, 32, 33, 35}), CodeRange(9, 40, 50),
        GroupCodes(10, {1, 3, 4, 7, 8, 9, 11, 12}), CodeRange(10, 16, 24),
        GroupCodes(12, {1, 2, 4, 10, 11}), CodeRange(12, 13, 19),
        GroupCodes(13, {1, 2, 3, 9, 21}),
        GroupCodes(14, {1, 9, 13, 16, 17, 18, 19}),
        GroupCodes(15, {4, 5, 7, 16, 17}),
        GroupCodes(16, {2, 4, 5, 9, 11, 12, 15, 16, 17, 20, 21}),
        GroupCodes(17, {4, 9, 15, 22, 29, 32, 33}),
        GroupCodes(18, {1, 8})});
    f.scaleReferences = std::map<std::string, std::string>{};
    const std::map<std::string, std::set<std::string>> scales = {
        {"1", Join({GroupCodes(0, {6}), GroupCodes(1, {9, 10, 14, 20, 21, 27, 28, 29, 30}), CodeRange(4, 1, 16),
                    GroupCodes(5, {11}), GroupCodes(11, {11})})},
        {"1.1", Join({GroupCodes(0, {8}), GroupCodes(1, {3, 5, 6, 12, 13}), GroupCodes(3, {11}),
                      GroupCodes(14, {2, 3})})},
        {"1.2", GroupCodes(7, {18})},
        {"2", Join({GroupCodes(0, {13}), GroupCodes(5, {12}), GroupCodes(13, {6, 18})})},
        {"2.1", Join({GroupCodes(3, {17}), GroupCodes(12, {3})})},
        {"2.2", Join({GroupCodes(5, {13}), GroupCodes(11, {13})})},
        {"3", Join({GroupCodes(0, {14}), GroupCodes(12, {12}), GroupCodes(13, {7, 19})})},
        {"3.1", Join({GroupCodes(5, {14, 16}), GroupCodes(11, {12})})},
        {"3.2", GroupCodes(5, {15})}};
    for (const auto& [scale, codes] : scales)
        for (const std::string& code : codes)
            (*f.scaleReferences)[code] = scale;

    // The engine's look-ups by register and the sequence numbers they give.
    f.registerSeqs = {{401, 114},  {511, 178},  {1116, 335}, {947, 291}, {948, 292}, {817, 243}, {818, 244},
                      {819, 245},  {940, 284},  {941, 285},  {942, 286}, {943, 287}, {944, 288}, {945, 289},
                      {946, 290},  {949, 293},  {950, 294},  {1201, 336}, {1006, 300}, {101, 24}, {1007, 301},
                      {527, 194},  {102, 25},   {1307, 360}, {327, 111}};

    for (const char* kind : {"P07", "P08", "P08Alt", "P09Alt"})
        f.speedSetCells[kind] = 0;
    for (const KindCell& c : {KindCell{"P07", {"P07.15", PCOL_DEFAULT_TEXT}},
                              KindCell{"P08", {"P08.10", PCOL_DEFAULT_TEXT}},
                              KindCell{"P08Alt", {"P08.10", PCOL_DEFAULT_TEXT}},
                              KindCell{"P08Alt", {"P08.12", PCOL_DEFAULT_TEXT}},
                              KindCell{"P09Alt", {"P09.30", PCOL_SHORTCUT}}})
        f.speedSetSingles.erase(c);
    f.againstV209.reset();  // V2.04 is not stated against V2.09
    return f;
}

namespace {

const FullCatalogueVersion& V204() { return RegisteredVersion("V2.04"); }

} // namespace

// The rows per unit and per change mode of the 22 tables of each speed set.
TEST(V204Catalogue, RowsPerUnitAndChangeMode)
{
    const std::map<std::string, std::pair<int, int>> units = {
        {"1", {298, 298}},   {"0.01", {61, 61}},     {"0.1%", {56, 56}},   {"0.1S", {36, 36}},
        {"0.1", {33, 33}},   {"0.01Hz", {51, 5}},    {"0.1Hz", {0, 46}},   {"0.001", {23, 23}},
        {"1V", {8, 8}},      {"0.1A", {7, 7}},       {"0.01S", {5, 5}},    {"1RPM", {5, 5}},
        {"0.1KHz", {4, 4}},  {"0.001ohm", {3, 3}},   {"0.01%", {2, 2}},    {"1 deg C", {2, 2}},
        {"1%", {2, 2}},      {"1KHz", {2, 2}},       {"0.1KWh", {1, 1}},   {"0.1MWh", {1, 1}}};
    const std::map<std::string, std::pair<int, int>> modes = {
        {"Run&Stop", {308, 308}}, {"Stop Only", {146, 147}}, {"Actual", {145, 144}}, {"StopOnly", {1, 1}}};
    for (bool normal : {true, false}) {
        SCOPED_TRACE(normal ? "normal" : "high");
        const FullCatalogueSet& set = normal ? V204().normal : V204().high;
        std::map<std::string, int> unitRows, modeRows, expectedUnits, expectedModes;
        for (int kind = 0; kind < kParamKinds; ++kind) {
            const ConstTable t = TableOf(set, kind);
            for (int r = 0; r < t.rows; ++r) {
                ++unitRows[Cell(t, r, PCOL_UNIT)];
                ++modeRows[Cell(t, r, PCOL_CHANGE_MODE)];
            }
        }
        for (const auto& [unit, counts] : units)
            if ((normal ? counts.first : counts.second) > 0)
                expectedUnits[unit] = normal ? counts.first : counts.second;
        for (const auto& [mode, counts] : modes)
            expectedModes[mode] = normal ? counts.first : counts.second;
        EXPECT_EQ(unitRows, expectedUnits);
        EXPECT_EQ(modeRows, expectedModes);
    }
}

// Cells only V2.04 holds as they are: the English lists of P10.20 and P10.21
// are a bare range, that of P02.31 ends with an empty item; the English range
// of a shortcut equals its range but on P00.06 and P00.08 and, in the
// high-speed set, on P00.07 and P00.15, whose English range keeps the normal
// form; P03.17 is "Actual" in the normal-speed set only; the re-stepped rows
// of P01 keep their names and English descriptions in the high-speed set.
TEST(V204Catalogue, OwnCells)
{
    EXPECT_EQ(Cell(V204().normal.groups[3], 16, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(V204().high.groups[3], 16, PCOL_CHANGE_MODE), "Stop Only");
    for (const CellDiff& d : Differences(V204().normal.groups[1], V204().high.groups[1]))
        EXPECT_TRUE(d.column != PCOL_DESCRIPTION_EN && d.column != PCOL_NAME && d.column != PCOL_NAME_EN) << d;
    for (bool normal : {true, false}) {
        SCOPED_TRACE(normal ? "normal" : "high");
        const FullCatalogueSet& set = normal ? V204().normal : V204().high;
        const ConstTable p10 = set.groups[10], p02 = set.groups[2], p00 = set.groups[0];
        for (const char* code : {"P10.20", "P10.21"})
            EXPECT_EQ(Cell(p10, RowOf(p10, code), PCOL_DESCRIPTION_EN), "0~1") << code;
        const std::string p0231 = Cell(p02, RowOf(p02, "P02.31"), PCOL_DESCRIPTION_EN);
        EXPECT_TRUE(p0231.size() >= 2 && p0231.compare(p0231.size() - 2, 2, ";;") == 0) << p0231;
        std::set<std::string> ownEnglish = {"P00.06", "P00.08"};
        if (!normal)
            ownEnglish.insert({"P00.07", "P00.15"});
        for (int r = 0; r < p00.rows; ++r)
            EXPECT_EQ(Cell(p00, r, PCOL_RANGE_EN) == Cell(p00, r, PCOL_RANGE), !ownEnglish.count(Code(p00, r)))
                << Code(p00, r);
    }
}
