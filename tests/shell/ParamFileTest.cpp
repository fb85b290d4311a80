// The parameter-file commands as the user starts them, without a drive:
// what a download would write (the link taken as up; nothing goes on the
// wire), what it refuses, and offline open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "CatalogueModel.h"
#include "GPulicClass.h"
#include "KorvexView.h"
#include "ParamTextFile.h"
#include "ShellFixture.h"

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
        ResetCatalogueTables();
        shell = std::make_unique<ShellFixture>("English", version());
        ASSERT_TRUE(shell->start());
        ASSERT_GT(GatheredRowCount(), 0);
    }
    virtual QByteArray version() const { return "V2.09"; }
    void TearDown() override
    {
        shell.reset();
        ResetCatalogueTables();
    }

    CMainFrame* frame() const { return shell->frame(); }
    const CKorvexApp& texts() const { return *shell->app; }
    static int seq(const char* code) { return RegisterToIndex(CodeToRegister(QLatin1String(code))); }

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
    struct Case { const char* what; QString path; QString reason; };
    const Case cases[] = {
        {"too large", fileOfBytes(QByteArray(ParamTextFile::MAX_FILE_BYTES + 1, '\n'), "large.txt"),
         texts().m_strMsgFileTooLarge.arg(1024).arg(2000)},
        {"a directory", shell->dir.path(), texts().m_strMsgFileUnreadable},
        {"missing", shell->dir.filePath("missing.txt"), texts().m_strMsgFileMissing},
    };
    // What an earlier file left: every value shows "7".
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        frame()->m_strFileValues[k] = g_strAllDisplay[k] = QStringLiteral("7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openOffline(c.path);
        ASSERT_EQ(shell->ui.boxes().size(), 1);
        EXPECT_TRUE(shell->ui.boxes()[0].text.contains(c.reason)) << qPrintable(shell->ui.boxes()[0].text);
        EXPECT_EQ(shell->ui.boxes()[0].caption, texts().m_strCapWarning);
        for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
            ASSERT_EQ(g_strAllDisplay[k], QStringLiteral("7")) << k;
            ASSERT_EQ(frame()->m_strFileValues[k], QStringLiteral("7")) << k;
        }
    }
}
