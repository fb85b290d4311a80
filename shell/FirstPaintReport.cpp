#include "shell/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

// Sees the first paint of the page or of a widget in it, and reports once
// the paint is done: the report is queued behind the window's paint and
// flush.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget* page, bool exitAfter)
        : QObject(page)
        , m_page(page)
        , m_bExitAfter(exitAfter)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == m_page || m_page->isAncestorOf(static_cast<QWidget*>(watched)))) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FirstPaintWatch::Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Report()
    {
        std::printf("%s\n", FirstPaintReport::LINE);
        std::fflush(stdout);
        if (m_bExitAfter)
            QCoreApplication::exit(0);
        deleteLater();
    }

    QWidget* m_page;
    bool m_bExitAfter;
};

} // namespace

void FirstPaintReport::WatchIfAsked(QWidget* page)
{
    if (!page || !qEnvironmentVariableIsSet(VARIABLE))
        return;
    new FirstPaintWatch(page, qgetenv(VARIABLE) == "exit");
}
