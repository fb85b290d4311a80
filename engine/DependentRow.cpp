#include "engine/DependentRow.h"

#include "engine/ParameterTables.h"

namespace {

constexpr DependentRow DEPENDENT_ROWS[] = {
    {8, 2, 0, {"1", nullptr}, false, 100},   // P08.03 by P08.01
    {8, 7, 0, {"1", nullptr}, false, 100},   // P08.08 by P08.01
    {8, 13, 12, {"1", nullptr}, false, 100}, // P08.14 by P08.13
    {9, 1, 0, {"1", nullptr}, false, 100},   // P09.02 .. P09.08 by P09.01
    {9, 2, 0, {"1", nullptr}, false, 100},
    {9, 3, 0, {"1", nullptr}, false, 100},
    {9, 4, 0, {"1", nullptr}, false, 100},
    {9, 5, 0, {"1", nullptr}, false, 100},
    {9, 6, 0, {"1", nullptr}, false, 100},
    {9, 7, 0, {"1", nullptr}, false, 100},
    {9, 9, 8, {"1", nullptr}, false, 100},   // P09.10, P09.11 by P09.09
    {9, 10, 8, {"1", nullptr}, false, 100},
    {9, 27, 26, {"1", "2"}, false, 100},     // P09.30 by P09.29
    {9, 28, 26, {"1", "3"}, false, 100},     // P09.31 by P09.29
    {15, 23, 22, {"511", nullptr}, true, 10}, // P15.25 by P15.24
};

} // namespace

bool DependentRow::Switches(const QString& selectorRaw) const
{
    bool listed = false;
    for (const char* raw : pszRaw)
        if (raw && selectorRaw == QLatin1String(raw))
            listed = true;
    return bAllBut ? !listed : listed;
}

const QString* DependentRow::SwitchedTable(const ParameterTables& tables) const
{
    return tables.workNAlt(nGroup);
}

std::span<const DependentRow> DependentRows()
{
    return DEPENDENT_ROWS;
}
