// The V2.08 catalogue: V2.09 without P10.27. Its facts for the checks of
// FullVersionTest.cpp are those of V2.09 but where P10.27 and the shortened
// runs of P10 make a difference; the cells that tell V2.08 from V2.09 are
// checked here.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

using namespace catcheck;

FullVersionFacts catcheck::V208Facts()
{
    FullVersionFacts f = V209Facts();
    f.entry = CATCHECK_REGISTRY_ENTRY(V208, "V2.08", CATCHECK_NAMED_SET);

    // P10 ends at P10.26 (sequence number 321); P11.01 follows at 322 and
    // P18.08 closes at 503.
    f.rows[10] = 26;
    f.firstSeq = {0, 24, 53, 86, 114, 169, 201, 213, 228, 251, 296, 322, 338, 357, 376, 398, 428, 450, 496};
    f.totalRows = 504;
    f.optionListExceptions[kNormal].erase({"P10.27", PCOL_DESCRIPTION});
    f.enumerated[10] = 18;

    // P10: one poll read of 26 registers, the last write run 5, in both sets.
    f.runs[10] = {{{"P10.01", 26}}, {{"P10.01", 12}, {"P10.15", 1}, {"P10.18", 2}, {"P10.22", 5}}};
    f.highRuns.clear();
    f.outsideRuns[kHigh].clear();
    f.reads[kNormal] = f.reads[kHigh] = {34, 504};
    f.writes[kNormal] = f.writes[kHigh] = {43, 381};

    // The three cells by which V2.09's speed sets differ more: its P10
    // block cells and the description of P10.27.
    f.speedSetCells["P10"] = 2;
    for (const CellDiff& c : {CellDiff{"P10.01", PCOL_READ_BLOCK}, CellDiff{"P10.22", PCOL_WRITE_BLOCK},
                              CellDiff{"P10.27", PCOL_DESCRIPTION}})
        f.speedSetSingles.erase({"P10", c});

    f.registerSeqs = {{1001, 296}, {1006, 301}, {1007, 302}, {1010, 305}, {1013, 308}, {1026, 321}, {1027, -1},
                      {1101, 322}, {1116, 337}, {1201, 338}, {1203, 340}, {1306, 361}, {1307, 362}, {1318, 369},
                      {1319, 370}, {327, 111},  {401, 114},  {511, 179},  {527, 195},  {1808, 503}};

    AgainstV209 against;
    against.lacking = {"P10.27"};
    for (int k = 0; k < kParamKinds; ++k)
        against.changedCells[KindName(k)] = {0, 0};
    against.changedCells["P10"] = {2, 0};
    against.changedRows["P10"] = {{"P10.01", "P10.22"}, {}};
    f.againstV209 = against;
    return f;
}

// Where V2.08 and V2.09 part: the rows of P10 and its block cells.
TEST(V208Catalogue, P10AgainstV209)
{
    const FullCatalogueVersion& v208 = RegisteredVersion("V2.08");
    const FullCatalogueVersion& v209 = RegisteredVersion("V2.09");
    EXPECT_EQ(Code(v208.normal.groups[10], 25), "P10.26");
    EXPECT_EQ(Cell(v208.normal.groups[10], 25, PCOL_NAME), "运转方向设定");
    // Of V2.09 only the high-speed set reads 26 registers from P10.01 and writes 5 from P10.22.
    EXPECT_EQ(DifferencesByCode(v209.normal.groups[10], v208.normal.groups[10]),
              (std::vector<CellDiff>{{"P10.01", PCOL_READ_BLOCK}, {"P10.22", PCOL_WRITE_BLOCK}}));
    EXPECT_EQ(Cell(v209.normal.groups[10], 0, PCOL_READ_BLOCK), "27");
    EXPECT_EQ(Cell(v209.high.groups[10], 0, PCOL_READ_BLOCK), "26");
    const ConstTable ref10 = v209.normal.groups[10];
    EXPECT_EQ(Cell(ref10, 26, PCOL_NAME), "通讯超时检测使能");
    EXPECT_EQ(Cell(ref10, 26, PCOL_NAME_EN), "Communication timeout detection enabled");
}

// Two of the single differences between the speed sets, as stated: the change
// mode of P03.17 and the seven digital-input selectors offering 0 to 19 in the
// normal-speed set and 0 to 16 in the high-speed set.
TEST(V208Catalogue, SpeedSetCells)
{
    const FullCatalogueVersion& v = RegisteredVersion("V2.08");
    EXPECT_EQ(Cell(v.normal.groups[3], 16, PCOL_CHANGE_MODE), "Actual");
    EXPECT_EQ(Cell(v.high.groups[3], 16, PCOL_CHANGE_MODE), "Stop Only");
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(Cell(v.normal.groups[9], r, PCOL_MAX), "19") << Code(v.normal.groups[9], r);
        EXPECT_EQ(Cell(v.high.groups[9], r, PCOL_MAX), "16") << Code(v.high.groups[9], r);
    }
}
