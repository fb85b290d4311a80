// The checks every user version of the full edition's catalogue goes through:
// registry, rows, codes and sequence numbers, column rules, default texts,
// runs, menus, the rows other code finds by place or register, shortcuts,
// alternative tables, address rows and the differences between the speed sets
// (and against V2.09 where a version is stated against it). The expected
// figures are each version's FullVersionFacts; a faulty conversion of a data
// file (a lost, shifted or stray cell, a wrong run, a difference too many or
// too few) changes one of them.
#include "tests/catalogue/FullVersionFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <numeric>

using namespace catcheck;

namespace {

using FactsOf = FullVersionFacts (*)();

const FactsOf kVersions[] = {&V107Facts, &V200Facts, &V203Facts, &V204Facts,
                             &V206Facts, &V207Facts, &V208Facts, &V209Facts};

const char* const kSetNames[2] = {"normal", "high"};

// The rows of the drive-model parameters, which the model apply overwrites by place.
struct Place
{
    int group;
    int row;
    const char* code;
};
const Place kModelRows[] = {{0, 12, "P00.13"}, {0, 13, "P00.14"}, {0, 20, "P00.21"}, {0, 21, "P00.22"},
                            {3, 16, "P03.17"}, {6, 7, "P06.08"},  {10, 9, "P10.10"},  {10, 12, "P10.13"},
                            {12, 2, "P12.03"}, {13, 4, "P13.06"}, {13, 5, "P13.07"},  {13, 12, "P13.18"},
                            {13, 13, "P13.19"}};

// The level selectors and the rows they switch to another form, by place.
const Place kSelectorRows[] = {
    {8, 0, "P08.01"},  {8, 2, "P08.03"},  {8, 7, "P08.08"},  {8, 12, "P08.13"}, {8, 13, "P08.14"},
    {9, 0, "P09.01"},  {9, 1, "P09.02"},  {9, 2, "P09.03"},  {9, 3, "P09.04"},  {9, 4, "P09.05"},
    {9, 5, "P09.06"},  {9, 6, "P09.07"},  {9, 7, "P09.08"},  {9, 8, "P09.09"},  {9, 9, "P09.10"},
    {9, 10, "P09.11"}, {9, 26, "P09.29"}, {9, 27, "P09.30"}, {9, 28, "P09.31"}, {10, 5, "P10.06"},
    {15, 22, "P15.24"}, {15, 23, "P15.25"}};

const char* const kLevelRows[] = {"P08.01", "P08.13", "P09.01", "P09.09", "P09.29"};

// A row an alternative table switches: its default in the group table and in
// the alternative table (an address gg.nn, or the percentage of P15.25).
struct Switched
{
    int kind;
    const char* code;
    const char* groupDefault;
    const char* altDefault;
};
const Switched kSwitched[] = {
    {kKindP08Alt, "P08.03", "0", "1.20"},  {kKindP08Alt, "P08.08", "0", "1.21"},  {kKindP08Alt, "P08.14", "0", "5.11"},
    {kKindP09Alt, "P09.02", "3", "3.22"},  {kKindP09Alt, "P09.03", "4", "3.23"},  {kKindP09Alt, "P09.04", "7", "3.25"},
    {kKindP09Alt, "P09.05", "0", "1.15"},  {kKindP09Alt, "P09.06", "1", "1.16"},  {kKindP09Alt, "P09.07", "10", "3.19"},
    {kKindP09Alt, "P09.08", "11", "12.15"}, {kKindP09Alt, "P09.10", "0", "12.01"}, {kKindP09Alt, "P09.11", "1", "5.27"},
    {kKindP09Alt, "P09.30", "6", "1.24"},  {kKindP09Alt, "P09.31", "2", "12.18"}, {kKindP15Alt, "P15.25", "", "0.0"}};

// Parameters that default addresses of P08Alt and P09Alt name, with their names.
const std::map<std::string, std::pair<std::string, std::string>> kAddressedNames = {
    {"P03.22", {"正转运行", "FWD"}},
    {"P03.23", {"反转运行", "REV"}},
    {"P03.25", {"正转点动", "Jog forward"}},
    {"P01.15", {"多段速选择位0显示", "Preset select bit0"}},
    {"P01.16", {"多段速选择位1显示", "Preset select bit1"}},
    {"P03.19", {"变频器禁止", "Stop"}},
    {"P12.15", {"故障复位", "Reset trip"}},
    {"P12.01", {"变频器状态显示", "Drive healthy"}},
    {"P05.27", {"变频器运行中", "Drive is active"}},
    {"P01.24", {"变频器零速运行中", "Zero speed indicator"}},
    {"P12.18", {"变频器报警显示", "Alarm indicator"}},
    {"P01.20", {"模拟给定频率1显示", ""}}};

const std::set<int> kFormColumns = {PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
                                    PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};

// The registers the engine looks up after loading a catalogue.
const int kEngineRegisters[] = {101, 102, 327, 401, 510, 511, 527, 817, 818, 819, 940, 941, 942, 943,
                                944, 945, 946, 947, 948, 949, 950, 1006, 1007, 1116, 1201, 1307};

// Rows besides the address rows whose value is a parameter address.
const std::set<std::string> kOtherAddressRows = {"P02.28", "P05.01"};

const FullCatalogueSet& SetOf(const FullCatalogueVersion& v, int s) { return s == kNormal ? v.normal : v.high; }

int GroupOfCode(const std::string& code) { return crt::atoi(code.c_str() + 1); }

// The codes of the set that belong to one group.
std::set<std::string> InGroup(const std::set<std::string>& codes, int group)
{
    std::set<std::string> out;
    for (const std::string& c : codes)
        if (GroupOfCode(c) == group)
            out.insert(c);
    return out;
}

std::set<CellDiff> InGroup(const std::set<CellDiff>& cells, int group)
{
    std::set<CellDiff> out;
    for (const CellDiff& c : cells)
        if (GroupOfCode(c.code) == group)
            out.insert(c);
    return out;
}

bool IsSwitched(int kind, const std::string& code)
{
    for (const Switched& s : kSwitched)
        if (s.kind == kind && code == s.code)
            return true;
    return false;
}

// The row of a code in the group tables of a set, or -1.
std::pair<ConstTable, int> FindRow(const FullCatalogueSet& set, const std::string& code)
{
    const int g = GroupOfCode(code);
    if (code.size() != 6 || code[0] != 'P' || g < 0 || g > 18)
        return {ConstTable{}, -1};
    return {set.groups[g], RowOf(set.groups[g], code)};
}

// The code a two-decimal address "gg.nn" names.
std::string AddressedCode(const std::string& address)
{
    const size_t dot = address.find('.');
    if (!IsDecimal(address) || dot == std::string::npos || address.size() - dot != 3 || address[0] == '-')
        return "<not an address: " + address + ">";
    return MakeCode(crt::atoi(address.c_str()), crt::atoi(address.c_str() + dot + 1));
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class FullVersion : public ::testing::TestWithParam<FactsOf>
{
protected:
    void SetUp() override { m_facts = GetParam()(); }
    const FullVersionFacts& F() const { return m_facts; }
    const FullCatalogueVersion& V() const { return RegisteredVersion(m_facts.entry.userVersion); }
    const FullCatalogueSet& Set(int s) const { return SetOf(V(), s); }
    // Every parameter table of the version (kinds whose table exists) in one set.
    std::vector<int> Kinds() const
    {
        std::vector<int> out;
        for (int k = 0; k < kParamKinds; ++k)
            if (k != kKindP15Alt || m_facts.HasP15Alt())
                out.push_back(k);
        return out;
    }
    // The parameter numbers of a group: 1 to its last code but its gaps.
    std::vector<int> NumbersOf(int group) const
    {
        const auto gaps = m_facts.gaps.find(group);
        const std::set<int> none;
        const std::set<int>& skipped = gaps == m_facts.gaps.end() ? none : gaps->second;
        return Numbers(1, m_facts.rows[group] + static_cast<int>(skipped.size()), skipped);
    }

private:
    FullVersionFacts m_facts;
};

std::string VersionName(const ::testing::TestParamInfo<FactsOf>& info) { return info.param().entry.namePart; }

} // namespace

TEST(FullCatalogue, EveryRegisteredVersionIsChecked)
{
    std::vector<std::string> registered, checked;
    for (const FullCatalogueVersion* v = FullCatalogueVersions(); v->userVersion; ++v)
        registered.push_back(v->userVersion);
    for (FactsOf f : kVersions)
        checked.push_back(f().entry.userVersion);
    EXPECT_EQ(registered, checked);
}

TEST_P(FullVersion, RegistryServesTheNamedTables)
{
    const FullVersionFacts& f = F();
    const RegistryEntry& entry = f.entry;
    const FullCatalogueVersion* v = FindFullCatalogue(entry.userVersion);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->userVersion, entry.userVersion);
    EXPECT_STREQ(v->namePart, entry.namePart);
    EXPECT_EQ(v->rowCounts, entry.rowCounts);
    ASSERT_EQ(entry.rowCountCells, 19);
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(v->rowCounts[g], f.rows[g]) << KindName(g);
    EXPECT_EQ(std::accumulate(v->rowCounts, v->rowCounts + 19, 0), f.totalRows);
    EXPECT_EQ(std::accumulate(f.rows.begin(), f.rows.end(), 0), f.totalRows);
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        const FullCatalogueSet& set = SetOf(*v, s);
        for (int k = 0; k < kParamKinds; ++k) {
            EXPECT_EQ(TableOf(set, k).cellAt, entry.named[s].kinds[k].cellAt) << KindName(k);
            EXPECT_EQ(TableOf(set, k).rows, entry.named[s].kinds[k].rows) << KindName(k);
        }
        if (!f.HasP15Alt()) {
            EXPECT_FALSE(set.p15Alt.exists());
            EXPECT_EQ(set.p15Alt.rows, 0);
        }
        EXPECT_EQ(set.menu.cellAt, entry.named[s].menu.cellAt);
        EXPECT_EQ(set.menu.rows, 24);
        EXPECT_EQ(set.menu.columns, PCOL_COUNT);
    }
    // Only the exact user-version text finds the version.
    const std::string text = entry.userVersion;
    std::string lower = text, shortened = text;
    lower[0] = static_cast<char>(std::tolower(lower[0]));
    shortened.erase(shortened.find('.') + 1, 1);  // "V2.07" -> "V2.7"
    const std::string namePart = entry.namePart;
    for (const std::string& other : {lower, text + " ", " " + text, namePart, shortened, std::string()})
        EXPECT_EQ(FindFullCatalogue(other.c_str()), nullptr) << "'" << other << "'";
}

