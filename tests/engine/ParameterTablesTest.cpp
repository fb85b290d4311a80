// The parameter tables of a group set: where each group's rows stand in the
// whole-catalogue tables, which groups have alternative tables, and how the
// storage follows what a catalogue needs.
#include <gtest/gtest.h>

#include "compact/CompactProfile.h"
#include "engine/ParameterTables.h"
#include "full/FullProfile.h"

namespace {

TEST(ParameterTables, TheCompactSetCountsItsSixGroupsInOrderWithoutAlternatives)
{
    ParameterTables tables(CompactProfile().groups);
    EXPECT_EQ(tables.groups(), (QList<int>{1, 2, 3, 4, 5, 7}));
    tables.allocate({10, 20, 30, 40, 50, 7});
    const struct { int group, rows, firstSeq; } expected[] = {
        {1, 10, 0}, {2, 20, 10}, {3, 30, 30}, {4, 40, 60}, {5, 50, 100}, {7, 7, 150},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.group);
        EXPECT_EQ(tables.rowCount(e.group), e.rows);
        EXPECT_EQ(tables.firstSeq(e.group), e.firstSeq);
        EXPECT_NE(tables.workN(e.group), nullptr);
        EXPECT_NE(tables.workH(e.group), tables.workN(e.group));
        EXPECT_EQ(tables.workNAlt(e.group), nullptr);
        EXPECT_EQ(tables.workHAlt(e.group), nullptr);
    }
    EXPECT_EQ(tables.allRows(), 157);
    // Groups of the full edition that the compact one does not have.
    for (int g : {0, 6, 8, 15, 18, -1, 100}) {
        SCOPED_TRACE(g);
        EXPECT_FALSE(tables.hasGroup(g));
        EXPECT_EQ(tables.rowCount(g), 0);
        EXPECT_EQ(tables.workN(g), nullptr);
        EXPECT_EQ(tables.raw(g), nullptr);
        EXPECT_EQ(tables.display(g), nullptr);
    }
}

TEST(ParameterTables, TheFullSetHasAlternativesForP08P09AndP15Only)
{
    ParameterTables tables(FullProfile().groups);
    tables.allocate(QList<int>(19, 3));
    for (int g = 0; g <= 18; ++g) {
        SCOPED_TRACE(g);
        const bool alternative = g == 8 || g == 9 || g == 15;
        EXPECT_EQ(tables.workNAlt(g) != nullptr, alternative);
        EXPECT_EQ(tables.workHAlt(g) != nullptr, alternative);
        EXPECT_EQ(tables.firstSeq(g), 3 * g);
    }
}

TEST(ParameterTables, RowsBeyondTheCatalogueAreEmptyAndReservedRowsKeepWhatWasWritten)
{
    ParameterTables tables(FullProfile().groups);
    tables.allocate({2});  // P00 has 2 rows, every other group none
    ParamCell(tables.workN(0), 1, PCOL_CODE) = QStringLiteral("P00.02");
    ParamCell(tables.allParamsN(), 1, PCOL_CODE) = QStringLiteral("P00.02");
    EXPECT_EQ(tables.allRows(), 2);
    // Past the gathered rows a whole-catalogue row reads empty.
    EXPECT_EQ(tables.allCell(tables.allParamsN(), 1, PCOL_CODE), QStringLiteral("P00.02"));
    for (int seq : {2, 1999, -1})
        EXPECT_TRUE(tables.allCell(tables.allParamsN(), seq, PCOL_CODE).isEmpty()) << seq;

    // A drive-model row written into a group the catalogue leaves empty.
    tables.reserveRows(13, 6);
    tables.reserveRows(0, 22);
    EXPECT_EQ(tables.storedRows(13), 6);
    EXPECT_EQ(tables.rowCount(13), 0);
    EXPECT_EQ(tables.storedRows(0), 22);
    EXPECT_EQ(ParamCell(tables.workN(0), 1, PCOL_CODE), QStringLiteral("P00.02"));
    EXPECT_TRUE(ParamCell(tables.workN(0), 21, PCOL_CODE).isEmpty());
    tables.reserveRows(0, 5);  // never shrinks
    EXPECT_EQ(tables.storedRows(0), 22);

    // A new load starts from empty tables; the value tables keep their size.
    tables.allRaw()[IDENTIFICATION_SLOT] = QStringLiteral("37");
    tables.allocate({1});
    EXPECT_EQ(tables.storedRows(0), 1);
    EXPECT_TRUE(ParamCell(tables.workN(0), 0, PCOL_CODE).isEmpty());
    EXPECT_EQ(tables.allRaw()[IDENTIFICATION_SLOT], QStringLiteral("37"));
}

} // namespace
