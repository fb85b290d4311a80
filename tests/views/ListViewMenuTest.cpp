// The group list pages, offline: what every page lists, the colours of
// changed rows, the speed-set rules of each group, the selector rows, and the
// ways a row is opened for editing.
#include <QHeaderView>
#include <QImage>

#include "tests/views/ViewsFixture.h"

namespace {

// Grabs the list's viewport as an image and samples one pixel near the right edge of the row's
// column-4 cell. The alpha bits are ORed in so the result can be compared with opaque constants.
QRgb PixelOfRow(CListViewMenu* page, int row)
{
    CMyCtrlList* list = page->GetListCtrl();
    const QRect cell = list->visualRect(list->model()->index(row, 4));
    const QImage image = list->viewport()->grab().toImage();
    // The right end of the unit cell: background, never text.
    return image.pixel(cell.right() - 3, cell.center().y()) | 0xFF000000;
}

} // namespace

TEST(ListViewMenu, EveryGroupPageListsEveryRowWithDefaultAndValue)
{
    ViewsShell shell;
    ASSERT_TRUE(shell.start());
    // Expected width of each column. source gives the table column behind each list column, and -1
    // marks column 3, which comes from the display list and not from the table.
    const int widths[6] = {100, 180, 140, 140, 140, 140};
    const int source[6] = {PCOL_CODE, PCOL_NAME, PCOL_DEFAULT, -1, PCOL_UNIT, PCOL_CHANGE_MODE};
    for (int g = 0; g < GROUP_COUNT; ++g) {
        SCOPED_TRACE(g);
        // A value that differs from its default reaches the page on its refill.
        shell.tables().display(g)[0] = QStringLiteral("77");
        CListViewMenu* page = shell.open(g);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Group(), g);
        CMyCtrlList* list = page->GetListCtrl();
        const int rows = shell.tables().rowCount(g);
        ASSERT_GT(rows, 0);
        ASSERT_EQ(list->rowCount(), rows);
        ASSERT_EQ(list->columnCount(), 6);
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(list->horizontalHeaderItem(c)->text(), shell.app->m_strColumn[c]);
            EXPECT_EQ(list->columnWidth(c), widths[c]);
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 6; ++c) {
                // Column 3 must equal the display text; every other column must equal the matching
                // cell of the normal table.
                const QString expected = c == 3 ? shell.tables().display(g)[r] : ParamCell(shell.tables().workN(g), r, source[c]);
                ASSERT_EQ(list->GetItemText(r, c), expected) << "row " << r << " column " << c;
            }
        }
        EXPECT_EQ(list->GetItemText(0, 3), QStringLiteral("77"));
        // "77" differs from row 0's default, so the row is marked changed.
        EXPECT_TRUE(page->IsRowChanged(0));
        // The page has its tab under the group's title.
        EXPECT_TRUE(shell.frame()->m_viewManager.m_arrViews.contains(page));
        EXPECT_EQ(shell.app->m_pListView[g], page);
    }
    EXPECT_EQ(shell.tables().rowCount(4), 55);  // the largest group, the one the benchmark fills
}