TEST_P(FullVersion, RowsCodesIndexAndSequence)
{
    const FullVersionFacts& f = F();
    int seq = 0;
    for (int g = 0; g < 19; ++g) {
        EXPECT_EQ(f.firstSeq[g], seq) << KindName(g);
        seq += f.rows[g];
    }
    EXPECT_EQ(seq, f.totalRows);
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        for (int k : Kinds()) {
            SCOPED_TRACE(KindName(k));
            const int g = GroupOfKind(k);
            const ConstTable t = TableOf(Set(s), k);
            ASSERT_TRUE(Shape(t, f.rows[g]));
            EXPECT_TRUE(catcheck::Codes(t, g, NumbersOf(g)));
            EXPECT_TRUE(SameKeys(TableOf(Set(kNormal), k), t));
            if (k < 19 || f.altRowsKeepGroupSeq) {
                EXPECT_TRUE(IndexAndSeq(t, f.firstSeq[g]));
                EXPECT_TRUE(SameKeys(Set(s).groups[g], t));
            }
        }
        // The last row carries the last sequence number.
        const ConstTable p18 = Set(s).groups[18];
        EXPECT_EQ(Cell(p18, p18.rows - 1, PCOL_SEQ), std::to_string(f.totalRows - 1));
    }
}

// Fixed and filled columns, vocabularies (all in use), limits, steps and decimals.
TEST_P(FullVersion, ColumnRules)
{
    const FullVersionFacts& f = F();
    std::set<std::string> units, scales;
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        for (int k : Kinds()) {
            SCOPED_TRACE(KindName(k));
            const int g = GroupOfKind(k);
            const bool group = k < 19;
            const ConstTable t = TableOf(Set(s), k);
            std::map<std::string, std::string> stray;
            if (s == kHigh && k == kKindP09Alt && f.blankShortcutInHighP09Alt)
                stray["P09.30"] = "  ";
            EXPECT_TRUE(FixedColumns(t, k == 0, stray));
            EXPECT_TRUE(Vocabularies(t, f.vocabulary, {{"P18.01", "StopOnly"}}));
            EXPECT_TRUE(Limits(t, group ? InGroup(f.defaultOutsideLimits, g) : std::set<std::string>{}));
            EXPECT_TRUE(StepMultiples(t));
            EXPECT_TRUE(DecimalsOfTheStep(t, group ? InGroup(f.otherDecimals[s], g) : std::set<CellDiff>{}));
            EXPECT_TRUE(RequiredCells(t, group && s == kNormal ? InGroup(f.emptyDescriptionNormal, g)
                                                               : std::set<std::string>{}));
            EXPECT_TRUE(ListsEndWithSemicolon(t));
            for (int r = 0; r < t.rows; ++r) {
                units.insert(Cell(t, r, PCOL_UNIT));
                scales.insert(Cell(t, r, PCOL_SCALE_REF));
                if (!group) {
                    EXPECT_EQ(Cell(t, r, PCOL_SCALE_REF), "0") << Code(t, r);
                }
            }
        }
        EXPECT_EQ(Cell(Set(s).groups[18], 0, PCOL_CHANGE_MODE), "StopOnly");
    }
    EXPECT_EQ(units, f.vocabulary.units);
    EXPECT_EQ(scales, f.vocabulary.scales);
}

