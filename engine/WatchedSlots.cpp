/*
 * Keeps parallel per-slot lists indexed by slot number, all sized once at construction. Watch
 * stores a code and resolves it through ResolveWatchSlot, ResolveAll resolves every stored code
 * again, and Refresh only re-reads values by each slot's stored running number. SetValue depends
 * on the slot's full scale already being set, since it derives the percentage from it.
 */
#include "engine/WatchedSlots.h"

#include <cmath>

#include "engine/ValueHelpers.h"
#include "engine/ParameterTables.h"
#include "platform/Crt.h"

// Percentages start at 0, and whether slots carry a full scale is fixed for the object's life.
WatchedSlots::WatchedSlots(int nSlots, FullScale fullScale)
    : m_strCode(nSlots)
    , m_strName(nSlots)
    , m_strRange(nSlots)
    , m_strValue(nSlots)
    , m_strFullScale(nSlots)
    , m_strSeq(nSlots)
    , m_dPercent(nSlots, 0.0)
    , m_bFullScale(fullScale == WITH_FULL_SCALE)
{
}

void WatchedSlots::Watch(int nSlot, const QString& code, const ParameterTables& tables, BOOL bHighSpeed,
                         const FullScaleIndexes& indexes)
{
    if (nSlot < 0 || nSlot >= Count())
        return;
    m_strCode[nSlot] = code;
    ResolveWatchSlot(*this, nSlot, code, tables, bHighSpeed, indexes);
}

void WatchedSlots::ResolveAll(const ParameterTables& tables, BOOL bHighSpeed, const FullScaleIndexes& indexes)
{
    for (int i = 0; i < Count(); ++i)
        ResolveWatchSlot(*this, i, m_strCode[i], tables, bHighSpeed, indexes);
}

void WatchedSlots::Refresh(const ParameterTables& tables)
{
    for (int i = 0; i < Count(); ++i) {
        const int seq = crt::atoi(m_strSeq[i]);
        // A slot whose running number lies outside the table keeps its old value.
        if (seq < 0 || seq >= ALL_TABLE_ROWS)
            continue;
        SetValue(i, tables.allDisplay()[seq]);
    }
}

void WatchedSlots::SetValue(int nSlot, const QString& value)
{
    if (nSlot < 0 || nSlot >= Count())
        return;
    m_strValue[nSlot] = value;
    if (!m_bFullScale)
        return;
    // A full scale of 0 (not known yet, or no rule for the parameter) has
    // no percentage: the slot shows 0 %.
    const double full = crt::atof(m_strFullScale[nSlot]);
    const double percent = crt::atof(value) / full * 100;
    // A zero full scale or a non-finite quotient gives 0. A value of "25" against a full scale of
    // "50" gives 50.
    m_dPercent[nSlot] = full != 0 && std::isfinite(percent) ? percent : 0.0;
}
