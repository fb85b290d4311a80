// From the launcher to each edition: the choices made in the launcher are
// what the edition, started in the same directory, works with.
#include <QFileInfo>

#include "catalogue/CatalogueData.h"
#include "catalogue/CompactCatalogueData_models.h"
#include "compact/CompactProfile.h"
#include "engine/CatalogueModel.h"
#include "full/FullProfile.h"
#include "shell/Korvex.h"
#include "engine/KorvexView.h"
#include "tests/launcher/LauncherTestSupport.h"
#include "shell/MainFrm.h"
#include "views/ViewPages.h"

// Picks version V2.09 and drive model 9 in the launcher for the full edition, then starts a
// full-profile app in the launcher's working directory and checks that it took up both choices.
TEST_F(LauncherTest, TheFullEditionWorksWithTheLaunchersChoices)
{
    InstallEdition("Lumsar_610");
    CEditionSelectDlg& dlg = Dialog();
    ASSERT_TRUE(Choose(Child<QComboBox>(&dlg, "userVersion"), "V2.09"));
    // PickModels selects row 9 of the model list and confirms it; as the model-list tests show, OK
    // stores the row index itself as the machine model.
    PickModels(dlg, {9});
    Child<QPushButton>(&dlg, "ok")->click();
    // A null result from WaitForStart means clicking OK launched nothing, so the edition checks
    // below would have nothing to read.
    ASSERT_FALSE(WaitForStart("Lumsar_610").isNull()) << "the launcher started no edition";

    {
        // The braces limit the edition's lifetime, so its destructor runs before the test body
        // ends.
        CKorvexApp edition(FullProfile());
        // The edition is pointed at the directory that holds choose.ini under the work path, which
        // is where the launcher ran.
        edition.SetStartDirectory(QFileInfo(WorkPath("choose.ini")).absolutePath());
        // The fields checked below are read only after InitInstance has succeeded, so a failed
        // start stops the test here.
        ASSERT_TRUE(edition.InitInstance());
        EXPECT_EQ(edition.m_strUserVersion, QStringLiteral("V2.09"));
        // The test never chooses a language, so this checks the value the edition ends up with
        // when none was picked.
        EXPECT_EQ(edition.m_strLanguage, QStringLiteral("English"));
        EXPECT_EQ(edition.m_nMachineModel, 9);
        // The first tab's text shows which profile's group layout was loaded; the compact edition
        // opens on "Group 1:Basic Parameter" instead.
        EXPECT_EQ(edition.m_pMainFrame->m_wndTabCtrl.tabText(0), QStringLiteral("Group 0:Shortcut menu"));
        // The model-dependent rows carry the chosen model's defaults: the
        // motor's rated current in P00.14 (row 13) and P13.07 (row 5).
        const QString current = QString::fromUtf8(CONST_TABLE(g_strModelP00_14).cell(9, 2 + PCOL_DEFAULT));
        // Row 9 of the model table belongs to model 9, the row picked above; the default column
        // lies PCOL_DEFAULT past the table's two leading columns.
        EXPECT_EQ(ParamCell(edition.m_pKorvexView->Tables().workN(0), 13, PCOL_DEFAULT), current);
        EXPECT_EQ(ParamCell(edition.m_pKorvexView->Tables().workN(13), 5, PCOL_DEFAULT),
                  QString::fromUtf8(CONST_TABLE(g_strModelP13_07).cell(9, 2 + PCOL_DEFAULT)));
        // Comparing with row 0 keeps the test from passing when the edition has simply fallen back
        // to the first model's defaults.
        EXPECT_NE(current, QString::fromUtf8(CONST_TABLE(g_strModelP00_14).cell(0, 2 + PCOL_DEFAULT)))
            << "model 9 differs from the first model";
    }
}

// Runs the same flow for the compact edition, with the 600 Series product, version V2.03 and model
// 7.
TEST_F(LauncherTest, TheCompactEditionWorksWithTheLaunchersChoices)
{
    InstallEdition("Lumsar_600");
    CEditionSelectDlg& dlg = Dialog();
    ASSERT_TRUE(Choose(Child<QComboBox>(&dlg, "product"), "600 Series"));
    ASSERT_TRUE(Choose(Child<QComboBox>(&dlg, "userVersion"), "V2.03"));
    PickModels(dlg, {7});
    Child<QPushButton>(&dlg, "ok")->click();
    ASSERT_FALSE(WaitForStart("Lumsar_600").isNull()) << "the launcher started no compact edition";

    {
        CKorvexApp edition(CompactProfile());
        // View pages are registered before InitInstance here, a step the full-edition test does
        // not take.
        RegisterViewPages(edition);
        edition.SetStartDirectory(QFileInfo(WorkPath("choose.ini")).absolutePath());
        ASSERT_TRUE(edition.InitInstance());
        EXPECT_EQ(edition.m_strUserVersion, QStringLiteral("V2.03"));
        EXPECT_EQ(edition.m_strLanguage, QStringLiteral("英文"));
        EXPECT_EQ(edition.m_nMachineModel, 7);
        EXPECT_EQ(edition.m_pMainFrame->m_wndTabCtrl.tabText(0), QStringLiteral("Group 1:Basic Parameter"));
        // Index 1 matches Group 1, the first tab shown above.
        ASSERT_NE(edition.m_pListView[1], nullptr) << "the first page is open with its rows";
        // V2.03 has 26 rows in P03 (V2.02 has 22); the motor's rated
        // current P01.13 (row 12) carries model 7's default.
        const ParameterTables& tables = edition.m_pKorvexView->Tables();
        EXPECT_EQ(tables.rowCount(3), 26);
        const QString current = QString::fromUtf8(CONST_TABLE(g_strCompactModelP01_13).cell(7, 2 + PCOL_DEFAULT));
        EXPECT_EQ(ParamCell(tables.workN(1), 12, PCOL_DEFAULT), current);
        // As in the full edition, row 0 is the control that shows model 7's default was really
        // applied.
        EXPECT_NE(current, QString::fromUtf8(CONST_TABLE(g_strCompactModelP01_13).cell(0, 2 + PCOL_DEFAULT)))
            << "model 7 differs from the first model";
    }
}
