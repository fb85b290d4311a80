#include "shell/DocTemplate.h"

#include <QMdiArea>

#include "shell/ChildFrm.h"
#include "shell/PageDoc.h"
#include "shell/View.h"

CMultiDocTemplate::CMultiDocTemplate(DocFactory makeDocument, ViewFactory makeView)
    : m_makeDocument(std::move(makeDocument))
    , m_makeView(std::move(makeView))
{
}

CChildFrame* CMultiDocTemplate::OpenDocumentFile(QMdiArea* area)
{
    if (!area)
        return nullptr;
    std::unique_ptr<CPageDoc> document = m_makeDocument();
    if (!document || !document->OnNewDocument())
        return nullptr;
    CView* view = m_makeView(document.get());
    if (!view)
        return nullptr;
    auto* frame = new CChildFrame(std::move(document), view);
    area->addSubWindow(frame);
    frame->showMaximized();
    view->OnInitialUpdate();
    area->setActiveSubWindow(frame);
    return frame;
}
