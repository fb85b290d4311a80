#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "tests/drive/SpinUntil.h"

// Runs fn on the next modal dialog of type T as soon as it shows, from
// inside the dialog's own event loop. fn must close the dialog. The watch
// ends after timeoutMs of real time (not of timer ticks, which come late on
// a loaded machine); the application owns the timer, so a watch still
// running when the program ends is not left behind. A test that checks that
// no dialog shows ends the watch itself once it has looked (deleting the
// watch returned), so that the watch cannot take a later dialog.
template <class T>
QPointer<QTimer> WhenDialogShows(std::function<void(T*)> fn, int timeoutMs = WAIT_LIMIT_MS)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, fn, timeoutMs] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && !clock.hasExpired(timeoutMs))
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            fn(dialog);
    });
    timer->start();
    return timer;
}
