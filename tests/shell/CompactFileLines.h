#pragma once
// The lines the compact edition writes from one speed set of its catalogue:
// the rows of the groups its files hold, each with its default as the value
// and the English name and range it shows.
#include <QList>

#include "catalogue/CatalogueTables.h"
#include "compact/CompactProfile.h"
#include "engine/CatalogueModel.h"
#include "engine/ParamFileRules.h"
#include "shell/ParamTextFile.h"

inline QList<ParamFileLine> CompactFileLines(const CompactCatalogueSet& set,
                                             const ParamFileRules& rules = CompactProfile().files)
{
    QList<ParamFileLine> lines;
    for (int g = 0; g < kCompactGroupCount; ++g) {
        const ConstTable& group = set.groups[g];
        if (!rules.HoldsGroup(kCompactGroupNumbers[g]) || !group.exists())
            continue;
        for (int r = 0; r < group.rows; ++r) {
            auto cell = [&](int column) { return QString::fromUtf8(group.cell(r, column)); };
            lines.append({cell(PCOL_CODE), cell(PCOL_DEFAULT), cell(PCOL_NAME_EN), cell(PCOL_RANGE_EN)});
        }
    }
    return lines;
}
