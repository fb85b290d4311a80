/*
 * Defines the process-wide tables that hold the loaded catalogue. Each group P00 to P18 has an N
 * and an H text table, a row count, and raw and display value tables. There are also Alt tables
 * for P08, P09 and P15, and whole-catalogue raw, display and parameter tables. The g_p arrays
 * index the per-group tables by group number so code can loop over groups. A file-local count of
 * gathered rows is read and set through GatheredRowCount and SetGatheredRowCount, and
 * ResetCatalogueTables empties every table and zeroes both kinds of count.
 */
#include "engine/CatalogueModel.h"

#include <algorithm>

// The text tables have WORK_TABLE_TEXTS entries and the raw and display tables below have
// WORK_TABLE_ROWS; each fill in ResetCatalogueTables uses the matching size.
QString g_strWorkN_P00[WORK_TABLE_TEXTS];
QString g_strWorkN_P01[WORK_TABLE_TEXTS];
QString g_strWorkN_P02[WORK_TABLE_TEXTS];
QString g_strWorkN_P03[WORK_TABLE_TEXTS];
QString g_strWorkN_P04[WORK_TABLE_TEXTS];
QString g_strWorkN_P05[WORK_TABLE_TEXTS];
QString g_strWorkN_P06[WORK_TABLE_TEXTS];
QString g_strWorkN_P07[WORK_TABLE_TEXTS];
QString g_strWorkN_P08[WORK_TABLE_TEXTS];
QString g_strWorkN_P09[WORK_TABLE_TEXTS];
QString g_strWorkN_P10[WORK_TABLE_TEXTS];
QString g_strWorkN_P11[WORK_TABLE_TEXTS];
QString g_strWorkN_P12[WORK_TABLE_TEXTS];
QString g_strWorkN_P13[WORK_TABLE_TEXTS];
QString g_strWorkN_P14[WORK_TABLE_TEXTS];
QString g_strWorkN_P15[WORK_TABLE_TEXTS];
QString g_strWorkN_P16[WORK_TABLE_TEXTS];
QString g_strWorkN_P17[WORK_TABLE_TEXTS];
QString g_strWorkN_P18[WORK_TABLE_TEXTS];
// The Alt tables are in no g_p array, so a reset must clear them by name.
QString g_strWorkN_P08Alt[WORK_TABLE_TEXTS];
QString g_strWorkN_P09Alt[WORK_TABLE_TEXTS];
QString g_strWorkN_P15Alt[WORK_TABLE_TEXTS];
QString g_strWorkH_P00[WORK_TABLE_TEXTS];
QString g_strWorkH_P01[WORK_TABLE_TEXTS];
QString g_strWorkH_P02[WORK_TABLE_TEXTS];
QString g_strWorkH_P03[WORK_TABLE_TEXTS];
QString g_strWorkH_P04[WORK_TABLE_TEXTS];
QString g_strWorkH_P05[WORK_TABLE_TEXTS];
QString g_strWorkH_P06[WORK_TABLE_TEXTS];
QString g_strWorkH_P07[WORK_TABLE_TEXTS];
QString g_strWorkH_P08[WORK_TABLE_TEXTS];
QString g_strWorkH_P09[WORK_TABLE_TEXTS];
QString g_strWorkH_P10[WORK_TABLE_TEXTS];
QString g_strWorkH_P11[WORK_TABLE_TEXTS];
QString g_strWorkH_P12[WORK_TABLE_TEXTS];
QString g_strWorkH_P13[WORK_TABLE_TEXTS];
QString g_strWorkH_P14[WORK_TABLE_TEXTS];
QString g_strWorkH_P15[WORK_TABLE_TEXTS];
QString g_strWorkH_P16[WORK_TABLE_TEXTS];
QString g_strWorkH_P17[WORK_TABLE_TEXTS];
QString g_strWorkH_P18[WORK_TABLE_TEXTS];
QString g_strWorkH_P08Alt[WORK_TABLE_TEXTS];
QString g_strWorkH_P09Alt[WORK_TABLE_TEXTS];
QString g_strWorkH_P15Alt[WORK_TABLE_TEXTS];
// The row counts start at 0 and are reached through g_pRowCount.
int g_nRowCountP00 = 0;
int g_nRowCountP01 = 0;
int g_nRowCountP02 = 0;
int g_nRowCountP03 = 0;
int g_nRowCountP04 = 0;
int g_nRowCountP05 = 0;
int g_nRowCountP06 = 0;
int g_nRowCountP07 = 0;
int g_nRowCountP08 = 0;
int g_nRowCountP09 = 0;
int g_nRowCountP10 = 0;
int g_nRowCountP11 = 0;
int g_nRowCountP12 = 0;
int g_nRowCountP13 = 0;
int g_nRowCountP14 = 0;
int g_nRowCountP15 = 0;
int g_nRowCountP16 = 0;
int g_nRowCountP17 = 0;
int g_nRowCountP18 = 0;
QString g_strRaw_P00[WORK_TABLE_ROWS];
QString g_strRaw_P01[WORK_TABLE_ROWS];
QString g_strRaw_P02[WORK_TABLE_ROWS];
QString g_strRaw_P03[WORK_TABLE_ROWS];
QString g_strRaw_P04[WORK_TABLE_ROWS];
QString g_strRaw_P05[WORK_TABLE_ROWS];
QString g_strRaw_P06[WORK_TABLE_ROWS];
QString g_strRaw_P07[WORK_TABLE_ROWS];
QString g_strRaw_P08[WORK_TABLE_ROWS];
QString g_strRaw_P09[WORK_TABLE_ROWS];
QString g_strRaw_P10[WORK_TABLE_ROWS];
QString g_strRaw_P11[WORK_TABLE_ROWS];
QString g_strRaw_P12[WORK_TABLE_ROWS];
QString g_strRaw_P13[WORK_TABLE_ROWS];
QString g_strRaw_P14[WORK_TABLE_ROWS];
QString g_strRaw_P15[WORK_TABLE_ROWS];
QString g_strRaw_P16[WORK_TABLE_ROWS];
QString g_strRaw_P17[WORK_TABLE_ROWS];
QString g_strRaw_P18[WORK_TABLE_ROWS];
QString g_strDisplay_P00[WORK_TABLE_ROWS];
QString g_strDisplay_P01[WORK_TABLE_ROWS];
QString g_strDisplay_P02[WORK_TABLE_ROWS];
QString g_strDisplay_P03[WORK_TABLE_ROWS];
QString g_strDisplay_P04[WORK_TABLE_ROWS];
QString g_strDisplay_P05[WORK_TABLE_ROWS];
QString g_strDisplay_P06[WORK_TABLE_ROWS];
QString g_strDisplay_P07[WORK_TABLE_ROWS];
QString g_strDisplay_P08[WORK_TABLE_ROWS];
QString g_strDisplay_P09[WORK_TABLE_ROWS];
QString g_strDisplay_P10[WORK_TABLE_ROWS];
QString g_strDisplay_P11[WORK_TABLE_ROWS];
QString g_strDisplay_P12[WORK_TABLE_ROWS];
QString g_strDisplay_P13[WORK_TABLE_ROWS];
QString g_strDisplay_P14[WORK_TABLE_ROWS];
QString g_strDisplay_P15[WORK_TABLE_ROWS];
QString g_strDisplay_P16[WORK_TABLE_ROWS];
QString g_strDisplay_P17[WORK_TABLE_ROWS];
QString g_strDisplay_P18[WORK_TABLE_ROWS];

