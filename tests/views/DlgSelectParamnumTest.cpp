// The choose-parameter dialog: its tree, what a click shows, and which slot
// of which page OK fills.
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "views/DlgSelectParamnum.h"
#include "shell/PageCode.h"
#include "shell/View.h"
#include "tests/views/ViewsFixture.h"
#include "views/WatchSlotPage.h"

namespace {

// A page with watched slots, standing in for the monitor or the control panel.
class SlotPage : public CView, public CWatchSlotPage
{
public:
    explicit SlotPage(int count)
        : CView(nullptr)
        , codes(count)
    {
    }
    int SelectedSlot() const override { return selected; }
    void SetSlotCode(int nSlot, const QString& code) override
    {
        picked = code;
        codes[nSlot] = code;
    }
    void RefreshSlots() override { ++refreshes; }

    int selected = 0;
    QString picked;
    QList<QString> codes;
    int refreshes = 0;
};

class SelectParam : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.start());
        shell.app->m_pMonitorView = &monitor;
        shell.app->m_pControlView = &control;
        shell.frame()->m_pMonitorSlots = &monitorSlots;
        shell.frame()->m_pControlSlots = &controlSlots;
        monitor.codes = {QStringLiteral("P01.14"), QStringLiteral("P05.11"), QStringLiteral("P05.13"),
                         QStringLiteral("P05.14")};
    }
    void TearDown() override
    {
        shell.app->m_pMonitorView = nullptr;
        shell.app->m_pControlView = nullptr;
        shell.frame()->m_pMonitorSlots = nullptr;
        shell.frame()->m_pControlSlots = nullptr;
    }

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
        dlg->m_tree->scrollToItem(it);
        const QRect r = dlg->m_tree->visualItemRect(it);
        QTest::mouseClick(dlg->m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.topLeft() + QPoint(12, r.height() / 2));
    }
    QStringList fields(CDlgSelectParamnum* dlg) const
    {
        return {dlg->m_editCode->text(), dlg->m_editName->text(), dlg->m_editRange->text()};
    }
    // Runs a dialog preset as the pages preset it; fn works it and closes it.
    int run(std::function<void(CDlgSelectParamnum*)> fn)
    {
        CDlgSelectParamnum dlg;
        dlg.m_strCode = QStringLiteral("P01.14");
        dlg.m_strName = QStringLiteral("preset name");
        dlg.m_strRange = QStringLiteral("preset range");
        WhenDialogShows<CDlgSelectParamnum>(fn);
        return dlg.exec();
    }

    ViewsShell shell;
    SlotPage monitor{MONITOR_SLOTS};
    SlotPage control{CONTROL_SLOTS};
    MonitorSlotTable monitorSlots;
    ControlSlotTable controlSlots;
};

} // namespace

TEST_F(SelectParam, TheTreeHoldsEveryGroupWithCodeAndName)
{
    run([&](CDlgSelectParamnum* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select parameter num"));
        EXPECT_EQ(dlg->m_lblSelect->text(), shell.app->m_strSelParamText[4]);
        EXPECT_EQ(dlg->m_btnOk->text(), QStringLiteral("OK"));
        EXPECT_EQ(fields(dlg), (QStringList{QStringLiteral("P01.14"), QStringLiteral("preset name"),
                                            QStringLiteral("preset range")}));
        ASSERT_EQ(dlg->m_tree->topLevelItemCount(), GROUP_COUNT);
        for (int g = 0; g < GROUP_COUNT; ++g) {
            EXPECT_EQ(dlg->m_tree->topLevelItem(g)->text(0), PageTitle(*shell.app, g));
            EXPECT_EQ(dlg->m_tree->topLevelItem(g)->childCount(), shell.tables().rowCount(g));
            EXPECT_FALSE(dlg->m_tree->topLevelItem(g)->isExpanded());
        }
        EXPECT_EQ(item(dlg, 1, 1)->text(0), QStringLiteral("P01.02-Maximum frequency"));
        EXPECT_EQ(item(dlg, 5, 10)->text(0), QStringLiteral("P05.11-Running frequency"));
        dlg->OnBtnCancel();
    });
}

