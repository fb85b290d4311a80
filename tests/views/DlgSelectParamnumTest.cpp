// The choose-parameter dialog: its tree, what a click shows, and the slot
// that OK has watch the chosen parameter.
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "views/DlgSelectParamnum.h"
#include "shell/PageCode.h"
#include "shell/View.h"
#include "tests/views/ViewsFixture.h"
#include "engine/KorvexView.h"
#include "engine/WatchedSlots.h"

namespace {

class SelectParam : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(shell.start()); }

    // Returns the group's own item when row is negative. Otherwise it expands the group first,
    // because a child of a collapsed group has no visible rect for click to aim at.
    QTreeWidgetItem* item(CDlgSelectParamnum* dlg, int group, int row) const
    {
        QTreeWidgetItem* root = dlg->m_tree->topLevelItem(group);
        if (row < 0)
            return root;
        root->setExpanded(true);
        return root->child(row);
    }
    // A mouse click on the label of an item, as the user gives it.
    void click(CDlgSelectParamnum* dlg, QTreeWidgetItem* it) const
    {
        // Scrolling first keeps the rect inside the viewport, so the press lands on the item and
        // not off screen.
        dlg->m_tree->scrollToItem(it);
        const QRect r = dlg->m_tree->visualItemRect(it);
        // The point is 12 pixels in from the row's left edge and halfway down its height, so it
        // hits this row and not a neighbouring one.
        QTest::mouseClick(dlg->m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.topLeft() + QPoint(12, r.height() / 2));
    }
    // The order is code, name, range, as every expectation compares them.
    QStringList fields(CDlgSelectParamnum* dlg) const
    {
        return {dlg->m_editCode->text(), dlg->m_editName->text(), dlg->m_editRange->text()};
    }
    // Runs a dialog preset as the pages preset it; fn works it and closes it.
    int run(std::function<void(CDlgSelectParamnum*)> fn)
    {
        // The dialog lives on the stack and exec blocks, so fn must close it for run to return
        // exec's result code.
        CDlgSelectParamnum dlg(shell.context());
        dlg.m_strCode = QStringLiteral("P01.14");
        dlg.m_strName = QStringLiteral("preset name");
        dlg.m_strRange = QStringLiteral("preset range");
        // The hook is registered before exec because exec does not return until the dialog is
        // closed.
        WhenDialogShows<CDlgSelectParamnum>(fn);
        return dlg.exec();
    }
    // Has the engineer choose the parameter of a slot of a page as the pages do; fn
    // works the dialog and closes it. The chosen code, or empty.
    QString choose(WatchedSlots& page, int slot, std::function<void(CDlgSelectParamnum*)> fn)
    {
        // The hook goes in before the static call because that call shows the dialog and waits on
        // it.
        WhenDialogShows<CDlgSelectParamnum>(fn);
        return CDlgSelectParamnum::ChooseSlotParameter(shell.context(), page, slot);
    }

    // The shell is started afresh in SetUp for each test.
    ViewsShell shell;
    // The slots of a monitor and of a control panel.
    WatchedSlots monitor{MONITOR_SLOTS, WatchedSlots::WITH_FULL_SCALE};
    WatchedSlots control{CONTROL_SLOTS, WatchedSlots::WITHOUT_FULL_SCALE};
};

} // namespace

