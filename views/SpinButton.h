#pragma once
// An up-down control without a buddy: two small arrow buttons, one above the
// other, that report each step (repeating while held) as a position change:
// -1 for the up arrow, +1 for the down arrow, as the common control does with
// its default range from 100 down to 0.
#include <QWidget>

class QToolButton;

class CSpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

Q_SIGNALS:
    void DeltaPos(int delta);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
