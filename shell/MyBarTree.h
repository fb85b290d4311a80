#pragma once
// The docking bar that holds the navigation tree.
#include "platform/SizingControlBar.h"

#include "shell/MyCtrlTree.h"

class CMyBarTree : public CSizingControlBar
{
    Q_OBJECT
public:
    explicit CMyBarTree(QWidget* parent = nullptr);
    // Builds the tree inside the bar (after the UI texts are loaded).
    void OnCreate();

    CMyCtrlTree m_wndTree;
};
