// The V2.06 catalogue, derived from V2.09 like V2.07: the same rows (three
// fewer than V2.09) and the same facts as V2.07 for the checks of
// FullVersionTest.cpp, but for a few cells of P02 and P12. The choices and
// limits V2.06 changed are checked here.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

FullVersionFacts catcheck::V206Facts()
{
    FullVersionFacts f = V207Facts();
    f.entry = CATCHECK_REGISTRY_ENTRY(V206, "V2.06", CATCHECK_NAMED_SET);

    f.enumerated[12] = 12;  // P12.10 offers its two options as a list

    f.registerSeqs = {{1006, 300}, {1116, 335}, {1201, 336}, {1307, 360}, {455, -1}, {1026, -1}, {1027, -1}};

    // 195 (normal) and 196 (high-speed) cells in 58 and 61 rows differ from V2.09.
    f.againstV209->changedCells["P02"] = {20, 19};
    f.againstV209->changedRows["P02"].first.insert("P02.01");
    f.againstV209->changedRows["P02"].second.insert("P02.01");
    return f;
}

// What V2.06's changed rows offer the user, in both sets and languages.
TEST(V206Catalogue, ChangedChoicesAndLimits)
{
    const FullCatalogueVersion& v = RegisteredVersion("V2.06");
    struct Choice { int group; const char* code; int options; };  // options -1: a bare range, no list
    const Choice choices[] = {{0, "P00.20", 2}, {2, "P02.01", 2}, {12, "P12.10", 2}, {13, "P13.01", 2},
                              {9, "P09.02", 17}, {9, "P09.08", 17}, {0, "P00.01", -1}, {1, "P01.30", -1},
                              {5, "P05.02", -1}, {7, "P07.14", -1}, {15, "P15.27", -1}};
    struct Limit { int group; const char* code; const char* min; const char* max; };
    const Limit limits[] = {{0, "P00.16", "0", "18000"},      {13, "P13.10", "0", "18000"},
                            {13, "P13.22", "0", "18000"},     {5, "P05.13", "0", "1150"},
                            {8, "P08.04", "-100.0", "100.0"}, {8, "P08.09", "-100.0", "100.0"},
                            {17, "P17.13", "-4.000", "4.000"}, {17, "P17.28", "-4.000", "4.000"},
                            {11, "P11.13", "0", "99"},        {2, "P02.28", "0.00", "18.08"}};
    for (const FullCatalogueSet* set : {&v.normal, &v.high}) {
        SCOPED_TRACE(set == &v.normal ? "normal" : "high");
        for (const Choice& ch : choices) {
            const ConstTable t = set->groups[ch.group];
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
        for (const char* code : {"P15.23", "P15.27"})
            for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN})
                EXPECT_EQ(Cell(set->p15Alt, RowOf(set->p15Alt, code), c), "0~1") << code;
        // Narrower limits.
        for (const Limit& l : limits) {
            const ConstTable t = set->groups[l.group];
            const int r = RowOf(t, l.code);
            ASSERT_GE(r, 0) << l.code;
            EXPECT_EQ(Cell(t, r, PCOL_MIN), l.min) << l.code;
            EXPECT_EQ(Cell(t, r, PCOL_MAX), l.max) << l.code;
        }
        // Group P03 writes "起动" throughout.
        const ConstTable p03 = set->groups[3];
        for (int r = 0; r < p03.rows; ++r)
            for (int c = 0; c < PCOL_COUNT; ++c)
                EXPECT_EQ(Cell(p03, r, c).find("启动"), std::string::npos) << Code(p03, r) << " column " << c;
    }
}
