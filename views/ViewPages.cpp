#include "ViewPages.h"

#include "Korvex.h"
#include "ListViewMenu.h"
#include "PageCode.h"

void RegisterViewPages(CKorvexApp& app)
{
    app.SetViewFactory([](int pageCode, CPageDoc* document) -> CView* {
        if (IsGroupPage(pageCode))
            return CreateListViewMenu(pageCode, document);
        return nullptr;
    });
}
