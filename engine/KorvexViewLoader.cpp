// The catalogue side of the engine: loading a user version into the working
// tables, and spreading the values to the per-group tables while running.
#include <QHash>
#include <cstring>

#include "platform/Crt.h"
#include "engine/DependentRow.h"
#include "engine/GPulicClass.h"
#include "engine/KorvexView.h"

namespace {

// The 13 parameters whose rows follow the drive model: group, row, and
// whether the raw value is the default times 10.
struct ModelRow
{
    int nGroup;
    int nRow;
    bool bTimes10;
};
constexpr ModelRow MODEL_ROWS[13] = {
    {0, 12, false}, {0, 13, true},   {0, 20, false},  {0, 21, true},   {3, 16, false},
    {6, 7, true},   {10, 9, false},  {10, 12, false}, {12, 2, false},  {13, 4, false},
    {13, 5, true},  {13, 12, false}, {13, 13, true},
};

// Control-panel terminal parameters by lamp.
constexpr int TERMINAL_REGISTERS[14] = {947, 948, 817, 818, 819, 940, 941,
                                        942, 943, 944, 945, 946, 949, 950};

// The texts of one load: a catalogue text that stands in many cells (the
// same literal) becomes one shared string.
class TextCache
{
public:
    const QString& text(const char* p)
    {
        static const QString empty;
        if (!p || !*p)
            return empty;
        auto it = m_texts.constFind(p);
        if (it == m_texts.cend())
            it = m_texts.insert(p, QString::fromUtf8(p));
        return *it;
    }
    void clear() { m_texts = QHash<const char*, QString>(); }

private:
    QHash<const char*, QString> m_texts;
};
TextCache g_textCache;

const QString& cellText(const char* text)
{
    return g_textCache.text(text);
}

bool isEnglish(const QString& language)
{
    return language == QStringLiteral("英文") || language == QLatin1String("English");
}

int truncateToInt(double x)
{
    if (!(x < 2147483648.0 && x > -2147483649.0))
        return 0;
    return static_cast<int>(x);
}

} // namespace

void CKorvexView::LoadCatalogue()
{
    const QByteArray version = m_pHost->App().m_strUserVersion.toUtf8();
    LoadCatalogueFrom(FindFullCatalogue(version.constData()), CompiledDriveModelTables());
}

void CKorvexView::LoadCatalogueFrom(const FullCatalogueVersion* version, const DriveModelTables& models)
{
    m_nReadBlockCount = 0;
    m_nWriteBlockCount = 0;
    if (version) {
        for (int g = 0; g < GROUP_COUNT; ++g)
            *g_pRowCount[g] = qBound(0, version->rowCounts[g], WORK_TABLE_ROWS);
        // The alternative tables first, so that the group tables' initial
        // values are those of the normal rows.
        CopyCatalogueTable(g_strRaw_P08, g_strDisplay_P08, g_strWorkN_P08Alt, g_strWorkH_P08Alt, g_nRowCountP08,
                           version->normal.p08Alt, version->high.p08Alt);
        CopyCatalogueTable(g_strRaw_P09, g_strDisplay_P09, g_strWorkN_P09Alt, g_strWorkH_P09Alt, g_nRowCountP09,
                           version->normal.p09Alt, version->high.p09Alt);
        if (version->normal.p15Alt.exists())
            CopyCatalogueTable(g_strRaw_P15, g_strDisplay_P15, g_strWorkN_P15Alt, g_strWorkH_P15Alt,
                               g_nRowCountP15, version->normal.p15Alt, version->high.p15Alt);
        for (int g = 0; g < GROUP_COUNT; ++g)
            CopyCatalogueTable(g_pRawTable[g], g_pDisplayTable[g], g_pWorkTableN[g], g_pWorkTableH[g],
                               *g_pRowCount[g], version->normal.groups[g], version->high.groups[g]);
    }
    ApplyDriveModel(models);
    g_textCache.clear();
    for (int g = 0; g < GROUP_COUNT; ++g)
        BuildPollLists(*g_pRowCount[g], g_pWorkTableN[g], m_readBlocks, m_writeBlocks);
    IndexShortcuts();
    GatherTables();

    m_nIdxSetFreq = RegisterToIndex(REG_SET_FREQ);
    m_nIdxOutputFreq = RegisterToIndex(511);
    m_nIdxFaultCode =
        RegisterToIndex(m_pHost->App().m_strUserVersion == QLatin1String("V1.07") ? 1110 : 1116);
    for (int i = 0; i < 14; ++i)
        m_nIdxTerminal[i] = RegisterToIndex(TERMINAL_REGISTERS[i]);
    m_nIdxDriveHealthy = RegisterToIndex(1201);
    m_nIdxUserCode = RegisterToIndex(1006);
    m_nIdxRefSource = RegisterToIndex(REG_REF_SOURCE);
    m_nIdxControlMode = RegisterToIndex(REG_CONTROL_MODE);
    m_nIdxRunning = RegisterToIndex(527);
    m_nIdxMaxFreq = RegisterToIndex(102);
    m_nIdxMotorCurrent = RegisterToIndex(1307);
    m_nIdxControlWord = RegisterToIndex(REG_CONTROL_WORD);
}

