/*
 * A single-shot timer that, on Linux, arms a nonblocking monotonic timer descriptor watched by a
 * socket notifier, and otherwise runs a precise single-shot QTimer. Both paths end in fire(),
 * which emits timeout only while m_active is set, so a wake-up already queued when stop() ran is
 * dropped.
 */
#include "link/PreciseSingleShot.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

PreciseSingleShot::PreciseSingleShot(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            // Draining the descriptor's expiration count keeps the notifier from waking again for
            // the same expiry.
            while (::read(m_fd, &expirations, sizeof expirations) > 0) {
            }
            fire();
        });
        return;
    }
#endif
    m_fallback = new QTimer(this);
    m_fallback->setSingleShot(true);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &PreciseSingleShot::fire);
}

PreciseSingleShot::~PreciseSingleShot()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void PreciseSingleShot::start(int milliseconds)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        itimerspec due{};
        // Negative times count as zero; 1500 ms gives 1500000000 ns, so 1 s and 500000000 ns.
        const long ns = qMax(milliseconds, 0) * 1000000L;
        due.it_value.tv_sec = ns / 1000000000L;
        due.it_value.tv_nsec = ns % 1000000000L;
        if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
            due.it_value.tv_nsec = 1;  // zero would disarm
        ::timerfd_settime(m_fd, 0, &due, nullptr);
        return;
    }
#endif
    m_fallback->start(milliseconds);
}

void PreciseSingleShot::stop()
{
    m_active = false;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        quint64 expirations = 0;
        // An expiry counted before disarming is read away so it cannot ring after stop().
        while (::read(m_fd, &expirations, sizeof expirations) > 0) {
        }
        return;
    }
#endif
    m_fallback->stop();
}

void PreciseSingleShot::fire()
{
    if (!m_active)
        return;
    m_active = false;
    Q_EMIT timeout();
}
