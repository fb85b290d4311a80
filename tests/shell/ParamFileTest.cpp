// The parameter-file commands as the user starts them, without a drive:
// what a download would write (the link taken as up; nothing goes on the
// wire), what it refuses, and offline open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>

#include "engine/CatalogueModel.h"
#include "catalogue/CatalogueTables.h"
#include "platform/Crt.h"
#include "engine/DependentRow.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "compact/CompactProfile.h"
#include "shell/ParamFileCheck.h"
#include "shell/ParamTextFile.h"
#include "tests/shell/CompactFileLines.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

struct Edit
{
    const char* code;
    QString value;
};

class ParamFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell = std::make_unique<ShellFixture>("English", version());
        ASSERT_TRUE(shell->start());
        ASSERT_GT(tables().allRows(), 0);
    }
    virtual QByteArray version() const { return "V2.09"; }
    void TearDown() override
    {
        shell.reset();
    }

    CMainFrame* frame() const { return shell->frame(); }
    const CKorvexApp& texts() const { return *shell->app; }
    ParameterTables& tables() const { return shell->app->m_pKorvexView->Tables(); }
    int seq(const char* code) const { return RegisterToIndex(tables(), CodeToRegister(QLatin1String(code))); }

    // The lines an upload would write now, with some values changed.
    QList<ParamFileLine> linesWith(const QList<Edit>& edits) const
    {
        QList<ParamFileLine> lines = frame()->CollectFileLines();
        for (const Edit& e : edits)
            lines[seq(e.code)].value = e.value;
        return lines;
    }
    QString fileOf(const QList<ParamFileLine>& lines, const char* name = "commdata.txt") const
    {
        const QString path = shell->dir.filePath(name);
        QString error;
        EXPECT_TRUE(ParamTextFile::Write(path, lines, &error)) << qPrintable(error);
        return path;
    }
    QString fileOfBytes(const QByteArray& bytes, const char* name) const
    {
        QFile file(shell->dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // The user downloads the file with the link up and the drive standing;
    // true when the file passed the check and went to the engine.
    bool download(const QString& path)
    {
        for (QString& raw : frame()->m_strDownloadRaw)
            raw = QStringLiteral("unset");
        shell->ui.clear();
        frame()->m_bOnline = 1;
        shell->ui.queueFile(path);
        frame()->OnFileDownload();
        frame()->m_bOnline = 0;
        return !boxStartingWith(texts().m_strMsgDownloadFileInvalid) &&
               frame()->m_strDownloadRaw[0] != QLatin1String("unset");
    }
    QString rawOf(const char* code) const { return frame()->m_strDownloadRaw[seq(code)]; }

    void openOffline(const QString& path)
    {
        shell->ui.clear();
        shell->ui.queueFile(path);
        frame()->OnFileOpenOffline();
    }

    const RecordedBox* boxStartingWith(const QString& text) const
    {
        for (const RecordedBox& b : shell->ui.boxes())
            if (b.text.startsWith(text))
                return &b;
        return nullptr;
    }

    std::unique_ptr<ShellFixture> shell;
};

} // namespace

