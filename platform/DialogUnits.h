#pragma once
// Places a dialog's controls at the positions of its template, which are given
// in dialog units: a horizontal unit is a quarter of the average character
// width of the dialog's font, a vertical unit an eighth of its character
// height. The average width is that of the 52 letters A-Z and a-z.
#include <QRect>
#include <QSize>

class QWidget;

class DialogUnits
{
public:
    explicit DialogUnits(const QWidget* dialog);

    int px(int units) const;  // horizontal units in pixels
    int py(int units) const;  // vertical units in pixels
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

private:
    double m_baseX;  // average character width, pixels
    double m_baseY;  // character height, pixels
};
