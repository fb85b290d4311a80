/*
 * Turns catalogue texts into numbers and fills watched slots from the parameter tables.
 * CodeToRegister and UnitToScale parse codes and units. RegisterToIndex maps a register to a
 * running number by scanning the normal-speed table, and the FullScaleBy rules turn a row's scale
 * reference into a full-scale text. ResolveWatchSlotInTable ties these together: it finds the row
 * for a code, copies its name, range and running number into the slot, picks a full-scale rule,
 * and only then passes the display value to WatchedSlots::SetValue, which derives the percentage
 * from that full scale.
 */
#include "engine/ValueHelpers.h"

#include <cmath>
#include <cstring>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "engine/WatchedSlots.h"
#include "engine/ParameterTables.h"

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Truncation toward zero that never leaves the int range (an infinite or
// huge value gives 0 rather than undefined behaviour).
int truncateToInt(double x)
{
    // 2147483648.0 is 2^31, so anything from 2^31 up, or at or below -2^31-1, is rejected;
    // -2147483648.9 still truncates to the lowest int.
    if (!std::isfinite(x) || x >= 2147483648.0 || x <= -2147483649.0)
        return 0;
    return static_cast<int>(x);
}

// The display value at a look-up index (empty outside the table).
QString displayAt(const ParameterTables& tables, int index)
{
    return index >= 0 && index < ALL_TABLE_ROWS ? tables.allDisplay()[index] : QString();
}

int scaleRefKey(const QString& scaleRef)
{
    // scaleRef "1.1" gives key 11; the RoundTo6 nudge keeps a product landing a hair below a whole
    // number from truncating one short.
    return truncateToInt(RoundTo6(crt::atof(scaleRef) * 10));
}

} // namespace

int CodeToRegister(const QString& code)
{
    // Only the last five characters count, so a prefix drops out: "P01.02" becomes "01.02".
    const QString tail = code.size() > 5 ? code.right(5) : code;
    if (tail.isEmpty())
        return 0;
    // The form every catalogue code has ("01.02"): no conversion needed.
    if (tail.size() == 5 && isDigit(tail[0]) && isDigit(tail[1]) && tail[2] == QLatin1Char('.') &&
        isDigit(tail[3]) && isDigit(tail[4])) {
        // "01.02" gives 0*1000 + 1*100 + 0*10 + 2 = 102.
        return (tail[0].unicode() - '0') * 1000 + (tail[1].unicode() - '0') * 100 +
               (tail[3].unicode() - '0') * 10 + (tail[4].unicode() - '0');
    }
    // Other forms go through atof times 100, rounded by "%.0f" rather than truncated: "1.5" gives
    // 150. Text with no leading number gives 0.
    return crt::atoi(crt::format("%.0f", crt::atof(tail) * 100));
}

int UnitToScale(const QString& unit)
{
    // Only the first 10 UTF-8 bytes are read; the rest of text stays zero.
    char text[10] = {};
    const QByteArray bytes = unit.toUtf8();
    std::memcpy(text, bytes.constData(), static_cast<size_t>(qMin<qsizetype>(bytes.size(), 10)));
    char digits[10] = {};
    int count = 0;
    // Each digit keeps its own position in digits; non-digit positions stay zero.
    for (int i = 0; i < 10; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits[i] = text[i];
            ++count;
        }
    }
    char step[12] = {};
    // The first count+1 positions are rebuilt, with each gap becoming '.'. "0.01Hz" has digits at
    // 0, 2 and 3 (count 3), which gives "0.01" and a scale of 1/0.01 = 100. "1A" gives "1." and a
    // scale of 1.
    for (int i = 0; i <= count && i < 10; ++i)
        step[i] = digits[i] ? digits[i] : '.';
    const double value = crt::atof(step);
    // A unit with no digits gives ".", which reads as 0; 1/0 is infinite and truncateToInt turns
    // it into 0.
    return truncateToInt(RoundTo6(1.0 / value));
}

int RegisterToIndex(const ParameterTables& tables, int nRegister)
{
    // Rows behind those the loader gathered are empty and carry no register.
    const QString* all = tables.allParamsN();
    int result = 0;
    // Every row is checked, and a later match overwrites an earlier one.
    for (int r = 0; r < tables.allRows(); ++r) {
        if (CodeToRegister(ParamCell(all, r, PCOL_CODE)) == nRegister)
            result = crt::atoi(ParamCell(all, r, PCOL_SEQ));
    }
    return result;
}

QString FormatByScale(int nScale, const QString& raw)
{
    switch (nScale) {
    case 1:
        return raw;
    case 10:
        return crt::format("%.1f", crt::atof(raw) / 10);
    // "1234" at scale 100 gives "12.34".
    case 100:
        return crt::format("%.2f", crt::atof(raw) / 100);
    case 1000:
        return crt::format("%.3f", crt::atof(raw) / 1000);
    default:
        return QString();
    }
}

