#pragma once
// Opens a page in the main frame: a new document with its title, a maximised
// page frame holding a new view, the view's tab, the view's initial update,
// the frame made active.
#include <functional>
#include <memory>

class CChildFrame;
class CMainFrame;
class CPageDoc;
class CView;

class CMultiDocTemplate
{
public:
    using DocFactory = std::function<std::unique_ptr<CPageDoc>()>;
    using ViewFactory = std::function<CView*(CPageDoc*)>;

    CMultiDocTemplate(DocFactory makeDocument, ViewFactory makeView, CMainFrame& frame);

    // The new page's frame, or nullptr when the page could not be made.
    CChildFrame* OpenDocumentFile();

private:
    DocFactory m_makeDocument;
    ViewFactory m_makeView;
    CMainFrame& m_frame;
};
