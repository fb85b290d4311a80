/*
 * Keeps the parameter text tables of one group set and maps each group number to a slot through
 * m_slotOf. The constructor fixes the slots and each group's value tables. allocate() lays the
 * groups' working rows end to end in m_workN and m_workH for a loaded catalogue, and reserveRows()
 * can later widen one group by moving the others behind it. While the rows fit into ALL_TABLE_ROWS
 * and none was reserved, the whole-catalogue row tables are those same working tables; otherwise
 * they are separate copies. The accessors hand out raw pointers into these tables.
 */
#include "engine/ParameterTables.h"

#include <algorithm>

ParameterTables::ParameterTables(GroupSet groupSet)
    : m_set(std::move(groupSet))
    , m_allRaw(ALL_TABLE_ROWS)
    , m_allDisplay(ALL_TABLE_ROWS)
{
    // -1 marks a group number with no slot, so slot() fails for it and the lookups answer 0 or
    // nullptr.
    std::fill(std::begin(m_slotOf), std::end(m_slotOf), -1);
    m_groups.reserve(m_set.groups.size());
    for (int number : std::as_const(m_set.groups)) {
        if (number < 0 || number >= GROUP_NUMBER_LIMIT || m_slotOf[number] >= 0)
            continue;  // a group number no code can carry, or twice
        // The slot is the position in m_groups, and allocate() reads rowCounts by that position:
        // with groups {3, 5}, group 3 takes rowCounts[0] and group 5 takes rowCounts[1].
        m_slotOf[number] = static_cast<int>(m_groups.size());
        Group g;
        g.number = number;
        g.alternative = m_set.HasAlternative(number);
        // The value tables are sized only here and allocate() does not clear them, so their texts
        // outlast a new catalogue.
        g.raw.resize(WORK_TABLE_ROWS);
        g.display.resize(WORK_TABLE_ROWS);
        m_groups.push_back(std::move(g));
    }
}

void ParameterTables::allocate(const QList<int>& rowCounts)
{
    int seq = 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        // With counts {3, 5}, within WORK_TABLE_ROWS, the first group gets firstSeq 0 and the
        // second firstSeq 3, and seq ends at 8.
        const int rows = i < static_cast<size_t>(rowCounts.size()) ? qBound(0, rowCounts[i], WORK_TABLE_ROWS) : 0;
        g.rowCount = rows;
        g.stored = rows;
        g.firstSeq = seq;
        g.firstStored = seq;
        if (g.alternative) {
            g.workNAlt.assign(static_cast<size_t>(rows) * PARAM_COLUMNS, QString());
            g.workHAlt.assign(static_cast<size_t>(rows) * PARAM_COLUMNS, QString());
        }
        seq += rows;
    }
    m_nAllRows = qMin(seq, ALL_TABLE_ROWS);
    m_workN.assign(static_cast<size_t>(seq) * PARAM_COLUMNS, QString());
    m_workH.assign(static_cast<size_t>(seq) * PARAM_COLUMNS, QString());
    // Sharing holds exactly when the catalogue fits into ALL_TABLE_ROWS; otherwise the separate
    // tables take only the first m_nAllRows rows, left empty here.
    m_bSharedRows = seq == m_nAllRows;
    m_allParamsN.clear();
    m_allParamsH.clear();
    if (!m_bSharedRows) {
        m_allParamsN.resize(static_cast<size_t>(m_nAllRows) * PARAM_COLUMNS);
        m_allParamsH.resize(static_cast<size_t>(m_nAllRows) * PARAM_COLUMNS);
    }
}

