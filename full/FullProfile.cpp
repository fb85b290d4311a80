#include "full/FullProfile.h"

#include "catalogue/CatalogueData_models.h"
#include "full/FullControlWordStrategy.h"
#include "full/FullUiTexts.h"

namespace {

// The user versions, in the order a user-version text is compared with them.
constexpr const char* USER_VERSIONS[] = {"V2.09", "V2.08", "V2.07", "V2.06", "V2.04", "V2.03", "V2.00", "V1.07"};

// The drive shows its trip code in P11.16; a drive of user version V1.07 in P11.10.
constexpr int FAULT_CODE_REGISTER = 1116;
constexpr int FAULT_CODE_REGISTER_V107 = 1110;

constexpr int GROUPS = 19;  // P00 to P18

// Baud rate of a settings file without one: 2400 (index into 300 ... 115200).
constexpr int DEFAULT_BAUD_INDEX = 3;

// The function rows of P08 and P09 show a parameter address gg.nn (1.20 for
// P01.20) while their level control is set; P15.25 shows a percentage
// unless P15.24 names the running frequency (raw 511, P05.11). The rows are
// the same in every user version.
constexpr DependentRow DEPENDENT_ROWS[] = {
    {8, 2, 0, {"1", nullptr}, false, 100},   // P08.03 by P08.01
    {8, 7, 0, {"1", nullptr}, false, 100},   // P08.08 by P08.01
    {8, 13, 12, {"1", nullptr}, false, 100}, // P08.14 by P08.13
    {9, 1, 0, {"1", nullptr}, false, 100},   // P09.02 .. P09.08 by P09.01
    {9, 2, 0, {"1", nullptr}, false, 100},
    {9, 3, 0, {"1", nullptr}, false, 100},
    {9, 4, 0, {"1", nullptr}, false, 100},
    {9, 5, 0, {"1", nullptr}, false, 100},
    {9, 6, 0, {"1", nullptr}, false, 100},
    {9, 7, 0, {"1", nullptr}, false, 100},
    {9, 9, 8, {"1", nullptr}, false, 100},   // P09.10, P09.11 by P09.09
    {9, 10, 8, {"1", nullptr}, false, 100},
    {9, 27, 26, {"1", "2"}, false, 100},     // P09.30 by P09.29
    {9, 28, 26, {"1", "3"}, false, 100},     // P09.31 by P09.29
    {15, 23, 22, {"511", nullptr}, true, 10}, // P15.25 by P15.24
};

// Rows of the menu table that name the monitor and the control panel.
constexpr int MENU_ROW_MONITOR = 22;
constexpr int MENU_ROW_CONTROL = 23;

// P00 to P18; P08, P09 and P15 have alternative tables, and their function
// rows and P15.25 take their form from a selector row.
GroupSet FullGroupSet()
{
    GroupSet set;
    for (int g = 0; g < GROUPS; ++g)
        set.groups.append(g);
    set.alternatives = {8, 9, 15};
    set.dependentRows = QList<DependentRow>(std::begin(DEPENDENT_ROWS), std::end(DEPENDENT_ROWS));
    return set;
}

} // namespace

UserVersion FullUserVersion(const FullCatalogueVersion& version)
{
    UserVersion v;
    v.text = QString::fromUtf8(version.userVersion);
    v.nFaultCodeRegister = v.text == QLatin1String("V1.07") ? FAULT_CODE_REGISTER_V107 : FAULT_CODE_REGISTER;
    // In these versions P00.01 mirrors the user code: its value is not shown.
    if (v.text == QLatin1String("V1.07") || v.text == QLatin1String("V2.00") || v.text == QLatin1String("V2.03"))
        v.nMaskedFirstValueGroup = 0;
    for (int g = 0; g < GROUPS; ++g) {
        GroupCatalogue c;
        c.nGroup = g;
        c.nRows = version.rowCounts ? version.rowCounts[g] : 0;
        c.normal = version.normal.groups[g];
        c.high = version.high.groups[g];
        if (g == 8) {
            c.normalAlt = version.normal.p08Alt;
            c.highAlt = version.high.p08Alt;
        } else if (g == 9) {
            c.normalAlt = version.normal.p09Alt;
            c.highAlt = version.high.p09Alt;
        } else if (g == 15) {
            c.normalAlt = version.normal.p15Alt;
            c.highAlt = version.high.p15Alt;
        }
        v.groups.append(c);
    }
    return v;
}

