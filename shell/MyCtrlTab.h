#pragma once
// The tab strip: one tab per open page, named by the page's title; selecting
// a tab brings its page to the front, the right-click menu closes one page or
// all of them.
#include <QTabBar>

class CView;

class CMyCtrlTab : public QTabBar
{
    Q_OBJECT
public:
    explicit CMyCtrlTab(QWidget* parent = nullptr);

    // The page code of the page with this title; 0 (P00) when none matches.
    static int GetPageCode(const QString& title);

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
    // The page code of the tab's view; -1 when the tab stands for no page.
    int TabPageCode(int index) const;
};