// Both the check and the conversion take the value only when the whole
// field is one number, so what passes the check is what is written.
TEST_F(ParamFileTest, ADownloadValueIsOneNumberOrTheFileIsRefused)
{
    struct Case { const char* text; const char* raw; };  // raw nullptr: the file is refused
    const Case cases[] = {
        {"1,000.0", nullptr}, {"1,450", nullptr}, {"1e3", nullptr}, {"5x", nullptr}, {"", nullptr},
        {"0x10", nullptr},    {"12 5", nullptr},  {"3600.1", nullptr}, {"-0.1", nullptr},
        {"1000.0", "10000"},  {" 45.5 ", "455"},  {"+45.5", "455"},    {"45.", "450"},
        {".5", "5"},          {"12.34", "123"},   {"3600.0", "36000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // P02.04, acceleration time: 0.1 s steps, 0.0 to 3600.0
        const bool passed = download(fileOf(linesWith({{"P02.04", QString::fromUtf8(c.text)}})));
        if (!c.raw) {
            EXPECT_FALSE(passed);
            continue;
        }
        ASSERT_TRUE(passed);
        EXPECT_EQ(rawOf("P02.04"), QLatin1String(c.raw));
    }
}

// A row whose display follows a selector goes back to raw by the rule that
// made its display text, with that form's limits; the selector's value in
// the file decides as a number.
TEST_F(ParamFileTest, SelectorDependentRowsGoBackInTheFormTheyWereShownIn)
{
    struct Expect { const char* code; const char* raw; };
    struct Case { const char* what; QList<Edit> edits; QList<Expect> expect; };  // expect empty: refused
    const Case cases[] = {
        {"sleep threshold in percent", {{"P15.24", "15.20"}, {"P15.25", "50.0"}}, {{"P15.25", "500"}, {"P15.24", "1520"}}},
        {"sleep threshold in hertz", {{"P15.24", "5.11"}, {"P15.25", "50.00"}}, {{"P15.25", "5000"}}},
        {"running frequency written longer", {{"P15.24", "5.110"}, {"P15.25", "250.00"}}, {{"P15.25", "25000"}}},
        {"percent above 100.0", {{"P15.24", "15.20"}, {"P15.25", "150.0"}}, {}},
        {"level control 0 with a blank", {{"P08.01", "0 "}, {"P08.03", "3"}}, {{"P08.03", "3"}}},
        {"level control 0.0", {{"P08.01", "0.0"}, {"P08.03", "3"}, {"P08.08", "2"}}, {{"P08.03", "3"}, {"P08.08", "2"}}},
        {"option beyond the list", {{"P08.01", "0"}, {"P08.03", "5.11"}}, {}},
        {"address form", {{"P08.01", "1"}, {"P08.03", "1.20"}, {"P08.13", "1.0"}, {"P08.14", "5.11"}},
         {{"P08.03", "120"}, {"P08.14", "511"}}},
        {"address beyond 18.08", {{"P08.01", "1"}, {"P08.03", "18.09"}}, {}},
        {"digital inputs", {{"P09.01", "1"}, {"P09.02", "3.22"}, {"P09.08", "12.15"}, {"P09.09", "0"}, {"P09.10", "12"}},
         {{"P09.02", "322"}, {"P09.08", "1215"}, {"P09.10", "12"}}},
        {"outputs", {{"P09.29", "1"}, {"P09.30", "1.24"}, {"P09.31", "12.18"}}, {{"P09.30", "124"}, {"P09.31", "1218"}}},
        {"outputs as options", {{"P09.29", "0"}, {"P09.30", "8"}, {"P09.31", "12.18"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool passed = download(fileOf(linesWith(c.edits)));
        if (c.expect.isEmpty()) {
            EXPECT_FALSE(passed);
            continue;
        }
        ASSERT_TRUE(passed);
        for (const Expect& e : c.expect)
            EXPECT_EQ(rawOf(e.code), QLatin1String(e.raw)) << e.code;
    }
}

// In V1.07 the outputs' level control also switches one output alone.
class ParamFileV107Test : public ParamFileTest
{
protected:
    QByteArray version() const override { return "V1.07"; }
};

TEST_F(ParamFileV107Test, OneOutputAloneCanTakeTheAddressForm)
{
    struct Case { QList<Edit> edits; const char* do1; const char* do2; };
    const Case cases[] = {
        {{{"P09.29", "2"}, {"P09.30", "1.24"}, {"P09.31", "3"}}, "124", "3"},
        {{{"P09.29", "3.0"}, {"P09.30", "5"}, {"P09.31", "12.18"}}, "5", "1218"},
        {{{"P09.29", "1"}, {"P09.30", "1.24"}, {"P09.31", "12.18"}}, "124", "1218"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edits[0].value.toStdString());
        ASSERT_TRUE(download(fileOf(linesWith(c.edits))));
        EXPECT_EQ(rawOf("P09.30"), QLatin1String(c.do1));
        EXPECT_EQ(rawOf("P09.31"), QLatin1String(c.do2));
    }
}

// Measured values the download never writes are checked for their code
// only: a file uploaded from a drive showing them can be downloaded back.
TEST_F(ParamFileTest, LinesTheDownloadDoesNotWriteAreCheckedForTheirCodeOnly)
{
    const QList<Edit> measured = {{"P11.12", "150.0"}, {"P07.22", "-250.0"}, {"P05.11", "n/a"}};
    ASSERT_TRUE(download(fileOf(linesWith(measured))));
    EXPECT_EQ(rawOf("P11.12"), QStringLiteral("1500"));
    EXPECT_EQ(rawOf("P07.22"), QStringLiteral("-2500"));
    EXPECT_EQ(rawOf("P05.11"), QString()) << "nothing is made of a value that is no number";

    // A written row is still checked, and every line's code.
    EXPECT_FALSE(download(fileOf(linesWith({{"P11.12", "150.0"}, {"P01.02", "300.01"}}))));
    QList<ParamFileLine> wrongCode = linesWith(measured);
    wrongCode[seq("P11.12")].code = QStringLiteral("P11.99");
    EXPECT_FALSE(download(fileOf(wrongCode)));
}

namespace {

// The raw value a row shows at its minimum or maximum, as far as its
// register holds it.
int LimitRaw(const QString* row, int scale, bool atMax)
{
    const bool signedRow = crt::atof(row[PCOL_MIN]) < 0;
    const double raw = std::trunc(RoundTo6(crt::atof(row[atMax ? PCOL_MAX : PCOL_MIN]) * scale));
    return static_cast<int>(qBound(signedRow ? -32768.0 : 0.0, raw, signedRow ? 32767.0 : 65535.0));
}

int RunningNumberOf(const ParameterTables& tables, int group, int row)
{
    int offset = 0;
    for (int g = 0; g < group; ++g)
        offset += tables.rowCount(g);
    return row < tables.rowCount(group) ? offset + row : -1;
}

} // namespace

// Every value an upload can write, shown as the engine decodes it at each
// row's minimum and maximum, in every user version and both speed sets,
// passes the download's check and goes back to the raw value it was read
// as (the selector-dependent rows in the form their selector gives them).
TEST(ParamFileRoundTrip, EveryLimitOfEveryVersionDownloadsBackAsTheValueRead)
{
    for (const FullCatalogueVersion* v = FullCatalogueVersions(); v->userVersion; ++v) {
        ShellFixture shell("English", v->userVersion);
        ASSERT_TRUE(shell.start());
        CMainFrame* frame = shell.frame();
        CKorvexView* engine = shell.app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        ParameterTables& t = engine->Tables();
        const int rows = t.allRows();
        QList<bool> written(rows, false);
        for (int b = 0; b < engine->WriteBlockCount(); ++b)
            for (int i = 0; i < engine->WriteBlock(b).nCount; ++i)
                written[engine->WriteBlock(b).nSeq + i] = true;

        for (int high = 0; high <= 1; ++high) {
            for (bool atMax : {false, true}) {
                SCOPED_TRACE(std::string(v->userVersion) + (high ? " high-speed" : " normal") + (atMax ? " max" : " min"));
                frame->m_bHighSpeed = high;
                const QString* table = high ? t.allParamsH() : t.allParamsN();
                for (int k = 0; k < rows; ++k) {
                    const int scale = UnitToScale(ParamCell(table, k, PCOL_UNIT));
                    t.allRaw()[k] = crt::format("%d", LimitRaw(table + k * PARAM_COLUMNS, scale, atMax));
                    t.allDisplay()[k] = FormatByScale(scale, t.allRaw()[k]);
                }
                for (const DependentRow& d : t.groupSet().dependentRows) {
                    const int k = RunningNumberOf(t, d.nGroup, d.nRow);
                    if (k >= 0 && d.Switches(t.allRaw()[RunningNumberOf(t, d.nGroup, d.nSelectorRow)]))
                        t.allRaw()[k] =
                            crt::format("%d", LimitRaw(d.SwitchedTable(t) + d.nRow * PARAM_COLUMNS, d.nScale, atMax));
                }
                engine->RefreshViews();
                EngineProbe::DriveHealthy(*engine) = 1;
                EngineProbe::DriveRunning(*engine) = 0;

                const QString path = shell.dir.filePath("limits.txt");
                QString error;
                ASSERT_TRUE(ParamTextFile::Write(path, frame->CollectFileLines(), &error));
                shell.ui.clear();
                frame->m_bOnline = 1;
                shell.ui.queueFile(path);
                frame->OnFileDownload();
                frame->m_bOnline = 0;
                for (const RecordedBox& b : shell.ui.boxes())
                    ASSERT_FALSE(b.text.startsWith(shell.app->m_strMsgDownloadFileInvalid)) << qPrintable(b.text);
                for (int k = 0; k < rows; ++k) {
                    if (written[k]) {
                        ASSERT_EQ(frame->m_strDownloadRaw[k], t.allRaw()[k])
                            << qPrintable(ParamCell(table, k, PCOL_CODE)) << " shown as " << qPrintable(t.allDisplay()[k]);
                    }
                }
            }
        }
    }
}

// A refusal quotes a few short pieces of the file, never a whole field.
TEST_F(ParamFileTest, RefusalsQuoteShortCutFields)
{
    QList<ParamFileLine> lines = linesWith({{"P01.02", QString(100000, QLatin1Char('9'))}});
    lines[3].code = QString(50000, QLatin1Char('P'));
    ASSERT_FALSE(download(fileOf(lines)));
    const RecordedBox* box = boxStartingWith(texts().m_strMsgDownloadFileInvalid);
    ASSERT_NE(box, nullptr);
    EXPECT_LT(box->text.size(), 600);
    EXPECT_TRUE(box->text.contains(QStringLiteral("9999…"))) << qPrintable(box->text);
}

TEST_F(ParamFileTest, OfflineOpenRefusesWhatIsNoFullParameterFileAndChangesNothing)
{
    const QList<ParamFileLine> good = frame()->CollectFileLines();
    struct Case { const char* what; QString path; QString reason; };
    const Case cases[] = {
        {"empty", fileOfBytes("", "empty.txt"), texts().m_strMsgFileNoParams},
        {"a CR only", fileOfBytes("\r", "cr.txt"), texts().m_strMsgFileNoParams},
        {"lines without values", fileOfBytes(QByteArray("just text\r\n").repeated(505), "prose.txt"),
         texts().m_strMsgFileNoParams},
        {"short", fileOf(good.mid(0, 300), "short.txt"), texts().m_strMsgFileLineCount.arg(300).arg(505)},
        {"one line short", fileOf(good.mid(0, 504), "short1.txt"), texts().m_strMsgFileLineCount.arg(504).arg(505)},
        {"too large", fileOfBytes(QByteArray(ParamTextFile::MAX_FILE_BYTES + 1, '\n'), "large.txt"),
         texts().m_strMsgFileTooLarge.arg(1024).arg(2000)},
        {"a directory", shell->dir.path(), texts().m_strMsgFileUnreadable},
        {"missing", shell->dir.filePath("missing.txt"), texts().m_strMsgFileMissing},
    };
    // What an earlier file left: every value shows "7".
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        frame()->m_strFileValues[k] = tables().allDisplay()[k] = QStringLiteral("7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOffline(c.path);
        ASSERT_EQ(shell->ui.boxes().size(), 1);
        EXPECT_TRUE(shell->ui.boxes()[0].text.contains(c.reason)) << qPrintable(shell->ui.boxes()[0].text);
        EXPECT_EQ(shell->ui.boxes()[0].caption, texts().m_strCapWarning);
        for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
            ASSERT_EQ(tables().allDisplay()[k], QStringLiteral("7")) << k;
            ASSERT_EQ(frame()->m_strFileValues[k], QStringLiteral("7")) << k;
        }
    }
}

TEST_F(ParamFileTest, OfflineOpenTakesNothingFromAnEarlierFile)
{
    // An earlier file left values beyond the version's rows; file B has none.
    const QString b = fileOf(linesWith({{"P15.24", "5.11"}, {"P15.25", "40.00"}}), "b.txt");
    const QString c = fileOf(linesWith({{"P15.24", "15.20"}, {"P15.25", "50.0"}}), "c.txt");
    openOffline(fileOf(linesWith({{"P01.02", "40.00"}}), "a.txt"));
    ASSERT_NE(boxStartingWith(texts().m_strMsgOfflineOpenOk), nullptr);
    for (int k = 505; k < 510; ++k)
        frame()->m_strFileValues[k] = QStringLiteral("1");

    // The drive last showed the sleep threshold in percent (P15.24 on an
    // analogue input); file B names the running frequency.
    tables().allRaw()[seq("P15.24")] = QStringLiteral("1520");
    tables().allRaw()[seq("P15.25")] = QStringLiteral("500");
    openOffline(b);
    ASSERT_NE(boxStartingWith(texts().m_strMsgOfflineOpenOk), nullptr);
    for (int k = 505; k < ALL_TABLE_ROWS; ++k)
        ASSERT_EQ(frame()->m_strFileValues[k], QString()) << k;
    EXPECT_EQ(tables().display(1)[1], QStringLiteral("50.00"));
    EXPECT_EQ(tables().display(15)[23], QStringLiteral("40.00"));
    EXPECT_EQ(tables().raw(15)[22], QStringLiteral("511"));
    EXPECT_EQ(tables().raw(15)[23], QStringLiteral("4000"));

    // Back in percent: the raw values follow the file, so do the display
    // text and the form the edit dialog offers.
    openOffline(c);
    EXPECT_EQ(tables().display(15)[23], QStringLiteral("50.0"));
    EXPECT_EQ(tables().raw(15)[23], QStringLiteral("500"));
}

// The edition's file rules decide what its files hold and how they are read:
// with files of the leading groups only (P00 to P05 here), an upload writes
// those rows, and both readers take such a file whole and refuse one of
// every group; fields must end at two TABs.
TEST_F(ParamFileTest, TheEditionsFileRulesDecideWhatItsFilesHoldAndHowTheyAreRead)
{
    const QList<ParamFileLine> everyGroup = frame()->CollectFileLines();
    const auto firstOfP06 = std::find_if(everyGroup.cbegin(), everyGroup.cend(), [](const ParamFileLine& line) {
        return line.code.startsWith(QLatin1String("P06."));
    });
    const int rows = static_cast<int>(firstOfP06 - everyGroup.cbegin());
    ASSERT_LT(rows, everyGroup.size());
    frame()->m_fileRules = CompactProfile().files;
    const QList<ParamFileLine> lines = frame()->CollectFileLines();
    ASSERT_EQ(lines.size(), rows);
    for (int k = 0; k < rows; ++k)
        ASSERT_EQ(lines[k].code, everyGroup[k].code) << k;

    EXPECT_TRUE(download(fileOf(lines)));
    openOffline(fileOf(lines, "leading.txt"));
    EXPECT_NE(boxStartingWith(texts().m_strMsgOfflineOpenOk), nullptr);

    EXPECT_FALSE(download(fileOf(everyGroup, "every.txt")));
    const RecordedBox* box = boxStartingWith(texts().m_strMsgDownloadFileInvalid);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text.contains(texts().m_strMsgFileLineCount.arg(everyGroup.size()).arg(rows)));

    QByteArray singleTabs = ParamTextFile::Format(lines);
    singleTabs.replace("\t\t", "\t");
    EXPECT_FALSE(download(fileOfBytes(singleTabs, "single.txt")));
    box = boxStartingWith(texts().m_strMsgDownloadFileInvalid);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text.contains(texts().m_strMsgFileLineCode.arg(1).arg(QString(), QStringLiteral("P00.01"))))
        << qPrintable(box->text);
}

// A download reads the edition's replacement values before it checks the
// file, so the check sees what is sent; an offline open replaces nothing
// (and refuses a value that is no number).
TEST_F(ParamFileTest, ADownloadReadsTheEditionsReplacementsBeforeItsCheck)
{
    frame()->m_fileRules.downloadReplacements = {{QStringLiteral("P02.04"), QStringLiteral("fast"),
                                                  QStringLiteral("0.5")}};
    const QString path = fileOf(linesWith({{"P02.04", "fast"}}));
    ASSERT_TRUE(download(path));
    EXPECT_EQ(rawOf("P02.04"), QStringLiteral("5"));
    openOffline(path);
    const RecordedBox* refused = boxStartingWith(texts().m_strMsgOfflineFileInvalid);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->text.contains(
        texts().m_strMsgFileLineNotNumber.arg(seq("P02.04") + 1).arg(QStringLiteral("P02.04"), QStringLiteral("fast"))))
        << qPrintable(refused->text);

    frame()->m_fileRules = FullProfile().files;
    EXPECT_FALSE(download(path));
}

