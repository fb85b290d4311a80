#include "compact/CompactUiTexts.h"

#include "catalogue/CatalogueTables.h"
#include "compact/CompactUiTextsData.h"

namespace {

// The compact edition's page titles: rows of the V2.02 normal-speed menu
// table, whichever user version is loaded.
constexpr UiTextSet::Title kCompactTitles[] = {
    {&UiTextTable::m_strTitleP01, 0},
    {&UiTextTable::m_strTitleP02, 1},
    {&UiTextTable::m_strTitleP03, 2},
    {&UiTextTable::m_strTitleP04, 3},
    {&UiTextTable::m_strTitleP05, 4},
    {&UiTextTable::m_strTitleControl, 8},
};

} // namespace

UiTextSet CompactUiTexts()
{
    UiTextSet set;
    set.texts = {CONST_TABLE(g_CompactUiTexts), CONST_TABLE(g_CompactCheckTexts)};
    // English only, whatever language the launcher chose.
    set.englishColumn = 2;
    if (const CompactCatalogueVersion* reference = FindCompactCatalogue("V2.02"))
        set.menu = reference->normal.menu;
    set.titles = kCompactTitles;
    return set;
}