void ParameterTables::reserveRows(int group, int rows)
{
    const int s = slot(group);
    if (s < 0)
        return;
    rows = qMin(rows, WORK_TABLE_ROWS);
    if (rows <= m_groups[static_cast<size_t>(s)].stored)
        return;
    // The whole-catalogue rows get their own tables first: the working rows
    // no longer stand as they do.
    if (m_bSharedRows) {
        const auto end = static_cast<std::ptrdiff_t>(m_nAllRows) * PARAM_COLUMNS;
        m_allParamsN.assign(m_workN.begin(), m_workN.begin() + end);
        m_allParamsH.assign(m_workH.begin(), m_workH.begin() + end);
        m_bSharedRows = false;
    }
    TextTable workN;
    TextTable workH;
    int first = 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        // Each group's stored rows move to their new place in order; only the reserved group
        // grows, and its new rows come in empty from resize(). firstSeq is left as it is, so
        // running numbers still follow the catalogue: with stored 3 and 5, reserving 6 in the
        // first group keeps it at rows 0..5 and moves the second from 3 to 6.
        const int stored = i == static_cast<size_t>(s) ? rows : g.stored;
        const auto from = m_workN.begin() + static_cast<std::ptrdiff_t>(g.firstStored) * PARAM_COLUMNS;
        const auto count = static_cast<std::ptrdiff_t>(g.stored) * PARAM_COLUMNS;
        workN.insert(workN.end(), std::make_move_iterator(from), std::make_move_iterator(from + count));
        workN.resize(static_cast<size_t>(first + stored) * PARAM_COLUMNS);
        const auto fromH = m_workH.begin() + static_cast<std::ptrdiff_t>(g.firstStored) * PARAM_COLUMNS;
        workH.insert(workH.end(), std::make_move_iterator(fromH), std::make_move_iterator(fromH + count));
        workH.resize(static_cast<size_t>(first + stored) * PARAM_COLUMNS);
        if (g.alternative && stored > g.stored) {
            g.workNAlt.resize(static_cast<size_t>(stored) * PARAM_COLUMNS);
            g.workHAlt.resize(static_cast<size_t>(stored) * PARAM_COLUMNS);
        }
        g.firstStored = first;
        g.stored = stored;
        first += stored;
    }
    // Pointers from workN() or workH() taken before this call point into the replaced tables.
    m_workN = std::move(workN);
    m_workH = std::move(workH);
}

int ParameterTables::rowCount(int group) const
{
    const int s = slot(group);
    return s < 0 ? 0 : m_groups[static_cast<size_t>(s)].rowCount;
}

int ParameterTables::storedRows(int group) const
{
    const int s = slot(group);
    return s < 0 ? 0 : m_groups[static_cast<size_t>(s)].stored;
}

int ParameterTables::firstSeq(int group) const
{
    const int s = slot(group);
    return s < 0 ? 0 : m_groups[static_cast<size_t>(s)].firstSeq;
}

QString* ParameterTables::workRows(TextTable& rows, int group)
{
    const int s = slot(group);
    if (s < 0)
        return nullptr;
    const Group& g = m_groups[static_cast<size_t>(s)];
    return g.stored > 0 ? rows.data() + static_cast<size_t>(g.firstStored) * PARAM_COLUMNS : nullptr;
}

QString* ParameterTables::table(int group, TextTable Group::*member)
{
    const int s = slot(group);
    if (s < 0)
        return nullptr;
    Group& g = m_groups[static_cast<size_t>(s)];
    // Groups without alternatives keep empty alternative tables; refusing them here makes their
    // accessors return nullptr.
    if ((member == &Group::workNAlt || member == &Group::workHAlt) && !g.alternative)
        return nullptr;
    return (g.*member).data();
}

const QString* ParameterTables::table(int group, TextTable Group::*member) const
{
    return const_cast<ParameterTables*>(this)->table(group, member);
}

const QString* ParameterTables::allRow(const QString* allParams, int seq) const
{
    // Only the current allParamsN() or allParamsH() is accepted; any other pointer, or a seq
    // outside 0..allRows()-1, yields m_emptyRow, whose PARAM_COLUMNS empty texts let allCell()
    // read any column.
    if (seq < 0 || seq >= m_nAllRows || (allParams != allParamsN() && allParams != allParamsH()))
        return m_emptyRow;
    return allParams + static_cast<size_t>(seq) * PARAM_COLUMNS;
}
