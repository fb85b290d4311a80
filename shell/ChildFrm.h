#pragma once
// The frame of every page: one view of one document, opened maximised, its
// caption the page title.
#include <QMdiSubWindow>
#include <memory>

class CPageDoc;
class CView;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    CChildFrame(std::unique_ptr<CPageDoc> document, CView* view);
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
};
