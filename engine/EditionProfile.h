#pragma once
// What differs between the editions that run on the one engine, as data: the
// user versions each serves and their catalogues, the group set and the
// pages, the drive's identification value and register map, the first poll
// block, the registers that need the apply step or a confirmation before
// they are written, the rows a download leaves out as commands, the
// drive-model tables and how their rows give raw values, the default serial
// settings, the rules of parameter files, and the texts the edition takes
// from elsewhere than its text table.
//
// An edition builds its profile once (full/FullProfile.h,
// compact/CompactProfile.h) and hands it to the engine, which keeps its own
// copy; the tables it names are the constant catalogue tables compiled into
// the program. Nothing here is either edition's: a profile is made with its
// file rules, default baud rate and text set, and states the rest itself.
#include <QList>
#include <QString>
#include <memory>

#include "catalogue/CatalogueTables.h"
#include "engine/CatalogueModel.h"
#include "engine/ControlWordStrategy.h"
#include "engine/GroupSet.h"
#include "engine/ParamFileRules.h"

struct UiTextSet;

// The tables of one group in one user version's catalogue.
struct GroupCatalogue
{
    int nGroup = 0;
    int nRows = 0;          // the version's row count of the group
    ConstTable normal;      // the normal-speed table
    ConstTable high;        // the high-speed table
    ConstTable normalAlt;   // the alternative tables, where the version has them
    ConstTable highAlt;
};

// One user version an edition serves, and its catalogue.
struct UserVersion
{
    QString text;                  // as choose.ini names it: "V2.09"
    QList<GroupCatalogue> groups;  // the edition's groups, in PCOL_SEQ order
    int nFaultCodeRegister = 0;    // where a drive of this version shows its trip
    // A group whose page shows 0 as the value of its first row, which in
    // this version mirrors the user code; -1: none.
    int nMaskedFirstValueGroup = -1;

    // The tables of a group; nullptr for a group the version does not have.
    const GroupCatalogue* Group(int group) const;
};

// How the raw value of a drive-model row follows the model's default.
enum class ModelRawValue {
    DEFAULT_TEXT,      // the default text as it stands
    DEFAULT_TIMES_10,  // "%d" of the default times 10, cut toward zero
};

// One model-dependent parameter: its table (one row per drive model) and
// the row of the working tables it replaces.
struct DriveModelRow
{
    ConstTable table;
    int nGroup = 0;
    int nRow = 0;
    ModelRawValue raw = ModelRawValue::DEFAULT_TEXT;
};

// The drive-model list and the model-dependent parameters, in the order the
// loader applies them. The list's row index is the model index of
// choose.ini.
struct DriveModelTables
{
    ConstTable list;
    QList<DriveModelRow> rows;

    int ModelCount() const { return list.exists() ? list.rows : 0; }
    bool HasModel(int model) const { return model >= 0 && model < ModelCount(); }
};

// The drive's registers the engine and the pages address directly
// (register numbers; 0 where the edition has none).
struct RegisterMap
{
    int nDriveId = 0;            // identification, read once per run
    int nLoadDefault = 0;        // restore factory settings: 1 is written here
    int nControlWord = 0;        // the communication control word
    int nControlWordEnable = 0;  // written with it in a block; 0: the word goes alone
    int nSetFreq = 0;            // set frequency the control panel writes, in this parameter's step
    int nControlMode = 0;        // taking control writes nControlModeSerial here ...
    int nControlModeSerial = 0;
    int nRefSource = 0;          // ... and nRefSourceSerial here
    int nRefSourceSerial = 0;

    // Parameters whose polled values the engine and the pages read (their
    // look-up indexes).
    int nSetFreqShown = 0;       // the set frequency as the panel shows it
    int nOutputFreq = 0;
    int nFaultCode = 0;          // the trip code (a user version may have it elsewhere)
    int nDriveHealthy = 0;
    int nRunning = 0;
    int nUserCode = 0;           // asks for the password dialog
    int nMaxFreq = 0;            // full scales of watched values
    int nMotorCurrent = 0;
    QList<int> terminals;        // the control panel's terminal values, by lamp
};

// The handlers of a group's list page that read a working table: each may
// take the high-speed table while the high-speed set is in use.
enum ListPageHandler : int {
    LIST_CREATE = 1,
    LIST_FILL = 2,
    LIST_DRAW = 4,
    LIST_EDIT = 8,
    LIST_ALL_HANDLERS = LIST_CREATE | LIST_FILL | LIST_DRAW | LIST_EDIT,
};

