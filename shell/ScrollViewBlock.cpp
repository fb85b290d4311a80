/*
 * Draws a group's block-diagram page as a white canvas inside a scroll area. A fixed per-group
 * table gives each page its Chinese and English picture lists (resource id, width, height), the
 * caption text members and a nominal scroll size. The constructor looks up the group once and
 * sizes the canvas. The canvas paints by calling back into the page's OnDraw, which stacks the
 * pictures of the interface language with Placements and writes each caption from the UI text
 * table under its picture.
 */
#include "shell/ScrollViewBlock.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "engine/UiTextTable.h"

namespace {

// Built on first call and kept for the program's lifetime, so the pointers Layout returns into it
// stay valid; picture i of either language pairs with caption i.
const QList<BlockPageLayout>& Layouts()
{
    static const QList<BlockPageLayout> layouts = {
        {1, {{162, 663, 579}, {163, 660, 299}, {164, 668, 336}},
         {{286, 669, 584}, {288, 675, 333}, {289, 679, 355}},
         {"m_strCaption1A", "m_strCaption1B", "m_strCaption1C"}, {700, 1700}},
        {2, {{165, 661, 391}, {166, 660, 300}, {167, 660, 302}},
         {{290, 796, 525}, {291, 683, 348}, {292, 683, 328}},
         {"m_strCaption2A", "m_strCaption2B", "m_strCaption2C"}, {700, 1400}},
        {3, {{281, 720, 719}}, {{293, 804, 624}}, {"m_strCaption3"}, {800, 800}},
        {7, {{282, 660, 452}, {283, 660, 520}, {284, 660, 299}},
         {{294, 681, 457}, {295, 658, 528}, {296, 679, 326}},
         {"m_strCaption7A", "m_strCaption7B", "m_strCaption7C"}, {700, 1700}},
        {8, {{168, 660, 508}}, {{299, 679, 674}}, {"m_strCaption8"}, {1000, 900}},
        {9, {{169, 660, 757}, {170, 660, 488}, {171, 660, 779}},
         {{300, 667, 1025}, {301, 675, 583}, {302, 676, 855}},
         {"m_strCaption9A", "m_strCaption9B", "m_strCaption9C"}, {1000, 2700}},
        {13, {{285, 660, 533}}, {{303, 786, 667}}, {"m_strCaption13"}, {100, 100}},
        {15, {{174, 660, 383}}, {{305, 735, 553}}, {"m_strCaption15"}, {700, 800}},
        {16, {{175, 660, 503}, {215, 643, 195}}, {{306, 713, 656}, {307, 714, 226}},
         {"m_strCaption16A", "m_strCaption16B"}, {700, 1100}},
        {17, {{176, 643, 639}, {216, 625, 521}, {217, 625, 521}, {218, 625, 519}},
         {{308, 674, 710}, {309, 679, 581}, {311, 678, 551}, {312, 652, 513}},
         {"m_strCaption17A", "m_strCaption17B", "m_strCaption17C", "m_strCaption17D"}, {600, 2600}},
        {18, {{177, 654, 342}}, {{313, 690, 524}}, {"m_strCaption18"}, {1500, 1000}},
    };
    return layouts;
}

// The page's drawing surface inside the scroll area.
class BlockCanvas : public QWidget
{
public:
    // The page is not owned: the canvas becomes the scroll area's widget, which is a child of the
    // page, so it is destroyed with the page.
    explicit BlockCanvas(const CScrollViewBlock* page)
        : m_page(page)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    // All drawing lives in the page so tests can render OnDraw without this widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_page->OnDraw(&painter);
    }

private:
    const CScrollViewBlock* m_page;
};

} // namespace

// m_layout must be set before TotalSize runs below; members initialise in declaration order, with
// m_layout ahead of m_scroll.
CScrollViewBlock::CScrollViewBlock(int group, CPageDoc* document, const UiTextTable& texts,
                                   const QString& language, QWidget* parent)
    : CView(document, parent)
    , m_texts(texts)
    , m_bChinese(UiTextTable::IsChinese(language))
    , m_layout(Layout(group))
    , m_scroll(new QScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setBackgroundRole(QPalette::Base);
    // Not resizable, so the canvas keeps the size from TotalSize and the scroll bars reach the
    // whole picture column.
    m_scroll->setWidgetResizable(false);
    auto* canvas = new BlockCanvas(this);
    canvas->setObjectName(QStringLiteral("blockCanvas"));
    canvas->resize(TotalSize());
    m_scroll->setWidget(canvas);
}

// Linear search of the table; an unknown group gives nullptr, and the page then draws nothing at a
// 100 by 100 size.
const BlockPageLayout* CScrollViewBlock::Layout(int group)
{
    for (const BlockPageLayout& l : Layouts())
        if (l.group == group)
            return &l;
    return nullptr;
}

