/*
 * Checks that each block page's layout puts its pictures and captions at fixed pixel points, per
 * group and language, and that a group without a layout gets none.
 */
#include <gtest/gtest.h>

#include "shell/ScrollViewBlock.h"
#include "engine/UiTextTable.h"

TEST(ScrollViewBlock, PicturesAndCaptionsStackWithAFiftyPixelGap)
{
    struct Case { int group; bool chinese; QList<QPoint> pictures; QList<QPoint> captions; };
    // Each picture starts fifty pixels below the caption before it: in group 17, the caption at y
    // 639 is followed by the picture at 689, and 1210 by 1260.
    const Case cases[] = {
        {17, true, {{0, 0}, {0, 689}, {0, 1260}, {0, 1831}}, {{201, 639}, {192, 1210}, {192, 1781}, {192, 2350}}},
        {3, false, {{0, 0}}, {{282, 624}}},
        {16, false, {{0, 0}, {0, 706}}, {{236, 656}, {237, 932}}},
    };
    for (const Case& c : cases) {
        const BlockPageLayout* layout = CScrollViewBlock::Layout(c.group);
        ASSERT_NE(layout, nullptr);
        // The flag picks which of the layout's two language variants is placed.
        const auto places = CScrollViewBlock::Placements(c.chinese ? layout->chinese : layout->english);
        ASSERT_EQ(places.size(), c.pictures.size()) << c.group;
        for (int i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].picture, c.pictures[i]) << c.group << " picture " << i;
            EXPECT_EQ(places[i].caption, c.captions[i]) << c.group << " caption " << i;
        }
    }
    EXPECT_EQ(CScrollViewBlock::Layout(4), nullptr);
}
