// The catalogue side of the engine: loading a user version into the working
// tables, and spreading the values to the per-group tables while running.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/Crt.h"
#include "engine/DependentRow.h"
#include "engine/EngineMessages.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"

namespace {

// A catalogue cell as text: the table's own UTF-16 text where it has one
// (shared with the table, nothing converted or copied), else its UTF-8
// text converted.
QString cellText(const ConstTable& table, int row, int column)
{
    if (table.hasTexts()) {
        const char16_t* text = table.text(row, column);
        const size_t length = std::char_traits<char16_t>::length(text);
        return length ? QString::fromRawData(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(length))
                      : QString();
    }
    const char* text = table.cell(row, column);
    return text && *text ? QString::fromUtf8(text) : QString();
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
    LoadCatalogueFrom(m_profile.FindVersion(m_pHost->App().m_strUserVersion), m_profile.models);
}

void CKorvexView::LoadCatalogueFrom(const UserVersion* version, const DriveModelTables& models)
{
    ParameterTables& t = m_tables;
    m_nReadBlockCount = 0;
    m_nWriteBlockCount = 0;
    QList<int> rowCounts;
    for (int g : t.groups()) {
        const GroupCatalogue* c = version ? version->Group(g) : nullptr;
        rowCounts.append(c ? c->nRows : 0);
    }
    t.allocate(rowCounts);
    if (version) {
        // The alternative tables first, so that the group tables' initial
        // values are those of the normal rows.
        for (int g : t.groups()) {
            const GroupCatalogue* c = version->Group(g);
            if (c && t.workNAlt(g) && c->normalAlt.exists())
                CopyCatalogueTable(t.raw(g), t.display(g), t.workNAlt(g), t.workHAlt(g), t.rowCount(g),
                                   c->normalAlt, c->highAlt);
        }
        for (int g : t.groups())
            if (const GroupCatalogue* c = version->Group(g))
                CopyCatalogueTable(t.raw(g), t.display(g), t.workN(g), t.workH(g), t.rowCount(g), c->normal,
                                   c->high);
    }
    ApplyDriveModel(models);
    for (int g : t.groups())
        BuildPollLists(t.rowCount(g), t.workN(g), m_readBlocks, m_writeBlocks);
    IndexShortcuts();
    GatherTables();

    // The look-up indexes; a register the edition or the loaded version
    // does not have gives 0.
    const RegisterMap& r = m_profile.registers;
    auto indexOf = [&t](int nRegister) { return nRegister > 0 ? RegisterToIndex(t, nRegister) : 0; };
    m_nIdxSetFreq = indexOf(r.nSetFreqShown);
    m_nIdxOutputFreq = indexOf(r.nOutputFreq);
    m_nIdxFaultCode = indexOf(version ? version->nFaultCodeRegister : r.nFaultCode);
    constexpr int terminals = static_cast<int>(std::extent_v<decltype(m_nIdxTerminal)>);
    for (int i = 0; i < terminals; ++i)
        m_nIdxTerminal[i] = i < r.terminals.size() ? indexOf(r.terminals[i]) : 0;
    m_nIdxDriveHealthy = indexOf(r.nDriveHealthy);
    m_nIdxUserCode = indexOf(r.nUserCode);
    m_nIdxRefSource = indexOf(r.nRefSource);
    m_nIdxControlMode = indexOf(r.nControlMode);
    m_nIdxRunning = indexOf(r.nRunning);
    m_nIdxMaxFreq = indexOf(r.nMaxFreq);
    m_nIdxMotorCurrent = indexOf(r.nMotorCurrent);
    m_nIdxControlWord = indexOf(r.nControlWord);
}

void CKorvexView::CopyCatalogueTable(QString* raw, QString* display, QString* workN, QString* workH, int rows,
                                     const ConstTable& catN, const ConstTable& catH)
{
    const bool english = isEnglish(m_profile.Language(m_pHost->App().m_strLanguage));
    auto copy = [&](QString* work, const ConstTable& cat) {
        if (!cat.exists())
            return;
        const int n = qMin(qMin(rows, cat.rows), WORK_TABLE_ROWS);
        const int columns = qMin(cat.columns, PARAM_COLUMNS);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < columns; ++c)
                ParamCell(work, i, c) = cellText(cat, i, c);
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
    if (!models.rows.isEmpty() && !models.HasModel(m)) {
        // A model index outside the edition's model list (a hand-edited
        // choose.ini) is refused: the model-dependent rows keep the
        // catalogue's own texts and values, and the user is told.
        const QString language = m_profile.Language(m_pHost->App().m_strLanguage);
        ShowMessageBox(EngineMessage(MSG_MODEL_NOT_IN_LIST, language)
                           .arg(m)
                           .arg(models.ModelCount() - 1),
                       m_pHost->Texts().m_strCapWarning, MB_OK | MB_ICONWARNING);
        return;
    }
    // A model table too short for the index leaves the catalogue's row.
    auto applies = [&](const DriveModelRow& row) {
        return row.table.exists() && m >= 0 && m < row.table.rows && row.table.columns >= MPCOL_ROW + PARAM_COLUMNS &&
               m_tables.hasGroup(row.nGroup);
    };
    for (const DriveModelRow& row : models.rows) {
        if (!applies(row))
            continue;
        // A user version that matched no catalogue still gets the model rows.
        m_tables.reserveRows(row.nGroup, row.nRow + 1);
        for (QString* work : {m_tables.workN(row.nGroup), m_tables.workH(row.nGroup)}) {
            for (int k = 0; k < PARAM_COLUMNS; ++k) {
                if (k == PCOL_NAME || k == PCOL_INDEX || k == PCOL_SEQ)
                    continue;
                ParamCell(work, row.nRow, k) = cellText(row.table, m, MPCOL_ROW + k);
            }
        }
    }
    for (const DriveModelRow& row : models.rows) {
        if (!applies(row))
            continue;
        const QString def = ParamCell(m_tables.workN(row.nGroup), row.nRow, PCOL_DEFAULT);
        m_tables.display(row.nGroup)[row.nRow] = def;
        m_tables.raw(row.nGroup)[row.nRow] = row.raw == ModelRawValue::DEFAULT_TIMES_10
                                                 ? crt::format("%d", truncateToInt(RoundTo6(crt::atof(def)) * 10))
                                                 : def;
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
        if (!write.isEmpty()) {
            block.nCount = crt::atoi(write);
            AppendWriteBlock(block, writeList);
        }
    }
}

void CKorvexView::AppendWriteBlock(const RegisterBlock& block, RegisterBlock* writeList)
{
    // A download never gives a command: the block is split around the
    // edition's command rows, which are not written. The registers of a
    // block are consecutive, and so are its running numbers.
    int first = 0;
    for (int i = 0; i <= block.nCount; ++i) {
        if (i < block.nCount && !m_profile.IsCommandRegister(block.nRegister + i))
            continue;
        if (i > first && m_nWriteBlockCount < REGISTER_BLOCK_LIST)
            writeList[m_nWriteBlockCount++] =
                RegisterBlock{block.nRegister + first, block.nRow + first, i - first, block.nSeq + first};
        first = i + 1;
    }
}

void CKorvexView::IndexShortcuts()
{
    // Rows behind those the table holds are empty: they name no shortcut.
    const QString* p00 = m_tables.workN(0);
    for (int k = 0; k < m_tables.storedRows(0); ++k) {
        const QString& shortcut = ParamCell(p00, k, PCOL_SHORTCUT);
        if (!shortcut.isEmpty())
            m_nShortcutTarget[k] = CodeToRegister(shortcut.mid(7, 6));
    }
}

void CKorvexView::GatherTables()
{
    ParameterTables& t = m_tables;
    QString* allN = t.allParamsN();
    QString* allH = t.allParamsH();
    for (int g : t.groups()) {
        const QString* raw = t.raw(g);
        const QString* display = t.display(g);
        const int offset = t.firstSeq(g);
        const int rows = qMin(t.rowCount(g), t.allRows() - offset);
        // While the working rows are the whole-catalogue rows there is
        // nothing to copy.
        if (rows > 0 && t.workN(g) != allN + offset * PARAM_COLUMNS) {
            std::copy_n(t.workN(g), rows * PARAM_COLUMNS, allN + offset * PARAM_COLUMNS);
            std::copy_n(t.workH(g), rows * PARAM_COLUMNS, allH + offset * PARAM_COLUMNS);
        }
        for (int i = 0; i < rows; ++i) {
            t.allRaw()[offset + i] = raw[i];
            t.allDisplay()[offset + i] = display[i];
        }
    }
}

void CKorvexView::DistributeValues()
{
    ParameterTables& t = m_tables;
    for (int g : t.groups()) {
        QString* raw = t.raw(g);
        QString* display = t.display(g);
        const int offset = t.firstSeq(g);
        for (int i = 0; i < t.rowCount(g) && offset + i < t.allRows(); ++i) {
            raw[i] = t.allRaw()[offset + i];
            display[i] = t.allDisplay()[offset + i];
        }
    }
}

void CKorvexView::UpdateDerivedState()
{
    ParameterTables& t = m_tables;
    const QString& running = t.allRaw()[m_nIdxRunning];
    if (running == QLatin1String("0"))
        m_bDriveRunning = 0;
    else if (running == QLatin1String("1"))
        m_bDriveRunning = 1;

    // Rows whose selector makes them a parameter address (or, for P15.25, a
    // percentage) show the raw value in that form.
    for (const DependentRow& d : t.groupSet().dependentRows) {
        const QString* raw = t.raw(d.nGroup);
        if (raw && d.Switches(raw[d.nSelectorRow]))
            t.display(d.nGroup)[d.nRow] = FormatByScale(d.nScale, raw[d.nRow]);
    }

    const QString& healthy = t.allDisplay()[m_nIdxDriveHealthy];
    if (healthy == QLatin1String("1")) {
        m_bDriveHealthy = 1;
    } else if (healthy == QLatin1String("0")) {
        m_bDriveHealthy = 0;
        frame().m_strFaultCode = t.allDisplay()[m_nIdxFaultCode];
    }
}

void CKorvexView::RefreshViews()
{
    DistributeValues();
    UpdateDerivedState();
    for (int g : m_tables.groups())
        if (m_pHost->IsListOpen(g))
            m_pHost->FillList(g);
}
