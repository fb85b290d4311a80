#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QWidget>

#include "platform/DialogUnits.h"

// In the dialog's own font, at any size, four horizontal units make the
// average width of the letters A-Z and a-z and eight vertical units the
// font's height, each to the nearest pixel; rectangles and sizes are made of
// the same conversions.
TEST(DialogUnits, FollowTheAverageLetterAndTheHeightOfTheDialogFont)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    for (int points : {6, 8, 9, 12, 20, 36}) {
        SCOPED_TRACE(points);
        QWidget dialog;
        QFont font = dialog.font();
        font.setPointSize(points);
        dialog.setFont(font);
        const DialogUnits du(&dialog);
        const double average = QFontMetricsF(font).horizontalAdvance(letters) / 52.0;
        const int height = QFontMetrics(font).height();
        for (int units : {0, 1, 3, 4, 8, 164, 359, 604}) {
            EXPECT_NEAR(du.px(units), units * average / 4, 0.5) << units;
            EXPECT_NEAR(du.py(units), units * height / 8.0, 0.5) << units;
        }
        EXPECT_EQ(du.py(8), height);
        EXPECT_EQ(du.rect(7, 15, 112, 13), QRect(du.px(7), du.py(15), du.px(112), du.py(13)));
        EXPECT_EQ(du.size(164, 218), QSize(du.px(164), du.py(218)));
    }
}
