#include "engine/ParameterTables.h"

#include <algorithm>

ParameterTables::ParameterTables(GroupSet groupSet)
    : m_set(std::move(groupSet))
    , m_allRaw(ALL_TABLE_ROWS)
    , m_allDisplay(ALL_TABLE_ROWS)
{
    std::fill(std::begin(m_slotOf), std::end(m_slotOf), -1);
    m_groups.reserve(m_set.groups.size());
    for (int number : std::as_const(m_set.groups)) {
        if (number < 0 || number >= GROUP_NUMBER_LIMIT || m_slotOf[number] >= 0)
            continue;  // a group number no code can carry, or twice
        m_slotOf[number] = static_cast<int>(m_groups.size());
        Group g;
        g.number = number;
        g.alternative = m_set.HasAlternative(number);
        g.raw.resize(WORK_TABLE_ROWS);
        g.display.resize(WORK_TABLE_ROWS);
        m_groups.push_back(std::move(g));
    }
}

void ParameterTables::sizeWorkTables(Group& g, int rows)
{
    const size_t texts = static_cast<size_t>(rows) * PARAM_COLUMNS;
    g.stored = rows;
    g.workN.assign(texts, QString());
    g.workH.assign(texts, QString());
    if (g.alternative) {
        g.workNAlt.assign(texts, QString());
        g.workHAlt.assign(texts, QString());
    }
}

void ParameterTables::allocate(const QList<int>& rowCounts)
{
    int seq = 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        const int rows = i < static_cast<size_t>(rowCounts.size()) ? qBound(0, rowCounts[i], WORK_TABLE_ROWS) : 0;
        g.rowCount = rows;
        g.firstSeq = seq;
        sizeWorkTables(g, rows);
        seq += rows;
    }
    m_nAllRows = qMin(seq, ALL_TABLE_ROWS);
    const size_t texts = static_cast<size_t>(m_nAllRows) * PARAM_COLUMNS;
    m_allParamsN.assign(texts, QString());
    m_allParamsH.assign(texts, QString());
}

void ParameterTables::reserveRows(int group, int rows)
{
    const int s = slot(group);
    if (s < 0)
        return;
    Group& g = m_groups[static_cast<size_t>(s)];
    rows = qMin(rows, WORK_TABLE_ROWS);
    if (rows <= g.stored)
        return;
    const size_t texts = static_cast<size_t>(rows) * PARAM_COLUMNS;
    g.stored = rows;
    g.workN.resize(texts);
    g.workH.resize(texts);
    if (g.alternative) {
        g.workNAlt.resize(texts);
        g.workHAlt.resize(texts);
    }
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

QString* ParameterTables::table(int group, std::vector<QString> Group::*member)
{
    const int s = slot(group);
    if (s < 0)
        return nullptr;
    Group& g = m_groups[static_cast<size_t>(s)];
    if ((member == &Group::workNAlt || member == &Group::workHAlt) && !g.alternative)
        return nullptr;
    return (g.*member).data();
}

const QString* ParameterTables::table(int group, std::vector<QString> Group::*member) const
{
    return const_cast<ParameterTables*>(this)->table(group, member);
}

const QString* ParameterTables::allRow(const QString* allParams, int seq) const
{
    if (seq < 0 || seq >= m_nAllRows || (allParams != m_allParamsN.data() && allParams != m_allParamsH.data()))
        return m_emptyRow;
    return allParams + static_cast<size_t>(seq) * PARAM_COLUMNS;
}
