// The virtual time and line the scenarios run on: events in time order
// with Qt's queued work handled after each, alarms that ring in that time,
// and a line whose bytes reach only the session they were fed to.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

TEST(VirtualTime, RunsEventsInTimeOrderAndWhatEachQueuedBeforeTheNext)
{
    VirtualTime time;
    QStringList log;
    // Two events at 3000 run in the order they were scheduled: c, then d.
    time.schedule(3000, [&] { log << QStringLiteral("c"); });
    time.schedule(1000, [&] {
        log << QStringLiteral("a");
        // The serial control's receive event and the engine's queued calls.
        QTimer::singleShot(0, [&] { log << QStringLiteral("a-timer"); });
        // Work queued by an event, including work that queued work queues in turn, runs before the
        // next event; the test therefore only asks that a-timer and a-queued-again fall somewhere
        // in positions 1 to 3.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
            log << QStringLiteral("a-queued");
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { log << QStringLiteral("a-queued-again"); },
                                      Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
    time.schedule(3000, [&] { log << QStringLiteral("d"); });
    // A cancelled event never runs, so the log holds six entries, not seven.
    const VirtualTime::EventId cancelled = time.schedule(2000, [&] { log << QStringLiteral("cancelled"); });
    time.cancel(cancelled);
    // Past the limit, so it is still pending when runUntil returns.
    time.schedule(5000, [&] { log << QStringLiteral("late"); });

    ASSERT_TRUE(time.runUntil(4000));
    // The clock stops at the limit given, not at the time of the last event.
    EXPECT_EQ(time.NowUs(), 4000);
    EXPECT_EQ(time.NowMs(), 4);
    ASSERT_EQ(log.size(), 6) << qPrintable(log.join(QLatin1Char(' ')));
    EXPECT_EQ(log.first(), QLatin1String("a"));
    EXPECT_TRUE(log.mid(1, 3).contains(QLatin1String("a-timer")));
    EXPECT_TRUE(log.mid(1, 3).contains(QLatin1String("a-queued-again")));
    EXPECT_EQ(log.mid(4), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
}

TEST(VirtualTime, AnAlarmRingsAtItsTimeOnceAndASetTimeReplacesTheLast)
{
    VirtualTime time;
    std::unique_ptr<LinkAlarm> alarm = time.NewAlarm();
    QList<qint64> rang;
    QObject::connect(alarm.get(), &LinkAlarm::Rang, [&] { rang << time.NowMs(); });
    alarm->SetAt(10);
    // SetAt takes milliseconds, and each call replaces the time set before, so the alarm rings
    // once, at 25.
    alarm->SetAt(25);  // in place of 10
    EXPECT_TRUE(alarm->IsSet());
    ASSERT_TRUE(time.runUntil(100000));
    EXPECT_EQ(rang, QList<qint64>{25});
    EXPECT_FALSE(alarm->IsSet());

    // A time already past rings at once when time next runs, but Stop cancels it before that.
    alarm->SetAt(50);  // passed: at once
    alarm->Stop();
    alarm->SetAt(150);
    alarm->Stop();
    ASSERT_TRUE(time.runUntil(200000));
    EXPECT_EQ(rang, QList<qint64>{25});
    // The clock already stands at 200 ms, so a time of 50 rings at 200.
    alarm->SetAt(50);
    ASSERT_TRUE(time.runUntil(200000));
    EXPECT_EQ(rang, (QList<qint64>{25, 200}));
}

TEST(VirtualLine, BytesReachOnlyTheSessionTheyWereFedToAndALostDeviceOpensNoMore)
{
    VirtualTime time;
    VirtualLine line(time, QStringLiteral("/dev/ttyVIRTUAL0"));
    QList<QByteArray> written;
    line.SetWriteHandler([&](const QByteArray& b) { written << b; });
    QSignalSpy ready(&line, &SerialLine::ReadyRead);
    QSignalSpy lost(&line, &SerialLine::Lost);
    SerialLine::OpenError kind = SerialLine::OpenError::None;
    QString error;
    SerialLine::Settings settings;
    settings.baud = 9600;

    // Only the line's own path opens; any other name reports NotFound.
    EXPECT_FALSE(line.Open(QStringLiteral("/dev/ttyOTHER"), settings, &kind, &error));
    EXPECT_EQ(kind, SerialLine::OpenError::NotFound);
    // Writing to a closed line returns -1.
    EXPECT_EQ(line.Write("x"), -1);
    ASSERT_TRUE(line.Open(line.Path(), settings, &kind, &error));
    EXPECT_EQ(line.Write(QByteArray::fromHex("0103")), 2);
    EXPECT_EQ(written, QList<QByteArray>{QByteArray::fromHex("0103")});

    line.FeedAt(1000, "ab");
    // Bytes fed to a session are dropped once that session closes, so the reopened line never sees
    // them.
    line.FeedAt(3000, "stale");  // the line is closed and opened again before
    ASSERT_TRUE(time.runUntil(2000));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(line.Waiting(), 2);
    EXPECT_EQ(line.ReadAll(), QByteArray("ab"));
    line.Close();
    ASSERT_TRUE(line.Open(line.Path(), settings, &kind, &error));
    ASSERT_TRUE(time.runUntil(4000));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(line.Waiting(), 0);

    // Lose emits Lost and closes the line; the path stays unopenable until SetPresent(true).
    line.Lose();
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(line.IsOpen());
    EXPECT_FALSE(line.Open(line.Path(), settings, &kind, &error));
    line.SetPresent(true);
    EXPECT_TRUE(line.Open(line.Path(), settings, &kind, &error));
}
