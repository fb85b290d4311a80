/*
 * Checks TimerSet by pumping the Qt event loop: timers emit timeout with their id until killed,
 * and setting an id that is running replaces its period.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/TimerSet.h"
#include "tests/drive/SpinUntil.h"

TEST(TimerSet, TimersFireByIdUntilKilled)
{
    TimerSet timers;
    QList<int> fired;
    QObject::connect(&timers, &TimerSet::timeout, [&](int id) { fired.append(id); });
    timers.SetTimer(0, 5);
    timers.SetTimer(6, 5);
    EXPECT_TRUE(timers.IsTimerRunning(0));
    QElapsedTimer t;
    t.start();
    while ((!fired.contains(0) || !fired.contains(6)) && t.elapsed() < WAIT_LIMIT_MS)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(fired.contains(0));
    EXPECT_TRUE(fired.contains(6));
    timers.KillTimer(0);
    timers.KillTimer(6);
    EXPECT_FALSE(timers.IsTimerRunning(0));
    fired.clear();
    t.restart();
    // 50 ms of pumping, ten of the 5 ms periods, with no timeout shows both timers stopped.
    while (t.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(fired.isEmpty());
    timers.KillTimer(42);  // unknown ids are harmless
    EXPECT_FALSE(timers.IsTimerRunning(42));
}

TEST(TimerSet, SettingARunningTimerRestartsItWithTheNewPeriod)
{
    TimerSet timers;
    timers.SetTimer(1, 1000);
    timers.SetTimer(1, 20);
    // The second call's 20 ms replaces the 1000 ms period of the same id.
    EXPECT_EQ(timers.Interval(1), 20);
}
