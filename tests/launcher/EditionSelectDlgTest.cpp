// The selection dialog as a user drives it: the lists it offers, the exact
// choice file an OK writes, the edition it starts and what it reports.
#include "tests/launcher/LauncherTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <unistd.h>

#include "platform/ProgramStarter.h"

namespace {

// The exact version lists each series must offer, newest first. The tests compare whole lists
// through Items, so both order and count matter.
const QStringList kVersions610 = {"V2.09", "V2.08", "V2.07", "V2.06", "V2.05",
                                  "V2.04", "V2.03", "V2.00", "V1.07"};
const QStringList kVersions600 = {"V2.04", "V2.03", "V2.02"};

// Widgets are found by object name. A renamed widget gives a null pointer and the test crashes at
// its first use.
QComboBox* Version(CEditionSelectDlg& d) { return Child<QComboBox>(&d, "userVersion"); }
QComboBox* Language(CEditionSelectDlg& d) { return Child<QComboBox>(&d, "language"); }
void ClickOK(CEditionSelectDlg& d) { Child<QPushButton>(&d, "ok")->click(); }

} // namespace

TEST_F(LauncherTest, OpensWithTheInitialChoicesAndEnglishTexts)
{
    CEditionSelectDlg& dlg = Dialog();
    EXPECT_EQ(dlg.windowTitle(), "Product type selection");
    EXPECT_EQ(Items(Language(dlg)), QStringList{"English"});
    EXPECT_EQ(Items(Product(dlg)), QStringList({"610 Series", "600 Series"}));
    EXPECT_EQ(Items(Version(dlg)), kVersions610);
    EXPECT_EQ(Language(dlg)->currentText(), "English");
    EXPECT_EQ(Product(dlg)->currentText(), "610 Series");
    // The default is V2.08, not V2.09, the newest entry at the top of the list.
    EXPECT_EQ(Version(dlg)->currentText(), "V2.08");
    EXPECT_EQ(ModelShown(dlg), "LQ610-AB004");
    EXPECT_TRUE(Child<QLineEdit>(&dlg, "machineModel")->isReadOnly());
    // Collects every non-empty label text, so the captions are checked without relying on label
    // names or layout.
    QStringList labels;
    for (const QLabel* label : dlg.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            labels << label->text();
    for (const char* text : {"Language selection:", "Product model:", "User version:", "Machine model:"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_EQ(Child<QPushButton>(&dlg, "ok")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(&dlg, "cancel")->text(), "Cancel");
    // Constructing the dialog makes it the launcher's m_pMainDlg.
    EXPECT_EQ(m_app->m_pMainDlg, &dlg);
}

TEST_F(LauncherTest, OkUntouchedWritesTheDefaultsAndStartsTheFullEdition)
{
    InstallEdition("Lumsar_610");
    CEditionSelectDlg& dlg = Dialog();
    ClickOK(dlg);
    const QByteArray expected = ChoiceFile("610 Series", "V2.08", 0);
    EXPECT_EQ(ChoiceFileBytes(), expected);
    // The edition ran in the launcher's working directory and found the file there.
    EXPECT_EQ(WaitForStart("Lumsar_610"), expected);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    // No recorded message box means neither the write nor the start reported an error.
    EXPECT_TRUE(m_ui->boxes().isEmpty());
}

// Every user version of each series, each with another drive model, writes
// exactly its file and starts its edition.
TEST_F(LauncherTest, EachSeriesVersionAndModelWritesItsChoiceFile)
{
    struct Case
    {
        const char* product;
        const char* edition;
        QStringList versions;
        // The number of rows the test assumes in the series' drive-model list.
        int modelRows;
    };
    const Case cases[] = {
        {"610 Series", "Lumsar_610", kVersions610, 51},
        {"600 Series", "Lumsar_600", kVersions600, 11},
    };
    for (const Case& c : cases) {
        for (int v = 0; v < c.versions.size(); ++v) {
            const QString version = c.versions[v];
            // Spreads the chosen model over the list. For the 610 series, v = 0 gives row 3 and v
            // = 1 gives row 10. For the 600 series, v = 2 gives 17 % 11 = 6.
            const int model = (v * 7 + 3) % c.modelRows;
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 model %3").arg(c.product, version).arg(model)));
            // Without these removals a marker or choice file from an earlier iteration would pass
            // the checks below. choose.ini must be new so that its bytes match ChoiceFile's
            // layout.
            QFile::remove(WorkPath("choose.ini"));
            QFile::remove(WorkPath(QString(c.edition) + ".started"));
            InstallEdition(c.edition);
            // A fresh launcher per iteration, so the machine model chosen earlier is not carried
            // over.
            m_app = std::make_unique<CLauncherApp>();
            CEditionSelectDlg dlg;
            dlg.show();
            // Through a change of series, so that the list is the series' own.
            if (QString(c.product) == "610 Series") {
                ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
            }
            ASSERT_TRUE(Choose(Product(dlg), c.product));
            ASSERT_TRUE(Choose(Version(dlg), version));
            PickModels(dlg, {model});
            ClickOK(dlg);
            // V2.05 is expected in the file as V2.04; every other version is written as chosen.
            const QByteArray written = (version == "V2.05" ? QStringLiteral("V2.04") : version).toLatin1();
            const QByteArray expected = ChoiceFile(c.product, written.constData(), model);
            EXPECT_EQ(ChoiceFileBytes(), expected);
            EXPECT_EQ(WaitForStart(c.edition), expected);
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
    }
    // Checked once after all cases: no iteration may have raised a message box.
    EXPECT_TRUE(m_ui->boxes().isEmpty());
}

TEST_F(LauncherTest, V205IsWrittenAsV204)
{
    InstallEdition("Lumsar_610");
    CEditionSelectDlg& dlg = Dialog();
    ASSERT_TRUE(Choose(Version(dlg), "V2.05"));
    ClickOK(dlg);
    EXPECT_EQ(ChoiceFileBytes(), ChoiceFile("610 Series", "V2.04", 0));
}

TEST_F(LauncherTest, TheVersionListHoldsTheWholeSeriesAfterAnyChanges)
{
    InstallEdition("Lumsar_610");
    CEditionSelectDlg& dlg = Dialog();
    // 610 with V2.08 to 600: the newest 600 version.
    ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
    EXPECT_EQ(Items(Version(dlg)), kVersions600);
    EXPECT_EQ(Version(dlg)->currentText(), "V2.04");
    // Back with V2.04: kept, and V2.09 is offered again.
    ASSERT_TRUE(Choose(Product(dlg), "610 Series"));
    EXPECT_EQ(Items(Version(dlg)), kVersions610);
    EXPECT_EQ(Version(dlg)->currentText(), "V2.04");
    // A version the other series lacks falls back to its newest.
    ASSERT_TRUE(Choose(Version(dlg), "V1.07"));
    ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
    EXPECT_EQ(Version(dlg)->currentText(), "V2.04");
    ASSERT_TRUE(Choose(Version(dlg), "V2.02"));
    ASSERT_TRUE(Choose(Product(dlg), "610 Series"));
    EXPECT_EQ(Version(dlg)->currentText(), "V2.09");
    // Repeated series switches must rebuild the version list each time, without duplicating or
    // dropping entries.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
        ASSERT_TRUE(Choose(Product(dlg), "610 Series"));
    }
    EXPECT_EQ(Items(Version(dlg)), kVersions610);
    ASSERT_TRUE(Choose(Version(dlg), "V2.09"));
    ClickOK(dlg);
    EXPECT_EQ(ChoiceFileBytes(), ChoiceFile("610 Series", "V2.09", 0));
}

TEST_F(LauncherTest, ASeriesChangeReturnsTheModelToTheSeriesFirst)
{
    InstallEdition("Lumsar_600");
    CEditionSelectDlg& dlg = Dialog();
    // Row 20 exists only in the 610 list, which is the current series here; the 600 list has 11
    // rows.
    PickModels(dlg, {20});
    EXPECT_EQ(ModelShown(dlg), "LQ610-A413K");
    EXPECT_EQ(m_app->m_nMachineModel, 20);
    ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
    EXPECT_EQ(ModelShown(dlg), "LQ600-AB004");
    // The series change resets the launcher's model index to the first row as well as the shown
    // text.
    EXPECT_EQ(m_app->m_nMachineModel, 0);
    ClickOK(dlg);
    const QByteArray expected = ChoiceFile("600 Series", "V2.04", 0);
    EXPECT_EQ(ChoiceFileBytes(), expected);
    EXPECT_EQ(WaitForStart("Lumsar_600"), expected);
}

TEST_F(LauncherTest, RechoosingTheLanguageRenewsTextsAndKeepsTheChoices)
{
    CEditionSelectDlg& dlg = Dialog();
    ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
    ASSERT_TRUE(Choose(Version(dlg), "V2.03"));
    // activated is emitted because English is already current; setting index 0 again would change
    // nothing and so emit no change signal.
    emit Language(dlg)->activated(0);  // the user picks "English" again
    EXPECT_EQ(dlg.windowTitle(), "Product type selection");
    EXPECT_EQ(Items(Product(dlg)), QStringList({"610 Series", "600 Series"}));
    EXPECT_EQ(Product(dlg)->currentText(), "600 Series");
    EXPECT_EQ(Version(dlg)->currentText(), "V2.03");
    EXPECT_EQ(ModelShown(dlg), "LQ600-AB004");
}

TEST_F(LauncherTest, CancelAndClosingWriteAndStartNothing)
{
    InstallEdition("Lumsar_610");
    QFile old(WorkPath("choose.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A file that already exists must come out byte for byte unchanged.
    const QByteArray before = "[choose version]\r\nuser version=V1.07\r\n";
    old.write(before);
    old.close();
    // Way 0 presses Cancel and way 1 closes the window. Both must give Rejected and write nothing.
    for (int way = 0; way < 2; ++way) {
        CEditionSelectDlg dlg;
        dlg.show();
        ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
        if (way == 0)
            Child<QPushButton>(&dlg, "cancel")->click();
        else
            dlg.close();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(ChoiceFileBytes(), before);
    // A short wait is enough here, since no start is expected.
    EXPECT_TRUE(WaitForStart("Lumsar_610", 300).isNull());
    EXPECT_TRUE(m_ui->boxes().isEmpty());
}

TEST_F(LauncherTest, AnExistingChoiceFileKeepsItsOtherLines)
{
    InstallEdition("Lumsar_600");
    QFile old(WorkPath("choose.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[choose version]\r\nmachine model=33\r\nuser version=V2.09\r\n[other]\r\nkeep=1\r\n");
    old.close();
    CEditionSelectDlg& dlg = Dialog();
    ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
    ASSERT_TRUE(Choose(Version(dlg), "V2.02"));
    PickModels(dlg, {9});
    ClickOK(dlg);
    // Existing keys keep their place and take the new values, missing keys are appended to the end
    // of their section, and the other section is left intact.
    EXPECT_EQ(ChoiceFileBytes(),
              QByteArray("[choose version]\r\nmachine model=9\r\nuser version=V2.02\r\n"
                         "language selection=English\r\nproduce model=600 Series\r\n"
                         "[other]\r\nkeep=1\r\n"));
}

TEST_F(LauncherTest, AMissingEditionIsReportedAndTheLauncherStaysOpen)
{
    // No edition is installed, so the start fails after the choice file has been written.
    CEditionSelectDlg& dlg = Dialog();
    ClickOK(dlg);
    ASSERT_EQ(m_ui->boxes().size(), 1);
    const RecordedBox box = m_ui->boxes().first();
    EXPECT_TRUE(box.text.contains("could not be started")) << qPrintable(box.text);
    EXPECT_TRUE(box.text.contains("Lumsar_610")) << qPrintable(box.text);
    // Only the icon bits of the box style are compared.
    EXPECT_EQ(box.style & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_TRUE(dlg.isVisible());
    // The dialog is not accepted and stays open, so the user can press OK again.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // Once the edition is there, OK again starts it.
    InstallEdition("Lumsar_610");
    ClickOK(dlg);
    EXPECT_EQ(WaitForStart("Lumsar_610"), ChoiceFile("610 Series", "V2.08", 0));
    // Still one box: the successful second OK reported nothing.
    EXPECT_EQ(m_ui->boxes().size(), 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(LauncherTest, AnEditionThatCannotRunIsReported)
{
    InstallEdition("Lumsar_600");
    CEditionSelectDlg& dlg = Dialog();
    ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
    // Not executable.
    const QString program = dlg.CompactEditionProgram();
    QDir programs(QFileInfo(ProgramStarter::PathBeside(program)).path());
    QFile::setPermissions(programs.filePath(program), QFile::ReadOwner | QFile::WriteOwner);
    ClickOK(dlg);
    ASSERT_EQ(m_ui->boxes().size(), 1);
    EXPECT_TRUE(m_ui->boxes().first().text.contains("could not be started"));
    EXPECT_TRUE(dlg.isVisible());
}

// A choice file that cannot be written is reported, and no edition starts
// to read stale choices.
TEST_F(LauncherTest, AnUnwritableChoiceFileIsReportedAndNothingStarts)
{
    enum Way { ReadOnlyFile, ReadOnlyDirectory, RemovedDirectory };
    for (Way way : {ReadOnlyFile, ReadOnlyDirectory, RemovedDirectory}) {
        SCOPED_TRACE(way);
        if (way == ReadOnlyDirectory && geteuid() == 0)
            continue;  // the superuser writes into read-only directories
        QTemporaryDir work;
        // Each way uses its own temporary directory as the current directory. TearDown later
        // restores the directory saved in SetUp, since this one no longer exists after the loop.
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        const QByteArray before = "[choose version]\r\nuser version=V1.07\r\n";
        if (way == ReadOnlyFile) {
            QFile f(work.filePath("choose.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
            f.close();
            QFile::setPermissions(f.fileName(), QFile::ReadOwner | QFile::ReadUser);
        } else if (way == ReadOnlyDirectory) {
            QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::ExeOwner);
        } else {
            ASSERT_TRUE(QDir(work.path()).removeRecursively());
        }
        // Clears the boxes of earlier iterations, so the count below covers this way only.
        m_ui->clear();
        // No edition is installed: an attempted start would add a second box.
        CEditionSelectDlg dlg;
        dlg.show();
        ClickOK(dlg);
        ASSERT_EQ(m_ui->boxes().size(), 1);
        const RecordedBox box = m_ui->boxes().first();
        EXPECT_TRUE(box.text.contains("could not be saved")) << qPrintable(box.text);
        EXPECT_TRUE(box.text.contains("choose.ini")) << qPrintable(box.text);
        EXPECT_EQ(box.style & MB_ICONMASK, unsigned(MB_ICONERROR));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        if (way == ReadOnlyFile) {
            QFile f(work.filePath("choose.ini"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
            // Gives the owner write access back, so the file can be rewritten after the check;
            // removal of the temporary directory does not depend on it.
            QFile::setPermissions(f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
        } else if (way == ReadOnlyDirectory) {
            // Write access to the directory is restored so that QTemporaryDir can delete its
            // contents.
            QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Closes the dialog, which stayed open after the failed save, before it goes out of scope.
        dlg.reject();
    }
}

// Only a row of the chosen series' model list is ever written.
TEST_F(LauncherTest, AModelIndexOutsideTheSeriesListIsNeverWritten)
{
    InstallEdition("Lumsar_600");
    for (int bad : {11, 50, -1}) {
        SCOPED_TRACE(bad);
        m_ui->clear();
        CEditionSelectDlg dlg;
        dlg.show();
        ASSERT_TRUE(Choose(Product(dlg), "600 Series"));
        // Sets the model index directly, bypassing the model list: 11 is one past the 600 list, 50
        // fits only the 610 list, and -1 is no row.
        m_app->m_nMachineModel = bad;
        ClickOK(dlg);
        ASSERT_EQ(m_ui->boxes().size(), 1);
        EXPECT_TRUE(m_ui->boxes().first().text.contains("machine model"));
        // ChoiceFileBytes returns an empty array when no file exists, so this checks that nothing
        // was written at all.
        EXPECT_TRUE(ChoiceFileBytes().isEmpty());
        EXPECT_TRUE(dlg.isVisible());
        // Choosing a model of the list puts it right.
        PickModels(dlg, {10});
        ClickOK(dlg);
        const QByteArray expected = ChoiceFile("600 Series", "V2.04", 10);
        EXPECT_EQ(ChoiceFileBytes(), expected);
        EXPECT_EQ(WaitForStart("Lumsar_600"), expected);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Removes this iteration's results, so the next index starts with no file and no marker.
        QFile::remove(WorkPath("choose.ini"));
        QFile::remove(WorkPath("Lumsar_600.started"));
    }
}
