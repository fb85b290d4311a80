/*
 * Builds the status bar: a stretching message pane on the left, then the lamp and three sunken
 * panes on the right. Pane texts are set and read by their Pane number, and the lamp is repainted
 * from the shared frame state each time DrawItem is called.
 */
#include "shell/MyBarStatus.h"

#include <QPainter>
#include <QPixmap>

#include "engine/EngineHost.h"

namespace {

// IDB_LAMP_OFFLINE (261) and IDB_LAMP_ONLINE (262), 12 x 12 pixels.
QPixmap lampPixmap(bool online)
{
    // The bitmap resource is tried first; when it cannot be loaded, a circle is drawn instead,
    // green when online and red when offline.
    QPixmap pixmap(QStringLiteral(":/bitmap/%1").arg(online ? 262 : 261));
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(online ? QColor(0, 200, 0) : QColor(200, 0, 0));
    p.drawEllipse(1, 1, 10, 10);
    return pixmap;
}

} // namespace

CMyBarStatus::CMyBarStatus(const MainFrameState& frame, QWidget* parent)
    : QStatusBar(parent)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("statusBar"));
    m_lamp.setFixedSize(16, 14);
    m_lamp.setAlignment(Qt::AlignCenter);
    // The lamp is left out here; its fixed 16 x 14 size holds the 12 x 12 pixmap.
    for (QLabel* pane : {&m_link, &m_fault, &m_time}) {
        pane->setMinimumWidth(100);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
    }
    // The message pane: prompts cover the idle text while they are shown.
    addWidget(&m_idle, 1);
    addPermanentWidget(&m_lamp);
    addPermanentWidget(&m_link);
    addPermanentWidget(&m_fault);
    addPermanentWidget(&m_time);
    DrawItem();
}

void CMyBarStatus::SetPaneText(int pane, const QString& text)
{
    // PaneLamp and unknown numbers are ignored; only DrawItem changes the lamp.
    switch (pane) {
    case PaneLink: m_link.setText(text); break;
    case PaneFault: m_fault.setText(text); break;
    case PaneTime: m_time.setText(text); break;
    default: break;
    }
}

QString CMyBarStatus::GetPaneText(int pane) const
{
    switch (pane) {
    case PaneLink: return m_link.text();
    case PaneFault: return m_fault.text();
    case PaneTime: return m_time.text();
    default: return QString();
    }
}

void CMyBarStatus::DrawItem()
{
    // Only the value 1 counts as online; the result is kept so LampShowsOnline reports what is
    // painted.
    m_lampOnline = m_frame.m_bOnline == 1;
    m_lamp.setPixmap(lampPixmap(m_lampOnline));
}
