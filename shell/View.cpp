#include "shell/View.h"

#include "shell/Korvex.h"
#include "shell/MainFrm.h"
#include "shell/PageDoc.h"

CView::CView(CPageDoc* document, QWidget* parent)
    : QWidget(parent)
    , m_pDocument(document)
{
}

CView::~CView()
{
    CKorvexApp* app = AfxGetKorvexApp();
    if (app && app->m_pMainFrame)
        app->m_pMainFrame->m_viewManager.RemoveView(this);
}

void CView::OnInitialUpdate()
{
    CKorvexApp* app = AfxGetKorvexApp();
    if (app && app->m_pMainFrame && m_pDocument)
        app->m_pMainFrame->m_viewManager.AddView(m_pDocument->GetTitle(), this);
}
