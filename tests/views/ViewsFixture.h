#pragma once
// The full edition started with its working views, optionally online to the
// simulated drive; helpers that work a group page and its modal dialogs as a
// user does (double click, keys, buttons), message boxes answered by script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "views/DlgEditparam.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "views/ListViewMenu.h"
#include "shell/MyCtrlList.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageDoc.h"
#include "tests/shell/ShellFixture.h"
#include "tests/drive/SpinUntil.h"
#include "tests/support/WhenDialogShows.h"
#include "views/ViewPages.h"

// A double click as the mouse gives it: press, release, double click, release.
inline void DoubleClick(QWidget* widget, const QPoint& at)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Replaces the text of the value field as a user does: select all, type.
inline void TypeValue(CDlgEditparam* dlg, const QString& text)
{
    dlg->m_editValue->selectAll();
    QTest::keyClick(dlg->m_editValue, Qt::Key_Backspace);
    QTest::keyClicks(dlg->m_editValue, text);
}

class ViewsShell : public ShellFixture
{
public:
    explicit ViewsShell(const QByteArray& language = "English", const QByteArray& version = "V2.09")
        : ShellFixture(language, version)
    {
        RegisterViewPages(*app);
    }

    // The engine's tables (once started).
    ParameterTables& tables() const { return app->m_pKorvexView->Tables(); }
    // What the pages and their dialogs are handed (once started).
    ViewContext context() const { return MakeViewContext(*app); }

    // Opens a group page from the tree and returns it.
    CListViewMenu* open(int group)
    {
        app->m_pPageTree->OpenPage(group);
        QCoreApplication::processEvents();
        return dynamic_cast<CListViewMenu*>(app->m_pListView[group]);
    }

    // Double-clicks row r of a page, as the user does.
    static void doubleClickRow(CListViewMenu* page, int r)
    {
        CMyCtrlList* list = page->GetListCtrl();
        const QModelIndex index = list->model()->index(r, 1);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        DoubleClick(list->viewport(), at);
    }

    // Double-clicks row r and lets fn work the edit dialog that opens.
    bool editRow(CListViewMenu* page, int r, std::function<void(CDlgEditparam*)> fn)
    {
        bool shown = false;
        WhenDialogShows<CDlgEditparam>([&](CDlgEditparam* dlg) {
            shown = true;
            fn(dlg);
        });
        doubleClickRow(page, r);
        return shown;
    }

    QStringList boxTexts() const { return ui.boxTexts(); }
};

// The first row of a group an engineer can type a value into: not a measured
// value, not an option list, not a communication setting, not a selector row.
// -1 when the group has none.
inline int FirstTypedRow(const EditionProfile& profile, const ParameterTables& tables, int group)
{
    const QString* work = tables.workN(group);
    for (int r = 0; r < tables.rowCount(group); ++r) {
        const bool enumerated = ParamCell(work, r, PCOL_UNIT) == QLatin1String("1") &&
                                ParamCell(work, r, PCOL_DESCRIPTION).contains(QLatin1Char(';'));
        const int reg = CodeToRegister(ParamCell(work, r, PCOL_CODE));
        if (ParamCell(work, r, PCOL_CHANGE_MODE) == QLatin1String(CHANGE_ACTUAL) || enumerated ||
            profile.NeedsConfirmation(reg) || CListViewMenu::EditTable(profile, tables, false, group, r) != work ||
            crt::atof(ParamCell(work, r, PCOL_MIN)) >= crt::atof(ParamCell(work, r, PCOL_MAX)))
            continue;
        return r;
    }
    return -1;
}

// A value one step away from the row's default, within its range: the text
// to type and the raw value it gives.
inline QPair<QString, int> OneStepFromDefault(const ParameterTables& tables, int group, int r)
{
    const QString* work = tables.workN(group);
    const int scale = UnitToScale(ParamCell(work, r, PCOL_UNIT));
    const int def = int(RoundTo6(crt::atof(ParamCell(work, r, PCOL_DEFAULT))) * scale);
    const int max = int(RoundTo6(crt::atof(ParamCell(work, r, PCOL_MAX))) * scale);
    const int raw = def + 1 <= max ? def + 1 : def - 1;
    return {FormatByScale(scale, QString::number(raw)), raw};
}
