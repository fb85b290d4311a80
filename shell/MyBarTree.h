#pragma once
// The docking bar that holds the navigation tree.
#include "platform/SizingControlBar.h"

#include "shell/MyCtrlTree.h"

class CMyBarTree : public CSizingControlBar
{
    Q_OBJECT
public:
    // The tree of the application's pages in the main frame.
    CMyBarTree(CKorvexApp& app, CMainFrame& frame, QWidget* parent = nullptr);
    // Builds the tree inside the bar (after the UI texts are loaded).
    void OnCreate();

    CMyCtrlTree m_wndTree;
};