// A file of the other edition is refused before anything is sent, and the
// refusal names its first line, whose code is not this edition's.
TEST_F(ParamFileTest, AFileOfTheOtherEditionIsRefusedNamingItsFirstLine)
{
    const CompactCatalogueVersion* compact = FindCompactCatalogue("V2.04");
    ASSERT_NE(compact, nullptr);
    const QList<ParamFileLine> lines = CompactFileLines(compact->normal);
    EXPECT_FALSE(download(fileOf(lines)));
    EXPECT_EQ(rawOf("P00.01"), QStringLiteral("unset")) << "nothing converted for the drive";
    const RecordedBox* box = boxStartingWith(texts().m_strMsgDownloadFileInvalid);
    ASSERT_NE(box, nullptr);
    const QStringList named = box->text.split(QStringLiteral("\r\n"));
    ASSERT_GE(named.size(), 3) << qPrintable(box->text);
    EXPECT_EQ(named[1], texts().m_strMsgFileLineCount.arg(lines.size()).arg(frame()->CollectFileLines().size()));
    EXPECT_EQ(named[2], texts().m_strMsgFileLineCode.arg(1).arg(QStringLiteral("P01.01"), QStringLiteral("P00.01")));
}

// Offline open reads every value as the download does: a value that is no
// number (a word, "nan", control bytes) refuses the file, the refusal names
// each such line, and nothing of the file is taken.
TEST_F(ParamFileTest, OfflineOpenRefusesValuesThatAreNoNumbersNamingTheirLines)
{
    struct Case { const char* what; QList<Edit> edits; QStringList named; };
    const Case cases[] = {
        {"a word", {{"P01.02", "abc"}}, {texts().m_strMsgFileLineNotNumber.arg(seq("P01.02") + 1).arg("P01.02", "abc")}},
        {"not a number", {{"P02.04", "nan"}, {"P05.11", "inf"}},
         {texts().m_strMsgFileLineNotNumber.arg(seq("P02.04") + 1).arg("P02.04", "nan"),
          texts().m_strMsgFileLineNotNumber.arg(seq("P05.11") + 1).arg("P05.11", "inf")}},
        {"control bytes", {{"P01.03", QStringLiteral("5\x01")}, {"P01.04", QStringLiteral("\x07")}},
         {texts().m_strMsgFileLineNotNumber.arg(seq("P01.03") + 1).arg("P01.03", QStringLiteral("5\\x01")),
          texts().m_strMsgFileLineNotNumber.arg(seq("P01.04") + 1).arg("P01.04", QStringLiteral("\\x07"))}},
    };
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        frame()->m_strFileValues[k] = tables().allDisplay()[k] = QStringLiteral("7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOffline(fileOf(linesWith(c.edits)));
        ASSERT_EQ(shell->ui.boxes().size(), 1);
        const RecordedBox& box = shell->ui.boxes()[0];
        EXPECT_TRUE(box.text.startsWith(texts().m_strMsgOfflineFileInvalid)) << qPrintable(box.text);
        EXPECT_EQ(box.caption, texts().m_strCapWarning);
        EXPECT_EQ(box.text.split(QStringLiteral("\r\n")).mid(1), c.named);
        for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
            ASSERT_EQ(tables().allDisplay()[k], QStringLiteral("7")) << k;
            ASSERT_EQ(frame()->m_strFileValues[k], QStringLiteral("7")) << k;
        }
    }
}

