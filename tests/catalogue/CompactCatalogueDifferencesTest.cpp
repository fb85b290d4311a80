// The compact catalogue's tables against each other: the counts of cells in
// which one user version or speed set differs from the table it is told
// against, and the rule by which the high-speed set changes the frequency
// rows. A cell lost or added in a conversion changes one of these counts.
#include "tests/catalogue/CatalogueChecks.h"
#include "catalogue/CatalogueTables.h"
#include "catalogue/CompactCatalogueData.h"
#include "platform/Crt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

enum { G01, G02, G03, G04, G05, G07 };

const ConstTable& Table(const char* version, bool high, int g)
{
    static const ConstTable none{};
    const CompactCatalogueVersion* v = FindCompactCatalogue(version);
    EXPECT_NE(v, nullptr) << version;
    return v ? (high ? v->high : v->normal).groups[g] : none;
}

const ConstTable& N(const char* version, int g) { return Table(version, false, g); }
const ConstTable& H(const char* version, int g) { return Table(version, true, g); }

// The first rows of a table (a version's table against a later one that
// holds more rows behind them).
ConstTable First(const ConstTable& t, int rows)
{
    ConstTable out = t;
    out.rows = std::min(rows, t.rows);
    return out;
}

// Rows from `from` on.
ConstTable From(const ConstTable& t, int from)
{
    ConstTable out = t;
    out.cellAt = t.cellAt + from * t.columns;
    if (t.textAt)
        out.textAt = t.textAt + from * t.columns;
    out.rows = t.rows - from;
    return out;
}

// Cells in which b differs from a, over the rows of b (which a must begin
// with, code for code), PCOL_SEQ left out: the versions number their rows from
// different group bases.
std::vector<CellDiff> Diff(const ConstTable& a, const ConstTable& b)
{
    std::vector<CellDiff> out;
    EXPECT_GE(a.rows, b.rows);
    const ConstTable head = First(a, b.rows);
    for (int r = 0; r < head.rows; ++r)
        EXPECT_EQ(Code(head, r), Code(b, r)) << "row " << r;
    for (const CellDiff& d : Differences(head, b))
        if (d.column != PCOL_SEQ)
            out.push_back(d);
    return out;
}

std::set<int> ColumnsOf(const std::vector<CellDiff>& diffs)
{
    std::set<int> out;
    for (const CellDiff& d : diffs)
        out.insert(d.column);
    return out;
}

const char* const kVersionTexts[] = {"V2.04", "V2.03", "V2.02"};

} // namespace

TEST(CompactCatalogueDifferences, GroupP01)
{
    EXPECT_EQ(Diff(N("V2.04", G01), N("V2.03", G01)).size(), 14u);
    EXPECT_EQ(RowsOf(Diff(N("V2.04", G01), N("V2.03", G01))), CodeSet(1, {2, 4, 10, 23, 26}));
    EXPECT_EQ(Diff(N("V2.03", G01), N("V2.02", G01)).size(), 2u);
    EXPECT_EQ(ColumnsOf(Diff(N("V2.03", G01), N("V2.02", G01))), std::set<int>{PCOL_WRITE_BLOCK});
    // Each high-speed table: 35 cells shared by all three versions, plus 4 (V2.04), none (V2.03) and the
    // two write-run cells (V2.02).
    EXPECT_EQ(Diff(N("V2.04", G01), H("V2.04", G01)).size(), 39u);
    EXPECT_EQ(Diff(N("V2.03", G01), H("V2.03", G01)).size(), 35u);
    EXPECT_EQ(Diff(N("V2.02", G01), H("V2.02", G01)).size(), 37u);
    EXPECT_TRUE(Diff(H("V2.03", G01), H("V2.02", G01)).empty());

    // The 35 shared cells hold one value in the three normal tables and one in the three high tables.
    std::set<CellDiff> shared;
    for (const CellDiff& d : Diff(N("V2.03", G01), H("V2.03", G01)))
        shared.insert(d);
    EXPECT_EQ(shared.size(), 35u);
    for (const char* v : kVersionTexts) {
        const std::vector<CellDiff> d = Diff(N(v, G01), H(v, G01));
        for (const CellDiff& s : shared) {
            EXPECT_NE(std::find(d.begin(), d.end(), s), d.end()) << v << " " << s;
            const int r = RowOf(N(v, G01), s.code);
            EXPECT_EQ(Cell(N(v, G01), r, s.column), Cell(N("V2.03", G01), r, s.column)) << v << " " << s;
            EXPECT_EQ(Cell(H(v, G01), r, s.column), Cell(H("V2.03", G01), r, s.column)) << v << " " << s;
        }
    }
}

