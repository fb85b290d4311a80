#include "compact/CompactProfile.h"

#include "catalogue/CompactCatalogueData_models.h"
#include "catalogue/CompactCatalogueData_V202.h"
#include "compact/CompactControlWordStrategy.h"
#include "compact/CompactUiTexts.h"

namespace {

// The user versions, in the order a user-version text is compared with them.
constexpr const char* USER_VERSIONS[] = {"V2.04", "V2.03", "V2.02"};

// The drive shows its trip code in P07.34 "Current trip".
constexpr int FAULT_CODE_REGISTER = 734;

// Groups with a list page.
constexpr int PAGE_GROUPS[] = {1, 2, 3, 4, 5};

// Row of the menu table that names the control panel.
constexpr int MENU_ROW_CONTROL = 8;

// Control mode and reference source when the control panel takes control.
constexpr int CONTROL_MODE_SERIAL_COMPACT = 1;
constexpr int REF_SOURCE_SERIAL_COMPACT = 3;

// Baud rate of a settings file without one: 4800 (index into 300 ... 115200).
constexpr int DEFAULT_BAUD_INDEX = 4;

// P01, P02, P03, P04, P05 and P07; no alternative tables.
GroupSet CompactGroupSet()
{
    GroupSet set;
    for (int g : kCompactGroupNumbers)
        set.groups.append(g);
    return set;
}

} // namespace

// The compact edition's pictures, compiled into this library (outside any
// namespace, as the resource initialiser must be).
static void InitCompactResources()
{
    Q_INIT_RESOURCE(compact);
}

UserVersion CompactUserVersion(const CompactCatalogueVersion& version)
{
    UserVersion v;
    v.text = QString::fromUtf8(version.userVersion);
    v.nFaultCodeRegister = FAULT_CODE_REGISTER;
    for (int i = 0; i < kCompactGroupCount; ++i) {
        GroupCatalogue c;
        c.nGroup = kCompactGroupNumbers[i];
        c.nRows = version.rowCounts ? version.rowCounts[i] : 0;
        c.normal = version.normal.groups[i];
        c.high = version.high.groups[i];
        v.groups.append(c);
    }
    return v;
}

