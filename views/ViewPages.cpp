#include "ViewPages.h"

#include "FormViewControl.h"
#include "FormViewMonitor.h"
#include "Korvex.h"
#include "PageCode.h"

void RegisterViewPages(CKorvexApp& app)
{
    app.SetViewFactory([](int pageCode, CPageDoc* document) -> CView* {
        switch (pageCode) {
        case PAGE_MONITOR:
            return new CFormViewMonitor(document);
        case PAGE_CONTROL:
            return new CFormViewControl(document);
        default:
            return nullptr;
        }
    });
}
