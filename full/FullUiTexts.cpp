/*
 * Builds the full edition's text set: the text table with its English and Chinese columns, and
 * page titles taken from rows of the V2.09 normal-speed menu table. It also supplies a derive step
 * that makes the block-diagram titles and picture captions. The titles array maps each title field
 * of UiTextTable to a menu row. DeriveFullTexts appends to the group titles, so its results are
 * meaningful only once those fields hold text.
 */
#include "full/FullUiTexts.h"

#include "catalogue/CatalogueTables.h"
#include "full/FullUiTextsData.h"

namespace {

// The full edition's page titles: rows of the V2.09 normal-speed menu table.
constexpr UiTextSet::Title kFullTitles[] = {
    {&UiTextTable::m_strTitleP00, 0},
    {&UiTextTable::m_strTitleP01, 1},
    {&UiTextTable::m_strTitleP02, 2},
    {&UiTextTable::m_strTitleP03, 3},
    {&UiTextTable::m_strTitleP04, 4},
    {&UiTextTable::m_strTitleP05, 5},
    {&UiTextTable::m_strTitleP06, 6},
    {&UiTextTable::m_strTitleP07, 7},
    {&UiTextTable::m_strTitleP08, 8},
    {&UiTextTable::m_strTitleP09, 9},
    {&UiTextTable::m_strTitleP10, 10},
    {&UiTextTable::m_strTitleP11, 11},
    {&UiTextTable::m_strTitleP12, 12},
    {&UiTextTable::m_strTitleP13, 13},
    {&UiTextTable::m_strTitleP14, 14},
    {&UiTextTable::m_strTitleP15, 15},
    {&UiTextTable::m_strTitleP16, 16},
    {&UiTextTable::m_strTitleP17, 17},
    {&UiTextTable::m_strTitleP18, 18},
    {&UiTextTable::m_strTitleMonitor, 22},
    {&UiTextTable::m_strTitleControl, 23},
};

// The block-diagram titles follow their group titles; the picture captions
// name their menu.
void DeriveFullTexts(UiTextTable& t, bool chinese)
{
    // The Chinese suffix joins the title directly, while the English one carries its own leading
    // space.
    const QString diagram = chinese ? QStringLiteral("逻辑框图") : QStringLiteral(" diagram");
    // Only the eleven groups with block-diagram pages get a diagram title, the same groups as the
    // profile's blockPages.
    t.m_strTitleBlock01 = t.m_strTitleP01 + diagram;
    t.m_strTitleBlock02 = t.m_strTitleP02 + diagram;
    t.m_strTitleBlock03 = t.m_strTitleP03 + diagram;
    t.m_strTitleBlock07 = t.m_strTitleP07 + diagram;
    t.m_strTitleBlock08 = t.m_strTitleP08 + diagram;
    t.m_strTitleBlock09 = t.m_strTitleP09 + diagram;
    t.m_strTitleBlock13 = t.m_strTitleP13 + diagram;
    t.m_strTitleBlock15 = t.m_strTitleP15 + diagram;
    t.m_strTitleBlock16 = t.m_strTitleP16 + diagram;
    t.m_strTitleBlock17 = t.m_strTitleP17 + diagram;
    t.m_strTitleBlock18 = t.m_strTitleP18 + diagram;

    // Both forms start with a space, so "Menu 1A" becomes "Menu 1A Logic diagram". The menu names
    // stay in Latin letters in both languages.
    const QString logic = chinese ? QStringLiteral(" 逻辑框图") : QStringLiteral(" Logic diagram");
    t.m_strCaption1A = QStringLiteral("Menu 1A") + logic;
    t.m_strCaption1B = QStringLiteral("Menu 1B") + logic;
    t.m_strCaption1C = QStringLiteral("Menu 1C") + logic;
    t.m_strCaption2A = QStringLiteral("Menu 2A") + logic;
    t.m_strCaption2B = QStringLiteral("Menu 2B") + logic;
    t.m_strCaption2C = QStringLiteral("Menu 2C") + logic;
    t.m_strCaption3 = QStringLiteral("Menu 3") + logic;
    t.m_strCaption7A = QStringLiteral("Menu 7A") + logic;
    t.m_strCaption7B = QStringLiteral("Menu 7B") + logic;
    t.m_strCaption7C = QStringLiteral("Menu 7C") + logic;
    t.m_strCaption8 = QStringLiteral("Menu 8") + logic;
    t.m_strCaption9A = QStringLiteral("Menu 9A") + logic;
    t.m_strCaption9B = QStringLiteral("Menu 9B") + logic;
    t.m_strCaption9C = QStringLiteral("Menu 9C") + logic;
    t.m_strCaption13 = QStringLiteral("Menu 13") + logic;
    t.m_strCaption15 = QStringLiteral("Menu 15") + logic;
    t.m_strCaption16A = QStringLiteral("Menu 16A") + logic;
    t.m_strCaption16B = QStringLiteral("Menu 16B") + logic;
    t.m_strCaption17A = QStringLiteral("Menu 17A") + logic;
    t.m_strCaption17B = QStringLiteral("Menu 17B") + logic;
    t.m_strCaption17C = QStringLiteral("Menu 17C") + logic;
    t.m_strCaption17D = QStringLiteral("Menu 17D") + logic;
    t.m_strCaption18 = QStringLiteral("Menu 18") + logic;
}

} // namespace

UiTextSet FullUiTexts()
{
    UiTextSet set;
    set.texts = {CONST_TABLE(g_UiTexts)};
    // The table keeps English text in column 3 and Chinese in column 2.
    set.englishColumn = 3;
    set.chineseColumn = 2;
    // Without a V2.09 catalogue, set.menu keeps its default value.
    if (const FullCatalogueVersion* reference = FindFullCatalogue("V2.09"))
        set.menu = reference->normal.menu;
    // Rows 22 and 23 are the monitor and control-panel rows, the same as MENU_ROW_MONITOR and
    // MENU_ROW_CONTROL in the profile.
    set.titles = kFullTitles;
    // The derive function is only stored here, not run.
    set.derive = DeriveFullTexts;
    return set;
}
