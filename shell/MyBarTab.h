#pragma once
// The docking bar that holds the tab strip.
#include "platform/SizingControlBar.h"

class CMyCtrlTab;

class CMyBarTab : public CSizingControlBar
{
    Q_OBJECT
public:
    explicit CMyBarTab(QWidget* parent = nullptr);
    // Creates the tab strip inside the bar.
    void OnCreate(CMyCtrlTab* tabs);
};