// Checks what the dialog shows before any click: its texts, the preset fields and one top-level
// item per group.
TEST_F(SelectParam, TheTreeHoldsEveryGroupWithCodeAndName)
{
    run([&](CDlgSelectParamnum* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select parameter num"));
        // The prompt is entry 4 of the application's select texts.
        EXPECT_EQ(dlg->m_lblSelect->text(), shell.app->m_strSelParamText[4]);
        EXPECT_EQ(dlg->m_btnOk->text(), QStringLiteral("OK"));
        EXPECT_EQ(fields(dlg), (QStringList{QStringLiteral("P01.14"), QStringLiteral("preset name"),
                                            QStringLiteral("preset range")}));
        ASSERT_EQ(dlg->m_tree->topLevelItemCount(), GROUP_COUNT);
        for (int g = 0; g < GROUP_COUNT; ++g) {
            EXPECT_EQ(dlg->m_tree->topLevelItem(g)->text(0), PageTitle(*shell.app, g));
            EXPECT_EQ(dlg->m_tree->topLevelItem(g)->childCount(), shell.tables().rowCount(g));
            // Every group starts collapsed, so item() has to expand one before its children can be
            // clicked.
            EXPECT_FALSE(dlg->m_tree->topLevelItem(g)->isExpanded());
        }
        // Child indexes start at zero, so child 1 of group 1 is P01.02 and child 10 of group 5 is
        // P05.11.
        EXPECT_EQ(item(dlg, 1, 1)->text(0), QStringLiteral("P01.02-Maximum frequency"));
        EXPECT_EQ(item(dlg, 5, 10)->text(0), QStringLiteral("P05.11-Running frequency"));
        // Closes without a choice so that exec returns.
        dlg->OnBtnCancel();
    });
}

TEST_F(SelectParam, OkWatchesTheChoiceInTheSlotThatAsked)
{
    // Only the first four monitor slots get codes; slot 2 starts as P05.13.
    monitor.m_strCode = {QStringLiteral("P01.14"), QStringLiteral("P05.11"), QStringLiteral("P05.13"),
                         QStringLiteral("P05.14")};
    struct Case { bool monitorAsks; int slot; };
    // The monitor asks for slot 2 and the control panel for slot 7; each case then checks that the
    // other page kept its codes and sequence numbers.
    for (const Case& c : {Case{true, 2}, Case{false, 7}}) {
        SCOPED_TRACE(c.monitorAsks ? "monitor" : "control panel");
        WatchedSlots& page = c.monitorAsks ? monitor : control;
        WatchedSlots& other = c.monitorAsks ? control : monitor;
        // Snapshots taken before the dialog, compared after it.
        const QList<QString> otherCodes = other.m_strCode;
        const QList<QString> otherSeqs = other.m_strSeq;
        const QString old = page.m_strCode[c.slot];
        QStringList shown;
        const QString chosen = choose(page, c.slot, [&](CDlgSelectParamnum* dlg) {
            click(dlg, item(dlg, 1, 1));
            shown = fields(dlg);
            // The slot itself waits for OK.
            EXPECT_EQ(page.m_strCode[c.slot], old);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        });
        // A click fills all three fields from the table: the code, the name and the range of
        // P01.02.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("P01.02"), QStringLiteral("Maximum frequency"),
                                      QStringLiteral("0.00Hz~300.00Hz")}));
        EXPECT_EQ(chosen, QStringLiteral("P01.02"));
        EXPECT_EQ(page.m_strCode[c.slot], QStringLiteral("P01.02"));
        EXPECT_EQ(other.m_strCode, otherCodes);
        EXPECT_EQ(other.m_strSeq, otherSeqs);
        // The expected sequence number is the index of register 102, the register this test pairs
        // with P01.02.
        const QString seq = QString::number(RegisterToIndex(shell.tables(), 102));
        EXPECT_EQ(page.m_strName[c.slot], QStringLiteral("Maximum frequency"));
        EXPECT_EQ(page.m_strSeq[c.slot], seq);
        // The slot's value is the display text at that same index.
        EXPECT_EQ(page.m_strValue[c.slot], shell.tables().allDisplay()[RegisterToIndex(shell.tables(), 102)]);
        // After the monitor's turn, slot 7 of the control panel still has an empty sequence
        // number.
        if (c.monitorAsks) {
            EXPECT_EQ(control.m_strSeq[7], QString());
        }
    }
    // Neither case brought up a message box.
    EXPECT_TRUE(shell.ui.boxes().isEmpty());
}

