#pragma once
// The drive models the launcher offers for one product series: number (the
// row index as text), model code, frame size, voltage (V), current (A) and
// power (kW). Row i is the drive model with index i in the series' edition.
#include <QString>

struct LauncherModelTable
{
    enum Column { COL_NUMBER, COL_MODEL, COL_SIZE, COL_VOLTAGE, COL_CURRENT, COL_POWER, COLUMNS };

    const char* const* cells = nullptr;
    int rows = 0;

    QString cell(int row, int column) const
    {
        return QString::fromUtf8(cells[row * COLUMNS + column]);
    }
    bool contains(int row) const { return row >= 0 && row < rows; }

    // The table of the series whose product text begins with "610" or "600";
    // nullptr for any other text.
    static const LauncherModelTable* ForProduct(const QString& product);
};
