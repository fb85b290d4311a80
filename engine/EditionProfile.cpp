/*
 * Look-ups over an edition's profile: a user version's group tables, a version by its exact text,
 * the language the edition runs in, and whether a list-page handler follows the speed set.
 */
#include "engine/EditionProfile.h"

const GroupCatalogue* UserVersion::Group(int group) const
{
    for (const GroupCatalogue& g : groups)
        if (g.nGroup == group)
            return &g;
    return nullptr;
}

const UserVersion* EditionProfile::FindVersion(const QString& text) const
{
    for (const UserVersion& v : versions)
        if (v.text == text)
            return &v;
    return nullptr;
}

QString EditionProfile::Language(const QString& chosen) const
{
    return strFixedLanguage.isEmpty() ? chosen : strFixedLanguage;
}

bool EditionProfile::ListFollowsSpeedSet(int nGroup, ListPageHandler handler) const
{
    // A group without a list page never takes the high-speed table.
    if (!listPages.contains(nGroup))
        return false;
    for (const ListPageSpeedSet& s : listSpeedSets)
        if (s.nGroup == nGroup)
            return (s.nHandlers & handler) != 0;
    // A listed page with no exception entry follows the speed set in every handler.
    return true;
}
