/*
 * Builds the page tree from the edition profile and also serves as the registry of open pages:
 * each page code has a frame slot and an open flag, found through FrameSlot and FlagSlot. OpenPage
 * either creates a frame through the page's template or activates the frame already open, and
 * records a new frame with SetPageOpen. ClosePage clears the flag and closes the frame. A left
 * press on an item's label text opens its page; each item stores its page code, or -1 for a root,
 * under kPageRole.
 */
#include "shell/MyCtrlTree.h"

#include <QMouseEvent>

#include "shell/ChildFrm.h"
#include "shell/DocTemplate.h"
#include "shell/Korvex.h"
#include "shell/MainFrm.h"
#include "shell/PageCode.h"
#include "shell/View.h"

namespace {
constexpr int kPageRole = Qt::UserRole + 1;
}

CMyCtrlTree::CMyCtrlTree(CKorvexApp& app, CMainFrame& frame, QWidget* parent)
    : QTreeWidget(parent)
    , m_app(app)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("pageTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Registers itself with the application; the destructor unregisters only if no other tree has
    // taken its place.
    m_app.m_pPageTree = this;
}

CMyCtrlTree::~CMyCtrlTree()
{
    if (m_app.m_pPageTree == this)
        m_app.m_pPageTree = nullptr;
}

void CMyCtrlTree::BuildTree()
{
    clear();
    const UiTextTable& texts = m_app;
    auto root = [this](const QString& text) {
        auto* item = new QTreeWidgetItem(this, QStringList{text});
        // Roots carry -1, so a press on a root's label opens no page.
        item->setData(0, kPageRole, -1);
        return item;
    };
    auto page = [&texts](QTreeWidgetItem* parent, int code) {
        auto* item = new QTreeWidgetItem(parent, QStringList{PageTitle(texts, code)});
        item->setData(0, kPageRole, code);
    };
    // The roots the edition's pages need: the drive, the parameter pages,
    // the block diagrams (where the edition has them), the monitor and the
    // control panel.
    const EditionProfile& profile = m_app.Profile();
    QTreeWidgetItem* first = root(texts.m_strTreeRoot);
    QTreeWidgetItem* params = root(texts.m_strTreeParams);
    QTreeWidgetItem* blocks = profile.blockPages.isEmpty() ? nullptr : root(texts.m_strTreeBlocks);
    QTreeWidgetItem* monitor =
        profile.bMonitorPage || profile.bControlPage ? root(texts.m_strTreeMonitor) : nullptr;
    for (int g : profile.listPages)
        page(params, g);
    for (int g : profile.blockPages)
        page(blocks, PAGE_BLOCK_BASE + g);
    if (profile.bMonitorPage)
        page(monitor, PAGE_MONITOR);
    if (profile.bControlPage)
        page(monitor, PAGE_CONTROL);
    setCurrentItem(first);
    first->setExpanded(true);
    params->setExpanded(true);
    if (monitor)
        monitor->setExpanded(true);
    if (blocks)
        blocks->setExpanded(false);
}

QTreeWidgetItem* CMyCtrlTree::PageItem(int pageCode) const
{
    // Only the direct children of the roots are searched, so a root's -1 never matches.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* top = topLevelItem(r);
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->data(0, kPageRole).toInt() == pageCode)
                return top->child(c);
    }
    return nullptr;
}

CChildFrame** CMyCtrlTree::FrameSlot(int code)
{
    if (IsGroupPage(code))
        return &m_pListFrame[code];
    // Block slots are indexed by group: code PAGE_BLOCK_BASE + 7 uses m_pBlockFrame[7].
    if (IsBlockPage(code))
        return &m_pBlockFrame[code - PAGE_BLOCK_BASE];
    if (code == PAGE_MONITOR)
        return &m_pMonitorFrame;
    if (code == PAGE_CONTROL)
        return &m_pControlFrame;
    return nullptr;
}

