/*
 * Fills the page tree first, then places it in the docking bar.
 */
#include "shell/MyBarTree.h"

CMyBarTree::CMyBarTree(CKorvexApp& app, CMainFrame& frame, QWidget* parent)
    : CSizingControlBar(parent)
    , m_wndTree(app, frame)
{
}

void CMyBarTree::OnCreate()
{
    m_wndTree.BuildTree();
    SetChild(&m_wndTree);
}
