#pragma once
// Base of every page view: the widget a page frame shows. The frame that
// opens a view gives it its tab and takes the tab away with the view.
#include <QWidget>

class CPageDoc;

class CView : public QWidget
{
    Q_OBJECT
public:
    explicit CView(CPageDoc* document, QWidget* parent = nullptr);

    CPageDoc* GetDocument() const { return m_pDocument; }

    // After the frame, the document and the view's tab exist: the view sets
    // itself up.
    virtual void OnInitialUpdate() {}
    // Group pages refill their rows; other pages have nothing to fill.
    virtual void FillList() {}

private:
    CPageDoc* m_pDocument;
};
