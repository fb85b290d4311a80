/*
 * Keeps one tab per open page view, and each tab stores its view pointer as tab data; the tab's
 * page code comes from that view's document. Tab changes made from code are wrapped in signal
 * blockers, so only the user's selections reach OnSelChange. OnSelChange activates the page's
 * frame through the main frame's page tree. The context menu first selects the tab under the
 * cursor, so its close-this command acts on that tab's page.
 */
#include "shell/MyCtrlTab.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalBlocker>

#include "engine/UiTextTable.h"
#include "shell/Korvex.h"
#include "shell/ChildFrm.h"
#include "shell/MainFrm.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageCode.h"
#include "shell/PageDoc.h"
#include "shell/View.h"

CMyCtrlTab::CMyCtrlTab(const CKorvexApp& app, CMainFrame& frame, QWidget* parent)
    : QTabBar(parent)
    , m_app(app)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("tabs"));
    setExpanding(false);
    setDocumentMode(true);
    // Whatever the user selects a tab with (a click, the mouse wheel, the
    // arrow keys) brings its page to the front; tabs selected by code follow
    // the active page and signal nothing.
    connect(this, &QTabBar::currentChanged, this, &CMyCtrlTab::OnSelChange);
}

int CMyCtrlTab::GetPageCode(const CKorvexApp& app, const QString& title)
{
    // Searches in EditionPages order and returns the first page whose title matches exactly.
    for (int page : EditionPages(app.Profile()))
        if (PageTitle(app, page) == title)
            return page;
    return 0;
}

int CMyCtrlTab::AddPageTab(const QString& title, CView* view)
{
    // Adding the first tab makes it current, which would otherwise emit currentChanged.
    const QSignalBlocker fromCode(this);
    // A title is shown as it is: an "&" in it is no mnemonic.
    const int index = addTab(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    setTabData(index, QVariant::fromValue(static_cast<void*>(view)));
    return index;
}

void CMyCtrlTab::SelectPageTab(int index)
{
    const QSignalBlocker fromCode(this);
    setCurrentIndex(index);
}

int CMyCtrlTab::FindPageTab(CView* view) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).value<void*>() == view)
            return i;
    return -1;
}

void CMyCtrlTab::RemovePageTab(CView* view)
{
    const int index = FindPageTab(view);
    // Blocked so that removing the current tab, which moves the selection to another tab,
    // activates no other page.
    const QSignalBlocker fromCode(this);
    if (index >= 0)
        removeTab(index);
}

CView* CMyCtrlTab::TabView(int index) const
{
    return static_cast<CView*>(tabData(index).value<void*>());
}

int CMyCtrlTab::TabPageCode(int index) const
{
    CView* view = index >= 0 ? TabView(index) : nullptr;
    // -1 for a negative index, for a tab with no view, or for a view with no document.
    return view && view->GetDocument() ? view->GetDocument()->GetPageCode() : -1;
}

void CMyCtrlTab::OnSelChange(int index)
{
    const int code = TabPageCode(index);
    if (code < 0)
        return;
    // PageFrame is null for a page that is not open, and then nothing is activated.
    if (CChildFrame* frame = m_frame.PageTree().PageFrame(code))
        frame->ActivateFrame();
}

void CMyCtrlTab::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = tabAt(event->pos());
    if (index < 0)
        return;
    SelectPageTab(index);
    OnSelChange(index);
    QMenu menu(this);
    QAction* closeThis = menu.addAction(m_app.m_strTabMenu[0]);
    QAction* closeAll = menu.addAction(m_app.m_strTabMenu[1]);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == closeThis)
        OnTabCloseThis();
    else if (chosen == closeAll)
        OnTabCloseAll();
}

void CMyCtrlTab::OnTabCloseThis()
{
    const int code = TabPageCode(currentIndex());
    if (code >= 0)
        m_frame.PageTree().ClosePage(code);
    m_frame.RestoreMenuTexts();
}

void CMyCtrlTab::OnTabCloseAll()
{
    // Every page of the edition is closed in turn; ClosePage ignores pages that are not open.
    for (int code : EditionPages(m_app.Profile()))
        m_frame.PageTree().ClosePage(code);
    m_frame.RestoreMenuTexts();
}
