#pragma once
// The frame of every page: one view of one document, opened maximised, its
// caption the page title.
#include <QMdiSubWindow>
#include <memory>

class CMainFrame;
class CPageDoc;
class CView;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    // A page of the main frame: it leaves the frame's page registry and tabs
    // when it closes.
    CChildFrame(std::unique_ptr<CPageDoc> document, CView* view, CMainFrame& frame);
    ~CChildFrame() override;

    CPageDoc* GetActiveDocument() const { return m_document.get(); }
    CView* GetActiveView() const { return m_view; }
    // Shows and activates the frame.
    void ActivateFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void DestroyView();

    std::unique_ptr<CPageDoc> m_document;
    CView* m_view;
    CMainFrame& m_frame;
};
