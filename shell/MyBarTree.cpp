#include "shell/MyBarTree.h"

CMyBarTree::CMyBarTree(QWidget* parent)
    : CSizingControlBar(parent)
{
}

void CMyBarTree::OnCreate()
{
    m_wndTree.BuildTree();
    SetChild(&m_wndTree);
}
