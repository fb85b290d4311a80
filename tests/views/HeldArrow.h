#pragma once
// Holds the left mouse button on an auto-repeating arrow, as a user keeps an
// arrow pressed, until the first message box has come (the arrow reached a
// limit; bounded by the common hang limit) and then for `ms` more, then
// lets go. The first message box stays up for a moment while the user reads
// it: its own event loop runs, as a modal box's does, so timers go on
// underneath. Boxes that come up meanwhile or later are answered at once.
// Returns the boxes shown while the arrow was held.
#include <QAbstractButton>
#include <QTest>

#include "tests/support/ScriptedUserInteraction.h"
#include "tests/drive/SpinUntil.h"

inline QList<RecordedBox> HoldArrow(QAbstractButton* arrow, ScriptedUserInteraction& ui, int ms = 1500)
{
    ui.clear();
    bool reading = false;
    ui.setHandler([&reading](const RecordedBox&) {
        if (!reading) {
            reading = true;
            spinFor(500);
        }
        return int(IDOK);
    });
    QTest::mousePress(arrow, Qt::LeftButton);
    spinUntil([&ui] { return !ui.boxes().isEmpty(); });
    spinFor(ms);
    QTest::mouseRelease(arrow, Qt::LeftButton);
    ui.setHandler(nullptr);
    return ui.boxes();
}