EditionProfile FullProfile()
{
    // Every group in the file, fields ending at a TAB, no value read as another.
    const ParamFileRules files(99, ParamFileRules::FieldSplit::Tab, {});
    EditionProfile p(files, DEFAULT_BAUD_INDEX, &FullUiTexts);
    p.strSeries = QStringLiteral("LQ610");
    p.strProgram = QStringLiteral("Lumsar_610");
    for (const char* text : USER_VERSIONS)
        if (const FullCatalogueVersion* version = FindFullCatalogue(text))
            p.versions.append(FullUserVersion(*version));
    p.strDefaultUserVersion = QStringLiteral("V2.08");

    p.groups = FullGroupSet();
    for (int g = 0; g < GROUPS; ++g)
        p.listPages.append(g);
    p.blockPages = {1, 2, 3, 7, 8, 9, 13, 15, 16, 17, 18};
    p.bMonitorPage = true;
    p.bControlPage = true;
    p.nFirstPage = 0;
    // The titles always come from the V2.09 normal-speed menu table.
    if (const FullCatalogueVersion* reference = FindFullCatalogue("V2.09"))
        p.titleMenu = reference->normal.menu;
    for (int g = 0; g < GROUPS; ++g)
        p.titleRows.append({g, g});
    p.titleRows.append({PAGE_MONITOR, MENU_ROW_MONITOR});
    p.titleRows.append({PAGE_CONTROL, MENU_ROW_CONTROL});
    // Pages that read the normal-speed tables in some handlers even while
    // the high-speed set is in use.
    p.listSpeedSets = {
        {2, LIST_CREATE},
        {5, LIST_CREATE | LIST_FILL | LIST_DRAW},
        {7, 0}, {8, 0}, {9, 0}, {10, 0}, {12, 0}, {15, 0}, {16, 0}, {17, 0},
    };
    // P08.03 and P08.08 follow P08.01, P08.14 follows P08.13, P09.02 to
    // P09.08 follow P09.01, P09.10 and P09.11 follow P09.09, P09.30 and
    // P09.31 follow P09.29 ("0" the basic form, "1" the alternative one).
    const QString basic = QStringLiteral("0");
    const QString alternative = QStringLiteral("1");
    const int selectors[][3] = {
        {8, 2, 0}, {8, 7, 0}, {8, 13, 12},
        {9, 1, 0}, {9, 2, 0}, {9, 3, 0}, {9, 4, 0}, {9, 5, 0}, {9, 6, 0}, {9, 7, 0},
        {9, 9, 8}, {9, 10, 8},
        {9, 27, 26}, {9, 28, 26},
    };
    for (const auto& s : selectors)
        p.selectorRows.append({s[0], s[1], s[2], basic, alternative});
    // P15.25 takes its hertz form only while P15.24 names the running
    // frequency (511), its other form for every other value.
    p.selectorRows.append({15, 23, 22, QStringLiteral("511"), QString()});

    // The control panel: two relays, twelve terminals, twenty watched rows.
    p.controlPanel.nRelays = 2;
    p.controlPanel.terminals = {"AI1", "AI2", "AO1", "DI1", "DI2", "DI3", "DI4", "DI5", "DI6", "DI7", "DO1", "DO2"};
    p.controlPanel.slotDefaults = {
        "P05.11", "P01.14", "P05.14", "P05.12", "P05.13", "P05.10", "P00.09", "P00.10", "P01.02", "P01.03",
        "P05.15", "P05.16", "P07.22", "P00.21", "P00.22", "P10.13", "P15.19", "P15.20", "P15.21", "P15.22",
    };

    p.nDriveIdValue = DRIVE_ID_VALUE;
    p.firstPollBlock = RegisterBlock{1, 0, 24, 0};  // P00.01 to P00.24
    RegisterMap& r = p.registers;
    r.nDriveId = REG_DRIVE_ID;
    r.nLoadDefault = REG_LOAD_DEFAULT;
    r.nControlWord = REG_CONTROL_WORD;
    r.nControlWordEnable = REG_CONTROL_WORD_ENABLE;
    r.nSetFreq = REG_SET_FREQ;
    r.nControlMode = REG_CONTROL_MODE;
    r.nControlModeSerial = CONTROL_MODE_SERIAL;
    r.nRefSource = REG_REF_SOURCE;
    r.nRefSourceSerial = REF_SOURCE_SERIAL;
    r.nSetFreqShown = REG_SET_FREQ;  // P04.01 "Preset 1"
    r.nOutputFreq = 511;             // P05.11 "Running frequency"
    r.nFaultCode = FAULT_CODE_REGISTER;
    r.nDriveHealthy = 1201;          // P12.01 "Drive healthy"
    r.nRunning = 527;                // P05.27 "Drive is active"
    r.nUserCode = 1006;              // P10.06 "User Code"
    r.nMaxFreq = 102;                // P01.02 "Maximum frequency"
    r.nMotorCurrent = 1307;          // P13.07 "Motor1 rated current"
    // The control panel's terminal values, by lamp: P09.47, P09.48, P08.17
    // to P08.19, P09.40 to P09.46, P09.49, P09.50.
    r.terminals = {947, 948, 817, 818, 819, 940, 941, 942, 943, 944, 945, 946, 949, 950};
    // After a single write of one of these the drive must be told to take
    // over its parameters (the apply step).
    p.reapplyParams = {
        228,  501,  803,  808,  814,  902,  903,  904,  905,  906,  907,  908,  910,  911,
        930,  931,  1501, 1502, 1503, 1515, 1601, 1603, 1607, 1608, 1610, 1614, 1619, 1701,
        1705, 1706, 1710, 1711, 1712, 1717, 1718, 1719, 1724, 1725, 1726, 1731,
    };
    // Protocol, address, baud rate and configuration of the drive's serial
    // link (P10.01 to P10.04): a change can break the link.
    p.confirmBeforeWrite = {1001, 1002, 1003, 1004};
    // Rows whose write gives the drive a command; a download leaves them
    // out (their option texts: "0: no action" against an action, or a
    // reset, a run bit, the control word):
    //   P00.17 and P13.02 auto-tune, P00.24 and P10.08 load default;
    //   P02.29 reset, P02.30 UP and P02.31 DN of the E-pot output;
    //   P03.19 to P03.26 the run bits (stop, run, 3-wire run, FWD, REV,
    //   FWD/REV, jog forward and reverse) and P03.27 the comms control
    //   word, written by V1.07 and V2.00 downloads;
    //   P05.04 parameter cloning; P05.23 energy meter reset; P10.23 reset of
    //   the accumulated running time; P12.14 external fault; P12.15 trip
    //   reset; P14.09 textile pause; P14.18 and P14.19 counter resets.
    p.commandRegisters = {
        17,  24,  229, 230, 231, 319, 320,  321,  322,  323,  324,  325, 326,
        327, 504, 523, 1008, 1023, 1214, 1215, 1302, 1409, 1418, 1419,
    };
    p.controlWords = std::make_shared<FullControlWordStrategy>();

    using enum ModelRawValue;
    p.models.list = CONST_TABLE(g_strModelList);
    p.models.rows = {
        {CONST_TABLE(g_strModelP00_13), 0, 12, DEFAULT_TEXT},      // Motor1 rated voltage
        {CONST_TABLE(g_strModelP00_14), 0, 13, DEFAULT_TIMES_10},  // Motor1 rated current
        {CONST_TABLE(g_strModelP00_21), 0, 20, DEFAULT_TEXT},      // Switch frequency
        {CONST_TABLE(g_strModelP00_22), 0, 21, DEFAULT_TIMES_10},  // Voltage boost
        {CONST_TABLE(g_strModelP03_17), 3, 16, DEFAULT_TEXT},      // Dynamic brake DC voltage points
        {CONST_TABLE(g_strModelP06_08), 6, 7, DEFAULT_TIMES_10},   // Voltage boost
        {CONST_TABLE(g_strModelP10_10), 10, 9, DEFAULT_TEXT},      // Switch frequency
        {CONST_TABLE(g_strModelP10_13), 10, 12, DEFAULT_TEXT},     // Model code
        {CONST_TABLE(g_strModelP12_03), 12, 2, DEFAULT_TEXT},      // Voltage limit level
        {CONST_TABLE(g_strModelP13_06), 13, 4, DEFAULT_TEXT},      // Motor1 rated voltage
        {CONST_TABLE(g_strModelP13_07), 13, 5, DEFAULT_TIMES_10},  // Motor1 rated current
        {CONST_TABLE(g_strModelP13_18), 13, 12, DEFAULT_TEXT},     // Motor2 rated voltage
        {CONST_TABLE(g_strModelP13_19), 13, 13, DEFAULT_TIMES_10}, // Motor2 rated current
    };

    p.strFrameTitle = QStringLiteral("LUMSAR");
    p.strAppTitle = QStringLiteral("Soft-LQ610");
    p.strAboutPicture = QStringLiteral(":/bitmap/253");
    p.nMidCycleRefreshBlock = 20;
    return p;
}