// Option lists number their options from 0 to PCOL_MAX, as the range texts
// say, in both languages, but for the lists the version stores otherwise.
TEST_P(FullVersion, OptionLists)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        std::set<std::string> oneLanguage;
        for (int k : Kinds()) {
            const int g = GroupOfKind(k);
            const ConstTable t = TableOf(Set(s), k);
            std::set<CellDiff> exceptions;
            for (const CellDiff& e : InGroup(f.optionListExceptions[s], g))
                if (k < 19 || !IsSwitched(k, e.code))
                    exceptions.insert(e);
            EXPECT_TRUE(OptionListsAgree(t, exceptions)) << KindName(k);
            for (int r = 0; r < t.rows; ++r)
                if ((Cell(t, r, PCOL_DESCRIPTION).find(';') == std::string::npos) !=
                    (Cell(t, r, PCOL_DESCRIPTION_EN).find(';') == std::string::npos))
                    oneLanguage.insert(KindName(k) + "/" + Code(t, r));
        }
        EXPECT_EQ(oneLanguage, f.listInOneLanguage[s]);
    }
}

// Rows with an option list, "Actual" rows and scale references.
TEST_P(FullVersion, EnumeratedActualAndScaledRows)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        std::set<std::string> enumerated, actual;
        std::map<std::string, std::string> scales;
        for (int g = 0; g < 19; ++g) {
            const ConstTable t = Set(s).groups[g];
            int count = 0;
            for (int r = 0; r < t.rows; ++r) {
                if (Cell(t, r, PCOL_UNIT) == "1" && Cell(t, r, PCOL_DESCRIPTION).find(';') != std::string::npos) {
                    ++count;
                    enumerated.insert(Code(t, r));
                }
                if (Cell(t, r, PCOL_CHANGE_MODE) == "Actual")
                    actual.insert(Code(t, r));
                if (Cell(t, r, PCOL_SCALE_REF) != "0")
                    scales[Code(t, r)] = Cell(t, r, PCOL_SCALE_REF);
            }
            if (s == kNormal) {
                EXPECT_EQ(count, f.enumerated[g]) << KindName(g);
            }
        }
        if (f.enumeratedCodes) {
            EXPECT_EQ(enumerated, *f.enumeratedCodes);
        }
        if (f.actualRows && s == kNormal) {
            EXPECT_EQ(actual, *f.actualRows);
        }
        if (f.scaleReferences) {
            EXPECT_EQ(scales, *f.scaleReferences);
        }
    }
}

