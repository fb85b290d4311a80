#pragma once
// The parameter tables of one edition's group set: for every group the
// working tables of the normal (N) and the high-speed (H) set, the
// alternative working tables where the group has them, the raw and display
// value tables and the row count; and the whole-catalogue tables, in which
// the groups' rows stand one after the other so that row PCOL_SEQ is that
// parameter. The engine owns one; whoever reads or writes the tables is
// handed it.
//
// Tables of rows keep the row x PARAM_COLUMNS layout (ParamCell). The
// working tables hold the rows of the loaded catalogue (storedRows), the
// value tables WORK_TABLE_ROWS entries each, allRaw and allDisplay
// ALL_TABLE_ROWS entries (IDENTIFICATION_SLOT holds the drive's
// identification value), allParamsN and allParamsH the gathered rows
// (allRows). Storage follows what the loaded catalogue needs, so a load
// touches no more memory than its rows take: the groups' working rows stand
// one after the other, and while every group holds just its catalogue rows
// they are the whole-catalogue row tables themselves.
#include <QList>
#include <QString>
#include <vector>

#include "engine/CatalogueModel.h"
#include "engine/GroupSet.h"
#include "platform/PrefaultedAllocator.h"

// A table of texts; a large one is made with its memory ready to be filled.
using TextTable = std::vector<QString, PrefaultedAllocator<QString>>;

class ParameterTables
{
public:
    // The tables of the edition's group set (EditionProfile::groups).
    explicit ParameterTables(GroupSet groupSet);
    ParameterTables(const ParameterTables&) = delete;
    ParameterTables& operator=(const ParameterTables&) = delete;

    const GroupSet& groupSet() const { return m_set; }
    // The group numbers, in PCOL_SEQ order.
    const QList<int>& groups() const { return m_set.groups; }
    bool hasGroup(int group) const { return slot(group) >= 0; }

    // Sizes the tables for a catalogue with rowCounts[i] rows in group
    // groups()[i] (a missing entry counts 0) and empties the working and the
    // whole-catalogue row tables. The value tables keep their texts until
    // they are overwritten.
    void allocate(const QList<int>& rowCounts);
    // Room for at least `rows` rows (up to WORK_TABLE_ROWS) in the working
    // tables of a group, for rows written where the loaded catalogue has
    // none (the drive-model rows of a user version that matched no
    // catalogue). The new rows are empty.
    void reserveRows(int group, int rows);

    // Rows of the group in the loaded catalogue; 0 for a group not in the set.
    int rowCount(int group) const;
    // Rows the group's working tables hold: its row count, or more where
    // rows were reserved. Rows behind them are empty and not stored.
    int storedRows(int group) const;
    // Running number (PCOL_SEQ) of the group's first row.
    int firstSeq(int group) const;

    // The working tables of a group; nullptr for a group not in the set or
    // one that holds no rows.
    QString* workN(int group) { return workRows(m_workN, group); }
    QString* workH(int group) { return workRows(m_workH, group); }
    const QString* workN(int group) const { return const_cast<ParameterTables*>(this)->workN(group); }
    const QString* workH(int group) const { return const_cast<ParameterTables*>(this)->workH(group); }
    // The alternative working tables; nullptr for a group without them.
    QString* workNAlt(int group) { return table(group, &Group::workNAlt); }
    QString* workHAlt(int group) { return table(group, &Group::workHAlt); }
    const QString* workNAlt(int group) const { return table(group, &Group::workNAlt); }
    const QString* workHAlt(int group) const { return table(group, &Group::workHAlt); }
    // The value tables of a group by row, WORK_TABLE_ROWS entries: the raw
    // register value ("%d") and the display text; nullptr for a group not
    // in the set.
    QString* raw(int group) { return table(group, &Group::raw); }
    QString* display(int group) { return table(group, &Group::display); }
    const QString* raw(int group) const { return table(group, &Group::raw); }
    const QString* display(int group) const { return table(group, &Group::display); }

    // The whole-catalogue value tables, by PCOL_SEQ, ALL_TABLE_ROWS entries.
    QString* allRaw() { return m_allRaw.data(); }
    QString* allDisplay() { return m_allDisplay.data(); }
    const QString* allRaw() const { return m_allRaw.data(); }
    const QString* allDisplay() const { return m_allDisplay.data(); }
    // The whole-catalogue row tables of the normal and the high-speed set,
    // allRows() rows by PCOL_SEQ.
    QString* allParamsN() { return m_bSharedRows ? m_workN.data() : m_allParamsN.data(); }
    QString* allParamsH() { return m_bSharedRows ? m_workH.data() : m_allParamsH.data(); }
    const QString* allParamsN() const { return const_cast<ParameterTables*>(this)->allParamsN(); }
    const QString* allParamsH() const { return const_cast<ParameterTables*>(this)->allParamsH(); }
    int allRows() const { return m_nAllRows; }
    // Row seq of allParamsN or allParamsH; an empty row for a row the
    // catalogue does not have.
    const QString* allRow(const QString* allParams, int seq) const;
    const QString& allCell(const QString* allParams, int seq, int column) const
    {
        return allRow(allParams, seq)[column];
    }

private:
    struct Group
    {
        int number = 0;
        int rowCount = 0;
        int stored = 0;
        int firstSeq = 0;
        int firstStored = 0;  // the group's first row in m_workN and m_workH
        bool alternative = false;
        TextTable workNAlt;
        TextTable workHAlt;
        TextTable raw;
        TextTable display;
    };
    // Group numbers run from 0 to 99 ("P00" to "P99").
    static constexpr int GROUP_NUMBER_LIMIT = 100;

    int slot(int group) const
    {
        return group >= 0 && group < GROUP_NUMBER_LIMIT ? m_slotOf[group] : -1;
    }
    QString* table(int group, TextTable Group::*member);
    const QString* table(int group, TextTable Group::*member) const;
    QString* workRows(TextTable& rows, int group);

    GroupSet m_set;
    int m_slotOf[GROUP_NUMBER_LIMIT];
    std::vector<Group> m_groups;
    // Every group's working rows, one group after the other.
    TextTable m_workN;
    TextTable m_workH;
    // The whole-catalogue row tables are the working rows while no group
    // holds rows beyond its catalogue rows; else they are these copies.
    bool m_bSharedRows = true;
    TextTable m_allRaw;
    TextTable m_allDisplay;
    TextTable m_allParamsN;
    TextTable m_allParamsH;
    int m_nAllRows = 0;
    QString m_emptyRow[PARAM_COLUMNS];
};