// A group page whose handlers do not all follow the speed set: the ones
// that do (bits of ListPageHandler).
struct ListPageSpeedSet
{
    int nGroup = 0;
    int nHandlers = 0;
};

// A row of a group page whose edit dialog takes the table that the raw
// value of a control row of the same group names: strBasic the group's
// normal table, strAlternative its alternative table (empty: every value
// but strBasic); any other value opens no dialog. Such rows never take the
// high-speed tables.
struct SelectorRow
{
    int nGroup = 0;
    int nRow = 0;
    int nControlRow = 0;
    QString strBasic;
    QString strAlternative;
};

// The control panel's layout as data: its relays and terminals (their
// values are RegisterMap::terminals, the relays first) and the parameters
// its watched rows show when the page opens.
struct ControlPanelLayout
{
    int nRelays = 0;             // each with a lamp between its two contact labels
    QList<QString> terminals;    // names of the terminals after the relays, top to bottom
    QList<QString> slotDefaults; // one watched row per code
};

// Which page shows its title from which row of the menu table.
struct PageTitleRow
{
    int nPage = 0;     // PageCode
    int nMenuRow = 0;
};

struct EditionProfile
{
    EditionProfile(ParamFileRules files, int nDefaultBaudIndex, UiTextSet (*uiTexts)())
        : nDefaultBaudIndex(nDefaultBaudIndex)
        , files(std::move(files))
        , uiTexts(uiTexts)
    {
    }

    QString strSeries;              // "LQ610"
    QString strProgram;             // "Lumsar_610"
    // User versions, in the order a user-version text is compared with them.
    QList<UserVersion> versions;
    QString strDefaultUserVersion;  // until choose.ini is read
    // The language the edition always uses; empty: the one of choose.ini.
    QString strFixedLanguage;

    GroupSet groups;
    // Pages: groups with a list page and with a block-diagram page, in tree
    // order; the monitor and the control panel; the page opened at start.
    QList<int> listPages;
    QList<int> blockPages;
    bool bMonitorPage = false;
    bool bControlPage = false;
    int nFirstPage = 0;
    // Page titles: names of the rows of this menu table.
    ConstTable titleMenu;
    QList<PageTitleRow> titleRows;
    // Group pages: speed-set exceptions (every other page follows the speed
    // set in every handler) and selector rows.
    QList<ListPageSpeedSet> listSpeedSets;
    QList<SelectorRow> selectorRows;
    // The control panel's relays, terminals and watched rows.
    ControlPanelLayout controlPanel;

    // The drive.
    int nDriveIdValue = 0;        // what the identification register holds
    RegisterBlock firstPollBlock; // read by every restart of polling
    RegisterMap registers;
    QList<int> reapplyParams;      // a write of one of these is followed by the apply step
    QList<int> confirmBeforeWrite; // the user confirms a write of these (they can break the link)
    // Rows whose write gives the drive a command rather than a setting
    // (restore factory settings, auto-tune, a reset, parameter cloning, the
    // run bits, the communication control word): a download never writes
    // them, whatever the file holds.
    QList<int> commandRegisters;
    // The control-word frames of commands, the apply step and the end of a
    // download.
    std::shared_ptr<const ControlWordStrategy> controlWords;
    DriveModelTables models;

    // Settings and files.
    int nDefaultBaudIndex;         // baud rate of a settings file without one
    ParamFileRules files;

    // The program's window. Its title; the application's name, the caption
    // of boxes that name none; the text the status bar shows while no menu
    // prompt is up (empty: none); the about box's picture; and the set of
    // UI texts the edition loads.
    QString strFrameTitle;
    QString strAppTitle;
    QString strIdleText;
    QString strAboutPicture;
    UiTextSet (*uiTexts)();

    // The poll chain: after the reply of this read block (counted from 0)
    // the pages are refreshed in the middle of the cycle as well as at its
    // end; 0: only at the end of every cycle.
    int nMidCycleRefreshBlock = 0;

    // The user version whose text is exactly text, or nullptr.
    const UserVersion* FindVersion(const QString& text) const;
    // The language the edition runs in when choose.ini names `chosen`.
    QString Language(const QString& chosen) const;
    bool IsReapplyParam(int nRegister) const { return reapplyParams.contains(nRegister); }
    bool NeedsConfirmation(int nRegister) const { return confirmBeforeWrite.contains(nRegister); }
    bool IsCommandRegister(int nRegister) const { return commandRegisters.contains(nRegister); }
    // Whether a handler of a group's list page takes the high-speed table
    // while the high-speed set is in use.
    bool ListFollowsSpeedSet(int nGroup, ListPageHandler handler) const;
};