void CKorvexView::CopyCatalogueTable(QString* raw, QString* display, QString* workN, QString* workH, int rows,
                                     const ConstTable& catN, const ConstTable& catH)
{
    const bool english = isEnglish(m_pHost->App().m_strLanguage);
    auto copy = [&](QString* work, const ConstTable& cat) {
        if (!cat.exists())
            return;
        const int n = qMin(qMin(rows, cat.rows), WORK_TABLE_ROWS);
        const int columns = qMin(cat.columns, PARAM_COLUMNS);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < columns; ++c)
                ParamCell(work, i, c) = cellText(cat.cell(i, c));
            if (english && columns == PARAM_COLUMNS) {
                ParamCell(work, i, PCOL_NAME) = ParamCell(work, i, PCOL_NAME_EN);
                ParamCell(work, i, PCOL_RANGE) = ParamCell(work, i, PCOL_RANGE_EN);
                ParamCell(work, i, PCOL_DESCRIPTION) = ParamCell(work, i, PCOL_DESCRIPTION_EN);
            }
        }
    };
    copy(workN, catN);
    copy(workH, catH);
    if (!catN.exists())
        return;
    const int n = qMin(qMin(rows, catN.rows), WORK_TABLE_ROWS);
    for (int i = 0; i < n; ++i) {
        display[i] = ParamCell(workN, i, PCOL_DEFAULT);
        const int unitRow = crt::atoi(ParamCell(workN, i, PCOL_INDEX));
        const int scale = (unitRow >= 0 && unitRow < WORK_TABLE_ROWS)
                              ? UnitToScale(ParamCell(workN, unitRow, PCOL_UNIT))
                              : 0;
        raw[i] = crt::format(
            "%d", truncateToInt(scale * RoundTo6(crt::atof(ParamCell(workN, i, PCOL_DEFAULT)))));
    }
}

void CKorvexView::ApplyDriveModel(const DriveModelTables& models)
{
    const int m = m_pHost->App().m_nMachineModel;
    for (int t = 0; t < 13; ++t) {
        const ConstTable& table = models.tables[t];
        // A model index the table does not have leaves the catalogue's row.
        if (!table.exists() || m < 0 || m >= table.rows || table.columns < MPCOL_ROW + PARAM_COLUMNS)
            continue;
        const ModelRow& pos = MODEL_ROWS[t];
        for (QString* work : {g_pWorkTableN[pos.nGroup], g_pWorkTableH[pos.nGroup]}) {
            for (int k = 0; k < PARAM_COLUMNS; ++k) {
                if (k == PCOL_NAME || k == PCOL_INDEX || k == PCOL_SEQ)
                    continue;
                ParamCell(work, pos.nRow, k) = cellText(table.cell(m, MPCOL_ROW + k));
            }
        }
    }
    for (int t = 0; t < 13; ++t) {
        const ConstTable& table = models.tables[t];
        if (!table.exists() || m < 0 || m >= table.rows || table.columns < MPCOL_ROW + PARAM_COLUMNS)
            continue;
        const ModelRow& pos = MODEL_ROWS[t];
        const QString def = ParamCell(g_pWorkTableN[pos.nGroup], pos.nRow, PCOL_DEFAULT);
        g_pDisplayTable[pos.nGroup][pos.nRow] = def;
        g_pRawTable[pos.nGroup][pos.nRow] =
            pos.bTimes10 ? crt::format("%d", truncateToInt(RoundTo6(crt::atof(def)) * 10)) : def;
    }
}

