#pragma once
// The open page views and their tabs: a view registers when it initialises
// (its tab is appended and selected) and unregisters when it is destroyed.
#include <QList>
#include <QString>

class CMainFrame;
class CMyCtrlTab;
class CView;

class CViewManager
{
public:
    explicit CViewManager(const CMainFrame& frame) : m_frame(frame) {}

    void SetTabCtrl(CMyCtrlTab* tabs) { m_pTabCtrl = tabs; }
    // Ignored until the application is ready (the main frame's m_bAppReady).
    void AddView(const QString& title, CView* view);
    void RemoveView(CView* view);
    void ActivateView(bool activate, CView* view);

    QList<CView*> m_arrViews;
    QList<QString> m_arrTitles;

private:
    const CMainFrame& m_frame;
    CMyCtrlTab* m_pTabCtrl = nullptr;
};
