#pragma once
// Window timers by id: SetTimer starts (or restarts) timer id with a period,
// KillTimer stops it, and every expiry is reported as timeout(id).
#include <QHash>
#include <QObject>

class QTimer;

class TimerSet : public QObject
{
    Q_OBJECT
public:
    explicit TimerSet(QObject* parent = nullptr);

    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;
    int Interval(int id) const;

Q_SIGNALS:
    void timeout(int id);

private:
    QHash<int, QTimer*> m_timers;
};
