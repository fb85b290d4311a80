// The V1.07 catalogue: its facts for the checks of FullVersionTest.cpp (this
// version has no alternative table of P15) and what only V1.07 holds: the
// alternative rows that carry the sequence number of the row after them, its
// own unit words and scale reference, its English option lists and the fault
// code, which a V1.07 drive reports in P11.10.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

FullVersionFacts catcheck::V107Facts()
{
    FullVersionFacts f;
    f.entry = CATCHECK_REGISTRY_ENTRY(V107, "V1.07", CATCHECK_NAMED_SET_WITHOUT_P15ALT);

    f.rows = {24, 26, 32, 29, 54, 30, 12, 14, 19, 44, 21, 15, 17, 19, 19, 21, 22, 36, 8};
    f.firstSeq = {0, 24, 50, 82, 111, 165, 195, 207, 221, 240, 284, 305, 320, 337, 356, 375, 396, 418, 454};
    f.totalRows = 462;
    f.gaps = {{1, {8}}, {2, {3}}, {3, {29}}, {5, {2}}, {7, {4, 5, 6, 7, 8, 9, 10, 11, 14, 23}},
              {9, {25, 26, 35, 36, 37, 39}}, {12, {9}}, {13, {4, 12, 14, 15, 16, 24, 25}}, {15, {8}}};
    // The switched rows of P08Alt and P09Alt carry the sequence number of
    // the row after them (checked below).
    f.altRowsKeepGroupSeq = false;

    // The units, change modes and scale references of this version.
    f.vocabulary = Vocabulary{
        {"1", "1V", "1KHz", "1RPM", "1 deg C", "1m", "1%", "1S", "0.1", "0.1%", "0.1S", "0.1Hz", "0.1A", "0.1KHz",
         "0.1 MWh", "0.01", "0.01Hz", "0.01S", "0.01%", "0.01KWh", "0.001", "0.001ohm"},
        {"Run&Stop", "Stop Only", "Actual"},
        {"0", "1", "1.1", "1.2", "1.3", "2", "2.1", "2.2", "3", "3.1", "3.2"}};
    f.otherDecimals[kHigh] = {{"P11.11", PCOL_MIN}, {"P11.11", PCOL_MAX}, {"P11.12", PCOL_MIN},
                              {"P11.12", PCOL_MAX}, {"P17.30", PCOL_MIN}, {"P17.31", PCOL_MIN}};
    f.otherDecimals[kNormal] = f.otherDecimals[kHigh];
    f.otherDecimals[kNormal].insert({"P05.11", PCOL_MIN});  // "-300.0" in 0.01 Hz steps
    // The voltage classes of P00.13; the English lists that carry one item
    // too many or too few (checked below).
    f.optionListExceptions[kNormal] = {{"P00.13", PCOL_DESCRIPTION}, {"P00.13", PCOL_DESCRIPTION_EN},
                                       {"P09.30", PCOL_DESCRIPTION_EN}, {"P09.31", PCOL_DESCRIPTION_EN},
                                       {"P10.18", PCOL_DESCRIPTION_EN}};
    f.optionListExceptions[kHigh] = f.optionListExceptions[kNormal];
    f.enumerated = {10, 11, 13, 16, 22, 8, 4, 4, 9, 41, 12, 0, 11, 5, 7, 5, 11, 7, 2};

    f.byModel = Join({GroupCodes(0, {13, 14, 21, 22}), GroupCodes(3, {17}), GroupCodes(6, {8}),
                      GroupCodes(10, {10, 13}), GroupCodes(12, {3}), GroupCodes(13, {6, 7, 18, 19})});
    f.measured = Join({GroupCodes(1, {9, 10}), CodeRange(1, 14, 27), CodeRange(2, 14, 20), GroupCodes(2, {32}),
                       GroupCodes(3, {30}), GroupCodes(4, {53, 54}), GroupCodes(5, {8}), CodeRange(5, 10, 21),
                       CodeRange(5, 24, 31), GroupCodes(7, {22, 24}), CodeRange(8, 16, 19), GroupCodes(9, {38}),
                       CodeRange(9, 40, 50), GroupCodes(10, {14, 16, 17}), CodeRange(11, 1, 15),
                       GroupCodes(12, {1, 16, 17, 18}), GroupCodes(14, {11, 13, 16, 17}), CodeRange(15, 18, 22),
                       CodeRange(16, 20, 22), CodeRange(17, 32, 36), GroupCodes(18, {8})});
    f.printedWithBlank[kNormal] = GroupCodes(1, {2, 3, 4, 5, 6, 7, 12, 13});
    f.printedWithBlank[kHigh] = GroupCodes(1, {4, 7});
    f.otherDefaultTexts[kNormal] = {{"P07/P07.15", "1"}, {"P08/P08.10", "1"}, {"P08Alt/P08.10", "1"}};
    f.otherDefaultTexts[kHigh] = f.otherDefaultTexts[kNormal];

    f.runs = {{
        {{{"P00.01", 24}}, {{"P00.01", 24}}},
        {{{"P01.01", 7}, {"P01.09", 19}}, {{"P01.01", 7}, {"P01.11", 3}}},
        {{{"P02.01", 2}, {"P02.04", 30}}, {{"P02.01", 2}, {"P02.04", 10}, {"P02.21", 11}, {"P02.33", 1}}},
        {{{"P03.01", 28}, {"P03.30", 1}}, {{"P03.01", 28}}},
        {{{"P04.01", 54}}, {{"P04.01", 52}}},
        {{{"P05.01", 1}, {"P05.03", 29}}, {{"P05.01", 1}, {"P05.03", 5}, {"P05.09", 1}, {"P05.22", 2}}},
        {{{"P06.01", 12}}, {{"P06.01", 12}}},
        {{{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 8}, {"P07.24", 1}}, {{"P07.01", 3}, {"P07.12", 2}, {"P07.15", 7}}},
        {{{"P08.01", 19}}, {{"P08.01", 15}}},
        {{{"P09.01", 24}, {"P09.27", 8}, {"P09.38", 1}, {"P09.40", 11}}, {{"P09.01", 24}, {"P09.27", 8}}},
        {{{"P10.01", 21}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}}},
        {{{"P11.01", 15}}, {}},
        {{{"P12.01", 8}, {"P12.10", 9}}, {{"P12.02", 7}, {"P12.10", 6}}},
        {{{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}},
         {{"P13.01", 3}, {"P13.05", 7}, {"P13.13", 1}, {"P13.17", 7}, {"P13.26", 1}}},
        {{{"P14.01", 19}}, {{"P14.01", 10}, {"P14.12", 1}, {"P14.14", 2}, {"P14.18", 2}}},
        {{{"P15.01", 7}, {"P15.09", 14}}, {{"P15.01", 7}, {"P15.09", 9}}},
        {{{"P16.01", 22}}, {{"P16.01", 19}}},
        {{{"P17.01", 36}}, {{"P17.01", 31}}},
        {{{"P18.01", 8}}, {{"P18.01", 7}}},
    }};
    // The poll list of a set has 35 reads, the longest of 54 registers;
    // the download list 39 writes, the longest of 52.
    f.reads[kNormal] = f.reads[kHigh] = {35, 462};
    f.writes[kNormal] = f.writes[kHigh] = {39, 353};

    f.shortcutOfP0001 = "P00.01(P10.06)";
    // P00.06 takes no negative frequency and has its own scale reference;
    // P00.16 starts at 1 rpm (checked below).
    f.shortcutOwnCells = {{"P00.06", PCOL_MIN}, {"P00.06", PCOL_SCALE_REF}, {"P00.16", PCOL_MIN},
                          {"P00.22", PCOL_UNIT}};
    f.levelMax = {{"P09.29", 3}};

    f.addressRows = Join({GroupCodes(15, {1, 2, 3, 15}), GroupCodes(16, {1, 3, 7, 8, 10, 14, 19}),
                          GroupCodes(17, {1, 5, 6, 10, 11, 12, 17, 18, 19, 24, 25, 26, 31})});

    // The engine takes the fault code from P11.10, since this version has no P11.16.
    f.missingEngineRegisters = {1116};
    f.registerSeqs = {{401, 111}, {511, 174}, {527, 190}, {327, 108}, {1110, 314}, {1116, -1}};

    // Two frequency rows keep the 0.01 Hz step in the high-speed set; in a
    // re-stepped row P03.11 changes its scale reference too.
    f.keepHz = {"P01.27", "P07.18"};
    f.restepOtherColumns = {{"P03.11", PCOL_SCALE_REF}};
    f.speedSetCells = {{"Menu", 0}, {"P00", 31},    {"P01", 80}, {"P02", 1},  {"P03", 17}, {"P04", 80},
                       {"P05", 8},  {"P06", 17},    {"P07", 0},  {"P08", 0},  {"P08Alt", 0}, {"P09", 0},
                       {"P09Alt", 0}, {"P10", 0},   {"P11", 2},  {"P12", 0},  {"P13", 16}, {"P14", 14},
                       {"P15", 0},  {"P16", 0},     {"P17", 0},  {"P18", 16}};
    f.speedSetSingles = {
        {"P02", {"P02.26", PCOL_DESCRIPTION_EN}}, {"P03", {"P03.18", PCOL_DESCRIPTION_EN}},
        {"P05", {"P05.01", PCOL_DESCRIPTION}},    {"P05", {"P05.24", PCOL_RANGE_EN}},
        {"P05", {"P05.25", PCOL_RANGE_EN}},       {"P05", {"P05.26", PCOL_RANGE_EN}},
    };
    f.restepRows = 46;
    f.stepRuleCells = 261;
    return f;
}

