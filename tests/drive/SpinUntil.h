#pragma once
// Waits for a condition while the Qt event loop runs, so that the serial
// control keeps sending and receiving. True when the condition came true
// within the time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// How long a wait for something bound to happen may last. It only keeps a
// test that hangs from running on: it measures nothing. Tests run beside a
// build or on two cores take many times as long as on an idle machine (a
// poll cycle with the monitor's reads, under the sanitizers on a core
// shared with other work, takes well over half a minute), and a wait that
// ends when its condition holds costs no more for a long limit.
constexpr int WAIT_LIMIT_MS = 120000;

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = WAIT_LIMIT_MS)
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
