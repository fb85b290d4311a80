/*
 * Wraps a QDockWidget as a bar set up after construction. Create sets the parent, title and
 * features, and stores the id and size that GetDlgCtrlID and sizeHint later report.
 */
#include "platform/SizingControlBar.h"

CSizingControlBar::CSizingControlBar(QWidget* parent)
    : QDockWidget(parent)
{
}

bool CSizingControlBar::Create(const QString& title, QWidget* parent, QSize defaultSize, bool gripper,
                               int id)
{
    setParent(parent);
    setWindowTitle(title);
    // The object name comes from the id, so id 3 gives "bar3", and bars with distinct ids get
    // distinct names.
    setObjectName(QStringLiteral("bar%1").arg(id));
    m_id = id;
    m_defaultSize = defaultSize;
    // Without a gripper the bar can neither move nor float, yet it is still allowed in every area.
    setFeatures(gripper ? (DockWidgetMovable | DockWidgetFloatable) : NoDockWidgetFeatures);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    return true;
}

QSize CSizingControlBar::sizeHint() const
{
    // An invalid default size, as on a bar never created, defers to the dock widget's own hint.
    return m_defaultSize.isValid() ? m_defaultSize : QDockWidget::sizeHint();
}

void CSizingControlBar::SetChild(QWidget* child)
{
    setWidget(child);
}
