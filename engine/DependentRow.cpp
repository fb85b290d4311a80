/*
 * Decides whether a selector row's raw text switches a dependent row, and which table describes
 * the switched form.
 */
#include "engine/DependentRow.h"

#include "engine/ParameterTables.h"

bool DependentRow::Switches(const QString& selectorRaw) const
{
    bool listed = false;
    for (const char* raw : pszRaw)
        if (raw && selectorRaw == QLatin1String(raw))
            listed = true;
    // With bAllBut set the test is inverted, so only unlisted texts switch the row.
    return bAllBut ? !listed : listed;
}

const QString* DependentRow::SwitchedTable(const ParameterTables& tables) const
{
    return tables.workNAlt(nGroup);
}
