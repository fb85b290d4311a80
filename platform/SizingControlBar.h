#pragma once
// Docking bar with a title and a gripper that the main window can dock on any
// side, float or resize; its one child control fills it.
#include <QDockWidget>

class CSizingControlBar : public QDockWidget
{
    Q_OBJECT
public:
    explicit CSizingControlBar(QWidget* parent = nullptr);

    // Title, default size and control id, as the frame creates its bars.
    bool Create(const QString& title, QWidget* parent, QSize defaultSize, bool gripper, int id);
    int GetDlgCtrlID() const { return m_id; }
    QSize DefaultSize() const { return m_defaultSize; }
    QSize sizeHint() const override;

    // The child control that fills the bar.
    void SetChild(QWidget* child);

private:
    int m_id = 0;
    QSize m_defaultSize;
};
