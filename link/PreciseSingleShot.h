#pragma once
// A single-shot timer that fires on time to a fraction of a millisecond, for
// the quiet line before each request. On Linux a timer descriptor wakes the
// event loop; elsewhere it is a precise QTimer.
#include <QObject>

class QSocketNotifier;
class QTimer;

class PreciseSingleShot : public QObject
{
    Q_OBJECT
public:
    explicit PreciseSingleShot(QObject* parent = nullptr);
    ~PreciseSingleShot() override;

    void start(int milliseconds);
    void stop();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void timeout();

private:
    void fire();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
    bool m_active = false;
};