// A file saved as Unicode text (UTF-16 with its byte-order mark, as a
// spreadsheet saves it) opens offline and downloads as the file it was.
TEST_F(ParamFileTest, AFileSavedAsUnicodeTextOpensAndDownloadsAsTheFileItWas)
{
    QStringDecoder gbk("GB18030");
    const QString text = gbk.decode(ParamTextFile::Format(linesWith({{"P01.02", "40.00"}})));
    for (QStringConverter::Encoding encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(int(encoding));
        QStringEncoder unicode(encoding, QStringEncoder::Flag::WriteBom);
        const QString path = fileOfBytes(unicode.encode(text), "unicode.txt");
        openOffline(path);
        ASSERT_NE(boxStartingWith(texts().m_strMsgOfflineOpenOk), nullptr)
            << qPrintable(shell->ui.boxes().value(0).text);
        EXPECT_EQ(tables().display(1)[1], QStringLiteral("40.00"));
        ASSERT_TRUE(download(path));
        EXPECT_EQ(rawOf("P01.02"), QStringLiteral("4000"));
    }
}

namespace {

// The lines a file of another user version holds: every row of its groups,
// each with its default as the value.
QList<ParamFileLine> FullFileLines(const FullCatalogueSet& set)
{
    QList<ParamFileLine> lines;
    for (const ConstTable& group : set.groups) {
        for (int r = 0; group.exists() && r < group.rows; ++r) {
            auto cell = [&](int column) { return QString::fromUtf8(group.cell(r, column)); };
            lines.append({cell(PCOL_CODE), cell(PCOL_DEFAULT), cell(PCOL_NAME_EN), cell(PCOL_RANGE_EN)});
        }
    }
    return lines;
}

class ParamFileV208Test : public ParamFileTest
{
protected:
    QByteArray version() const override { return "V2.08"; }
};

} // namespace

