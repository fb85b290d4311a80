#pragma once
// Opens a page: a new document, a maximised page frame holding a new view,
// the document's title, the view's initial update, the frame made active.
#include <functional>
#include <memory>

class CChildFrame;
class CPageDoc;
class CView;
class QMdiArea;

class CMultiDocTemplate
{
public:
    using DocFactory = std::function<std::unique_ptr<CPageDoc>()>;
    using ViewFactory = std::function<CView*(CPageDoc*)>;

    CMultiDocTemplate(DocFactory makeDocument, ViewFactory makeView);

    // The new page's frame, or nullptr when the page could not be made.
    CChildFrame* OpenDocumentFile(QMdiArea* area);

private:
    DocFactory m_makeDocument;
    ViewFactory m_makeView;
};
