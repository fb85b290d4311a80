#pragma once
// The parameter catalogue model: the row layout every parameter table
// shares, its column codes and the sizes of the tables. The tables the
// engine fills and the pages read are ParameterTables.
//
// Every table of rows is a flat array of texts, row after row: row r,
// column c is element r * PARAM_COLUMNS + c.
#include <QString>

#include "engine/EngineTypes.h"

// Columns of a parameter row.
enum ParamColumn : int {
    PCOL_CODE = 0,             // "P01.02"
    PCOL_NAME = 1,             // Chinese name, English after loading in English
    PCOL_INDEX = 2,            // 0-based row in its group table
    PCOL_UNIT = 3,             // step and unit: "0.01Hz"
    PCOL_DEFAULT_TEXT = 4,     // default as printed
    PCOL_DEFAULT = 5,          // default in display units
    PCOL_MIN = 6,
    PCOL_MAX = 7,
    PCOL_RANGE = 8,
    PCOL_READ_BLOCK = 9,       // registers of the poll read starting at this row
    PCOL_WRITE_BLOCK = 10,     // registers of the download write starting at this row
    PCOL_SPARE11 = 11,
    PCOL_CHANGE_MODE = 12,     // ChangeMode text
    PCOL_SCALE_REF = 13,       // ScaleRef code
    PCOL_SPARE14 = 14,
    PCOL_SEQ = 15,             // running number over the whole catalogue
    PCOL_SHORTCUT = 16,        // P00 only: "P00.02(P05.03)"
    PCOL_DESCRIPTION = 17,     // option list or range text
    PCOL_SPARE18 = 18,
    PCOL_CODE_EN = 19,
    PCOL_NAME_EN = 20,
    PCOL_RANGE_EN = 21,
    PCOL_DESCRIPTION_EN = 22,
};
constexpr int PARAM_COLUMNS = 23;

// Texts of PCOL_CHANGE_MODE; only "Actual" changes behaviour.
inline constexpr const char CHANGE_RUN_STOP[] = "Run&Stop";
inline constexpr const char CHANGE_STOP_ONLY[] = "Stop Only";
inline constexpr const char CHANGE_ACTUAL[] = "Actual";

// Codes of PCOL_SCALE_REF: what 100 % of a monitored value is.
inline constexpr const char SCALE_REF_NONE[] = "0";
inline constexpr const char SCALE_REF_FREQ[] = "1";
inline constexpr const char SCALE_REF_FREQ_POS[] = "1.1";
inline constexpr const char SCALE_REF_FREQ_120[] = "1.2";
inline constexpr const char SCALE_REF_FREQ_MINMAX[] = "1.3";
inline constexpr const char SCALE_REF_VOLTAGE[] = "2";
inline constexpr const char SCALE_REF_BRAKE_VOLTAGE[] = "2.1";
inline constexpr const char SCALE_REF_BUS_VOLTAGE[] = "2.2";
inline constexpr const char SCALE_REF_CURRENT[] = "3";
inline constexpr const char SCALE_REF_CURRENT_3X[] = "3.1";
inline constexpr const char SCALE_REF_CURRENT_6X[] = "3.2";

// Columns of the drive-model list.
enum ModelColumn : int {
    MCOL_NUMBER = 0,
    MCOL_MODEL = 1,
    MCOL_FRAME = 2,
    MCOL_DRIVE_TYPE = 3,
    MCOL_VOLTAGE_RANGE = 5,
    MCOL_RATED_VOLTAGE = 6,
    MCOL_CURRENT_RANGE = 8,
    MCOL_RATED_CURRENT = 9,
    MCOL_POWER = 17,
    MCOL_CARRIER_RANGE = 18,
    MCOL_CARRIER_DEFAULT = 19,
    MCOL_BRAKE_RANGE = 20,
    MCOL_BRAKE_DEFAULT = 21,
    MCOL_STALL_RANGE = 23,
    MCOL_STALL_DEFAULT = 24,
};

// Columns of a model-dependent parameter table: the model, then the
// parameter's row for that model (ParamRow column k at MPCOL_ROW + k).
enum ModelParamColumn : int {
    MPCOL_NUMBER = 0,
    MPCOL_MODEL = 1,
    MPCOL_ROW = 2,
};

constexpr int GROUP_COUNT = 19;           // groups of the full edition, P00 .. P18
constexpr int WORK_TABLE_ROWS = 100;      // rows of a working table
constexpr int WORK_TABLE_TEXTS = WORK_TABLE_ROWS * PARAM_COLUMNS;
constexpr int ALL_TABLE_ROWS = 2000;      // entries of the whole-catalogue tables
constexpr int ALL_PARAMS_TEXTS = ALL_TABLE_ROWS * PARAM_COLUMNS;
constexpr int IDENTIFICATION_SLOT = 1000; // entry of allRaw/allDisplay that holds the drive id

// One entry of the poll read list or the download write list.
struct RegisterBlock
{
    int nRegister = 0;  // register of the block's first row
    int nRow = 0;       // PCOL_INDEX of that row
    int nCount = 0;     // registers in the block
    int nSeq = 0;       // PCOL_SEQ of that row
};
constexpr int REGISTER_BLOCK_LIST = 100;  // entries of each list

// Text of column c of row r of a flat table.
inline QString& ParamCell(QString* table, int row, int column)
{
    return table[row * PARAM_COLUMNS + column];
}
inline const QString& ParamCell(const QString* table, int row, int column)
{
    return table[row * PARAM_COLUMNS + column];
}
