/*
 * Holds the compiled-in full-edition user versions, ended by an entry whose userVersion is
 * nullptr, and finds one by exact strcmp match.
 */
#include "CatalogueTables.h"

#include <cstring>

namespace {
const FullCatalogueVersion g_versions[] = {
    {nullptr, nullptr, nullptr, {}, {}},
};
}

const FullCatalogueVersion* FullCatalogueVersions()
{
    return g_versions;
}

const FullCatalogueVersion* FindFullCatalogue(const char* userVersion)
{
    if (!userVersion)
        return nullptr;
    // The ending entry is the only one here, so no text matches.
    for (const FullCatalogueVersion* v = g_versions; v->userVersion; ++v)
        if (std::strcmp(v->userVersion, userVersion) == 0)
            return v;
    return nullptr;
}