EditionProfile CompactProfile()
{
    // P01 to P05 in the file, fields ending at two TABs, and a P01.14
    // (motor pole pairs) of "0" downloaded as "2".
    const ParamFileRules files(5, ParamFileRules::FieldSplit::DoubleTab,
                               {{QStringLiteral("P01.14"), QStringLiteral("0"), QStringLiteral("2")}});
    EditionProfile p(files, DEFAULT_BAUD_INDEX, &CompactUiTexts);
    p.strSeries = QStringLiteral("LQ600");
    p.strProgram = QStringLiteral("Lumsar_600");
    for (const char* text : USER_VERSIONS)
        if (const CompactCatalogueVersion* version = FindCompactCatalogue(text))
            p.versions.append(CompactUserVersion(*version));
    p.strDefaultUserVersion = QStringLiteral("V2.02");
    p.strFixedLanguage = QStringLiteral("英文");

    p.groups = CompactGroupSet();
    p.listPages = QList<int>(std::begin(PAGE_GROUPS), std::end(PAGE_GROUPS));
    p.bMonitorPage = false;
    p.bControlPage = true;
    p.nFirstPage = 1;
    // The titles come from the V2.02 normal-speed menu table.
    p.titleMenu = CONST_TABLE(g_strCompactCatV202N_Menu);
    for (int g : PAGE_GROUPS)
        p.titleRows.append({g, g - 1});
    p.titleRows.append({PAGE_CONTROL, MENU_ROW_CONTROL});
    // Every group page follows the speed set in every handler, and no row
    // has another form: no speed-set exceptions, no selector rows.

    // The control panel: one relay (its two contacts share the lamp), six
    // terminals, thirteen watched rows.
    p.controlPanel.nRelays = 1;
    p.controlPanel.terminals = {"AI1", "AO1", "DI1", "DI2", "DI3", "DO1"};
    p.controlPanel.slotDefaults = {
        "P05.09", "P05.08", "P05.12", "P05.10", "P05.11", "P01.08", "P01.09",
        "P01.06", "P01.07", "P05.13", "P01.20", "P01.21", "P05.23",
    };

    p.nDriveIdValue = 32;
    p.firstPollBlock = RegisterBlock{101, 0, 26, 0};  // P01.01 to P01.26
    RegisterMap& r = p.registers;
    r.nDriveId = REG_DRIVE_ID;
    r.nLoadDefault = 101;    // P01.01 "Load default"
    r.nControlWord = 312;    // P03.12 "Comms. control word", written alone
    r.nSetFreq = 207;        // P02.07 "Preset 1"
    r.nControlMode = 103;    // P01.03 "Control mode"
    r.nControlModeSerial = CONTROL_MODE_SERIAL_COMPACT;
    r.nRefSource = 104;      // P01.04 "Reference source selector"
    r.nRefSourceSerial = REF_SOURCE_SERIAL_COMPACT;
    r.nSetFreqShown = 508;   // P05.08 "Setup reference display"
    r.nOutputFreq = 509;     // P05.09 "Running frequency"
    r.nFaultCode = FAULT_CODE_REGISTER;
    r.nDriveHealthy = 733;   // P07.33 "Drive healthy"
    r.nRunning = 710;        // P07.10 "Running indicator"
    r.nMaxFreq = 106;        // P01.06 "Maximum frequency"
    r.nMotorCurrent = 113;   // P01.13 "Motor1 rated current"
    // The control panel's terminal values, by lamp: P05.21 "Relay1 status",
    // P05.16 "AI level", P05.17 "AO level", P05.18 to P05.20 "DI1 status" to
    // "DI3 status", P05.22 "DO1 status".
    r.terminals = {521, 516, 517, 518, 519, 520, 522};
    // The terminal function selectors P04.05, P04.06, P04.07, P04.09 and
    // P04.11: the drive takes a new function over only with the apply word.
    p.reapplyParams = {405, 406, 407, 409, 411};
    // Address, baud rate and configuration of the drive's serial link
    // (P03.18 to P03.20): a change can break the link.
    p.confirmBeforeWrite = {318, 319, 320};
    // Rows whose write gives the drive a command; a download leaves them
    // out: P01.01 load default, P01.17 auto-tune, P03.03 parameter cloning
    // and P03.12 the comms control word (a file uploaded while the drive
    // ran forward holds 8 there).
    p.commandRegisters = {101, 117, 303, 312};
    p.controlWords = std::make_shared<CompactControlWordStrategy>();

    using enum ModelRawValue;
    p.models.list = CONST_TABLE(g_strCompactModelList);
    p.models.rows = {
        {CONST_TABLE(g_strCompactModelP01_12), 1, 11, DEFAULT_TEXT},      // Motor1 rated voltage
        {CONST_TABLE(g_strCompactModelP01_13), 1, 12, DEFAULT_TIMES_10},  // Motor1 rated current
        {CONST_TABLE(g_strCompactModelP01_20), 1, 19, DEFAULT_TEXT},      // Switch frequency
        {CONST_TABLE(g_strCompactModelP01_21), 1, 20, DEFAULT_TIMES_10},  // Voltage boost
        {CONST_TABLE(g_strCompactModelP03_09), 3, 8, DEFAULT_TEXT},       // Dynamic brake DC voltage points
        {CONST_TABLE(g_strCompactModelP03_14), 3, 13, DEFAULT_TEXT},      // High voltage threshold
        {CONST_TABLE(g_strCompactModelP05_23), 5, 22, DEFAULT_TEXT},      // Model code
    };

    p.strFrameTitle = QStringLiteral("Lumsar");
    p.strAppTitle = QStringLiteral("Korvex");
    p.strIdleText = QStringLiteral("Soft-LQ600");
    // The edition's own about picture; the other pictures are the full
    // edition's, which the shell carries.
    InitCompactResources();
    p.strAboutPicture = QStringLiteral(":/compact/bitmap/253");
    return p;
}
