#include "KorvexView.h"

#if __has_include("CatalogueData_models.h")
#include "CatalogueData_models.h"
#define KORVEX_HAVE_MODEL_TABLES 1
#endif

namespace {

#ifdef KORVEX_HAVE_MODEL_TABLES
#define MODEL_TABLE(name) ConstTable{name, name##_rows, name##_columns}
DriveModelTables makeTables()
{
    return DriveModelTables{{
        MODEL_TABLE(g_strModelP00_13), MODEL_TABLE(g_strModelP00_14), MODEL_TABLE(g_strModelP00_21),
        MODEL_TABLE(g_strModelP00_22), MODEL_TABLE(g_strModelP03_17), MODEL_TABLE(g_strModelP06_08),
        MODEL_TABLE(g_strModelP10_10), MODEL_TABLE(g_strModelP10_13), MODEL_TABLE(g_strModelP12_03),
        MODEL_TABLE(g_strModelP13_06), MODEL_TABLE(g_strModelP13_07), MODEL_TABLE(g_strModelP13_18),
        MODEL_TABLE(g_strModelP13_19),
    }};
}
#undef MODEL_TABLE
#else
DriveModelTables makeTables()
{
    return DriveModelTables{};
}
#endif

} // namespace

const DriveModelTables& CompiledDriveModelTables()
{
    static const DriveModelTables tables = makeTables();
    return tables;
}