void CKorvexView::BuildPollLists(int rows, const QString* work, RegisterBlock* readList, RegisterBlock* writeList)
{
    for (int i = 0; i < rows && i < WORK_TABLE_ROWS; ++i) {
        const QString& read = ParamCell(work, i, PCOL_READ_BLOCK);
        const QString& write = ParamCell(work, i, PCOL_WRITE_BLOCK);
        if (read.isEmpty() && write.isEmpty())
            continue;
        RegisterBlock block;
        block.nRegister = CodeToRegister(ParamCell(work, i, PCOL_CODE));
        block.nRow = crt::atoi(ParamCell(work, i, PCOL_INDEX));
        block.nSeq = crt::atoi(ParamCell(work, i, PCOL_SEQ));
        if (!read.isEmpty() && m_nReadBlockCount < REGISTER_BLOCK_LIST) {
            block.nCount = crt::atoi(read);
            readList[m_nReadBlockCount++] = block;
        }
        if (!write.isEmpty() && m_nWriteBlockCount < REGISTER_BLOCK_LIST) {
            block.nCount = crt::atoi(write);
            writeList[m_nWriteBlockCount++] = block;
        }
    }
}

void CKorvexView::IndexShortcuts()
{
    for (int k = 0; k < WORK_TABLE_ROWS; ++k) {
        const QString& shortcut = ParamCell(g_strWorkN_P00, k, PCOL_SHORTCUT);
        if (!shortcut.isEmpty())
            m_nShortcutTarget[k] = CodeToRegister(shortcut.mid(7, 6));
    }
}

void CKorvexView::GatherTables()
{
    int offset = 0;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        const int rows = *g_pRowCount[g];
        for (int i = 0; i < rows && offset + i < ALL_TABLE_ROWS; ++i) {
            const int k = offset + i;
            for (int c = 0; c < PARAM_COLUMNS; ++c) {
                ParamCell(g_strAllParamsN, k, c) = ParamCell(g_pWorkTableN[g], i, c);
                ParamCell(g_strAllParamsH, k, c) = ParamCell(g_pWorkTableH[g], i, c);
            }
            g_strAllRaw[k] = g_pRawTable[g][i];
            g_strAllDisplay[k] = g_pDisplayTable[g][i];
        }
        offset += rows;
    }
    SetGatheredRowCount(qMax(GatheredRowCount(), qMin(offset, ALL_TABLE_ROWS)));
}

void CKorvexView::DistributeValues()
{
    int offset = 0;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        const int rows = *g_pRowCount[g];
        for (int i = 0; i < rows && offset + i < ALL_TABLE_ROWS; ++i) {
            g_pRawTable[g][i] = g_strAllRaw[offset + i];
            g_pDisplayTable[g][i] = g_strAllDisplay[offset + i];
        }
        offset += rows;
    }
}

void CKorvexView::UpdateDerivedState()
{
    const QString& running = g_strAllRaw[m_nIdxRunning];
    if (running == QLatin1String("0"))
        m_bDriveRunning = 0;
    else if (running == QLatin1String("1"))
        m_bDriveRunning = 1;

    // Rows whose selector makes them a parameter address (or, for P15.25, a
    // percentage) show the raw value in that form.
    for (const DependentRow& d : DependentRows())
        if (d.Switches(g_pRawTable[d.nGroup][d.nSelectorRow]))
            g_pDisplayTable[d.nGroup][d.nRow] = FormatByScale(d.nScale, g_pRawTable[d.nGroup][d.nRow]);

    const QString& healthy = g_strAllDisplay[m_nIdxDriveHealthy];
    if (healthy == QLatin1String("1")) {
        m_bDriveHealthy = 1;
    } else if (healthy == QLatin1String("0")) {
        m_bDriveHealthy = 0;
        frame().m_strFaultCode = g_strAllDisplay[m_nIdxFaultCode];
    }
}

void CKorvexView::RefreshViews()
{
    DistributeValues();
    UpdateDerivedState();
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (m_pHost->IsListOpen(g))
            m_pHost->FillList(g);
}