TEST(CompactCatalogueDifferences, GroupP02)
{
    EXPECT_EQ(Diff(N("V2.04", G02), N("V2.03", G02)).size(), 53u);
    EXPECT_TRUE(Differences(N("V2.03", G02), N("V2.02", G02)).empty());  // sequence numbers included
    const std::vector<CellDiff> high = Diff(N("V2.03", G02), H("V2.03", G02));
    EXPECT_EQ(high.size(), 77u);
    // ... all in the eleven rows whose normal-speed unit is "0.01Hz"
    std::set<std::string> hzRows;
    for (int r = 0; r < N("V2.03", G02).rows; ++r)
        if (Cell(N("V2.03", G02), r, PCOL_UNIT) == "0.01Hz")
            hzRows.insert(Code(N("V2.03", G02), r));
    EXPECT_EQ(hzRows.size(), 11u);
    EXPECT_EQ(RowsOf(high), hzRows);
    EXPECT_TRUE(Differences(H("V2.03", G02), H("V2.02", G02)).empty());
    // V2.04 high-speed: V2.03's high-speed rows with 12 cells changed, then the reference rows unchanged.
    EXPECT_EQ(Diff(First(H("V2.04", G02), 23), H("V2.03", G02)).size(), 12u);
    EXPECT_TRUE(Differences(From(N("V2.04", G02), 23), From(H("V2.04", G02), 23)).empty());
}

TEST(CompactCatalogueDifferences, GroupP03)
{
    EXPECT_EQ(Diff(N("V2.04", G03), H("V2.04", G03)).size(), 10u);
    EXPECT_EQ(Diff(N("V2.04", G03), N("V2.03", G03)).size(), 17u);
    EXPECT_EQ(Diff(N("V2.03", G03), H("V2.03", G03)).size(), 1u);
    EXPECT_EQ(Diff(N("V2.03", G03), N("V2.02", G03)).size(), 3u);
    EXPECT_TRUE(Differences(N("V2.02", G03), H("V2.02", G03)).empty());
    // The nine high-speed cells of P03.06 to P03.24 in V2.04 read as in V2.03's high-speed table.
    int nine = 0;
    for (const CellDiff& d : Diff(N("V2.04", G03), H("V2.04", G03)))
        if (d.code <= "P03.24") {
            ++nine;
            const int r = RowOf(H("V2.03", G03), d.code);
            EXPECT_EQ(Cell(H("V2.04", G03), r, d.column), Cell(H("V2.03", G03), r, d.column)) << d;
        }
    EXPECT_EQ(nine, 9);
}

TEST(CompactCatalogueDifferences, GroupP04)
{
    EXPECT_EQ(Diff(N("V2.04", G04), H("V2.04", G04)).size(), 12u);
    EXPECT_EQ(Diff(N("V2.04", G04), N("V2.03", G04)).size(), 2u);
    EXPECT_EQ(Diff(N("V2.03", G04), H("V2.03", G04)).size(), 2u);
    EXPECT_TRUE(Diff(N("V2.03", G04), N("V2.02", G04)).empty());
    EXPECT_EQ(Diff(N("V2.02", G04), H("V2.02", G04)).size(), 2u);
    // The two high-speed cells of V2.03 and V2.02 are the English lists of P04.09 and P04.11 without their
    // final blank, as in V2.04's high-speed table.
    for (const char* v : {"V2.03", "V2.02"})
        for (const CellDiff& d : Diff(N(v, G04), H(v, G04))) {
            EXPECT_EQ(d.column, PCOL_DESCRIPTION_EN) << v;
            const int r = RowOf(N(v, G04), d.code);
            EXPECT_EQ(Cell(N(v, G04), r, d.column), Cell(H(v, G04), r, d.column) + " ") << v << " " << d;
            EXPECT_EQ(Cell(H(v, G04), r, d.column), Cell(H("V2.04", G04), r, d.column)) << v << " " << d;
        }
}

