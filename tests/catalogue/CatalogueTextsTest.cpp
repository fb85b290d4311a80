// The catalogue's texts as UTF-16, which the loader takes as they stand:
// every cell of every compiled table reads the same as its UTF-8 text
// (Chinese, and hex digits right after Chinese, alike).
#include <gtest/gtest.h>

#include <QString>
#include <QStringView>
#include <string>
#include <vector>

#include "catalogue/CatalogueData.h"
#include "catalogue/CatalogueTables.h"
#include "catalogue/CompactCatalogueData.h"

namespace {

// An alias for CONST_TABLE, so the drive-model tables below are read as tables of texts.
#define TEXT_TABLE(name) CONST_TABLE(name)

// The first cell whose two texts differ, or "" when none does.
std::string FirstDifference(const ConstTable& t)
{
    // A table without UTF-16 texts reports a difference, so it fails the check instead of passing
    // with no cells compared.
    if (!t.hasTexts())
        return "no UTF-16 texts";
    // The scan stops at the first mismatch, so each failing table reports only one row, column and
    // UTF-8 text.
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.columns; ++c)
            if (QStringView(t.text(r, c)) != QString::fromUtf8(t.cell(r, c)))
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + t.cell(r, c);
    // The empty result is what CheckSet expects from a table that agrees.
    return {};
}

void CheckSet(const std::string& name, const std::vector<ConstTable>& tables)
{
    for (size_t i = 0; i < tables.size(); ++i) {
        // Tables that do not exist are skipped; the index in the message is the table's position
        // in the vector.
        if (tables[i].exists()) {
            EXPECT_EQ(FirstDifference(tables[i]), "") << name << " table " << i;
        }
    }
}

TEST(CatalogueTexts, EveryFullEditionTableReadsTheSameInUtf16)
{
    int versions = 0;
    // The list ends at an entry with no userVersion; `versions` counts the entries walked.
    for (const FullCatalogueVersion* v = FullCatalogueVersions(); v->userVersion; ++v, ++versions) {
        for (const FullCatalogueSet* set : {&v->normal, &v->high}) {
            std::vector<ConstTable> tables(std::begin(set->groups), std::end(set->groups));
            // Besides its group tables, each set also has its menu and its three alternative
            // tables checked.
            tables.insert(tables.end(), {set->menu, set->p08Alt, set->p09Alt, set->p15Alt});
            CheckSet(v->userVersion, tables);
        }
    }
    // Adding or dropping a full-edition version changes this count.
    EXPECT_EQ(versions, 8);
}

TEST(CatalogueTexts, EveryCompactTableReadsTheSameInUtf16)
{
    int versions = 0;
    for (const CompactCatalogueVersion* v = CompactCatalogueVersions(); v->userVersion; ++v, ++versions) {
        for (const CompactCatalogueSet* set : {&v->normal, &v->high}) {
            std::vector<ConstTable> tables(std::begin(set->groups), std::end(set->groups));
            // Compact sets hold only the group tables and a menu.
            tables.push_back(set->menu);
            CheckSet(v->userVersion, tables);
        }
    }
    EXPECT_EQ(versions, 3);
}

TEST(CatalogueTexts, TheDriveModelTablesReadTheSameInUtf16)
{
    // Failures in these tables are reported under the name "models".
    CheckSet("models", {TEXT_TABLE(g_strModelList), TEXT_TABLE(g_strModelP00_13), TEXT_TABLE(g_strModelP00_14),
                        TEXT_TABLE(g_strModelP00_21), TEXT_TABLE(g_strModelP00_22), TEXT_TABLE(g_strModelP03_17),
                        TEXT_TABLE(g_strModelP06_08), TEXT_TABLE(g_strModelP10_10), TEXT_TABLE(g_strModelP10_13),
                        TEXT_TABLE(g_strModelP12_03), TEXT_TABLE(g_strModelP13_06), TEXT_TABLE(g_strModelP13_07),
                        TEXT_TABLE(g_strModelP13_18), TEXT_TABLE(g_strModelP13_19)});
}

} // namespace
