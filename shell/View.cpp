/*
 * Keeps the page's document for GetDocument; the parent goes to QWidget.
 */
#include "shell/View.h"

CView::CView(CPageDoc* document, QWidget* parent)
    : QWidget(parent)
    , m_pDocument(document)
{
}
