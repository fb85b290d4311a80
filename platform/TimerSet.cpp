/*
 * Keeps one QTimer per id, made on the first SetTimer for that id and kept afterwards. The other
 * methods only look the id up, and an unknown id counts as stopped with interval 0.
 */
#include "platform/TimerSet.h"

#include <QTimer>

TimerSet::TimerSet(QObject* parent)
    : QObject(parent)
{
}

void TimerSet::SetTimer(int id, int milliseconds)
{
    // operator[] inserts a null entry for a new id, which is filled below; capturing id makes each
    // timer report its own id.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { Q_EMIT timeout(id); });
    }
    // start also restarts a running timer with the new period.
    timer->start(milliseconds);
}

void TimerSet::KillTimer(int id)
{
    if (QTimer* timer = m_timers.value(id))
        timer->stop();
}

bool TimerSet::IsTimerRunning(int id) const
{
    QTimer* timer = m_timers.value(id);
    return timer && timer->isActive();
}

int TimerSet::Interval(int id) const
{
    QTimer* timer = m_timers.value(id);
    return timer ? timer->interval() : 0;
}