TEST(ListViewMenu, RowsWhoseValueDiffersFromTheDefaultAreLightRed)
{
    ViewsShell shell;
    ASSERT_TRUE(shell.start());
    CListViewMenu* page = shell.open(1);
    ASSERT_NE(page, nullptr);
    // No selection, so the highlight cannot tint the sampled pixels.
    page->GetListCtrl()->clearSelection();
    const QRgb red = CListViewMenu::CHANGED_ROW_COLOUR;
    const QRgb white = 0xFFFFFFFF;
    // Precondition: row 1's default text is exactly "50.00".
    ASSERT_EQ(ParamCell(shell.tables().workN(1), 1, PCOL_DEFAULT), QStringLiteral("50.00"));
    struct Case { const char* value; bool changed; };
    // The texts are compared as they stand: 50.0 is not 50.00.
    const Case cases[] = {{"40.00", true}, {"50.0", true}, {"50.00", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        shell.tables().display(1)[1] = QString::fromLatin1(c.value);
        // The display text changed, so only a refill brings it onto the page.
        page->FillList();
        EXPECT_EQ(page->GetListCtrl()->GetItemText(1, 3), QString::fromLatin1(c.value));
        EXPECT_EQ(page->IsRowChanged(1), c.changed);
        EXPECT_EQ(PixelOfRow(page, 1), c.changed ? red : white);
        // Row 0 stays white whatever row 1 holds, so the colour is per row.
        EXPECT_EQ(PixelOfRow(page, 0), white);
    }
}

TEST(ListViewMenu, P00HidesItsFirstValueInTheOlderUserVersions)
{
    struct Case { const char* version; bool hidden; };
    // V2.03 and earlier hide the value and V2.04 and later show it.
    const Case cases[] = {{"V1.07", true}, {"V2.00", true}, {"V2.03", true}, {"V2.04", false}, {"V2.09", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ViewsShell shell("English", c.version);
        ASSERT_TRUE(shell.start());
        // The value 7 shows as "0" where it is hidden.
        shell.tables().display(0)[0] = QStringLiteral("7");
        CListViewMenu* page = shell.open(0);
        ASSERT_NE(page, nullptr);
        page->FillList();
        EXPECT_EQ(page->GetListCtrl()->GetItemText(0, 3), c.hidden ? QStringLiteral("0") : QStringLiteral("7"));
        // The colour follows the real value.
        EXPECT_TRUE(page->IsRowChanged(0));
    }
}

TEST(ListViewMenu, EachGroupFollowsTheHighSpeedSetWhereItsRulesSay)
{
    ViewsShell shell;
    ASSERT_TRUE(shell.start());
    // Mark the high-speed tables so that it shows which table a handler took.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        // Row 0 of each high-speed table gets unit "H" and default "high", and the display text is
        // "high" too. So the unit cell shows which table the refill used, and the row counts as
        // unchanged only when the colour is taken from the high-speed default.
        ParamCell(shell.tables().workH(g), 0, PCOL_UNIT) = QStringLiteral("H");
        ParamCell(shell.tables().workH(g), 0, PCOL_DEFAULT) = QStringLiteral("high");
        shell.tables().display(g)[0] = QStringLiteral("high");
    }
    shell.frame()->m_bHighSpeed = 1;
    // Which handlers take the high-speed table: creation, refill, colour, edit.
    struct Rule { bool create, fill, draw, edit; };
    const Rule all{true, true, true, true}, none{false, false, false, false};
    // One rule per group, in group order. For example, group 2 takes the high-speed table only at
    // creation, and group 5 everywhere but editing.
    const Rule rules[GROUP_COUNT] = {all,  all,  {true, false, false, false}, all,  all,
                                     {true, true, true, false}, all,  none, none, none,
                                     none, all,  none, all,  all,  none, none, none, all};
    for (int g = 0; g < GROUP_COUNT; ++g) {
        SCOPED_TRACE(g);
        CListViewMenu* page = shell.open(g);  // opening also refills
        ASSERT_NE(page, nullptr);
        CMyCtrlList* list = page->GetListCtrl();
        EXPECT_EQ(list->GetItemText(0, 4) == QLatin1String("H"), rules[g].fill);
        EXPECT_EQ(page->IsRowChanged(0), !rules[g].draw);
        // EditTable returns a table pointer, compared by identity with the high-speed or normal
        // table.
        EXPECT_EQ(CListViewMenu::EditTable(shell.context().Profile(), shell.tables(), shell.frame()->m_bHighSpeed == 1, g, 0), rules[g].edit ? shell.tables().workH(g) : shell.tables().workN(g));
        // Processing events lets the closed page finish going away before a fresh page of the same
        // group is made.
        shell.app->m_pPageTree->ClosePage(g);
        QCoreApplication::processEvents();
        // A page made anew shows what creation took, until its refill.
        auto document = std::make_unique<CPageDoc>(g);
        // The fresh page is never refilled, so its unit cell still shows the table that creation
        // took.
        std::unique_ptr<CListViewMenu> fresh(CreateListViewMenu(g, document.get(), shell.context()));
        EXPECT_EQ(fresh->GetListCtrl()->GetItemText(0, 4) == QLatin1String("H"), rules[g].create);
    }
    // Switching back needs no reopening: the next refill and paint follow.
    CListViewMenu* page = shell.open(1);
    shell.frame()->m_bHighSpeed = 0;
    page->FillList();
    // Once high speed is off, a plain refill brings back the normal unit.
    EXPECT_EQ(page->GetListCtrl()->GetItemText(0, 4), ParamCell(shell.tables().workN(1), 0, PCOL_UNIT));
}

TEST(ListViewMenu, SelectorRowsEditTheTableTheirLevelControlNames)
{
    ViewsShell shell;
    ASSERT_TRUE(shell.start());
    // level points at the raw cell that decides the row's table, value is written into it, and
    // table is the expected result. A null table means the row has nothing to edit.
    struct Case { int group, row; QString* level; const char* value; const QString* table; };
    const QString* none = nullptr;
    // For example, row 13 of P08 follows raw cell 12 and not cell 0. Row 3 of P08 keeps the normal
    // table whatever the level. P15 row 23 takes the alternate table at "0" and the normal one at
    // "511".
    const Case cases[] = {
        {8, 2, &shell.tables().raw(8)[0], "0", shell.tables().workN(8)},      {8, 2, &shell.tables().raw(8)[0], "1", shell.tables().workNAlt(8)},
        {8, 7, &shell.tables().raw(8)[0], "2", none},                {8, 7, &shell.tables().raw(8)[0], "", none},
        {8, 13, &shell.tables().raw(8)[12], "1", shell.tables().workNAlt(8)}, {8, 13, &shell.tables().raw(8)[0], "1", shell.tables().workN(8)},
        {8, 3, &shell.tables().raw(8)[0], "1", shell.tables().workN(8)},      {9, 1, &shell.tables().raw(9)[0], "1", shell.tables().workNAlt(9)},
        {9, 7, &shell.tables().raw(9)[0], "0", shell.tables().workN(9)},      {9, 8, &shell.tables().raw(9)[0], "1", shell.tables().workN(9)},
        {9, 10, &shell.tables().raw(9)[8], "1", shell.tables().workNAlt(9)},  {9, 10, &shell.tables().raw(9)[8], "x", none},
        {9, 28, &shell.tables().raw(9)[26], "1", shell.tables().workNAlt(9)}, {15, 23, &shell.tables().raw(15)[22], "511", shell.tables().workN(15)},
        {15, 23, &shell.tables().raw(15)[22], "0", shell.tables().workNAlt(15)}, {15, 22, &shell.tables().raw(15)[22], "0", shell.tables().workN(15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P" << c.group << " row " << c.row << " level " << c.value);
        // Every raw row of groups 8, 9 and 15 is reset to "0", so each case changes one level cell
        // only.
        for (int g : {8, 9, 15})
            for (int r = 0; r < WORK_TABLE_ROWS; ++r)
                shell.tables().raw(g)[r] = QStringLiteral("0");
        *c.level = QString::fromLatin1(c.value);
        EXPECT_EQ(CListViewMenu::EditTable(shell.context().Profile(), shell.tables(), shell.frame()->m_bHighSpeed == 1, c.group, c.row), c.table);
    }
    // The selector rows never take the high-speed tables.
    shell.frame()->m_bHighSpeed = 1;
    shell.tables().raw(8)[0] = QStringLiteral("0");
    // Row 2 with level "0" still gets the normal table while high speed is on.
    EXPECT_EQ(CListViewMenu::EditTable(shell.context().Profile(), shell.tables(), shell.frame()->m_bHighSpeed == 1, 8, 2), shell.tables().workN(8));
    shell.frame()->m_bHighSpeed = 0;

    // With the advanced form chosen the dialog shows the parameter address.
    CListViewMenu* page = shell.open(8);
    // Level "1" picks the alternate form, whose dialog shows the range 0.00~18.08 and the unit
    // code 0.01.
    shell.tables().raw(8)[0] = QStringLiteral("1");
    QString range, unitCode;
    EXPECT_TRUE(shell.editRow(page, 2, [&](CDlgEditparam* dlg) {
        range = dlg->m_editRange->text();
        unitCode = dlg->m_strUnit;
        dlg->OnBtnCancel();
    }));
    EXPECT_EQ(range, QStringLiteral("0.00~18.08"));
    EXPECT_EQ(unitCode, QStringLiteral("0.01"));
    // Any other level opens nothing.
    shell.tables().raw(8)[0] = QStringLiteral("2");
    bool shown = false;
    // The hook is deleted after the wait so that it cannot catch a later dialog. Because it is a
    // QPointer, the delete does nothing if the timer is already gone.
    QPointer<QTimer> watch = WhenDialogShows<CDlgEditparam>([&](CDlgEditparam* dlg) { shown = true; dlg->reject(); });
    ViewsShell::doubleClickRow(page, 2);
    // 400 ms gives a dialog time to show up if one were going to open.
    spinFor(400);
    delete watch;
    EXPECT_FALSE(shown);
}

TEST(ListViewMenu, EnterEditsTheLastSelectedRowAndEmptySpaceOpensNothing)
{
    ViewsShell shell;
    ASSERT_TRUE(shell.start());
    CListViewMenu* page = shell.open(18);  // few rows: space below the last
    ASSERT_NE(page, nullptr);
    CMyCtrlList* list = page->GetListCtrl();

    // The code of the row whose dialog the action opened: waited for when
    // one is expected, looked for a moment when none is.
    auto opened = [&](std::function<void()> action, const QString& expected) {
        QString code;
        QPointer<QTimer> watch =
            WhenDialogShows<CDlgEditparam>([&](CDlgEditparam* dlg) { code = dlg->m_strCode; dlg->reject(); });
        action();
        // When no dialog is expected there is nothing to wait for, so it waits a fixed 250 ms.
        // Otherwise it waits until the hook has recorded a code.
        if (expected.isEmpty())
            spinFor(250);
        else
            spinUntil([&] { return !code.isEmpty(); });
        delete watch;
        return code;
    };
    // With no row selected, Return opens nothing.
    list->clearSelection();
    EXPECT_EQ(opened([&] { QTest::keyClick(list, Qt::Key_Return); }, QString()), QString());

    // Rows 5 and 2 are selected in that order, and Return opens the dialog of row 5.
    list->selectionModel()->select(list->model()->index(5, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString fifth = ParamCell(shell.tables().workN(18), 5, PCOL_CODE);
    EXPECT_EQ(opened([&] { QTest::keyClick(list, Qt::Key_Return); }, fifth), fifth);

    const QRect last = list->visualRect(list->model()->index(shell.tables().rowCount(18) - 1, 1));
    // Precondition: more than 20 pixels of empty space below the last row, so the double-click 15
    // pixels below it lands on no row.
    ASSERT_LT(last.bottom() + 20, list->viewport()->height());
    EXPECT_EQ(opened([&] {
                  DoubleClick(list->viewport(), QPoint(last.center().x(), last.bottom() + 15));
              }, QString()),
              QString());
    const QString third = ParamCell(shell.tables().workN(18), 3, PCOL_CODE);
    EXPECT_EQ(opened([&] { ViewsShell::doubleClickRow(page, 3); }, third), third);
    // Rows beyond the group do nothing.
    page->EditRow(shell.tables().rowCount(18));
    page->EditRow(-1);
}

TEST(ListViewMenu, ClosingAPageRemovesItsTabAndReopeningMakesANewOne)
{
    ViewsShell shell;
    ASSERT_TRUE(shell.start());
    CListViewMenu* first = shell.open(3);
    ASSERT_NE(first, nullptr);
    // The tab count while the page is open; closing must remove exactly one tab.
    const int tabs = shell.frame()->m_viewManager.m_arrViews.size();
    shell.app->m_pPageTree->ClosePage(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.frame()->m_viewManager.m_arrViews.size(), tabs - 1);
    // Closing clears the application's pointer for the group.
    EXPECT_EQ(shell.app->m_pListView[3], nullptr);
    EXPECT_FALSE(shell.app->m_pPageTree->IsPageOpen(3));
    CListViewMenu* second = shell.open(3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shell.frame()->m_viewManager.m_arrViews.size(), tabs);
    // The reopened page's tab is added at the end, under the P03 title.
    EXPECT_EQ(shell.frame()->m_viewManager.m_arrTitles.last(), shell.app->m_strTitleP03);
}