namespace {

const FullCatalogueVersion& V107() { return RegisteredVersion("V1.07"); }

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

// The rows an alternative table switches carry the sequence number of the
// row after them, so that one number stands twice and one is missing per
// switched row; every other row keeps its group row's number.
TEST(V107Catalogue, SwitchedRowsCarryTheNextSequenceNumber)
{
    struct Alt { int kind; std::vector<int> switchedRows; std::set<int> twice, missing; };
    const Alt alts[] = {{kKindP08Alt, {2, 7, 13}, {224, 229, 235}, {223, 228, 234}},
                        {kKindP09Alt, {1, 2, 3, 4, 5, 6, 7, 9, 10, 27, 28}, {248, 251, 269}, {241, 249, 267}}};
    for (const FullCatalogueSet* set : {&V107().normal, &V107().high})
        for (const Alt& a : alts) {
            SCOPED_TRACE(KindName(a.kind));
            const ConstTable n = set->groups[GroupOfKind(a.kind)], alt = TableOf(*set, a.kind);
            const std::set<int> switched(a.switchedRows.begin(), a.switchedRows.end());
            std::map<int, int> seqUses;
            for (int r = 0; r < alt.rows; ++r) {
                const int groupSeq = crt::atoi(n.cell(r, PCOL_SEQ)), altSeq = crt::atoi(alt.cell(r, PCOL_SEQ));
                ++seqUses[altSeq];
                EXPECT_EQ(Cell(alt, r, PCOL_INDEX), std::to_string(r));
                if (!switched.count(r)) {
                    EXPECT_EQ(altSeq, groupSeq) << Code(n, r);
                    continue;
                }
                ASSERT_LT(r + 1, n.rows);
                EXPECT_EQ(altSeq, groupSeq + 1) << Code(n, r);
                EXPECT_EQ(altSeq, crt::atoi(n.cell(r + 1, PCOL_SEQ))) << Code(n, r);
            }
            std::set<int> twice, missing;
            for (const auto& [seq, uses] : seqUses)
                if (uses == 2)
                    twice.insert(seq);
            const int first = crt::atoi(n.cell(0, PCOL_SEQ));
            for (int seq = first; seq < first + n.rows; ++seq)
                if (!seqUses.count(seq))
                    missing.insert(seq);
            EXPECT_EQ(twice, a.twice);
            EXPECT_EQ(missing, a.missing);
        }
}

// The scale reference 1.3 stands only on P00.06, the shortcut of the running
// frequency, which takes no negative frequency; P00.16 starts at 1 rpm.
TEST(V107Catalogue, OwnScaleAndShortcutLimits)
{
    for (bool high : {false, true}) {
        const FullCatalogueSet& set = high ? V107().high : V107().normal;
        for (int k = 0; k < kParamKinds; ++k) {
            const ConstTable t = TableOf(set, k);
            for (int r = 0; r < t.rows; ++r)
                if (Cell(t, r, PCOL_SCALE_REF) == "1.3") {
                    EXPECT_EQ(Code(t, r), "P00.06") << "scale reference 1.3 stands only on P00.06";
                }
        }
        const ConstTable p00 = set.groups[0];
        const auto mirrored = [&](int r) {
            std::string code;
            EXPECT_TRUE(ParseShortcut(Cell(p00, r, PCOL_SHORTCUT), Code(p00, r), &code));
            const ConstTable t = set.groups[crt::atoi(code.c_str() + 1)];
            return std::pair{t, RowOf(t, code)};
        };
        ASSERT_EQ(Code(p00, 5), "P00.06");
        EXPECT_EQ(Cell(p00, 5, PCOL_MIN), high ? "0.0" : "0.00");
        EXPECT_EQ(Cell(p00, 5, PCOL_SCALE_REF), "1.3");
        const auto [frequency, fr] = mirrored(5);
        EXPECT_EQ(Cell(frequency, fr, PCOL_SCALE_REF), "1");
        ASSERT_EQ(Code(p00, 15), "P00.16");
        EXPECT_EQ(Cell(p00, 15, PCOL_MIN), "1");
        const auto [speed, sr] = mirrored(15);
        EXPECT_EQ(Cell(speed, sr, PCOL_MIN), "0");
    }
}

// Enumerated rows offer at most 16 options; the few English lists the
// version stores otherwise carry these many items.
TEST(V107Catalogue, EnglishOptionLists)
{
    const std::map<std::string, size_t> englishItems = {{"P02.31", 3}, {"P10.18", 3}, {"P09.30", 9}, {"P09.31", 9}};
    for (bool high : {false, true})
        for (int g = 0; g < 19; ++g) {
            const ConstTable t = (high ? V107().high : V107().normal).groups[g];
            for (int r = 0; r < t.rows; ++r) {
                const std::string code = Code(t, r);
                if (Cell(t, r, PCOL_UNIT) != "1" || Cell(t, r, PCOL_DESCRIPTION).find(';') == std::string::npos)
                    continue;
                const int highest = crt::atoi(Cell(t, r, PCOL_MAX).c_str());
                EXPECT_LE(highest, 15) << code << ": more than 16 options";
                const std::vector<std::string> en = OptionItems(Cell(t, r, PCOL_DESCRIPTION_EN));
                const auto e = englishItems.find(code);
                EXPECT_EQ(en.size(), e != englishItems.end() ? e->second : static_cast<size_t>(highest + 1)) << code;
                for (size_t i = 0; i < en.size() && i <= static_cast<size_t>(highest); ++i)
                    EXPECT_EQ(en[i].rfind(std::to_string(i) + ":", 0), 0u) << code << " English item " << i;
            }
        }
}

// The engine takes the fault code from the row of register 1110: "Last trip",
// shown as the plain code number, "0" for no fault.
TEST(V107Catalogue, FaultCodeInP1110)
{
    const ConstTable p11 = V107().normal.groups[11];
    ASSERT_EQ(p11.rows, 15);
    EXPECT_EQ(Code(p11, 14), "P11.15");
    const int r = RowOf(p11, "P11.10");
    ASSERT_GE(r, 0);
    EXPECT_EQ(Cell(p11, r, PCOL_SEQ), "314");
    EXPECT_EQ(Cell(p11, r, PCOL_NAME), "最近一次故障记录");
    EXPECT_EQ(Cell(p11, r, PCOL_NAME_EN), "Last trip");
    EXPECT_EQ(Cell(p11, r, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(p11, r, PCOL_UNIT), "1");
    EXPECT_EQ(Cell(p11, r, PCOL_DEFAULT), "0");
}
