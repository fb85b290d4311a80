#pragma once
// The parameter groups an edition's tables are built for: the group numbers
// in the order the running numbers (PCOL_SEQ) count them, and the groups
// that have alternative tables (rows whose meaning a selector switches).
#include <QList>

struct GroupSet
{
    QList<int> groups;        // group numbers, in PCOL_SEQ order
    QList<int> alternatives;  // groups with alternative tables

    // The full edition: P00 to P18; P08, P09 and P15 have alternative tables.
    static GroupSet Full();
    // The compact edition: P01, P02, P03, P04, P05 and P07, no alternatives.
    static GroupSet Compact();

    int Count() const { return static_cast<int>(groups.size()); }
    bool Contains(int group) const { return groups.contains(group); }
    bool HasAlternative(int group) const { return alternatives.contains(group); }
};