// PCOL_DEFAULT_TEXT is the default but on the drive-model rows, the measured
// values, the defaults printed with a blank and the few other texts listed.
TEST_P(FullVersion, DefaultTexts)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        std::set<std::string> others;
        for (const auto& o : f.otherDefaultTexts[s])
            others.insert(o.first);
        for (int k : Kinds()) {
            const ConstTable t = TableOf(Set(s), k);
            DefaultTexts texts;
            std::set<std::string> settable;
            for (int r = 0; r < t.rows; ++r) {
                const std::string code = Code(t, r);
                if (f.byModel.count(code))
                    texts[code] = kByModelText;
                if (f.measured.count(code))
                    texts[code] = kMeasuredText;
                if (f.measuredOnSettable.count(code))
                    settable.insert(code);
                if (f.printedWithBlank[s].count(code))
                    texts[code] = Cell(t, r, PCOL_DEFAULT) + " ";
                const auto other = f.otherDefaultTexts[s].find(KindName(k) + "/" + code);
                if (other != f.otherDefaultTexts[s].end()) {
                    texts[code] = other->second;
                    others.erase(other->first);
                }
            }
            EXPECT_TRUE(DefaultTextRule(t, texts, settable)) << KindName(k);
        }
        EXPECT_TRUE(others.empty()) << *others.begin() << ": listed but not found";
        for (const std::set<std::string>* codes : {&f.byModel, &f.measured, &f.printedWithBlank[s]})
            for (const std::string& code : *codes)
                EXPECT_GE(FindRow(Set(s), code).second, 0) << code << ": listed but not found";
    }
}

// The runs cover the rows as the poll and download lists need them; the
// alternative tables keep the runs of their group or (P09Alt) span it.
TEST_P(FullVersion, ReadAndWriteRuns)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        for (int g = 0; g < 19; ++g) {
            SCOPED_TRACE(KindName(g));
            const ConstTable t = Set(s).groups[g];
            const GroupRuns& expected = s == kHigh && f.highRuns.count(g) ? f.highRuns.at(g) : f.runs[g];
            RunRules rules;
            rules.outside = InGroup(f.outsideRuns[s], g);
            EXPECT_TRUE(ReadRuns(t, rules));
            rules.actualInRun = InGroup(f.actualInWriteRun[s], g);
            EXPECT_TRUE(WriteRuns(t, rules));
            EXPECT_EQ(Runs(t, PCOL_READ_BLOCK), expected.read);
            EXPECT_EQ(Runs(t, PCOL_WRITE_BLOCK), expected.write);
            // A run ends only at a gap in the codes (a write run also at an
            // "Actual" row): two runs never stand back to back.
            for (int column : {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK})
                for (int r = 1; r < t.rows; ++r) {
                    if (Cell(t, r, column).find_first_not_of(' ') == std::string::npos)
                        continue;
                    const bool consecutive = RegisterOf(Code(t, r)) == RegisterOf(Code(t, r - 1)) + 1;
                    const bool afterActual =
                        column == PCOL_WRITE_BLOCK && Cell(t, r - 1, PCOL_CHANGE_MODE) == "Actual";
                    EXPECT_TRUE(!consecutive || afterActual) << Code(t, r) << " column " << column;
                }
        }
        for (int k : Kinds()) {
            if (k < 19)
                continue;
            SCOPED_TRACE(KindName(k));
            const ConstTable alt = TableOf(Set(s), k), group = Set(s).groups[GroupOfKind(k)];
            RunRules rules;
            if (k == kKindP09Alt && f.p09AltRuns) {
                rules.acrossGaps = true;
                EXPECT_TRUE(ReadRuns(alt, rules));
                if (f.p09AltBlankWriteCell[s])
                    rules.blankCells = {"P09.43"};
                EXPECT_TRUE(WriteRuns(alt, rules));
                EXPECT_EQ(Runs(alt, PCOL_READ_BLOCK), f.p09AltRuns->read);
                EXPECT_EQ(Runs(alt, PCOL_WRITE_BLOCK), f.p09AltRuns->write);
                continue;
            }
            EXPECT_TRUE(ReadRuns(alt, rules));
            EXPECT_TRUE(WriteRuns(alt, rules));
            EXPECT_EQ(Runs(alt, PCOL_READ_BLOCK), Runs(group, PCOL_READ_BLOCK));
            EXPECT_EQ(Runs(alt, PCOL_WRITE_BLOCK), Runs(group, PCOL_WRITE_BLOCK));
        }
        // The poll and download lists of the set.
        EXPECT_EQ(Blocks(Set(s), PCOL_READ_BLOCK), f.reads[s]);
        EXPECT_EQ(Blocks(Set(s), PCOL_WRITE_BLOCK), f.writes[s]);
    }
}

