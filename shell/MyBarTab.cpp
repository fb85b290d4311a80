/*
 * Hands the tab strip to the docking bar as its child.
 */
#include "shell/MyBarTab.h"

#include "shell/MyCtrlTab.h"

CMyBarTab::CMyBarTab(QWidget* parent)
    : CSizingControlBar(parent)
{
}

void CMyBarTab::OnCreate(CMyCtrlTab* tabs)
{
    SetChild(tabs);
}
