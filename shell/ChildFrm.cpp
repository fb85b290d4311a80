#include "shell/ChildFrm.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "shell/MainFrm.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageDoc.h"
#include "shell/View.h"

CChildFrame::CChildFrame(std::unique_ptr<CPageDoc> document, CView* view, CMainFrame& frame)
    : m_document(std::move(document))
    , m_view(view)
    , m_frame(frame)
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
    // The view goes first, its tab with it, while the document still exists.
    if (QWidget* view = widget()) {
        setWidget(nullptr);
        m_frame.m_viewManager.RemoveView(m_view);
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
    if (m_document)
        m_frame.PageTree().SetPageOpen(m_document->GetPageCode(), false, nullptr);
    event->accept();
    DestroyView();
    m_frame.RestoreMenuTexts();
}
