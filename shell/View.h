#pragma once
// Base of every page view: the widget a page frame shows. A view gets its
// tab when it initialises and loses it when it is destroyed.
#include <QWidget>

class CPageDoc;

class CView : public QWidget
{
    Q_OBJECT
public:
    explicit CView(CPageDoc* document, QWidget* parent = nullptr);
    ~CView() override;

    CPageDoc* GetDocument() const { return m_pDocument; }

    // After the frame and document exist: registers the view and its tab.
    virtual void OnInitialUpdate();
    // Group pages refill their rows; other pages have nothing to fill.
    virtual void FillList() {}

private:
    CPageDoc* m_pDocument;
};
