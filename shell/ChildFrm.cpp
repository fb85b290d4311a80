#include "shell/ChildFrm.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "shell/Korvex.h"
#include "shell/MainFrm.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageDoc.h"
#include "shell/View.h"

CChildFrame::CChildFrame(std::unique_ptr<CPageDoc> document, CView* view)
    : m_document(std::move(document))
    , m_view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    setWindowTitle(m_document->GetTitle());
}

CChildFrame::~CChildFrame()
{
    DestroyView();
}

void CChildFrame::DestroyView()
{
    // The view goes first: its destructor removes the page's tab while the
    // document still exists.
    if (QWidget* view = widget()) {
        setWidget(nullptr);
        delete view;
    }
    m_view = nullptr;
}

void CChildFrame::ActivateFrame()
{
    if (QMdiArea* area = mdiArea()) {
        showMaximized();
        area->setActiveSubWindow(this);
    }
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Another open page becomes the active one before this one goes.
    if (QMdiArea* area = mdiArea(); area && area->activeSubWindow() == this)
        area->activatePreviousSubWindow();
    CKorvexApp* app = AfxGetKorvexApp();
    if (app && app->m_pPageTree && m_document)
        app->m_pPageTree->SetPageOpen(m_document->GetPageCode(), false, nullptr);
    event->accept();
    DestroyView();
    if (app && app->m_pMainFrame)
        app->m_pMainFrame->RestoreMenuTexts();
}
