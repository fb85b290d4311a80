#pragma once
// The figures that one user version of the full edition's catalogue must show.
// FullVersionTest.cpp runs the same checks over every version; each
// V<version>Test.cpp states its version's facts in a FullVersionFacts (and
// keeps the checks that only its own tables need). The facts are counts,
// codes and the cells where tables differ, never copies of the tables.
#include "catalogue/CatalogueData.h"
#include "tests/catalogue/VersionChecks.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace catcheck {

// The compiled arrays of one speed set under the names of their data files:
// the parameter tables in TableOf order and the menu table.
struct NamedSet
{
    ConstTable kinds[kParamKinds];
    ConstTable menu;
};

#define CATCHECK_NAMED_GROUPS(V, S)                                                                               \
    CATCHECK_TABLE(g_strCat##V##S##_P00), CATCHECK_TABLE(g_strCat##V##S##_P01),                                    \
        CATCHECK_TABLE(g_strCat##V##S##_P02), CATCHECK_TABLE(g_strCat##V##S##_P03),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P04), CATCHECK_TABLE(g_strCat##V##S##_P05),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P06), CATCHECK_TABLE(g_strCat##V##S##_P07),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P08), CATCHECK_TABLE(g_strCat##V##S##_P09),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P10), CATCHECK_TABLE(g_strCat##V##S##_P11),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P12), CATCHECK_TABLE(g_strCat##V##S##_P13),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P14), CATCHECK_TABLE(g_strCat##V##S##_P15),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P16), CATCHECK_TABLE(g_strCat##V##S##_P17),                                \
        CATCHECK_TABLE(g_strCat##V##S##_P18), CATCHECK_TABLE(g_strCat##V##S##_P08Alt),                             \
        CATCHECK_TABLE(g_strCat##V##S##_P09Alt)

// The named arrays of speed set S (N or H) of version V (V209 ...).
#define CATCHECK_NAMED_SET(V, S)                                                                                  \
    ::catcheck::NamedSet                                                                                          \
    {                                                                                                             \
        {CATCHECK_NAMED_GROUPS(V, S), CATCHECK_TABLE(g_strCat##V##S##_P15Alt)}, CATCHECK_TABLE(g_strCat##V##S##_Menu) \
    }
// The same for a version without an alternative table of P15.
#define CATCHECK_NAMED_SET_WITHOUT_P15ALT(V, S)                                                                   \
    ::catcheck::NamedSet                                                                                          \
    {                                                                                                             \
        {CATCHECK_NAMED_GROUPS(V, S), ::ConstTable{}}, CATCHECK_TABLE(g_strCat##V##S##_Menu)                      \
    }

// Read and write runs of one group table.
struct GroupRuns
{
    std::vector<BlockRun> read;
    std::vector<BlockRun> write;
};

// A cell of one kind of table: "P08Alt" (or "Menu") and a code and column.
using KindCell = std::pair<std::string, CellDiff>;

// Speed sets are indexed 0 (normal) and 1 (high speed) throughout.
constexpr int kNormal = 0;
constexpr int kHigh = 1;

// How a version differs from V2.09, the version it is derived from.
struct AgainstV209
{
    std::set<std::string> lacking;  // V2.09 codes it has no row for (alternative tables too)
    // Cells that differ from the V2.09 row of the same code (PCOL_INDEX and
    // PCOL_SEQ aside), per kind: normal and high-speed set.
    std::map<std::string, std::pair<size_t, size_t>> changedCells;
    // The rows those cells stand in, per kind, where the version states them.
    std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> changedRows;
    std::set<CellDiff> modelRowChanges[2];  // cells of the drive-model rows unlike V2.09's
};

// Where the registry finds a version: its user-version text, the name part of
// its tables and their compiled arrays.
struct RegistryEntry
{
    const char* userVersion = nullptr;  // "V2.07"
    const char* namePart = nullptr;     // "V207"
    const int* rowCounts = nullptr;     // g_nRowCountV207
    int rowCountCells = 0;              // its rows x columns
    NamedSet named[2];
};

// The registry entry of version V (V209 ...) whose user-version text is
// `text`; NAMED_SET is CATCHECK_NAMED_SET or CATCHECK_NAMED_SET_WITHOUT_P15ALT.
#define CATCHECK_REGISTRY_ENTRY(V, text, NAMED_SET)                                                               \
    ::catcheck::RegistryEntry                                                                                     \
    {                                                                                                             \
        text, #V, g_nRowCount##V, g_nRowCount##V##_rows * g_nRowCount##V##_columns,                              \
            {NAMED_SET(V, N), NAMED_SET(V, H)}                                                                    \
    }

struct FullVersionFacts
{
    RegistryEntry entry;
    bool HasP15Alt() const { return entry.named[kNormal].kinds[kKindP15Alt].exists(); }

    // Rows, codes and sequence numbers.
    std::array<int, 19> rows{};
    std::array<int, 19> firstSeq{};
    int totalRows = 0;
    std::map<int, std::set<int>> gaps;  // per group, the numbers below its last code that it skips
    bool altRowsKeepGroupSeq = true;    // an alternative row carries its group row's PCOL_SEQ

    // Column rules.
    Vocabulary vocabulary = FullVocabulary();    // every unit and scale reference of it in use
    std::set<std::string> defaultOutsideLimits;  // group rows whose default lies outside the limits
    std::set<std::string> emptyDescriptionNormal;
    bool blankShortcutInHighP09Alt = false;      // "  " as the shortcut of P09.30
    std::set<CellDiff> otherDecimals[2];         // group cells with decimals other than the step's
    std::set<CellDiff> optionListExceptions[2];  // option lists that disagree with their limits, as stored
    std::set<std::string> listInOneLanguage[2];  // "kind/code" whose options only one language lists
    std::array<int, 19> enumerated{};            // rows with an option list, per group of the normal set
    std::optional<std::set<std::string>> enumeratedCodes;               // the same rows by code
    std::optional<std::set<std::string>> actualRows;                    // "Actual" group rows, normal set
    std::optional<std::map<std::string, std::string>> scaleReferences;  // group rows with a scale other than "0"

    // Default texts other than the default: by code (every table that has the
    // row) or, for the others, by "kind/code".
    std::set<std::string> byModel;
    std::set<std::string> measured;
    std::set<std::string> measuredOnSettable;     // of the measured rows, those that are not "Actual"
    std::set<std::string> printedWithBlank[2];    // the default followed by one blank
    std::map<std::string, std::string> otherDefaultTexts[2];

    // Read and write runs.
    std::array<GroupRuns, 19> runs;               // both speed sets
    std::map<int, GroupRuns> highRuns;            // groups whose high-speed runs differ
    std::set<std::string> outsideRuns[2];         // rows that no run covers
    std::set<std::string> actualInWriteRun[2];    // "Actual" rows inside a write run
    std::optional<GroupRuns> p09AltRuns;          // P09Alt's own runs across its gaps; else its group's
    bool p09AltBlankWriteCell[2] = {false, false};  // " " as the write cell of P09.43
    BlockTotals reads[2];
    BlockTotals writes[2];

    // The menu table: whether rows 22 and 23 carry the codes "P22" and "P23".
    bool menuPageCodes[2] = {false, false};

    // Shortcuts.
    std::string shortcutOfP0001;            // "P00.01(P10.06)"
    std::set<CellDiff> shortcutOwnCells;    // where a shortcut row differs from the row it mirrors

    // Alternative tables: cells that differ from the group table outside the
    // switched rows, per set and kind; level rows with more than two values.
    std::map<std::string, std::set<CellDiff>> altOtherCells[2];
    std::map<std::string, int> levelMax;

    // Rows whose range is a parameter address "P00.00~P18.08".
    std::set<std::string> addressRows;

    // Registers the engine looks up after loading.
    std::set<int> missingEngineRegisters;
    std::map<int, int> registerSeqs;  // register -> PCOL_SEQ in both sets, -1 for none

    // How the high-speed set differs from the normal one.
    std::set<std::string> keepHz;                  // 0.01 Hz rows that keep their step
    std::set<CellDiff> restepNumberExceptions;     // numbers of re-stepped rows that keep their normal text
    std::set<CellDiff> restepOtherColumns;         // re-stepped cells outside the step and text columns
    std::map<std::string, size_t> speedSetCells;   // differing cells per kind and "Menu"
    std::set<KindCell> speedSetSingles;            // differing cells outside the re-stepped rows
    int restepRows = 0;                            // re-stepped group rows
    int stepRuleCells = 0;                         // their cells that follow the step rule
    std::optional<std::map<int, int>> speedSetCellsByColumn;

    std::optional<AgainstV209> againstV209;
};

// Outside their switched rows P08Alt differs from P08 in the English names of
// the rows P08.20 to P08.23 (and one English range), P09Alt from P09 in the
// run cells it replaces by one run across the group.
inline const std::set<CellDiff> kP08AltEnglishCells = {{"P08.20", PCOL_NAME_EN}, {"P08.21", PCOL_NAME_EN},
                                                       {"P08.22", PCOL_NAME_EN}, {"P08.22", PCOL_RANGE_EN},
                                                       {"P08.23", PCOL_NAME_EN}};
inline const std::set<CellDiff> kP09AltRunCells = {{"P09.01", PCOL_READ_BLOCK}, {"P09.01", PCOL_WRITE_BLOCK},
                                                   {"P09.27", PCOL_READ_BLOCK}, {"P09.27", PCOL_WRITE_BLOCK},
                                                   {"P09.38", PCOL_READ_BLOCK}, {"P09.40", PCOL_READ_BLOCK}};

FullVersionFacts V107Facts();
FullVersionFacts V200Facts();
FullVersionFacts V203Facts();
FullVersionFacts V204Facts();
FullVersionFacts V206Facts();
FullVersionFacts V207Facts();
FullVersionFacts V208Facts();
FullVersionFacts V209Facts();

// The registered version of a user-version text; an empty one (and a failure)
// when there is none.
inline const FullCatalogueVersion& RegisteredVersion(const char* userVersion)
{
    static const FullCatalogueVersion none{};
    const FullCatalogueVersion* v = FindFullCatalogue(userVersion);
    EXPECT_NE(v, nullptr) << userVersion << " is not registered";
    return v ? *v : none;
}

// Codes of one group given as numbers, and the union of several code sets.
inline std::set<std::string> GroupCodes(int group, std::initializer_list<int> numbers)
{
    return CodeSet(group, std::vector<int>(numbers));
}

inline std::set<std::string> CodeRange(int group, int first, int last) { return CodeSet(group, Numbers(first, last)); }

inline std::set<std::string> Join(std::initializer_list<std::set<std::string>> sets)
{
    std::set<std::string> out;
    for (const auto& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

} // namespace catcheck
