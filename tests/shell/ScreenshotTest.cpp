// Pictures of the main window for a person to look at: set
// KORVEX_SCREENSHOT_DIR and run under a real display (xvfb-run).
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

#include "compact/CompactProfile.h"
#include "engine/CutShortDownload.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageCode.h"
#include "tests/shell/ShellFixture.h"
#include "views/ViewPages.h"

namespace {

void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

constexpr const char* SKIP_REASON = "set KORVEX_SCREENSHOT_DIR to take the pictures";

// Both languages the full edition shows, and the tag of each in file names.
const QByteArray LANGUAGES[] = {QByteArray("English"), QByteArray("中文")};
QString languageTag(const QByteArray& language)
{
    return language == "English" ? QStringLiteral("en") : QStringLiteral("zh");
}

} // namespace

TEST(Screenshot, MainWindowInBothLanguages)
{
    const QString out = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << SKIP_REASON;
    for (const QByteArray& language : LANGUAGES) {
        ShellFixture shell(language);
        ASSERT_TRUE(shell.start());
        shell.frame()->resize(1200, 800);
        shell.frame()->show();
        shell.app->m_pPageTree->OpenPage(3);  // a title with an "&" on its tab
        shell.app->m_pPageTree->OpenPage(0);
        settle();
        const QString tag = languageTag(language);
        shell.frame()->grab().save(QDir(out).filePath("main_" + tag + ".png"));
        shell.app->m_pPageTree->OpenPage(PAGE_BLOCK_BASE + 1);
        settle();
        shell.frame()->grab().save(QDir(out).filePath("block01_" + tag + ".png"));
    }
}

TEST(Screenshot, CompactMainWindowAndControlPanel)
{
    const QString out = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << SKIP_REASON;
    ShellFixture shell("中文", "V2.04", "0", CompactProfile());
    RegisterViewPages(*shell.app);
    ASSERT_TRUE(shell.start());
    // At the size the program opens with.
    shell.frame()->show();
    settle();
    shell.frame()->grab().save(QDir(out).filePath("compact_main.png"));
    shell.app->m_pPageTree->OpenPage(PAGE_CONTROL);
    settle();
    shell.frame()->grab().save(QDir(out).filePath("compact_control.png"));
}

// The box of a link lost during a download, in both languages: the loss,
// then how far the download got.
TEST(Screenshot, LinkLossBoxTellingHowFarADownloadGot)
{
    const QString out = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << SKIP_REASON;
    for (const QByteArray& language : LANGUAGES) {
        ShellFixture shell(language);
        ASSERT_TRUE(shell.start());
        CutShortDownload cut;
        cut.nBlocks = 43;
        cut.nBlocksConfirmed = 20;
        cut.confirmed = {1, 161, QStringLiteral("P00.00"), QStringLiteral("P07.12")};
        cut.pending = {162, 177, QStringLiteral("P07.13"), QStringLiteral("P07.28")};
        QMessageBox box(QMessageBox::Critical, shell.app->m_strCapCommLost,
                        shell.app->m_strMsgReconnect + QStringLiteral("\r\n\r\n") + cut.Describe(*shell.app),
                        QMessageBox::Ok);
        box.show();
        settle();
        const QString tag = languageTag(language);
        box.grab().save(QDir(out).filePath("download_cut_" + tag + ".png"));
    }
}
