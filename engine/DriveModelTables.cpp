/*
 * Gives the engine the drive-model tables built from catalogue tables compiled into the program;
 * the static object is built on the first call, and every later caller gets that same object.
 */
#include "catalogue/CatalogueData_models.h"
#include "engine/KorvexView.h"

// Token pasting finds each table's companion row count, column count, texts and look-up globals
// from the one name.
#define MODEL_TABLE(name) ConstTable{name, name##_rows, name##_columns, name##_texts, name##_textAt}

const DriveModelTables& CompiledDriveModelTables()
{
    static const DriveModelTables tables{{
        MODEL_TABLE(g_strModelP00_13), MODEL_TABLE(g_strModelP00_14), MODEL_TABLE(g_strModelP00_21),
        MODEL_TABLE(g_strModelP00_22), MODEL_TABLE(g_strModelP03_17), MODEL_TABLE(g_strModelP06_08),
        MODEL_TABLE(g_strModelP10_10), MODEL_TABLE(g_strModelP10_13), MODEL_TABLE(g_strModelP12_03),
        MODEL_TABLE(g_strModelP13_06), MODEL_TABLE(g_strModelP13_07), MODEL_TABLE(g_strModelP13_18),
        MODEL_TABLE(g_strModelP13_19),
    }};
    return tables;
}