TEST_P(FullVersion, MenuTables)
{
    const FullVersionFacts& f = F();
    const FullCatalogueVersion& v209 = RegisteredVersion("V2.09");
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        const ConstTable m = Set(s).menu;
        ASSERT_EQ(m.rows, 24);
        ASSERT_EQ(m.columns, PCOL_COUNT);
        for (int r = 0; r < m.rows; ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            const std::string group = MakeCode(r, 0).substr(0, 3);
            for (int c = 0; c < PCOL_COUNT; ++c)
                if (c != PCOL_CODE && c != PCOL_NAME && c != PCOL_CODE_EN && c != PCOL_NAME_EN) {
                    EXPECT_EQ(Cell(m, r, c), "") << "column " << c;
                }
            EXPECT_EQ(Cell(m, r, PCOL_CODE), r < 22 || f.menuPageCodes[s] ? group : "");
            EXPECT_EQ(Cell(m, r, PCOL_CODE_EN), r < 22 ? group : "");
            EXPECT_FALSE(Cell(m, r, PCOL_NAME).empty());
            // The group names of every version are those of V2.09.
            for (int c : {PCOL_NAME, PCOL_NAME_EN})
                EXPECT_EQ(Cell(m, r, c), v209.normal.menu.cell(r, c));
            if (r < 22) {
                EXPECT_EQ(Cell(m, r, PCOL_NAME).rfind("菜单" + std::to_string(r) + "：", 0), 0u);
                EXPECT_EQ(Cell(m, r, PCOL_NAME_EN).rfind("Group " + std::to_string(r) + ":", 0), 0u);
            }
        }
        EXPECT_EQ(Cell(m, 0, PCOL_NAME), "菜单0：快捷菜单");
        EXPECT_EQ(Cell(m, 18, PCOL_NAME_EN), "Group 18:Brake logic control");
        EXPECT_EQ(Cell(m, 22, PCOL_NAME), "示波器");
        EXPECT_EQ(Cell(m, 22, PCOL_NAME_EN), "Scope");
        EXPECT_EQ(Cell(m, 23, PCOL_NAME), "控制台");
        EXPECT_EQ(Cell(m, 23, PCOL_NAME_EN), "Control Panel");
    }
}

// Rows that other code finds by their place: the drive-model rows (which the
// model apply overwrites, copying no run) and the selector rows.
TEST_P(FullVersion, FixedPlaces)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        for (const Place& p : kModelRows) {
            const ConstTable t = Set(s).groups[p.group];
            ASSERT_GT(t.rows, p.row);
            EXPECT_EQ(Code(t, p.row), p.code);
            EXPECT_EQ(Cell(t, p.row, PCOL_DEFAULT_TEXT), kByModelText) << p.code;
            EXPECT_EQ(Cell(t, p.row, PCOL_READ_BLOCK), "") << p.code;
            EXPECT_EQ(Cell(t, p.row, PCOL_WRITE_BLOCK), "") << p.code;
        }
        for (const Place& p : kSelectorRows) {
            if (p.group == 15 && !f.HasP15Alt())
                continue;  // the sleep rows came with the alternative table of P15
            for (int k : Kinds())
                if (GroupOfKind(k) == p.group) {
                    EXPECT_EQ(Code(TableOf(Set(s), k), p.row), p.code) << KindName(k);
                }
        }
    }
}

// The shortcut group mirrors parameters of the catalogue: unit, default,
// limits, change mode and scale are those of the mirrored row but for the
// cells the version lists (P00.22 shows its percentage with the unit "0.1").
TEST_P(FullVersion, ShortcutsMirrorTheirParameters)
{
    const FullVersionFacts& f = F();
    const ConstTable p00v209 = RegisteredVersion("V2.09").normal.groups[0];
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        const ConstTable p00 = Set(s).groups[0];
        std::set<std::string> mirroredCodes;
        for (int r = 0; r < p00.rows; ++r) {
            const std::string code = Code(p00, r), text = Cell(p00, r, PCOL_SHORTCUT);
            // The mirrors of V2.09, but for P00.01 in the versions that mirror another row there.
            EXPECT_EQ(text, r == 0 ? f.shortcutOfP0001 : Cell(p00v209, r, PCOL_SHORTCUT)) << code;
            std::string mirrored;
            ASSERT_TRUE(ParseShortcut(text, code, &mirrored)) << code << ": '" << text << "'";
            mirroredCodes.insert(mirrored);
            EXPECT_NE(GroupOfCode(mirrored), 0) << code;
            const auto [table, row] = FindRow(Set(s), mirrored);
            ASSERT_GE(row, 0) << code << " mirrors " << mirrored << ", which the version lacks";
            for (int c : {PCOL_UNIT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_CHANGE_MODE, PCOL_SCALE_REF}) {
                if (f.shortcutOwnCells.count({code, c})) {
                    EXPECT_NE(Cell(p00, r, c), Cell(table, row, c)) << code << " column " << c;
                } else {
                    EXPECT_EQ(Cell(p00, r, c), Cell(table, row, c)) << code << " / " << mirrored << " column " << c;
                }
            }
            if (code == "P00.22") {
                EXPECT_EQ(Cell(p00, r, PCOL_UNIT), "0.1");
                EXPECT_EQ(Cell(table, row, PCOL_UNIT), "0.1%");
            }
        }
        EXPECT_EQ(mirroredCodes.size(), 24u);  // every shortcut mirrors a parameter of its own
        EXPECT_EQ(Cell(p00, 23, PCOL_SHORTCUT), "P00.24(P10.08)");
    }
}

