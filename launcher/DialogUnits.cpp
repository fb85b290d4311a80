#include "DialogUnits.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {
// Never below the classic template metrics, 6 x 12 pixels a character, at
// which the banner fills its frame exactly.
constexpr double kMinBaseX = 6.0;
constexpr double kMinBaseY = 12.0;
}

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetricsF fm(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = qMax(kMinBaseX, fm.horizontalAdvance(alphabet) / alphabet.size());
    m_baseY = qMax(kMinBaseY, qCeil(fm.height()) * 1.0);
}

int DialogUnits::x(int units) const
{
    return qRound(units * m_baseX / 4.0);
}

int DialogUnits::y(int units) const
{
    return qRound(units * m_baseY / 8.0);
}

QRect DialogUnits::rect(int x, int y, int width, int height) const
{
    return QRect(this->x(x), this->y(y), this->x(width), this->y(height));
}

QSize DialogUnits::size(int width, int height) const
{
    return QSize(x(width), y(height));
}
