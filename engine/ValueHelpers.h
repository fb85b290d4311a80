#pragma once
// Value helpers every part of both editions uses to turn catalogue texts
// into numbers and back: register numbers, scales, whole-catalogue indexes,
// display texts, the rounding nudge, and the look-up that fills a watched
// parameter slot of the monitor or the control panel with its full scale.
#include <QString>

#include "engine/EngineTypes.h"

class ParameterTables;
class WatchedSlots;
struct FullScaleIndexes;

// "P01.02" -> 102: the last five characters read as a number, times 100.
int CodeToRegister(const QString& code);
// "0.01Hz" -> 100: the reciprocal of the unit's leading step.
int UnitToScale(const QString& unit);
// PCOL_SEQ of the row of the normal-speed whole-catalogue table that carries
// the register (the last such row); 0 when none does.
int RegisterToIndex(const ParameterTables& tables, int nRegister);
// Display text of a raw value at a scale of 1, 10, 100 or 1000; "" otherwise.
QString FormatByScale(int nScale, const QString& raw);
// x moved half a millionth away from zero, so that a following truncation
// does not fall one short through floating-point error.
double RoundTo6(double x);

// Full scale of a monitored value by its scale reference: by the display
// value of the maximum frequency or of the motor's rated current (their
// look-up indexes in the tables), or by the parameter's own value.
QString FullScaleByMaxFreq(const QString& scaleRef, const ParameterTables& tables, int nIdxMaxFreq);
QString FullScaleByCurrent(const QString& scaleRef, const ParameterTables& tables, int nIdxMotorCurrent);
QString FullScaleByVoltage(const QString& scaleRef, const QString& displayValue);

// Fills slot nSlot of a page's watched watched with the parameter of the
// code, taking its row from table (allParamsN or allParamsH of tables): name,
// range, value and running number and, where the watched have a full scale,
// the full scale and the value's percentage of it.
void ResolveWatchSlotInTable(WatchedSlots& watched, int nSlot, const QString& code, const ParameterTables& tables,
                             const QString* table, const FullScaleIndexes& indexes);
// The same with the table of the speed set in use (bHighSpeed 0 or 1; any
// other value changes nothing).
void ResolveWatchSlot(WatchedSlots& watched, int nSlot, const QString& code, const ParameterTables& tables,
                      BOOL bHighSpeed, const FullScaleIndexes& indexes);