// Each alternative table is its group table with the switched rows in their
// other form (a parameter address, or P15.25 as a percentage) and the few
// other cells the version lists.
TEST_P(FullVersion, AlternativeTables)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        const FullCatalogueSet& set = Set(s);
        for (int k : Kinds()) {
            if (k < 19)
                continue;
            SCOPED_TRACE(KindName(k));
            const ConstTable group = set.groups[GroupOfKind(k)], alt = TableOf(set, k);
            std::map<std::string, std::set<int>> switchedColumns;
            std::set<CellDiff> others;
            for (const CellDiff& d : Differences(group, alt)) {
                if (IsSwitched(k, d.code))
                    switchedColumns[d.code].insert(d.column);
                else
                    others.insert(d);
            }
            const auto listed = f.altOtherCells[s].find(KindName(k));
            EXPECT_EQ(others, listed == f.altOtherCells[s].end() ? std::set<CellDiff>{} : listed->second);
            for (const Switched& w : kSwitched) {
                if (w.kind != k)
                    continue;
                const int r = RowOf(alt, w.code);
                ASSERT_GE(r, 0) << w.code;
                std::set<int> columns = kFormColumns;
                if (!f.altRowsKeepGroupSeq)
                    columns.insert(PCOL_SEQ);
                if (s == kHigh && f.blankShortcutInHighP09Alt && std::string(w.code) == "P09.30")
                    columns.insert(PCOL_SHORTCUT);
                EXPECT_EQ(switchedColumns[w.code], columns) << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT_TEXT), Cell(alt, r, PCOL_DEFAULT)) << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_DEFAULT), w.altDefault) << w.code;
                if (k == kKindP15Alt) {
                    // The sleep threshold: hertz in the group table, percent here.
                    EXPECT_EQ(Cell(group, r, PCOL_UNIT), "0.01Hz");
                    EXPECT_EQ(Cell(group, r, PCOL_MAX), "300.0");
                    EXPECT_EQ(Cell(alt, r, PCOL_UNIT), "0.1%");
                    EXPECT_EQ(Cell(alt, r, PCOL_MIN), "0.0");
                    EXPECT_EQ(Cell(alt, r, PCOL_MAX), "100.0");
                    for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                        EXPECT_EQ(Cell(alt, r, c), "0.0%~100.0%") << "column " << c;
                    continue;
                }
                // The basic form: an option list with the group's default option.
                EXPECT_EQ(Cell(group, r, PCOL_UNIT), "1") << w.code;
                EXPECT_EQ(Cell(group, r, PCOL_MIN), "0") << w.code;
                EXPECT_EQ(Cell(group, r, PCOL_DEFAULT), w.groupDefault) << w.code;
                EXPECT_EQ(Cell(group, r, PCOL_DESCRIPTION).rfind("0:", 0), 0u) << w.code;
                for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
                    const std::string list = Cell(group, r, c);
                    EXPECT_TRUE(!list.empty() && list.back() == ';') << w.code << " column " << c;
                }
                // The advanced form: the address gg.nn of a parameter of the version.
                EXPECT_EQ(Cell(alt, r, PCOL_UNIT), "0.01") << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_MIN), "0.00") << w.code;
                EXPECT_EQ(Cell(alt, r, PCOL_MAX), "18.08") << w.code;
                for (int c : {PCOL_RANGE, PCOL_DESCRIPTION, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                    EXPECT_EQ(Cell(alt, r, c), "0.00~18.08") << w.code << " column " << c;
                const std::string named = AddressedCode(w.altDefault);
                const auto [table, row] = FindRow(set, named);
                ASSERT_GE(row, 0) << w.code << " names " << named << ", which the version lacks";
                const auto names = kAddressedNames.find(named);
                if (names == kAddressedNames.end())
                    continue;
                EXPECT_EQ(Cell(table, row, PCOL_NAME), names->second.first) << named;
                if (!names->second.second.empty()) {
                    EXPECT_EQ(Cell(table, row, PCOL_NAME_EN), names->second.second) << named;
                }
            }
        }
        // The level selectors: 0 for the basic form (the default), more for the advanced one.
        for (const char* code : kLevelRows) {
            const auto [t, r] = FindRow(set, code);
            ASSERT_GE(r, 0) << code;
            const int max = f.levelMax.count(code) ? f.levelMax.at(code) : 1;
            EXPECT_EQ(Cell(t, r, PCOL_UNIT), "1") << code;
            EXPECT_EQ(Cell(t, r, PCOL_DEFAULT), "0") << code;
            EXPECT_EQ(Cell(t, r, PCOL_DESCRIPTION).rfind("0:", 0), 0u) << code;
            EXPECT_EQ(Cell(t, r, PCOL_MAX), std::to_string(max)) << code;
            EXPECT_EQ(Cell(t, r, PCOL_RANGE), "0~" + std::to_string(max)) << code;
        }
        // The sleep channel P15.24 names the running frequency P05.11 by default, in both tables.
        if (f.HasP15Alt())
            for (const ConstTable& t : {set.groups[15], set.p15Alt}) {
                const int r = RowOf(t, "P15.24");
                ASSERT_GE(r, 0);
                EXPECT_EQ(Cell(t, r, PCOL_UNIT), "0.01");
                EXPECT_EQ(Cell(t, r, PCOL_DEFAULT), "5.11");
            }
    }
}

