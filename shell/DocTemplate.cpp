/*
 * Makes a page from two factories: first the document, which must set itself up from the frame's
 * texts, then a view on it. Both go into a new child frame in the main frame's MDI area.
 */
#include "shell/DocTemplate.h"

#include <QMdiArea>

#include "shell/ChildFrm.h"
#include "shell/MainFrm.h"
#include "shell/PageDoc.h"
#include "shell/View.h"

CMultiDocTemplate::CMultiDocTemplate(DocFactory makeDocument, ViewFactory makeView, CMainFrame& frame)
    : m_makeDocument(std::move(makeDocument))
    , m_makeView(std::move(makeView))
    , m_frame(frame)
{
}

CChildFrame* CMultiDocTemplate::OpenDocumentFile()
{
    QMdiArea* area = m_frame.MdiArea();
    std::unique_ptr<CPageDoc> document = m_makeDocument();
    // A null document, or one whose OnNewDocument fails, gives nullptr and adds nothing to the
    // area.
    if (!document || !document->OnNewDocument(m_frame.Texts()))
        return nullptr;
    CView* view = m_makeView(document.get());
    // When the view factory gives null, the document is destroyed here by its unique_ptr.
    if (!view)
        return nullptr;
    // The title is read before the document moves into the child frame.
    const QString title = document->GetTitle();
    auto* frame = new CChildFrame(std::move(document), view, m_frame);
    area->addSubWindow(frame);
    frame->showMaximized();
    // The view's tab comes first; the view then sets itself up.
    m_frame.m_viewManager.AddView(title, view);
    view->OnInitialUpdate();
    area->setActiveSubWindow(frame);
    return frame;
}
