#pragma once
// The watched-parameter slots of a page: the waveform monitor's four curve
// channels and the control panel's twenty watched rows. Each slot watches
// the parameter of a code; resolving it from the tables gives the
// parameter's name, range, value and running number and, where the page
// plots the value, its full scale and the value as a percentage of it.
#include <QList>
#include <QString>

#include "engine/EngineTypes.h"

class ParameterTables;

constexpr int MONITOR_SLOTS = 4;
constexpr int CONTROL_SLOTS = 20;

// The look-up indexes the full-scale rules read (the engine's
// m_nIdxMaxFreq and m_nIdxMotorCurrent).
struct FullScaleIndexes
{
    int nIdxMaxFreq = 0;
    int nIdxMotorCurrent = 0;
};

class WatchedSlots
{
public:
    enum FullScale { WITHOUT_FULL_SCALE, WITH_FULL_SCALE };

    WatchedSlots(int nSlots, FullScale fullScale);

    int Count() const { return static_cast<int>(m_strCode.size()); }
    bool ComputesFullScale() const { return m_bFullScale; }

    // Slot nSlot watches the parameter of the code, resolved from the
    // whole-catalogue table of the speed set in use.
    void Watch(int nSlot, const QString& code, const ParameterTables& tables, BOOL bHighSpeed,
               const FullScaleIndexes& indexes);
    // Every slot resolved again for its code (full scales that follow other
    // parameters stay current).
    void ResolveAll(const ParameterTables& tables, BOOL bHighSpeed, const FullScaleIndexes& indexes);
    // The slots' values (and percentages) from the value tables, by running
    // number.
    void Refresh(const ParameterTables& tables);
    // A slot's value, and with a full scale its percentage of it.
    void SetValue(int nSlot, const QString& value);

    // By slot: the code watched, and what resolving it gave.
    QList<QString> m_strCode;
    QList<QString> m_strName;
    QList<QString> m_strRange;
    QList<QString> m_strValue;
    QList<QString> m_strFullScale;  // with a full scale only
    QList<QString> m_strSeq;
    QList<double> m_dPercent;       // with a full scale only

private:
    bool m_bFullScale;
};
