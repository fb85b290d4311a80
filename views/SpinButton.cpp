/*
 * Builds the two stacked arrow buttons of the up-down control and turns their clicks and the arrow
 * keys into DeltaPos steps. Release clears a held button so its auto-repeat stops.
 */
#include "views/SpinButton.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

CSpinButton::CSpinButton(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    // The widget takes focus itself while both buttons refuse it, so the arrow keys always reach
    // keyPressEvent here.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        // With auto-repeat on, clicked fires over and over while a button is held, which is why
        // Release exists.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    m_up->setObjectName(QStringLiteral("spinUp"));
    m_down->setObjectName(QStringLiteral("spinDown"));
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT DeltaPos(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT DeltaPos(1); });
}

void CSpinButton::Release()
{
    // A button that is no longer down stops its repeat timer.
    m_up->setDown(false);
    m_down->setDown(false);
}

void CSpinButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        Q_EMIT DeltaPos(-1);
    else if (event->key() == Qt::Key_Down)
        Q_EMIT DeltaPos(1);
    else
        QWidget::keyPressEvent(event);
}