// Rows whose value is a parameter address (step 0.01 up to 18.08) name a
// parameter of the version, or none with 0.00.
TEST_P(FullVersion, AddressRows)
{
    const FullVersionFacts& f = F();
    std::set<std::string> expected = f.addressRows;
    expected.insert(kOtherAddressRows.begin(), kOtherAddressRows.end());
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        std::set<std::string> ranged, addresses;
        for (int g = 0; g < 19; ++g) {
            const ConstTable t = Set(s).groups[g];
            for (int r = 0; r < t.rows; ++r) {
                const std::string code = Code(t, r);
                if (Cell(t, r, PCOL_RANGE).find("P00.00~P18.08") != std::string::npos) {
                    ranged.insert(code);
                    EXPECT_EQ(Cell(t, r, PCOL_UNIT), "0.01") << code;
                    EXPECT_EQ(Cell(t, r, PCOL_MAX), "18.08") << code;
                    EXPECT_EQ(Cell(t, r, PCOL_SCALE_REF), "0") << code;
                }
                if (Cell(t, r, PCOL_UNIT) != "0.01" || Cell(t, r, PCOL_MAX) != "18.08")
                    continue;
                addresses.insert(code);
                const std::string address = Cell(t, r, PCOL_DEFAULT);
                if (address != "0.00") {
                    EXPECT_GE(FindRow(Set(s), AddressedCode(address)).second, 0) << code << " names " << address;
                }
            }
        }
        EXPECT_EQ(ranged, f.addressRows);
        EXPECT_EQ(addresses, expected);
    }
}

// The registers the engine looks up by register after loading, with their
// sequence numbers; the row at a sequence number holds that register.
TEST_P(FullVersion, RegistersTheEngineLooksUp)
{
    const FullVersionFacts& f = F();
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        std::vector<std::string> bySeq;
        for (int g = 0; g < 19; ++g)
            for (int r = 0; r < Set(s).groups[g].rows; ++r)
                bySeq.push_back(Code(Set(s).groups[g], r));
        for (int reg : kEngineRegisters) {
            const int seq = SeqOfRegister(Set(s), reg);
            if (f.missingEngineRegisters.count(reg)) {
                EXPECT_EQ(seq, -1) << reg;
                continue;
            }
            ASSERT_GE(seq, 0) << "register " << reg << " is missing";
            ASSERT_LT(seq, static_cast<int>(bySeq.size()));
            EXPECT_EQ(RegisterOf(bySeq[seq]), reg);
        }
        for (const auto& [reg, seq] : f.registerSeqs)
            EXPECT_EQ(SeqOfRegister(Set(s), reg), seq) << "register " << reg;
    }
}

// The high-speed set restates every 0.01 Hz row of the normal set in 0.1 Hz
// steps (but the rows that keep their step) and otherwise differs only in the
// cells the version lists.
TEST_P(FullVersion, SpeedSetDifferences)
{
    const FullVersionFacts& f = F();
    const std::set<int> restepColumns = {PCOL_UNIT,  PCOL_DEFAULT_TEXT, PCOL_DEFAULT,  PCOL_MIN,           PCOL_MAX,
                                         PCOL_RANGE, PCOL_DESCRIPTION,  PCOL_RANGE_EN, PCOL_DESCRIPTION_EN};
    std::set<KindCell> singles;
    std::map<int, int> byColumn;
    int restepRows = 0, ruleCells = 0;
    std::vector<int> kinds = Kinds();
    kinds.insert(kinds.begin(), -1);  // the menu
    for (int k : kinds) {
        const std::string kind = k < 0 ? "Menu" : KindName(k);
        SCOPED_TRACE(kind);
        const ConstTable n = k < 0 ? V().normal.menu : TableOf(V().normal, k);
        const ConstTable h = k < 0 ? V().high.menu : TableOf(V().high, k);
        ASSERT_EQ(n.rows, h.rows);
        std::set<std::string> restepped;
        for (int r = 0; r < n.rows && k >= 0; ++r) {
            const std::string code = Code(n, r), unitN = Cell(n, r, PCOL_UNIT), unitH = Cell(h, r, PCOL_UNIT);
            if (unitN != "0.01Hz" || f.keepHz.count(code)) {
                EXPECT_EQ(unitH, unitN) << code;
                continue;
            }
            EXPECT_EQ(unitH, "0.1Hz") << code;
            EXPECT_LT(k, 19) << code << ": an alternative table re-steps no row";
            restepped.insert(code);
            ++restepRows;
            for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
                const std::string number = Cell(n, r, c);
                const bool keeps = f.restepNumberExceptions.count({code, c}) > 0;
                EXPECT_EQ(Cell(h, r, c), keeps ? number : HighSpeedNumber(number)) << code << " column " << c;
            }
            // The printed default follows the default (a trailing blank may stay).
            const std::string textH = Trimmed(Cell(h, r, PCOL_DEFAULT_TEXT));
            EXPECT_EQ(textH, Cell(n, r, PCOL_DEFAULT_TEXT) == kMeasuredText ? kMeasuredText : Cell(h, r, PCOL_DEFAULT))
                << code;
        }
        const std::vector<CellDiff> diffs = Differences(n, h);
        const auto count = f.speedSetCells.find(kind);
        ASSERT_NE(count, f.speedSetCells.end()) << "no count stated for " << kind;
        EXPECT_EQ(diffs.size(), count->second);
        for (const CellDiff& d : diffs) {
            ++byColumn[d.column];
            if (!restepped.count(d.code)) {
                singles.insert({kind, d});
                continue;
            }
            const int r = RowOf(n, d.code);
            EXPECT_TRUE(restepColumns.count(d.column) || f.restepOtherColumns.count(d)) << d;
            ruleCells += FollowsStepRule(d.column, Cell(n, r, d.column), Cell(h, r, d.column));
        }
    }
    EXPECT_EQ(singles, f.speedSetSingles);
    EXPECT_EQ(restepRows, f.restepRows);
    EXPECT_EQ(ruleCells, f.stepRuleCells);
    if (f.speedSetCellsByColumn) {
        EXPECT_EQ(byColumn, *f.speedSetCellsByColumn);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FullVersion, ::testing::ValuesIn(kVersions), VersionName);