TEST(CompactCatalogueDifferences, GroupP05)
{
    // The speed sets differ in P05.05, P05.06, P05.08 and P05.09 only; V2.02 equals V2.03 but for the
    // sequence numbers; V2.03 lacks P05.26 and P05.27.
    for (const char* v : kVersionTexts) {
        const std::vector<CellDiff> d = Diff(N(v, G05), H(v, G05));
        EXPECT_EQ(d.size(), 14u) << v;
        EXPECT_EQ(RowsOf(d), CodeSet(5, {5, 6, 8, 9})) << v;
    }
    EXPECT_EQ(Diff(N("V2.04", G05), N("V2.03", G05)).size(), 5u);
    EXPECT_EQ(Diff(H("V2.04", G05), H("V2.03", G05)).size(), 5u);
    EXPECT_TRUE(Diff(N("V2.03", G05), N("V2.02", G05)).empty());
    EXPECT_TRUE(Diff(H("V2.03", G05), H("V2.02", G05)).empty());
}

TEST(CompactCatalogueDifferences, GroupP07)
{
    for (const char* v : kVersionTexts) {
        const std::vector<CellDiff> d = Diff(N(v, G07), H(v, G07));
        EXPECT_EQ(d.size(), 7u) << v;
        EXPECT_EQ(ColumnsOf(d), std::set<int>{PCOL_SPARE11}) << v;
    }
    const std::vector<CellDiff> d = Diff(N("V2.04", G07), N("V2.03", G07));
    EXPECT_EQ(d.size(), 4u);
    EXPECT_EQ(ColumnsOf(d), std::set<int>{PCOL_MIN});
    EXPECT_TRUE(Diff(N("V2.03", G07), N("V2.02", G07)).empty());
}

// The high-speed set holds the frequency rows in 0.1 Hz steps: their unit
// changes from "0.01Hz" to "0.1Hz", the default keeps its value with one
// decimal, a limit of 300 becomes 1500 and -300 becomes -1500, other limits
// keep their value. P05.09 keeps its step but takes the limits -1500 and
// 1500; every other row keeps its unit, default and limits.
TEST(CompactCatalogueDifferences, HighSpeedFrequencyRows)
{
    const std::set<std::string> frequencyRows = {"P01.06", "P01.07", "P01.15", "P02.01", "P02.07", "P02.08",
                                                 "P02.09", "P02.10", "P02.11", "P02.18", "P02.20", "P02.21",
                                                 "P02.22", "P02.23", "P05.05", "P05.08"};
    for (const char* v : kVersionTexts)
        for (int g = 0; g < kCompactGroupCount; ++g) {
            SCOPED_TRACE(std::string(v) + " P0" + std::to_string(kCompactGroupNumbers[g]));
            const ConstTable &n = N(v, g), &h = H(v, g);
            ASSERT_EQ(n.rows, h.rows);
            for (int r = 0; r < n.rows; ++r) {
                const std::string code = Code(n, r);
                const double dn = crt::atof(Cell(n, r, PCOL_DEFAULT).c_str()),
                             dh = crt::atof(Cell(h, r, PCOL_DEFAULT).c_str());
                EXPECT_DOUBLE_EQ(dn, dh) << code;
                for (int c : {PCOL_MIN, PCOL_MAX}) {
                    const double ln = crt::atof(Cell(n, r, c).c_str()), lh = crt::atof(Cell(h, r, c).c_str());
                    const bool widened = (frequencyRows.count(code) || code == "P05.09") && (ln == 300 || ln == -300);
                    EXPECT_DOUBLE_EQ(lh, widened ? ln * 5 : ln) << code << " column " << c;
                }
                if (frequencyRows.count(code)) {
                    EXPECT_EQ(Cell(n, r, PCOL_UNIT), "0.01Hz") << code;
                    EXPECT_EQ(Cell(h, r, PCOL_UNIT), "0.1Hz") << code;
                    const std::string d = Cell(h, r, PCOL_DEFAULT);
                    EXPECT_EQ(d.size() - d.find('.'), 2u) << code << " default " << d;
                } else {
                    EXPECT_EQ(Cell(h, r, PCOL_UNIT), Cell(n, r, PCOL_UNIT)) << code;
                }
            }
        }
}