double RoundTo6(double x)
{
    const long long p = 1000000;
    // 99.9999999 becomes 100.0000004, so a following truncation gives 100 rather than 99.
    if (x >= 0)
        return (x * p + 0.5) / p;
    return (x * p - 0.5) / p;
}

QString FullScaleByMaxFreq(const QString& scaleRef, const ParameterTables& tables, int nIdxMaxFreq)
{
    const int k = scaleRefKey(scaleRef);
    double value = 0;
    // Keys 10 and 11 take the maximum frequency's display value; any other key gives "0.000000".
    if (k == 10 || k == 11)
        value = crt::atof(displayAt(tables, nIdxMaxFreq));
    return crt::format("%f", value);
}

QString FullScaleByCurrent(const QString& scaleRef, const ParameterTables& tables, int nIdxMotorCurrent)
{
    const int k = scaleRefKey(scaleRef);
    double value = 0;
    const double current = crt::atof(displayAt(tables, nIdxMotorCurrent));
    // Key 32 with a current of "2.5" gives "15.000000". Other keys give 0 whatever the current.
    if (k == 31)
        value = 3 * current;
    else if (k == 32)
        value = 6 * current;
    return crt::format("%f", value);
}

QString FullScaleByVoltage(const QString& scaleRef, const QString& displayValue)
{
    const int k = scaleRefKey(scaleRef);
    // atoi reads only the leading integer, so "400.5" gives 400.
    const int v = crt::atoi(displayValue);
    int value = 0;
    // Each band picks the level above the value. Key 20 with 400 gives 480, and key 21 with 380
    // gives 40. A value outside every band, negatives included, gives "0".
    if (k == 20) {
        if (v >= 0 && v <= 240)
            value = 240;
        else if (v > 240 && v <= 480)
            value = 480;
        else if (v > 480 && v <= 690)
            value = 690;
    } else if (k == 21) {
        if (v > 350 && v <= 390)
            value = 40;
        else if (v > 650 && v <= 780)
            value = 130;
        else if (v > 1000 && v <= 1125)
            value = 125;
    } else if (k == 22) {
        if (v >= 0 && v <= 415)
            value = 415;
        else if (v > 415 && v <= 830)
            value = 830;
        else if (v > 830 && v <= 1150)
            value = 1150;
    }
    return crt::format("%d", value);
}

void ResolveWatchSlotInTable(WatchedSlots& watched, int nSlot, const QString& code, const ParameterTables& tables,
                             const QString* table, const FullScaleIndexes& indexes)
{
    if (nSlot < 0 || nSlot >= watched.Count())
        return;
    // An unknown code makes RegisterToIndex return 0, so row 0 is used.
    const int seq = RegisterToIndex(tables, CodeToRegister(code));
    const QString* row = tables.allRow(table, seq);
    const QString& value = tables.allDisplay()[seq];
    watched.m_strName[nSlot] = row[PCOL_NAME];
    watched.m_strRange[nSlot] = row[PCOL_RANGE];
    watched.m_strSeq[nSlot] = row[PCOL_SEQ];
    // The full scale must be set before SetValue, which reads it for the percentage. Scale
    // references are compared as exact text, and one matching none of the listed texts takes the
    // row's max minus min.
    if (watched.ComputesFullScale()) {
        const QString& ref = row[PCOL_SCALE_REF];
        if (ref == QLatin1String(SCALE_REF_FREQ) || ref == QLatin1String(SCALE_REF_FREQ_POS))
            watched.m_strFullScale[nSlot] = FullScaleByMaxFreq(ref, tables, indexes.nIdxMaxFreq);
        else if (ref == QLatin1String(SCALE_REF_VOLTAGE) || ref == QLatin1String(SCALE_REF_BRAKE_VOLTAGE) ||
                 ref == QLatin1String(SCALE_REF_BUS_VOLTAGE))
            watched.m_strFullScale[nSlot] = FullScaleByVoltage(ref, value);
        else if (ref == QLatin1String(SCALE_REF_CURRENT) || ref == QLatin1String(SCALE_REF_CURRENT_3X) ||
                 ref == QLatin1String(SCALE_REF_CURRENT_6X))
            watched.m_strFullScale[nSlot] = FullScaleByCurrent(ref, tables, indexes.nIdxMotorCurrent);
        else
            watched.m_strFullScale[nSlot] = crt::format("%f", crt::atof(row[PCOL_MAX]) - crt::atof(row[PCOL_MIN]));
    }
    watched.SetValue(nSlot, value);
}

void ResolveWatchSlot(WatchedSlots& watched, int nSlot, const QString& code, const ParameterTables& tables,
                      BOOL bHighSpeed, const FullScaleIndexes& indexes)
{
    if (bHighSpeed == 0)
        ResolveWatchSlotInTable(watched, nSlot, code, tables, tables.allParamsN(), indexes);
    else if (bHighSpeed == 1)
        ResolveWatchSlotInTable(watched, nSlot, code, tables, tables.allParamsH(), indexes);
}
