/*
 * Turns dialog-template units into pixels from the dialog's font, measured once in the
 * constructor; rect and size apply px and py.
 */
#include "platform/DialogUnits.h"

#include <QFontMetricsF>
#include <QWidget>

DialogUnits::DialogUnits(const QWidget* dialog)
{
    const QFontMetricsF fm(dialog->font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // With an average width of 7 pixels, px(8) is qRound(8*7/4.0), which is 14.
    m_baseX = fm.horizontalAdvance(letters) / letters.size();
    m_baseY = QFontMetrics(dialog->font()).height();
}

int DialogUnits::px(int units) const
{
    return qRound(units * m_baseX / 4.0);
}

int DialogUnits::py(int units) const
{
    return qRound(units * m_baseY / 8.0);
}

QRect DialogUnits::rect(int x, int y, int width, int height) const
{
    return QRect(px(x), py(y), px(width), py(height));
}

QSize DialogUnits::size(int width, int height) const
{
    return QSize(px(width), py(height));
}
