/*
 * Keeps the open views, with their titles in a parallel list, and mirrors them as page tabs when a
 * tab control is set.
 */
#include "shell/ViewManager.h"

#include "shell/MainFrm.h"
#include "shell/MyCtrlTab.h"

void CViewManager::AddView(const QString& title, CView* view)
{
    // Only a ready flag of exactly 1 lets a view register.
    if (m_frame.m_bAppReady != 1)
        return;
    m_arrViews.append(view);
    m_arrTitles.append(title);
    if (m_pTabCtrl)
        m_pTabCtrl->SelectPageTab(m_pTabCtrl->AddPageTab(title, view));
}

void CViewManager::RemoveView(CView* view)
{
    if (m_arrViews.isEmpty())
        return;
    // The tab is removed even when the view is not in the list.
    if (m_pTabCtrl)
        m_pTabCtrl->RemovePageTab(view);
    const int at = m_arrViews.indexOf(view);
    if (at >= 0) {
        m_arrViews.removeAt(at);
        m_arrTitles.removeAt(at);
    }
}

void CViewManager::ActivateView(bool activate, CView* view)
{
    // Deactivation never changes the selected tab.
    if (!activate || !m_pTabCtrl)
        return;
    const int index = m_pTabCtrl->FindPageTab(view);
    if (index >= 0)
        m_pTabCtrl->SelectPageTab(index);
}