TEST_F(SelectParam, CancelLeavesTheSlotAsItWas)
{
    // ResolveWatchSlot fills the name, sequence number and full scale of slot 0, so Cancel has a
    // filled slot to keep.
    monitor.m_strCode[0] = QStringLiteral("P01.14");
    CKorvexView* engine = shell.app->m_pKorvexView;
    ResolveWatchSlot(monitor, 0, monitor.m_strCode[0], engine->Tables(), 0, engine->ScaleIndexes());
    const QList<QString> name = monitor.m_strName, seq = monitor.m_strSeq, fullScale = monitor.m_strFullScale;
    const QString chosen = choose(monitor, 0, [&](CDlgSelectParamnum* dlg) {
        // The click does show P05.11, and Cancel must throw that away.
        click(dlg, item(dlg, 5, 10));
        EXPECT_EQ(dlg->m_editCode->text(), QStringLiteral("P05.11"));
        QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(chosen, QString());
    EXPECT_EQ(monitor.m_strCode[0], QStringLiteral("P01.14"));
    EXPECT_EQ(monitor.m_strName, name);
    EXPECT_EQ(monitor.m_strSeq, seq);
    EXPECT_EQ(monitor.m_strFullScale, fullScale);
}

TEST_F(SelectParam, OkWithoutAParameterChosenAsksForOne)
{
    // Each step ends with no parameter chosen, in a different way.
    struct Step { const char* what; std::function<void(CDlgSelectParamnum*)> act; };
    const Step steps[] = {
        {"nothing clicked", [](CDlgSelectParamnum*) {}},
        {"a group clicked", [&](CDlgSelectParamnum* dlg) { click(dlg, item(dlg, 2, -1)); }},
        {"a parameter, then a group", [&](CDlgSelectParamnum* dlg) {
             click(dlg, item(dlg, 1, 1));
             // A click on a group after a parameter takes the choice away again.
             click(dlg, item(dlg, 3, -1));
         }},
        {"a parameter reached with the keys", [&](CDlgSelectParamnum* dlg) {
             // A row reached by setCurrentItem and the Down key counts as not chosen here.
             dlg->m_tree->setFocus();
             dlg->m_tree->setCurrentItem(item(dlg, 1, 1));
             QTest::keyClick(dlg->m_tree, Qt::Key_Down);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Clearing the recorded boxes at each step lets boxTexts hold only this step's box.
        shell.ui.clear();
        bool stayed = false;
        QStringList shown;
        const int result = run([&](CDlgSelectParamnum* dlg) {
            s.act(dlg);
            shown = fields(dlg);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
            // Read right after OK: the dialog is still open because the box was answered. Then
            // OnBtnCancel closes it, so exec gives Rejected.
            stayed = dlg->isVisible();
            dlg->OnBtnCancel();
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, QDialog::Rejected);
        // Exactly one box, with the select-child message.
        EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgSelectChild});
        // A group click leaves the preset code P01.14 in the code field.
        if (QLatin1String(s.what) == QLatin1String("a group clicked")) {
            EXPECT_EQ(shown.first(), QStringLiteral("P01.14"));
        }
    }
}

TEST_F(SelectParam, ADoubleClickChoosesWithoutClosingAndHighSpeedShowsNormalTexts)
{
    // With high speed on, the range still shows the normal text 0.00Hz~300.00Hz seen in the
    // earlier test.
    shell.frame()->m_bHighSpeed = 1;
    monitor.m_strCode[1] = QStringLiteral("P05.11");
    choose(monitor, 1, [&](CDlgSelectParamnum* dlg) {
        QTreeWidgetItem* it = item(dlg, 1, 1);
        dlg->m_tree->scrollToItem(it);
        const QRect r = dlg->m_tree->visualItemRect(it);
        // After the double-click the dialog stays open, and m_bNoSelection is 0 because the
        // parameter counts as chosen.
        DoubleClick(dlg->m_tree->viewport(), r.topLeft() + QPoint(12, r.height() / 2));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->m_bNoSelection, 0);
        EXPECT_EQ(fields(dlg).last(), QStringLiteral("0.00Hz~300.00Hz"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    });
    // OK stores P01.02 in slot 1 in place of P05.11.
    EXPECT_EQ(monitor.m_strCode[1], QStringLiteral("P01.02"));
}
