#include "MyBarTab.h"

#include "MyCtrlTab.h"

CMyBarTab::CMyBarTab(QWidget* parent)
    : CSizingControlBar(parent)
{
}

void CMyBarTab::OnCreate(CMyCtrlTab* tabs)
{
    SetChild(tabs);
}
