#include "views/ViewPages.h"

#include "views/FormViewControl.h"
#include "views/FormViewMonitor.h"
#include "shell/Korvex.h"
#include "views/ListViewMenu.h"
#include "shell/PageCode.h"

void RegisterViewPages(CKorvexApp& app)
{
    app.SetViewFactory([](int pageCode, CPageDoc* document) -> CView* {
        if (IsGroupPage(pageCode))
            return CreateListViewMenu(pageCode, document);
        if (pageCode == PAGE_MONITOR)
            return new CFormViewMonitor(document);
        if (pageCode == PAGE_CONTROL)
            return new CFormViewControl(document);
        return nullptr;
    });
}