// A file of another user version is refused by offline open as the
// download refuses it, naming the line count and the first lines whose
// code differs (V2.09 has P10.27, so its P11.01 stands a line later), and
// nothing is taken.
TEST_F(ParamFileV208Test, OfflineOpenRefusesAFileOfAnotherVersionNamingItsFirstLines)
{
    const QList<ParamFileLine> v209 = FullFileLines(FindFullCatalogue("V2.09")->normal);
    ASSERT_EQ(v209.size(), 505);
    ASSERT_EQ(tables().allRows(), 504);
    const QString path = fileOf(v209, "v209.txt");
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        frame()->m_strFileValues[k] = tables().allDisplay()[k] = QStringLiteral("7");
    openOffline(path);
    ASSERT_EQ(shell->ui.boxes().size(), 1);
    const QStringList named = shell->ui.boxes()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(named.size(), 1 + ParamFileCheck::MAX_NAMED_PROBLEMS) << qPrintable(shell->ui.boxes()[0].text);
    EXPECT_EQ(named[0], texts().m_strMsgOfflineFileInvalid);
    EXPECT_EQ(named[1], texts().m_strMsgFileLineCount.arg(505).arg(504));
    EXPECT_EQ(named[2], texts().m_strMsgFileLineCode.arg(323).arg(QStringLiteral("P10.27"), QStringLiteral("P11.01")));
    EXPECT_EQ(named[3], texts().m_strMsgFileLineCode.arg(324).arg(QStringLiteral("P11.01"), QStringLiteral("P11.02")));
    for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
        ASSERT_EQ(tables().allDisplay()[k], QStringLiteral("7")) << k;
        ASSERT_EQ(frame()->m_strFileValues[k], QStringLiteral("7")) << k;
    }
    // The download refuses it for the same reasons.
    EXPECT_FALSE(download(path));
    const RecordedBox* box = boxStartingWith(texts().m_strMsgDownloadFileInvalid);
    ASSERT_NE(box, nullptr);
    for (const QString& reason : named.mid(1, 2))
        EXPECT_TRUE(box->text.contains(reason)) << qPrintable(reason);
}

