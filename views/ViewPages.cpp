#include "ViewPages.h"

#include "FormViewControl.h"
#include "FormViewMonitor.h"
#include "Korvex.h"
#include "ListViewMenu.h"
#include "PageCode.h"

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
