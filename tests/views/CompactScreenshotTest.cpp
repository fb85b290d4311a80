// Pictures of the compact edition's group page, edit dialog, control panel
// and choose-parameter dialog for a person to look at: set
// KORVEX_SCREENSHOT_DIR and run under a real display (xvfb-run).
#include <QDir>
#include <QPixmap>
#include <QTreeWidget>

#include "tests/views/CompactViewsFixture.h"
#include "views/DlgSelectParamnum.h"

TEST_F(CompactViews, Screenshots)
{
    // The pictures are written only where this variable points; left unset, the test is skipped
    // and ordinary runs write no files.
    const QString out = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set KORVEX_SCREENSHOT_DIR to take the pictures";
    load();
    // A few values the drive would have sent, one of them off its default.
    tables().allDisplay()[seqOf(QStringLiteral("P02.07"))] = QStringLiteral("45.00");
    tables().allRaw()[seqOf(QStringLiteral("P02.07"))] = QStringLiteral("4500");
    tables().allDisplay()[seqOf(QStringLiteral("P05.09"))] = QStringLiteral("42.50");
    tables().allDisplay()[seqOf(QStringLiteral("P05.08"))] = QStringLiteral("45.00");
    tables().allDisplay()[seqOf(QStringLiteral("P05.21"))] = QStringLiteral("1");
    tables().allDisplay()[seqOf(QStringLiteral("P05.18"))] = QStringLiteral("1");
    tables().allDisplay()[seqOf(QStringLiteral("P07.34"))] = QStringLiteral("0");
    engine->RefreshViews();

    // The values above are in the tables before the page is opened, so its first fill shows them,
    // with P02.07 at 45.00 off its default.
    CListViewMenu* page = open(2);
    ASSERT_NE(page, nullptr);
    page->resize(1000, 640);
    page->GetListCtrl()->selectRow(3);
    // spinFor gives the event loop time to lay out and paint before grab() takes the picture.
    spinFor(300);
    page->grab().save(QDir(out).filePath("compact_group02.png"));

    // P02.07 opens the dialog with a typed value and P04.05 with an option list; each handler
    // cancels after the picture, so nothing is stored.
    editRow(page, rowOf(QStringLiteral("P02.07")), [&](CDlgEditparam* dlg) {
        spinFor(200);
        dlg->grab().save(QDir(out).filePath("compact_edit_value.png"));
        dlg->OnBtnCancel();
    });
    CListViewMenu* p04 = open(4);
    editRow(p04, rowOf(QStringLiteral("P04.05")), [&](CDlgEditparam* dlg) {
        spinFor(200);
        dlg->grab().save(QDir(out).filePath("compact_edit_options.png"));
        dlg->OnBtnCancel();
    });

    CFormViewControl* control = openControl();
    control->resize(1200, 720);
    // The timer handlers are called directly so status, slots and lamps are filled before the
    // picture rather than at the timers' next tick.
    control->OnTimer(TIMER_CTL_STATUS);
    control->OnTimer(TIMER_CTL_SLOTS);
    control->OnTimer(TIMER_CTL_LAMPS);
    spinFor(300);
    control->grab().save(QDir(out).filePath("compact_control.png"));

    // The handler must be registered before ChooseSlotParameter(0) opens the dialog; it expands
    // the first group, takes the picture and cancels.
    WhenDialogShows<CDlgSelectParamnum>([&](CDlgSelectParamnum* dlg) {
        dlg->m_tree->topLevelItem(0)->setExpanded(true);
        spinFor(200);
        dlg->grab().save(QDir(out).filePath("compact_choose.png"));
        dlg->OnBtnCancel();
    });
    control->ChooseSlotParameter(0);
}