// Pictures stack at x 0 with a 50 pixel gap; each caption starts at the picture's bottom edge,
// shifted 120 pixels left of its centre. Example: widths 663 and 660, heights 579 and 299 give
// pictures at (0,0) and (0,629) and captions at (211,579) and (210,928).
QList<CScrollViewBlock::Placement> CScrollViewBlock::Placements(const QList<BlockPicture>& pictures)
{
    QList<Placement> out;
    int y = 0;
    for (const BlockPicture& p : pictures) {
        out.append(Placement{QPoint(0, y), QPoint(p.width / 2 - 120, y + p.height)});
        y += p.height + 50;
    }
    return out;
}

// A name that is not in the map gives an empty caption rather than failing.
QString CScrollViewBlock::CaptionText(const UiTextTable& texts, const QString& member)
{
    // "m_strCaption16B" -> the caption member of that label
    static const QHash<QString, QString UiTextTable::*> members = {
        {"m_strCaption1A", &UiTextTable::m_strCaption1A}, {"m_strCaption1B", &UiTextTable::m_strCaption1B},
        {"m_strCaption1C", &UiTextTable::m_strCaption1C}, {"m_strCaption2A", &UiTextTable::m_strCaption2A},
        {"m_strCaption2B", &UiTextTable::m_strCaption2B}, {"m_strCaption2C", &UiTextTable::m_strCaption2C},
        {"m_strCaption3", &UiTextTable::m_strCaption3},   {"m_strCaption7A", &UiTextTable::m_strCaption7A},
        {"m_strCaption7B", &UiTextTable::m_strCaption7B}, {"m_strCaption7C", &UiTextTable::m_strCaption7C},
        {"m_strCaption8", &UiTextTable::m_strCaption8},   {"m_strCaption9A", &UiTextTable::m_strCaption9A},
        {"m_strCaption9B", &UiTextTable::m_strCaption9B}, {"m_strCaption9C", &UiTextTable::m_strCaption9C},
        {"m_strCaption13", &UiTextTable::m_strCaption13}, {"m_strCaption15", &UiTextTable::m_strCaption15},
        {"m_strCaption16A", &UiTextTable::m_strCaption16A}, {"m_strCaption16B", &UiTextTable::m_strCaption16B},
        {"m_strCaption17A", &UiTextTable::m_strCaption17A}, {"m_strCaption17B", &UiTextTable::m_strCaption17B},
        {"m_strCaption17C", &UiTextTable::m_strCaption17C}, {"m_strCaption17D", &UiTextTable::m_strCaption17D},
        {"m_strCaption18", &UiTextTable::m_strCaption18},
    };
    auto it = members.find(member);
    return it == members.end() ? QString() : texts.*(it.value());
}

const QList<BlockPicture>& CScrollViewBlock::Pictures() const
{
    // A static empty list lets the method return a reference even without a layout.
    static const QList<BlockPicture> none;
    if (!m_layout)
        return none;
    return m_bChinese ? m_layout->chinese : m_layout->english;
}

// Example: group 13 has a 100 by 100 scroll size and one 660 by 533 picture; its caption y is 533,
// plus 40 gives 573, so the size becomes 660 by 573.
QSize CScrollViewBlock::TotalSize() const
{
    // The whole picture column can be scrolled to, even where the page's
    // nominal scroll size is smaller.
    QSize size = m_layout ? m_layout->scrollSize : QSize(100, 100);
    const QList<Placement> places = Placements(Pictures());
    for (int i = 0; i < places.size(); ++i) {
        const BlockPicture& p = Pictures()[i];
        size = size.expandedTo(QSize(p.width, places[i].caption.y() + 40));
    }
    return size;
}

void CScrollViewBlock::OnInitialUpdate()
{
    // Sizes the canvas again before the base set-up, using the same size as the constructor.
    m_scroll->widget()->resize(TotalSize());
    CView::OnInitialUpdate();
}

void CScrollViewBlock::OnDraw(QPainter* painter) const
{
    if (!m_layout)
        return;
    const QList<BlockPicture>& pictures = Pictures();
    const QList<Placement> places = Placements(pictures);
    QFont font;
    font.setFamilies({QStringLiteral("NSimSun"), QStringLiteral("新宋体"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(20);
    for (int i = 0; i < pictures.size(); ++i) {
        const BlockPicture& p = pictures[i];
        // The resource name is the picture id; a missing resource leaves a null pixmap.
        const QPixmap pixmap(QStringLiteral(":/bitmap/%1").arg(p.id));
        const QRect target(places[i].picture, QSize(p.width, p.height));
        if (!pixmap.isNull()) {
            painter->drawPixmap(places[i].picture, pixmap);
        } else {
            painter->setPen(Qt::gray);
            // The outline is shrunk by one pixel so that it covers exactly the picture's width and
            // height.
            painter->drawRect(target.adjusted(0, 0, -1, -1));
        }
        painter->setFont(font);
        painter->setPen(Qt::black);
        // A page with fewer caption names than pictures leaves the extra pictures without a
        // caption.
        const QString caption = i < m_layout->captions.size() ? CaptionText(m_texts, m_layout->captions[i]) : QString();
        const QFontMetrics metrics(font);
        // drawText takes a baseline, so adding the ascent makes the placement point the top-left
        // of the text.
        painter->drawText(places[i].caption + QPoint(0, metrics.ascent()), caption);
    }
}