TEST_F(SelectParam, OkStoresTheChoiceInTheSlotOfThePageThatAsked)
{
    struct Case { int target; int slot; };
    for (const Case& c : {Case{SLOT_TARGET_MONITOR, 2}, Case{SLOT_TARGET_CONTROL, 7}}) {
        SCOPED_TRACE(c.target);
        shell.app->m_nSlotTarget = c.target;
        SlotPage& page = c.target == SLOT_TARGET_MONITOR ? monitor : control;
        SlotPage& other = c.target == SLOT_TARGET_MONITOR ? control : monitor;
        page.selected = c.slot;
        const QList<QString> otherCodes = other.codes;
        const int otherRefreshes = other.refreshes;
        const QString old = page.codes[c.slot];
        QStringList shown;
        const int result = run([&](CDlgSelectParamnum* dlg) {
            click(dlg, item(dlg, 1, 1));
            shown = fields(dlg);
            // The slot itself waits for OK.
            EXPECT_EQ(page.codes[c.slot], old);
            EXPECT_EQ(page.refreshes, 0);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("P01.02"), QStringLiteral("Maximum frequency"),
                                      QStringLiteral("0.00Hz~300.00Hz")}));
        EXPECT_EQ(page.codes[c.slot], QStringLiteral("P01.02"));
        EXPECT_EQ(page.picked, QStringLiteral("P01.02"));
        EXPECT_EQ(page.refreshes, 1);
        EXPECT_EQ(other.codes, otherCodes);
        EXPECT_EQ(other.refreshes, otherRefreshes);
        const QString seq = QString::number(RegisterToIndex(shell.tables(), 102));
        if (c.target == SLOT_TARGET_MONITOR) {
            EXPECT_EQ(monitorSlots.m_strChanName[c.slot], QStringLiteral("Maximum frequency"));
            EXPECT_EQ(monitorSlots.m_strChanSeq[c.slot], seq);
            EXPECT_EQ(controlSlots.m_strSlotSeq[7], QString());
        } else {
            EXPECT_EQ(controlSlots.m_strSlotName[c.slot], QStringLiteral("Maximum frequency"));
            EXPECT_EQ(controlSlots.m_strSlotSeq[c.slot], seq);
            EXPECT_EQ(controlSlots.m_strSlotValue[c.slot], shell.tables().allDisplay()[RegisterToIndex(shell.tables(), 102)]);
        }
        page.refreshes = 0;
        other.refreshes = 0;
    }
    EXPECT_TRUE(shell.ui.boxes().isEmpty());
}

TEST_F(SelectParam, CancelLeavesTheSlotAsItWas)
{
    shell.app->m_nSlotTarget = SLOT_TARGET_MONITOR;
    monitor.selected = 0;
    ResolveWatchSlot(0, monitor.codes[0], SLOT_TARGET_MONITOR);
    const MonitorSlotTable before = monitorSlots;
    const int result = run([&](CDlgSelectParamnum* dlg) {
        click(dlg, item(dlg, 5, 10));
        EXPECT_EQ(dlg->m_editCode->text(), QStringLiteral("P05.11"));
        QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(monitor.codes[0], QStringLiteral("P01.14"));
    EXPECT_EQ(monitor.refreshes, 0);
    EXPECT_EQ(monitorSlots.m_strChanName[0], before.m_strChanName[0]);
    EXPECT_EQ(monitorSlots.m_strChanSeq[0], before.m_strChanSeq[0]);
    EXPECT_EQ(monitorSlots.m_strChanFullScale[0], before.m_strChanFullScale[0]);
}

TEST_F(SelectParam, OkWithoutAParameterChosenAsksForOne)
{
    shell.app->m_nSlotTarget = SLOT_TARGET_CONTROL;
    struct Step { const char* what; std::function<void(CDlgSelectParamnum*)> act; };
    const Step steps[] = {
        {"nothing clicked", [](CDlgSelectParamnum*) {}},
        {"a group clicked", [&](CDlgSelectParamnum* dlg) { click(dlg, item(dlg, 2, -1)); }},
        {"a parameter, then a group", [&](CDlgSelectParamnum* dlg) {
             click(dlg, item(dlg, 1, 1));
             click(dlg, item(dlg, 3, -1));
         }},
        {"a parameter reached with the keys", [&](CDlgSelectParamnum* dlg) {
             dlg->m_tree->setFocus();
             dlg->m_tree->setCurrentItem(item(dlg, 1, 1));
             QTest::keyClick(dlg->m_tree, Qt::Key_Down);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        shell.ui.clear();
        bool stayed = false;
        QStringList shown;
        run([&](CDlgSelectParamnum* dlg) {
            s.act(dlg);
            shown = fields(dlg);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
            stayed = dlg->isVisible();
            dlg->OnBtnCancel();
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgSelectChild});
        if (QLatin1String(s.what) == QLatin1String("a group clicked")) {
            EXPECT_EQ(shown.first(), QStringLiteral("P01.14"));
        }
        EXPECT_EQ(control.refreshes, 0);
    }
}

TEST_F(SelectParam, ADoubleClickChoosesWithoutClosingAndHighSpeedShowsNormalTexts)
{
    shell.frame()->m_bHighSpeed = 1;
    shell.app->m_nSlotTarget = SLOT_TARGET_MONITOR;
    monitor.selected = 1;
    run([&](CDlgSelectParamnum* dlg) {
        QTreeWidgetItem* it = item(dlg, 1, 1);
        dlg->m_tree->scrollToItem(it);
        const QRect r = dlg->m_tree->visualItemRect(it);
        DoubleClick(dlg->m_tree->viewport(), r.topLeft() + QPoint(12, r.height() / 2));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->m_bNoSelection, 0);
        EXPECT_EQ(fields(dlg).last(), QStringLiteral("0.00Hz~300.00Hz"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(monitor.codes[1], QStringLiteral("P01.02"));
}
