#pragma once
// An up-down control without a buddy: two small arrow buttons, one above the
// other, that report each step (repeating while held; the up and down arrow
// keys step too) as a position change: -1 for the up arrow, +1 for the down
// arrow, as the common control does with its default range from 100 down to 0.
#include <QWidget>

class QToolButton;

class CSpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }
    // Lets go of a held arrow, so that it does not go on repeating: called
    // before a step puts up a message box.
    void Release();

Q_SIGNALS:
    void DeltaPos(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