// The whole-catalogue tables: raw and display with ALL_TABLE_ROWS entries, and the N and H
// parameter texts with ALL_PARAMS_TEXTS.
QString g_strAllRaw[ALL_TABLE_ROWS];
QString g_strAllDisplay[ALL_TABLE_ROWS];
QString g_strAllParamsN[ALL_PARAMS_TEXTS];
QString g_strAllParamsH[ALL_PARAMS_TEXTS];

// Entry g holds group Pg's table, so g_pWorkTableN[8] is g_strWorkN_P08. The order must follow the
// group numbers, because every loop over g relies on it.
QString* const g_pWorkTableN[GROUP_COUNT] = {
    g_strWorkN_P00, g_strWorkN_P01, g_strWorkN_P02, g_strWorkN_P03, g_strWorkN_P04, g_strWorkN_P05, g_strWorkN_P06, g_strWorkN_P07, g_strWorkN_P08, g_strWorkN_P09,
    g_strWorkN_P10, g_strWorkN_P11, g_strWorkN_P12, g_strWorkN_P13, g_strWorkN_P14, g_strWorkN_P15, g_strWorkN_P16, g_strWorkN_P17, g_strWorkN_P18,
};
QString* const g_pWorkTableH[GROUP_COUNT] = {
    g_strWorkH_P00, g_strWorkH_P01, g_strWorkH_P02, g_strWorkH_P03, g_strWorkH_P04, g_strWorkH_P05, g_strWorkH_P06, g_strWorkH_P07, g_strWorkH_P08, g_strWorkH_P09,
    g_strWorkH_P10, g_strWorkH_P11, g_strWorkH_P12, g_strWorkH_P13, g_strWorkH_P14, g_strWorkH_P15, g_strWorkH_P16, g_strWorkH_P17, g_strWorkH_P18,
};
// These point to the counts, so writing *g_pRowCount[g] sets that group's count.
int* const g_pRowCount[GROUP_COUNT] = {
    &g_nRowCountP00, &g_nRowCountP01, &g_nRowCountP02, &g_nRowCountP03, &g_nRowCountP04, &g_nRowCountP05, &g_nRowCountP06, &g_nRowCountP07, &g_nRowCountP08, &g_nRowCountP09,
    &g_nRowCountP10, &g_nRowCountP11, &g_nRowCountP12, &g_nRowCountP13, &g_nRowCountP14, &g_nRowCountP15, &g_nRowCountP16, &g_nRowCountP17, &g_nRowCountP18,
};
QString* const g_pRawTable[GROUP_COUNT] = {
    g_strRaw_P00, g_strRaw_P01, g_strRaw_P02, g_strRaw_P03, g_strRaw_P04, g_strRaw_P05, g_strRaw_P06, g_strRaw_P07, g_strRaw_P08, g_strRaw_P09,
    g_strRaw_P10, g_strRaw_P11, g_strRaw_P12, g_strRaw_P13, g_strRaw_P14, g_strRaw_P15, g_strRaw_P16, g_strRaw_P17, g_strRaw_P18,
};
QString* const g_pDisplayTable[GROUP_COUNT] = {
    g_strDisplay_P00, g_strDisplay_P01, g_strDisplay_P02, g_strDisplay_P03, g_strDisplay_P04, g_strDisplay_P05, g_strDisplay_P06, g_strDisplay_P07, g_strDisplay_P08, g_strDisplay_P09,
    g_strDisplay_P10, g_strDisplay_P11, g_strDisplay_P12, g_strDisplay_P13, g_strDisplay_P14, g_strDisplay_P15, g_strDisplay_P16, g_strDisplay_P17, g_strDisplay_P18,
};

