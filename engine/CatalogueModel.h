#pragma once
// The parameter catalogue model of the full edition: the row layout every
// parameter table shares, and the process-wide working, value and
// whole-catalogue tables that the engine fills and every page reads.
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

constexpr int GROUP_COUNT = 19;           // P00 .. P18
constexpr int WORK_TABLE_ROWS = 100;      // rows of a working table
constexpr int WORK_TABLE_TEXTS = WORK_TABLE_ROWS * PARAM_COLUMNS;
constexpr int ALL_TABLE_ROWS = 2000;      // entries of the whole-catalogue tables
constexpr int ALL_PARAMS_TEXTS = ALL_TABLE_ROWS * PARAM_COLUMNS;
constexpr int IDENTIFICATION_SLOT = 1000; // entry of g_strAllRaw/g_strAllDisplay that holds the drive id

// One entry of the poll read list or the download write list.
struct RegisterBlock
{
    int nRegister = 0;  // register of the block's first row
    int nRow = 0;       // PCOL_INDEX of that row
    int nCount = 0;     // registers in the block
    int nSeq = 0;       // PCOL_SEQ of that row
};
constexpr int REGISTER_BLOCK_LIST = 100;  // entries of each list

// Working tables: the loaded version's rows of each group, normal (N) and
// high-speed (H) set, with the alternative tables of P08, P09 and P15.
extern QString g_strWorkN_P00[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P01[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P02[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P03[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P04[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P05[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P06[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P07[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P08[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P09[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P10[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P11[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P12[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P13[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P14[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P15[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P16[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P17[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P18[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P08Alt[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P09Alt[WORK_TABLE_TEXTS];
extern QString g_strWorkN_P15Alt[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P00[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P01[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P02[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P03[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P04[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P05[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P06[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P07[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P08[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P09[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P10[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P11[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P12[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P13[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P14[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P15[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P16[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P17[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P18[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P08Alt[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P09Alt[WORK_TABLE_TEXTS];
extern QString g_strWorkH_P15Alt[WORK_TABLE_TEXTS];

// Rows of each group in the loaded user version (0 until loaded).
extern int g_nRowCountP00;
extern int g_nRowCountP01;
extern int g_nRowCountP02;
extern int g_nRowCountP03;
extern int g_nRowCountP04;
extern int g_nRowCountP05;
extern int g_nRowCountP06;
extern int g_nRowCountP07;
extern int g_nRowCountP08;
extern int g_nRowCountP09;
extern int g_nRowCountP10;
extern int g_nRowCountP11;
extern int g_nRowCountP12;
extern int g_nRowCountP13;
extern int g_nRowCountP14;
extern int g_nRowCountP15;
extern int g_nRowCountP16;
extern int g_nRowCountP17;
extern int g_nRowCountP18;

// Per-group value tables, by row: raw register value ("%d") and display text.
extern QString g_strRaw_P00[WORK_TABLE_ROWS];
extern QString g_strRaw_P01[WORK_TABLE_ROWS];
extern QString g_strRaw_P02[WORK_TABLE_ROWS];
extern QString g_strRaw_P03[WORK_TABLE_ROWS];
extern QString g_strRaw_P04[WORK_TABLE_ROWS];
extern QString g_strRaw_P05[WORK_TABLE_ROWS];
extern QString g_strRaw_P06[WORK_TABLE_ROWS];
extern QString g_strRaw_P07[WORK_TABLE_ROWS];
extern QString g_strRaw_P08[WORK_TABLE_ROWS];
extern QString g_strRaw_P09[WORK_TABLE_ROWS];
extern QString g_strRaw_P10[WORK_TABLE_ROWS];
extern QString g_strRaw_P11[WORK_TABLE_ROWS];
extern QString g_strRaw_P12[WORK_TABLE_ROWS];
extern QString g_strRaw_P13[WORK_TABLE_ROWS];
extern QString g_strRaw_P14[WORK_TABLE_ROWS];
extern QString g_strRaw_P15[WORK_TABLE_ROWS];
extern QString g_strRaw_P16[WORK_TABLE_ROWS];
extern QString g_strRaw_P17[WORK_TABLE_ROWS];
extern QString g_strRaw_P18[WORK_TABLE_ROWS];
extern QString g_strDisplay_P00[WORK_TABLE_ROWS];
extern QString g_strDisplay_P01[WORK_TABLE_ROWS];
extern QString g_strDisplay_P02[WORK_TABLE_ROWS];
extern QString g_strDisplay_P03[WORK_TABLE_ROWS];
extern QString g_strDisplay_P04[WORK_TABLE_ROWS];
extern QString g_strDisplay_P05[WORK_TABLE_ROWS];
extern QString g_strDisplay_P06[WORK_TABLE_ROWS];
extern QString g_strDisplay_P07[WORK_TABLE_ROWS];
extern QString g_strDisplay_P08[WORK_TABLE_ROWS];
extern QString g_strDisplay_P09[WORK_TABLE_ROWS];
extern QString g_strDisplay_P10[WORK_TABLE_ROWS];
extern QString g_strDisplay_P11[WORK_TABLE_ROWS];
extern QString g_strDisplay_P12[WORK_TABLE_ROWS];
extern QString g_strDisplay_P13[WORK_TABLE_ROWS];
extern QString g_strDisplay_P14[WORK_TABLE_ROWS];
extern QString g_strDisplay_P15[WORK_TABLE_ROWS];
extern QString g_strDisplay_P16[WORK_TABLE_ROWS];
extern QString g_strDisplay_P17[WORK_TABLE_ROWS];
extern QString g_strDisplay_P18[WORK_TABLE_ROWS];

// Whole-catalogue tables, by PCOL_SEQ.
extern QString g_strAllRaw[ALL_TABLE_ROWS];
extern QString g_strAllDisplay[ALL_TABLE_ROWS];
extern QString g_strAllParamsN[ALL_PARAMS_TEXTS];
extern QString g_strAllParamsH[ALL_PARAMS_TEXTS];

// The same tables by group number, for code that walks the groups.
extern QString* const g_pWorkTableN[GROUP_COUNT];
extern QString* const g_pWorkTableH[GROUP_COUNT];
extern int* const g_pRowCount[GROUP_COUNT];
extern QString* const g_pRawTable[GROUP_COUNT];
extern QString* const g_pDisplayTable[GROUP_COUNT];

// Text of column c of row r of a flat table.
inline QString& ParamCell(QString* table, int row, int column)
{
    return table[row * PARAM_COLUMNS + column];
}
inline const QString& ParamCell(const QString* table, int row, int column)
{
    return table[row * PARAM_COLUMNS + column];
}

// Rows of g_strAllParamsN/H that the last load filled (the loader is their
// only writer).
int GatheredRowCount();
void SetGatheredRowCount(int rows);

// Empties every working, value and whole-catalogue table and sets every row
// count to 0, as at program start (tests load several catalogues in one run).
void ResetCatalogueTables();
