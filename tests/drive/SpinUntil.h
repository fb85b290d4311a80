#pragma once
// Waits for a condition while the Qt event loop runs, so that the serial
// control keeps sending and receiving. True when the condition came true
// within the time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 2000)
{
    QElapsedTimer t;
    t.start();
    QTimer tick; // wakes the loop to look at the condition again
    tick.start(1);
    while (!done()) {
        if (t.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for a fixed time (to see that nothing happens).
inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}