namespace {

// This count is kept apart from the per-group counts; only the three functions below read or
// change it.
int g_gatheredRows = 0;

template <int N>
void clearTexts(QString (&table)[N])
{
    std::fill(std::begin(table), std::end(table), QString());
}

} // namespace

int GatheredRowCount()
{
    // Returns the last value set, or 0 after a reset or before any set.
    return g_gatheredRows;
}

void SetGatheredRowCount(int rows)
{
    // There is no range check; any int is stored as given.
    g_gatheredRows = rows;
}

void ResetCatalogueTables()
{
    g_gatheredRows = 0;
    // Loops over GROUP_COUNT entries of each g_p array, turning each text into an empty QString.
    for (int g = 0; g < GROUP_COUNT; ++g) {
        // The fill ranges come from the constants, since the pointers carry no size.
        std::fill(g_pWorkTableN[g], g_pWorkTableN[g] + WORK_TABLE_TEXTS, QString());
        std::fill(g_pWorkTableH[g], g_pWorkTableH[g] + WORK_TABLE_TEXTS, QString());
        std::fill(g_pRawTable[g], g_pRawTable[g] + WORK_TABLE_ROWS, QString());
        std::fill(g_pDisplayTable[g], g_pDisplayTable[g] + WORK_TABLE_ROWS, QString());
        *g_pRowCount[g] = 0;
    }
    clearTexts(g_strWorkN_P08Alt);
    clearTexts(g_strWorkN_P09Alt);
    clearTexts(g_strWorkN_P15Alt);
    clearTexts(g_strWorkH_P08Alt);
    clearTexts(g_strWorkH_P09Alt);
    clearTexts(g_strWorkH_P15Alt);
    // The whole-catalogue tables come last; after this every table holds empty strings and every
    // count is 0.
    clearTexts(g_strAllRaw);
    clearTexts(g_strAllDisplay);
    clearTexts(g_strAllParamsN);
    clearTexts(g_strAllParamsH);
}
