/*
 * Builds the full edition's group set, groups 0 to 18 with alternatives 8, 9 and 15, and the
 * compact one from kCompactGroupNumbers.
 */
#include "engine/GroupSet.h"

#include "catalogue/CatalogueTables.h"

GroupSet GroupSet::Full()
{
    GroupSet set;
    for (int g = 0; g <= 18; ++g)
        set.groups.append(g);
    set.alternatives = {8, 9, 15};
    return set;
}

GroupSet GroupSet::Compact()
{
    GroupSet set;
    for (int g : kCompactGroupNumbers)
        set.groups.append(g);
    return set;
}
