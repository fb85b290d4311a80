#pragma once
// The tab strip: one tab per open page, named by the page's title; selecting
// a tab brings its page to the front, the right-click menu closes one page or
// all of them.
#include <QTabBar>

class CKorvexApp;
class CMainFrame;
class CView;

class CMyCtrlTab : public QTabBar
{
    Q_OBJECT
public:
    // The tabs of the main frame's pages, with the menu in the application's
    // language.
    CMyCtrlTab(const CKorvexApp& app, CMainFrame& frame, QWidget* parent = nullptr);

    // The page code of the edition's page with this title; 0 when none
    // matches.
    static int GetPageCode(const CKorvexApp& app, const QString& title);

    int AddPageTab(const QString& title, CView* view);
    // Selects a tab from code: its page is the active one already.
    void SelectPageTab(int index);
    void RemovePageTab(CView* view);
    int FindPageTab(CView* view) const;
    CView* TabView(int index) const;

    void OnSelChange(int index);
    void OnTabCloseThis();
    void OnTabCloseAll();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const CKorvexApp& m_app;
    CMainFrame& m_frame;

    // The page code of the tab's view; -1 when the tab stands for no page.
    int TabPageCode(int index) const;
};
