#pragma once
// Places a dialog's controls at the positions of its template, given in
// dialog units: a quarter of the average character width across and an
// eighth of the character height down, in the dialog's font.
#include <QFontMetrics>
#include <QRect>
#include <QWidget>

class DialogUnits
{
public:
    explicit DialogUnits(const QWidget* dialog)
    {
        const QFontMetrics fm(dialog->font());
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_baseX = (fm.horizontalAdvance(alphabet) / 26.0 + 1) / 2.0;
        m_baseY = fm.height();
    }
    QRect rect(int x, int y, int width, int height) const
    {
        return QRect(px(x), py(y), px(width), py(height));
    }
    int px(int du) const { return qRound(du * m_baseX / 4.0); }
    int py(int du) const { return qRound(du * m_baseY / 8.0); }

private:
    double m_baseX;
    double m_baseY;
};
