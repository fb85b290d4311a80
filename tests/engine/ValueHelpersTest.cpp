// The value helpers: register numbers, scales, display texts, rounding,
// whole-catalogue look-up, full scales and the watched-parameter slots.
#include <gtest/gtest.h>

#include "engine/CatalogueModel.h"
#include "tests/engine/FakeHost.h"
#include "engine/ValueHelpers.h"
#include "tests/support/EngineProbe.h"

namespace {

// Each case pairs a code with the register it should map to: P01.02 gives 102 (group 01 times 100,
// plus 02). An empty code and a one-digit group such as P5.03 give 0. A code without the P is
// still read, and so is one with a single digit after the dot: 1.5 gives 150.
TEST(ValueHelpers, CodeToRegister)
{
    const struct
    {
        const char* code;
        int reg;
    } cases[] = {
        {"P01.02", 102}, {"P18.08", 1808}, {"P00.24", 24}, {"P00.06", 6}, {"P03.27", 327},
        {"", 0},         {"P5.03", 0},     {"01.02", 102}, {"1.5", 150},  {"P01.0x", 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeToRegister(QString::fromUtf8(c.code)), c.reg) << c.code;
}

// Each unit should give the divisor its leading step implies. 0.01 gives 100 and 0.001 gives 1000,
// whatever unit follows. A leading 1 gives 1. A step of 10, or an empty unit, gives 0.
TEST(ValueHelpers, UnitToScale)
{
    const struct
    {
        const char* unit;
        int scale;
    } cases[] = {
        {"0.01Hz", 100}, {"0.1%", 10},   {"1", 1},           {"1 deg C", 1}, {"0.001ohm", 1000},
        {"0.1 MWh", 10}, {"0.01", 100},  {"0.001", 1000},    {"1KHz", 1},    {"0.1KWh", 10},
        {"10", 0},       {"", 0},        {"0.1A", 10},       {"1m", 1},      {"1RPM", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitToScale(QString::fromUtf8(c.unit)), c.scale) << c.unit;
}

TEST(ValueHelpers, FormatByScaleAndRounding)
{
    // FormatByScale places the decimal point by the scale: -150 at scale 100 reads -1.50, and 1 at
    // scale 1000 reads 0.001. Scale 1 returns the text unchanged even when it is not a number. A
    // scale that is not a power of ten, such as 5, gives an empty string.
    EXPECT_EQ(FormatByScale(100, QStringLiteral("-150")), QStringLiteral("-1.50"));
    EXPECT_EQ(FormatByScale(10, QStringLiteral("5000")), QStringLiteral("500.0"));
    EXPECT_EQ(FormatByScale(1000, QStringLiteral("1")), QStringLiteral("0.001"));
    EXPECT_EQ(FormatByScale(1, QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(FormatByScale(5, QStringLiteral("12")), QString());

    // RoundTo6 should turn 0 into 0.0000005 and carry values a hair below a whole number up to it.
    // The int casts below then truncate 99.99999999 to 100, -0.999999999 to -1, and 0.29 times 100
    // to 29.
    EXPECT_DOUBLE_EQ(RoundTo6(0), 0.0000005);
    EXPECT_EQ(static_cast<int>(RoundTo6(-0.01) * 100), -1);
    EXPECT_EQ(static_cast<int>(RoundTo6(99.99999999)), 100);
    EXPECT_EQ(static_cast<int>(RoundTo6(-0.999999999)), -1);
    EXPECT_EQ(static_cast<int>(100 * RoundTo6(0.29)), 29);
}

// SetUp registers the engine with the fake host. TearDown clears the host's pointer so it never
// outlives the engine. The monitor page's slots carry a full scale; the control page's do not.
class WatchSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Room for the rows the tests set, as a catalogue of 8 rows in P00.
        engine.Tables().allocate({8});
        host.app.m_pKorvexView = &engine;
    }
    void TearDown() override { host.app.m_pKorvexView = nullptr; }
    // Row seq of both whole-catalogue tables.
    void setRow(int seq, const char* code, const char* min, const char* max, const char* ref,
                const char* display)
    {
        // Both the N and H tables get the same row, so a resolve reads the same cells under either
        // speed set. SpeedSetChoosesTheTable later overwrites one H cell to tell the two apart.
        for (QString* t : {engine.Tables().allParamsN(), engine.Tables().allParamsH()}) {
            ParamCell(t, seq, PCOL_CODE) = QString::fromUtf8(code);
            ParamCell(t, seq, PCOL_NAME) = QStringLiteral("name %1").arg(seq);
            ParamCell(t, seq, PCOL_RANGE) = QStringLiteral("range %1").arg(seq);
            ParamCell(t, seq, PCOL_MIN) = QString::fromUtf8(min);
            ParamCell(t, seq, PCOL_MAX) = QString::fromUtf8(max);
            ParamCell(t, seq, PCOL_SCALE_REF) = QString::fromUtf8(ref);
            ParamCell(t, seq, PCOL_SEQ) = QString::number(seq);
        }
        // The shown value sits in a single display table indexed by seq, shared by both speed
        // sets.
        engine.Tables().allDisplay()[seq] = QString::fromUtf8(display);
    }

    // Slot nSlot of a page's slots resolved for the code, in the speed set in use.
    void resolve(WatchedSlots& page, int nSlot, const char* code)
    {
        ResolveWatchSlot(page, nSlot, QString::fromLatin1(code), engine.Tables(), host.frame.m_bHighSpeed,
                         engine.ScaleIndexes());
    }

    FakeHost host;
    CKorvexView engine{&host, FullProfile()};
    // The monitor's channels and the control panel's rows.
    WatchedSlots monitor{MONITOR_SLOTS, WatchedSlots::WITH_FULL_SCALE};
    WatchedSlots control{CONTROL_SLOTS, WatchedSlots::WITHOUT_FULL_SCALE};
};

// With two rows carrying the same code, the later row, 7, wins over 3. A register no row carries
// gives 0, the same index as row 0.
TEST_F(WatchSlots, RegisterToIndexTakesTheLastMatchingRow)
{
    setRow(3, "P01.02", "0", "300", "0", "50.00");
    setRow(7, "P01.02", "0", "300", "0", "50.00");
    EXPECT_EQ(RegisterToIndex(engine.Tables(), 102), 7);
    EXPECT_EQ(RegisterToIndex(engine.Tables(), 4711), 0);
}

TEST_F(WatchSlots, FullScalesByReference)
{
    setRow(1, "P01.02", "0", "300", "0", "300.00");
    setRow(2, "P13.07", "0", "100", "3", "11.0");
    // The probe writes the engine's indexes directly, so IndexOf finds rows 1 and 2 for maximum
    // frequency and motor current.
    EngineProbe::Index(engine, DV_MAX_FREQ) = 1;
    EngineProbe::Index(engine, DV_MOTOR_CURRENT) = 2;
    const ParameterTables& t = engine.Tables();
    const int maxFreq = engine.IndexOf(DV_MAX_FREQ);
    const int current = engine.IndexOf(DV_MOTOR_CURRENT);
    // References 1 and 1.1 should give row 1's max of 300, while 1.2 gives zero. For current, 3
    // gives zero and 3.1 and 3.2 give 33 and 66, with the current row showing 11.0.
    EXPECT_EQ(FullScaleByMaxFreq(QStringLiteral("1"), t, maxFreq), QStringLiteral("300.000000"));
    EXPECT_EQ(FullScaleByMaxFreq(QStringLiteral("1.1"), t, maxFreq), QStringLiteral("300.000000"));
    EXPECT_EQ(FullScaleByMaxFreq(QStringLiteral("1.2"), t, maxFreq), QStringLiteral("0.000000"));
    EXPECT_EQ(FullScaleByCurrent(QStringLiteral("3"), t, current), QStringLiteral("0.000000"));
    EXPECT_EQ(FullScaleByCurrent(QStringLiteral("3.1"), t, current), QStringLiteral("33.000000"));
    EXPECT_EQ(FullScaleByCurrent(QStringLiteral("3.2"), t, current), QStringLiteral("66.000000"));

    // FullScaleByVoltage takes only a reference and a value, no table. A zero result is expected
    // for reference 0 and for some values, such as -1 and 700 under reference 2.
    const struct
    {
        const char* ref;
        const char* value;
        const char* full;
    } voltage[] = {
        {"2", "380", "480"}, {"2", "0", "240"},      {"2", "700", "0"},     {"2", "-1", "0"},
        {"2.1", "390", "40"}, {"2.1", "350", "0"},   {"2.1", "700", "130"}, {"2.1", "1125", "125"},
        {"2.2", "540", "830"}, {"2.2", "0", "415"},  {"2.2", "1151", "0"},  {"0", "380", "0"},
    };
    for (const auto& v : voltage)
        EXPECT_EQ(FullScaleByVoltage(QString::fromUtf8(v.ref), QString::fromUtf8(v.value)),
                  QString::fromUtf8(v.full))
            << v.ref << " " << v.value;
}

TEST_F(WatchSlots, MonitorAndControlSlots)
{
    setRow(0, "P00.01", "0", "1", "0", "0");
    setRow(5, "P04.01", "-300.00", "300.00", "0", "150.00");
    // The row spans -300 to 300, so the full scale should be 600. The shown 150 is then 150 / 600,
    // which is 25 percent.
    resolve(monitor, 2, "P04.01");
    EXPECT_EQ(monitor.m_strName[2], QStringLiteral("name 5"));
    EXPECT_EQ(monitor.m_strRange[2], QStringLiteral("range 5"));
    EXPECT_EQ(monitor.m_strValue[2], QStringLiteral("150.00"));
    EXPECT_EQ(monitor.m_strFullScale[2], QStringLiteral("600.000000"));
    EXPECT_EQ(monitor.m_strSeq[2], QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(monitor.m_dPercent[2], 25.0);

    // A code no row carries shows P00.01's row; the panel's rows have no
    // full scale.
    resolve(control, 19, "P17.99");
    EXPECT_EQ(control.m_strName[19], QStringLiteral("name 0"));
    EXPECT_EQ(control.m_strSeq[19], QStringLiteral("0"));
    EXPECT_TRUE(control.m_strFullScale[19].isEmpty());

    // Each page's slots are its own.
    resolve(monitor, 0, "P04.01");
    EXPECT_EQ(monitor.m_strSeq[0], QStringLiteral("5"));
    EXPECT_TRUE(control.m_strName[0].isEmpty());

    // A slot out of range changes nothing.
    resolve(monitor, MONITOR_SLOTS, "P04.01");
    resolve(control, -1, "P04.01");
    EXPECT_EQ(monitor.Count(), MONITOR_SLOTS);
    EXPECT_EQ(control.Count(), CONTROL_SLOTS);
}

TEST_F(WatchSlots, WatchingRefreshesAndFullScaleZeroGivesZeroPercent)
{
    setRow(4, "P13.07", "0", "100", "3", "11.0");
    // This call names the table itself instead of following the speed flag. Reference 3 gives a
    // zero full scale, as FullScaleByCurrent did above, and a zero full scale yields 0 percent
    // rather than a division by zero.
    ResolveWatchSlotInTable(monitor, 1, QStringLiteral("P13.07"), engine.Tables(), engine.Tables().allParamsN(),
                            engine.ScaleIndexes());
    EXPECT_EQ(monitor.m_strFullScale[1], QStringLiteral("0.000000"));
    EXPECT_EQ(monitor.m_dPercent[1], 0.0);

    // Watch takes the code; Refresh follows the values by running number.
    setRow(5, "P04.01", "0", "300.00", "0", "150.00");
    // Watch stores the code so Refresh can recompute from the row's running number. Once row 5's
    // display becomes 75.00, the percent drops from 50 to 25 of the 300 full scale, while slot 1
    // stays at 0.
    monitor.Watch(3, QStringLiteral("P04.01"), engine.Tables(), 0, engine.ScaleIndexes());
    EXPECT_EQ(monitor.m_strCode[3], QStringLiteral("P04.01"));
    EXPECT_DOUBLE_EQ(monitor.m_dPercent[3], 50.0);
    engine.Tables().allDisplay()[5] = QStringLiteral("75.00");
    monitor.Refresh(engine.Tables());
    EXPECT_EQ(monitor.m_strValue[3], QStringLiteral("75.00"));
    EXPECT_DOUBLE_EQ(monitor.m_dPercent[3], 25.0);
    EXPECT_EQ(monitor.m_dPercent[1], 0.0);
}

TEST_F(WatchSlots, SpeedSetChoosesTheTable)
{
    setRow(5, "P04.01", "0", "300.00", "0", "10");
    ParamCell(engine.Tables().allParamsH(), 5, PCOL_MAX) = QStringLiteral("1500.0");
    // Speed flag 1 selects the H table, whose max of 1500.0 appears as the full scale. Flag 2
    // matches neither set, so the cleared full scale stays empty.
    host.frame.m_bHighSpeed = 1;
    resolve(monitor, 0, "P04.01");
    EXPECT_EQ(monitor.m_strFullScale[0], QStringLiteral("1500.000000"));
    host.frame.m_bHighSpeed = 2;  // neither set: nothing changes
    monitor.m_strFullScale[0].clear();
    resolve(monitor, 0, "P04.01");
    EXPECT_TRUE(monitor.m_strFullScale[0].isEmpty());
}

} // namespace
