// Pictures of a group page and the dialogs for a person to look at: set
// KORVEX_SCREENSHOT_DIR and run under a real display (xvfb-run).
#include <QDir>
#include <QPixmap>

#include "views/DlgSelectParamnum.h"
#include "tests/views/ViewsFixture.h"

// Each language gets a fresh shell. It takes pictures of group page 1 with two values filled in by
// hand, the edit dialog for a typed value and for an option list, and the choose-parameter dialog.
TEST(Screenshot, GroupPageAndDialogs)
{
    const QString out = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set KORVEX_SCREENSHOT_DIR to take the pictures";
    for (const QByteArray& language : {QByteArray("English"), QByteArray("中文")}) {
        const QString tag = language == "English" ? QStringLiteral("en") : QStringLiteral("zh");
        ViewsShell shell(language);
        ASSERT_TRUE(shell.start());
        shell.frame()->resize(1200, 800);
        // No drive runs here; the tables are filled directly before the page opens, so the page
        // shows these values.
        shell.tables().display(1)[1] = QStringLiteral("45.00");
        shell.tables().display(1)[2] = QStringLiteral("10.00");
        shell.tables().raw(1)[2] = QStringLiteral("1000");
        CListViewMenu* page = shell.open(1);
        ASSERT_NE(page, nullptr);
        page->GetListCtrl()->selectRow(4);
        // The short spins let layout and painting finish before each grab.
        spinFor(300);
        shell.frame()->grab().save(QDir(out).filePath("group01_" + tag + ".png"));

        shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
            spinFor(200);
            dlg->grab().save(QDir(out).filePath("edit_value_" + tag + ".png"));
            dlg->OnBtnCancel();
        });
        shell.editRow(page, 0, [&](CDlgEditparam* dlg) {
            spinFor(200);
            dlg->grab().save(QDir(out).filePath("edit_options_" + tag + ".png"));
            dlg->OnBtnCancel();
        });
        // The choose dialog starts at P01.14. The handler expands group 1, grabs the picture and
        // cancels, which ends exec().
        CDlgSelectParamnum choose(shell.context());
        choose.m_strCode = QStringLiteral("P01.14");
        WhenDialogShows<CDlgSelectParamnum>([&](CDlgSelectParamnum* dlg) {
            dlg->m_tree->topLevelItem(1)->setExpanded(true);
            spinFor(200);
            dlg->grab().save(QDir(out).filePath("choose_" + tag + ".png"));
            dlg->OnBtnCancel();
        });
        choose.exec();
    }
}
