#pragma once
// A block-diagram page: the group's logic pictures one below the other, each
// with its caption in the gap under it, in the language of the interface.
#include <QScrollArea>

#include "shell/View.h"

class UiTextTable;

struct BlockPicture
{
    int id;      // picture resource id
    int width;   // in pixels
    int height;
};

struct BlockPageLayout
{
    int group;
    QList<BlockPicture> chinese;
    QList<BlockPicture> english;
    QList<QString> captions;  // UI text member names, top to bottom
    QSize scrollSize;
};

class CScrollViewBlock : public CView
{
    Q_OBJECT
public:
    // The pictures of the language, with the captions of the texts.
    CScrollViewBlock(int group, CPageDoc* document, const UiTextTable& texts, const QString& language,
                     QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    // The pictures' layout of a group (nullptr when the group has none).
    static const BlockPageLayout* Layout(int group);
    // Where picture i and its caption go (top-left corners), for the
    // pictures of the chosen language.
    struct Placement { QPoint picture; QPoint caption; };
    static QList<Placement> Placements(const QList<BlockPicture>& pictures);
    static QString CaptionText(const UiTextTable& texts, const QString& member);

    QScrollArea* ScrollArea() const { return m_scroll; }
    QSize TotalSize() const;
    // Draws the page as OnDraw does (tests render it off-screen).
    void OnDraw(QPainter* painter) const;
    const QList<BlockPicture>& Pictures() const;

private:
    const UiTextTable& m_texts;
    const bool m_bChinese;
    const BlockPageLayout* m_layout;
    QScrollArea* m_scroll;
};