namespace {

class FullVersionAgainstV209 : public FullVersion
{
};

std::vector<FactsOf> StatedAgainstV209()
{
    std::vector<FactsOf> out;
    for (FactsOf f : kVersions)
        if (f().againstV209)
            out.push_back(f);
    return out;
}

} // namespace

// A version derived from V2.09: its rows are V2.09's less the lacking ones, in
// V2.09's order, numbered on without the lacking rows, with the number of
// changed cells (and rows) stated per table; the drive-model rows keep V2.09's cells.
TEST_P(FullVersionAgainstV209, RowsAndCellsAgainstV209)
{
    const FullVersionFacts& f = F();
    const AgainstV209& against = *f.againstV209;
    const FullCatalogueVersion& v209 = RegisteredVersion("V2.09");
    for (int g = 0; g < 19; ++g)
        EXPECT_EQ(V().rowCounts[g], v209.rowCounts[g] - static_cast<int>(InGroup(against.lacking, g).size()))
            << KindName(g);
    std::vector<int> lackingSeqs;
    for (const std::string& code : against.lacking) {
        const auto [t, r] = FindRow(v209.normal, code);
        ASSERT_GE(r, 0) << code << " is no V2.09 row";
        lackingSeqs.push_back(crt::atoi(t.cell(r, PCOL_SEQ)));
    }
    for (int s : {kNormal, kHigh}) {
        SCOPED_TRACE(kSetNames[s]);
        for (int k : Kinds()) {
            SCOPED_TRACE(KindName(k));
            const ConstTable t = TableOf(Set(s), k), base = TableOf(SetOf(v209, s), k);
            std::vector<std::string> expected, got;
            for (int r = 0; r < base.rows; ++r)
                if (!against.lacking.count(Code(base, r)))
                    expected.push_back(Code(base, r));
            for (int r = 0; r < t.rows; ++r) {
                got.push_back(Code(t, r));
                const int b = RowOf(base, Code(t, r));
                if (b < 0)
                    continue;
                const int baseSeq = crt::atoi(base.cell(b, PCOL_SEQ));
                const auto before = std::count_if(lackingSeqs.begin(), lackingSeqs.end(),
                                                  [baseSeq](int seq) { return seq < baseSeq; });
                EXPECT_EQ(Cell(t, r, PCOL_SEQ), std::to_string(baseSeq - before)) << Code(t, r);
            }
            EXPECT_EQ(got, expected);
            const std::vector<CellDiff> diffs = DifferencesByCode(base, t);
            const auto cells = against.changedCells.find(KindName(k));
            ASSERT_NE(cells, against.changedCells.end());
            EXPECT_EQ(diffs.size(), s == kNormal ? cells->second.first : cells->second.second)
                << ::testing::PrintToString(diffs);
            const auto rows = against.changedRows.find(KindName(k));
            if (rows != against.changedRows.end()) {
                EXPECT_EQ(RowsOf(diffs), s == kNormal ? rows->second.first : rows->second.second);
            }
        }
        std::set<CellDiff> modelRowChanges;
        for (const Place& p : kModelRows)
            for (const CellDiff& d : DifferencesByCode(SetOf(v209, s).groups[p.group], Set(s).groups[p.group]))
                if (d.code == p.code)
                    modelRowChanges.insert(d);
        EXPECT_EQ(modelRowChanges, against.modelRowChanges[s]);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FullVersionAgainstV209, ::testing::ValuesIn(StatedAgainstV209()), VersionName);
