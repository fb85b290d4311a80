// The drive-model list: the rows each series offers, what OK takes from the
// selection, and the model tables behind it.
#include "tests/launcher/LauncherTestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <ostream>
#include <string_view>

#include "launcher/LauncherModelTable.h"
#include "launcher/LauncherModelTables.h"
#include "launcher/MachineModelDlg.h"

// Row i of each table is the drive model with index i in its edition.
TEST(LauncherModelTables, RowsAreNumberedByIndexWithTheSeriesModels)
{
    struct Case
    {
        const char* product;
        int rows;
        QList<QPair<int, QString>> anchors;
    };
    const Case cases[] = {
        {"610 Series", 51,
         {{0, "LQ610-AB004"}, {14, "LQ610-A4370"}, {47, "LQ610-A4055"}, {48, "LQ600-A4022"},
          {49, "LQ610-A4300"}, {50, "LQ610-A4370"}}},
        {"600 Series", 11, {{0, "LQ600-AB004"}, {9, "LQ600-A4055"}, {10, "LQ600-A4022"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const LauncherModelTable* t = LauncherModelTable::ForProduct(c.product);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rows, c.rows);
        for (int r = 0; r < t->rows; ++r) {
            EXPECT_EQ(t->cell(r, LauncherModelTable::COL_NUMBER), QString::number(r));
            for (int col = 0; col < LauncherModelTable::COLUMNS; ++col)
                EXPECT_FALSE(t->cell(r, col).isEmpty()) << r << ":" << col;
        }
        for (const auto& [row, code] : c.anchors)
            EXPECT_EQ(t->cell(row, LauncherModelTable::COL_MODEL), code) << row;
    }
    EXPECT_EQ(LauncherModelTable::ForProduct("610 Series")->cells, g_strLauncherModels610);
    EXPECT_EQ(LauncherModelTable::ForProduct("600 Series")->cells, g_strLauncherModels600);
    EXPECT_EQ(LauncherModelTable::ForProduct("700 Series"), nullptr);
    EXPECT_EQ(LauncherModelTable::ForProduct(""), nullptr);
}

TEST_F(LauncherTest, TheListShowsTheChosenSeriesWithoutASelection)
{
    CEditionSelectDlg& dlg = Dialog();
    for (const char* product : {"610 Series", "600 Series"}) {
        SCOPED_TRACE(product);
        if (Product(dlg)->currentText() != product) {
            ASSERT_TRUE(Choose(Product(dlg), product));
        }
        const LauncherModelTable* t = LauncherModelTable::ForProduct(product);
        bool seen = false;
        WhenModal<CMachineModelDlg>([&](CMachineModelDlg* models) {
            seen = true;
            EXPECT_EQ(models->windowTitle(), "Machine model");
            QTableWidget* list = models->m_list;
            const QStringList headings = {"Num", "Model", "Size", "Voltage", "Current", "Power"};
            const int widths[] = {45, 135, 45, 68, 68, 76};
            ASSERT_EQ(list->columnCount(), 6);
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(list->horizontalHeaderItem(c)->text(), headings[c]);
                EXPECT_EQ(list->columnWidth(c), widths[c]);
            }
            ASSERT_EQ(list->rowCount(), t->rows);
            for (int r = 0; r < t->rows; ++r)
                for (int c = 0; c < 6; ++c)
                    EXPECT_EQ(list->item(r, c)->text(), t->cell(r, c));
            EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            EXPECT_TRUE(list->showGrid());
            Child<QPushButton>(models, "cancel")->click();
        });
        Child<QPushButton>(&dlg, "machineModelButton")->click();
        EXPECT_TRUE(seen);
    }
}

TEST_F(LauncherTest, OkTakesTheLastSelectedRowAndNothingWhenNoneIsSelected)
{
    CEditionSelectDlg& dlg = Dialog();
    PickModels(dlg, {});
    EXPECT_EQ(ModelShown(dlg), "LQ610-AB004");
    EXPECT_EQ(m_app->m_nMachineModel, 0);

    PickModels(dlg, {7, 3});  // selected in this order; row 7 is the last row selected
    EXPECT_EQ(ModelShown(dlg), "LQ610-AB040");
    EXPECT_EQ(m_app->m_nMachineModel, 7);

    PickModels(dlg, {30}, /*cancel=*/true);
    EXPECT_EQ(ModelShown(dlg), "LQ610-AB040");
    EXPECT_EQ(m_app->m_nMachineModel, 7);

    // The two rows with the same code stay two models.
    PickModels(dlg, {14});
    EXPECT_EQ(m_app->m_nMachineModel, 14);
    PickModels(dlg, {50});
    EXPECT_EQ(ModelShown(dlg), "LQ610-A4370");
    EXPECT_EQ(m_app->m_nMachineModel, 50);
    PickModels(dlg, {48});
    EXPECT_EQ(ModelShown(dlg), "LQ600-A4022");
    EXPECT_EQ(m_app->m_nMachineModel, 48);
}

// Every row of both lists reaches the dialog as its own code and index. A
// series' rows are picked in slices, each a test of its own: picking each
// row opens the list anew, and the longer list taken whole would run near
// the test time-out on a busy machine.
namespace {

struct ModelRowSlice
{
    const char* product;
    int slice;   // this one, of
    int slices;  // the series' rows cut into this many
};

void PrintTo(const ModelRowSlice& s, std::ostream* os)
{
    // "610 Series": Series610Slice1Of3
    *os << "Series" << std::string_view(s.product).substr(0, 3) << "Slice" << s.slice + 1 << "Of" << s.slices;
}

class EveryModelRow : public LauncherTest, public ::testing::WithParamInterface<ModelRowSlice>
{
};

} // namespace

TEST_P(EveryModelRow, CanBeChosen)
{
    const ModelRowSlice& s = GetParam();
    CEditionSelectDlg& dlg = Dialog();
    if (Product(dlg)->currentText() != s.product) {
        ASSERT_TRUE(Choose(Product(dlg), s.product));
    }
    const LauncherModelTable* t = LauncherModelTable::ForProduct(s.product);
    ASSERT_NE(t, nullptr);
    const int from = s.slice * t->rows / s.slices;
    for (int r = (s.slice + 1) * t->rows / s.slices - 1; r >= from; --r) {
        PickModels(dlg, {r});
        ASSERT_EQ(m_app->m_nMachineModel, r) << s.product;
        ASSERT_EQ(ModelShown(dlg), t->cell(r, LauncherModelTable::COL_MODEL)) << s.product << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Series, EveryModelRow,
                         ::testing::Values(ModelRowSlice{"610 Series", 0, 3}, ModelRowSlice{"610 Series", 1, 3},
                                           ModelRowSlice{"610 Series", 2, 3}, ModelRowSlice{"600 Series", 0, 1}));