// A file saved from the catalogue's own values names nothing that a
// download would refuse, in any user version of either edition, also where
// the catalogue's default lies outside its own limits (P00.16 of V2.00: 0,
// its minimum 1): a drive at its factory values holds that default.
TEST(ParamFileSave, TheCataloguesOwnValuesAreSavedWithoutAWarning)
{
    struct Edition { EditionProfile (*profile)(); QStringList versions; };
    const Edition editions[] = {
        {&FullProfile, {"V2.09", "V2.08", "V2.07", "V2.06", "V2.04", "V2.03", "V2.00", "V1.07"}},
        {&CompactProfile, {"V2.04", "V2.03", "V2.02"}},
    };
    for (const Edition& e : editions) {
        for (const QString& version : e.versions) {
            SCOPED_TRACE(version.toStdString());
            ShellFixture shell("English", version.toUtf8(), "0", e.profile());
            ASSERT_TRUE(shell.start());
            shell.ui.queueFile(shell.dir.filePath("saved.txt"));
            ASSERT_TRUE(shell.frame()->OnFileSaveOffline());
            ASSERT_FALSE(shell.ui.boxes().isEmpty());
            const CKorvexApp& app = *shell.app;
            EXPECT_EQ(shell.ui.boxes().last().text, app.m_strMsgOfflineSaveOk) << qPrintable(shell.ui.boxes().last().text);
        }
    }
}
