/*
 * Installs the shell's view factory, which builds a group list page, the monitor or the control
 * panel, each with a fresh context made from the application.
 */
#include "views/ViewPages.h"

#include <QDialog>

#include "engine/KorvexView.h"
#include "shell/Korvex.h"
#include "shell/MainFrm.h"
#include "shell/PageCode.h"
#include "views/FormViewControl.h"
#include "views/FormViewMonitor.h"
#include "views/ListViewMenu.h"
#include "views/ViewContext.h"

ViewContext MakeViewContext(CKorvexApp& app)
{
    // Dereferences m_pKorvexView unchecked; the factory tests it first.
    CKorvexView& engine = *app.m_pKorvexView;
    return ViewContext{*app.m_pMainFrame, engine, engine.Tables()};
}

void RegisterViewPages(CKorvexApp& app)
{
    // The lambda holds app by reference, so app must outlive the factory.
    app.SetViewFactory([&app](int pageCode, CPageDoc* document) -> CView* {
        // Pages show the engine's tables: none before it exists.
        if (!app.m_pMainFrame || !app.m_pKorvexView)
            return nullptr;
        const ViewContext context = MakeViewContext(app);
        if (IsGroupPage(pageCode)) {
            // The page code serves as the group number; a group without a page in the edition
            // gives nullptr.
            CListViewMenu* page = CreateListViewMenu(pageCode, document, context);
            if (page)
                QObject::connect(page, &CListViewMenu::EditDialogShown, page,
                                 [&app](QDialog* dialog) { app.m_pEditDlg = dialog; });
            return page;
        }
        if (pageCode == PAGE_MONITOR)
            return new CFormViewMonitor(document, context);
        if (pageCode == PAGE_CONTROL)
            return new CFormViewControl(document, context);
        // Unknown page codes give nullptr.
        return nullptr;
    });
}
