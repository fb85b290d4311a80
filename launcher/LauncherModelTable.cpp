/*
 * Picks a series' drive-model table by the first three characters of the product text; both tables
 * are built once, on the first call.
 */
#include "launcher/LauncherModelTable.h"

#include "launcher/LauncherModelTables.h"

// Each row needs exactly one cell per Column, or cell() would read the wrong cells.
static_assert(g_strLauncherModels610_columns == LauncherModelTable::COLUMNS);
static_assert(g_strLauncherModels600_columns == LauncherModelTable::COLUMNS);

const LauncherModelTable* LauncherModelTable::ForProduct(const QString& product)
{
    static const LauncherModelTable models610{g_strLauncherModels610, g_strLauncherModels610_rows};
    static const LauncherModelTable models600{g_strLauncherModels600, g_strLauncherModels600_rows};
    if (product.left(3) == QLatin1String("610"))
        return &models610;
    if (product.left(3) == QLatin1String("600"))
        return &models600;
    return nullptr;
}