int* CMyCtrlTree::FlagSlot(int code)
{
    if (IsGroupPage(code))
        return &m_bListOpen[code];
    if (IsBlockPage(code))
        return &m_bBlockOpen[code - PAGE_BLOCK_BASE];
    if (code == PAGE_MONITOR)
        return &m_bMonitorOpen;
    if (code == PAGE_CONTROL)
        return &m_bControlOpen;
    return nullptr;
}

bool CMyCtrlTree::IsPageOpen(int code) const
{
    // const_cast is used only to reuse FlagSlot; the flag is only read, and 1 means open.
    int* flag = const_cast<CMyCtrlTree*>(this)->FlagSlot(code);
    return flag && *flag == 1;
}

CChildFrame* CMyCtrlTree::PageFrame(int code) const
{
    CChildFrame** frame = const_cast<CMyCtrlTree*>(this)->FrameSlot(code);
    // The slot may still hold the pointer of a closed frame; the open flag hides it.
    return frame && IsPageOpen(code) ? *frame : nullptr;
}

void CMyCtrlTree::SetPageOpen(int code, bool open, CChildFrame* frame)
{
    int* flag = FlagSlot(code);
    if (!flag)
        return;
    *flag = open ? 1 : 0;
    if (open) {
        *FrameSlot(code) = frame;
        // However the frame goes, its page no longer counts as open.
        connect(frame, &QObject::destroyed, this, [this, code, frame] {
            if (*FrameSlot(code) == frame)
                *FlagSlot(code) = 0;
        });
    }
}

bool CMyCtrlTree::AnyPageOpen() const
{
    for (int code : EditionPages(m_app.Profile()))
        if (IsPageOpen(code))
            return true;
    return false;
}

void CMyCtrlTree::OpenPage(int code)
{
    if (!HasPage(m_app.Profile(), code))
        return;
    // Set before the template lookup, so a control page that is already open also gets the target.
    if (code == PAGE_CONTROL)
        m_app.m_nSlotTarget = SLOT_TARGET_CONTROL;
    CMultiDocTemplate* tmpl = m_app.PageTemplate(code);
    if (!tmpl)
        return;
    CChildFrame* frame = PageFrame(code);
    if (!frame) {
        frame = tmpl->OpenDocumentFile();
        if (!frame)
            return;  // nothing opened: the page stays closed
        frame->setWindowTitle(PageTitle(m_app, code));
        frame->ActivateFrame();
        SetPageOpen(code, true, frame);
    } else {
        m_frame.m_viewManager.ActivateView(true, frame->GetActiveView());
        frame->ActivateFrame();
    }
    // A group page refills its list after each open or activation, when the application has a list
    // view for that page.
    if (IsGroupPage(code) && m_app.m_pListView[code])
        m_app.m_pListView[code]->FillList();
}

void CMyCtrlTree::ClosePage(int code)
{
    CChildFrame* frame = PageFrame(code);
    if (!frame)
        return;
    *FlagSlot(code) = 0;
    frame->close();
}

bool CMyCtrlTree::OnItemLabel(QTreeWidgetItem* item, const QPoint& pos) const
{
    const QRect rect = visualItemRect(item);
    // The hit area is the label's text width plus 8 pixels from the item rect's left edge: with a
    // left edge of 20 and a 60-pixel text, presses up to x = 88 count.
    const int textWidth = fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return rect.contains(pos) && pos.x() <= rect.left() + textWidth;
}

void CMyCtrlTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    if (event->button() == Qt::LeftButton && item && OnItemLabel(item, event->pos())) {
        // Recorded for roots as well; the base handler below still runs for every press, so
        // selection and expansion work as usual.
        m_strLastLabel = item->text(0);
        const int code = item->data(0, kPageRole).toInt();
        if (code >= 0)
            OpenPage(code);
    }
    QTreeWidget::mousePressEvent(event);
}
