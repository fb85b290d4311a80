#pragma once
// The parameter groups an edition's tables are built for: the group numbers
// in the order the running numbers (PCOL_SEQ) count them, the groups that
// have alternative tables, and the rows whose meaning a selector switches to
// the alternative form. Each edition states its own set in its profile.
#include <QList>

#include "engine/DependentRow.h"

struct GroupSet
{
    QList<int> groups;        // group numbers, in PCOL_SEQ order
    QList<int> alternatives;  // groups with alternative tables
    // Rows of those groups whose display form follows a selector row.
    QList<DependentRow> dependentRows;

    int Count() const { return static_cast<int>(groups.size()); }
    bool Contains(int group) const { return groups.contains(group); }
    bool HasAlternative(int group) const { return alternatives.contains(group); }
};
