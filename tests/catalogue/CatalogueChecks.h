#pragma once
// Reusable checks over the compiled parameter catalogue tables (rows of 23
// text cells in ParamRow layout). Every check looks at one table (or a pair)
// and returns a testing::AssertionResult that lists every offending row, so a
// test reads
//
//     const ConstTable t = CATCHECK_TABLE(g_strCatV209N_P01);
//     EXPECT_TRUE(catcheck::Shape(t, 29));
//     EXPECT_TRUE(catcheck::Codes(t, 1, catcheck::Numbers(1, 30, {8})));
//     EXPECT_TRUE(catcheck::IndexAndSeq(t, 24));
//     EXPECT_TRUE(catcheck::ReadRuns(t));
//
// Codes are handled as texts ("P01.02"); column indexes are the ParamRow
// column numbers below. Nothing here knows a particular version: the expected
// counts, codes and exceptions come from the calling test.
#include "catalogue/CatalogueTables.h"
#include "platform/Crt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A ConstTable over a generated array of CatalogueData.h.
#define CATCHECK_TABLE(name) (CONST_TABLE(name))

namespace catcheck {

// ParamRow columns (kept in this namespace so that they never meet the
// engine's own column enumeration in one scope).
enum Column {
    PCOL_CODE = 0, PCOL_NAME, PCOL_INDEX, PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
    PCOL_RANGE, PCOL_READ_BLOCK, PCOL_WRITE_BLOCK, PCOL_SPARE11, PCOL_CHANGE_MODE, PCOL_SCALE_REF,
    PCOL_SPARE14, PCOL_SEQ, PCOL_SHORTCUT, PCOL_DESCRIPTION, PCOL_SPARE18, PCOL_CODE_EN, PCOL_NAME_EN,
    PCOL_RANGE_EN, PCOL_DESCRIPTION_EN,
    PCOL_COUNT
};

inline const char* const kMeasuredText = "实际检测值";  // default text of a measured value
inline const char* const kByModelText = "机型确定";     // default text set by the drive model

inline std::string Cell(const ConstTable& t, int row, int column) { return t.cell(row, column); }
inline std::string Code(const ConstTable& t, int row) { return t.cell(row, PCOL_CODE); }

// "P01.02" for group 1, number 2.
inline std::string MakeCode(int group, int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "P%02d.%02d", group, number);
    return buf;
}

// Parameter numbers first..last without the ones listed as missing.
inline std::vector<int> Numbers(int first, int last, std::set<int> missing = {})
{
    std::vector<int> out;
    for (int n = first; n <= last; ++n)
        if (!missing.count(n))
            out.push_back(n);
    return out;
}

// The codes of the given numbers in one group.
inline std::set<std::string> CodeSet(int group, const std::vector<int>& numbers)
{
    std::set<std::string> out;
    for (int n : numbers)
        out.insert(MakeCode(group, n));
    return out;
}

// Row of a code, or -1.
inline int RowOf(const ConstTable& t, const std::string& code)
{
    for (int r = 0; r < t.rows; ++r)
        if (Code(t, r) == code)
            return r;
    return -1;
}

// A plain decimal number: optional "-", digits, optionally "." and digits.
inline bool IsDecimal(const std::string& s)
{
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    const size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == intStart)
        return false;
    if (i == s.size())
        return true;
    if (s[i] != '.' || ++i == s.size())
        return false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    return i == s.size();
}

inline bool IsNonNegativeInt(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && (s == "0" || s[0] != '0');
}

// Digits after the decimal point of a number's leading part ("100.0%" has 1).
inline int Decimals(const std::string& number)
{
    const size_t dot = number.find('.');
    if (dot == std::string::npos)
        return 0;
    const size_t end = number.find_first_not_of("0123456789", dot + 1);
    return static_cast<int>((end == std::string::npos ? number.size() : end) - dot - 1);
}

// Decimals of the step a unit begins with ("0.01Hz" has 2, "1V" none).
inline int StepDecimals(const std::string& unit)
{
    return Decimals(unit.substr(0, unit.find_first_not_of("0123456789.")));
}

namespace detail {

// Collects problems; converts to a failed AssertionResult when there is one.
class Problems
{
public:
    explicit Problems(const char* what) : m_what(what) {}
    std::ostream& add()
    {
        ++m_count;
        m_text << "\n  ";
        return m_text;
    }
    operator ::testing::AssertionResult() const
    {
        if (m_count == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << m_what << ": " << m_count << " problem(s)" << m_text.str();
    }

private:
    const char* m_what;
    int m_count = 0;
    std::ostringstream m_text;
};

} // namespace detail

// The table exists, has 23 columns and the given number of rows.
inline ::testing::AssertionResult Shape(const ConstTable& t, int rows)
{
    detail::Problems p("Shape");
    if (!t.exists())
        p.add() << "table missing";
    else {
        if (t.columns != PCOL_COUNT)
            p.add() << t.columns << " columns";
        if (t.rows != rows)
            p.add() << t.rows << " rows, expected " << rows;
    }
    return p;
}

// The codes are exactly P<group>.<n> for the given numbers, in that order
// (so they ascend, repeat none and skip exactly the missing numbers).
inline ::testing::AssertionResult Codes(const ConstTable& t, int group, const std::vector<int>& numbers)
{
    detail::Problems p("Codes");
    if (t.rows != static_cast<int>(numbers.size()))
        p.add() << t.rows << " rows for " << numbers.size() << " codes";
    for (int r = 0; r < t.rows && r < static_cast<int>(numbers.size()); ++r)
        if (Code(t, r) != MakeCode(group, numbers[r]))
            p.add() << "row " << r << ": '" << Code(t, r) << "', expected " << MakeCode(group, numbers[r]);
    return p;
}

// PCOL_INDEX is the row and PCOL_SEQ is firstSeq + row, as plain decimals.
inline ::testing::AssertionResult IndexAndSeq(const ConstTable& t, int firstSeq)
{
    detail::Problems p("IndexAndSeq");
    for (int r = 0; r < t.rows; ++r) {
        if (Cell(t, r, PCOL_INDEX) != std::to_string(r))
            p.add() << Code(t, r) << ": index '" << Cell(t, r, PCOL_INDEX) << "' on row " << r;
        if (Cell(t, r, PCOL_SEQ) != std::to_string(firstSeq + r))
            p.add() << Code(t, r) << ": seq '" << Cell(t, r, PCOL_SEQ) << "', expected " << firstSeq + r;
    }
    return p;
}

// Two tables of one group (speed sets, alternative table) have the same rows:
// same count, codes, PCOL_INDEX and PCOL_SEQ.
inline ::testing::AssertionResult SameKeys(const ConstTable& a, const ConstTable& b)
{
    detail::Problems p("SameKeys");
    if (a.rows != b.rows)
        p.add() << a.rows << " rows against " << b.rows;
    for (int r = 0; r < a.rows && r < b.rows; ++r)
        for (int c : {PCOL_CODE, PCOL_INDEX, PCOL_SEQ})
            if (Cell(a, r, c) != Cell(b, r, c))
                p.add() << "row " << r << " column " << c << ": '" << Cell(a, r, c) << "' / '" << Cell(b, r, c)
                        << "'";
    return p;
}

// PCOL_CODE_EN repeats the code; the spare columns are empty; PCOL_SHORTCUT is
// empty unless shortcuts is set (the shortcut group), where it must be filled.
// A row listed in strayShortcuts holds exactly the listed shortcut text instead.
inline ::testing::AssertionResult FixedColumns(const ConstTable& t, bool shortcuts = false,
                                               const std::map<std::string, std::string>& strayShortcuts = {})
{
    detail::Problems p("FixedColumns");
    for (int r = 0; r < t.rows; ++r) {
        if (Cell(t, r, PCOL_CODE_EN) != Code(t, r))
            p.add() << Code(t, r) << ": English code '" << Cell(t, r, PCOL_CODE_EN) << "'";
        for (int c : {PCOL_SPARE11, PCOL_SPARE14, PCOL_SPARE18})
            if (!Cell(t, r, c).empty())
                p.add() << Code(t, r) << ": spare column " << c << " holds '" << Cell(t, r, c) << "'";
        const auto stray = strayShortcuts.find(Code(t, r));
        if (stray != strayShortcuts.end() ? Cell(t, r, PCOL_SHORTCUT) != stray->second
                                          : Cell(t, r, PCOL_SHORTCUT).empty() == shortcuts)
            p.add() << Code(t, r) << ": shortcut '" << Cell(t, r, PCOL_SHORTCUT) << "'";
    }
    for (const auto& stray : strayShortcuts)
        if (RowOf(t, stray.first) < 0)
            p.add() << stray.first << ": listed but not in the table";
    return p;
}

// The allowed texts of the unit, change-mode and scale-reference columns.
struct Vocabulary
{
    std::set<std::string> units;
    std::set<std::string> modes;
    std::set<std::string> scales;
};

// The vocabulary of the full edition's current catalogues.
inline const Vocabulary& FullVocabulary()
{
    static const Vocabulary v{
        {"1", "0.1%", "0.01", "0.1S", "0.01Hz", "0.1", "0.1Hz", "0.001", "1V", "0.1A", "1RPM", "0.01S", "0.1KHz",
         "0.001ohm", "1KHz", "1 deg C", "0.1MWh", "0.1KWh", "0.01%", "1%"},
        {"Run&Stop", "Stop Only", "Actual"},
        {"0", "1", "1.1", "1.2", "2", "2.1", "2.2", "3", "3.1", "3.2"}};
    return v;
}

// Unit, change mode and scale reference come from the vocabulary (a row may
// carry another change mode only where extraModes names its code); every unit
// starts with its step 1, 0.1, 0.01 or 0.001 and has at most 9 characters.
inline ::testing::AssertionResult Vocabularies(const ConstTable& t, const Vocabulary& v = FullVocabulary(),
                                               const std::map<std::string, std::string>& extraModes = {})
{
    detail::Problems p("Vocabularies");
    for (int r = 0; r < t.rows; ++r) {
        const std::string code = Code(t, r), unit = Cell(t, r, PCOL_UNIT), mode = Cell(t, r, PCOL_CHANGE_MODE);
        if (!v.units.count(unit))
            p.add() << code << ": unit '" << unit << "'";
        size_t n = 0;
        while (n < unit.size() && (unit[n] == '.' || (unit[n] >= '0' && unit[n] <= '9')))
            ++n;
        const std::string step = unit.substr(0, n);
        if ((step != "1" && step != "0.1" && step != "0.01" && step != "0.001") || unit.size() > 9)
            p.add() << code << ": unit '" << unit << "' has no step 1/0.1/0.01/0.001 or is too long";
        const auto extra = extraModes.find(code);
        if (!v.modes.count(mode) && !(extra != extraModes.end() && extra->second == mode))
            p.add() << code << ": change mode '" << mode << "'";
        if (!v.scales.count(Cell(t, r, PCOL_SCALE_REF)))
            p.add() << code << ": scale reference '" << Cell(t, r, PCOL_SCALE_REF) << "'";
    }
    return p;
}

// PCOL_DEFAULT, PCOL_MIN and PCOL_MAX are decimal numbers with min <= default <= max;
// the rows listed in defaultOutside must instead hold a default outside their limits.
inline ::testing::AssertionResult Limits(const ConstTable& t, const std::set<std::string>& defaultOutside = {})
{
    detail::Problems p("Limits");
    for (int r = 0; r < t.rows; ++r) {
        const std::string d = Cell(t, r, PCOL_DEFAULT), lo = Cell(t, r, PCOL_MIN), hi = Cell(t, r, PCOL_MAX);
        if (!IsDecimal(d) || !IsDecimal(lo) || !IsDecimal(hi)) {
            p.add() << Code(t, r) << ": not decimal: '" << lo << "' '" << d << "' '" << hi << "'";
            continue;
        }
        const double vd = crt::atof(d.c_str()), vlo = crt::atof(lo.c_str()), vhi = crt::atof(hi.c_str());
        const bool inside = vlo <= vd && vd <= vhi;
        if (inside == (defaultOutside.count(Code(t, r)) > 0))
            p.add() << Code(t, r) << ": " << lo << " <= " << d << " <= " << hi
                    << (inside ? " holds on a row listed as outside" : " does not hold");
    }
    for (const std::string& c : defaultOutside)
        if (RowOf(t, c) < 0)
            p.add() << c << ": listed but not in the table";
    return p;
}

// PCOL_DEFAULT, PCOL_MIN and PCOL_MAX are whole multiples of the step that
// PCOL_UNIT begins with (1, 0.1, 0.01 or 0.001), so value x scale is an
// integer: every decimal beyond the step's own decimals is a zero ("5.0" and
// "5" suit the step 0.1, "5.05" does not).
inline ::testing::AssertionResult StepMultiples(const ConstTable& t)
{
    detail::Problems p("StepMultiples");
    for (int r = 0; r < t.rows; ++r) {
        const std::string unit = Cell(t, r, PCOL_UNIT);
        const size_t stepEnd = unit.find_first_not_of("0123456789.");
        const std::string step = unit.substr(0, stepEnd);
        const size_t stepDot = step.find('.');
        const size_t stepDecimals = stepDot == std::string::npos ? 0 : step.size() - stepDot - 1;
        if (step.empty() || step.find_first_not_of('0', stepDot == std::string::npos ? 0 : stepDot + 1) ==
                                std::string::npos) {
            p.add() << Code(t, r) << ": unit '" << unit << "' has no step";
            continue;
        }
        for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
            const std::string v = Cell(t, r, c);
            const size_t dot = v.find('.');
            const std::string beyond = dot == std::string::npos ? "" : v.substr(std::min(v.size(), dot + 1 + stepDecimals));
            if (!IsDecimal(v) || beyond.find_first_not_of('0') != std::string::npos)
                p.add() << Code(t, r) << ": column " << c << " '" << v << "' is no multiple of the step " << step;
        }
    }
    return p;
}

// The columns that always hold a text are filled; PCOL_DESCRIPTION may be
// empty only on the listed codes (and must be empty there).
inline ::testing::AssertionResult RequiredCells(const ConstTable& t, const std::set<std::string>& emptyDescription = {})
{
    detail::Problems p("RequiredCells");
    for (int r = 0; r < t.rows; ++r) {
        for (int c : {PCOL_NAME, PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_RANGE,
                      PCOL_CHANGE_MODE, PCOL_SCALE_REF, PCOL_NAME_EN, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
            if (Cell(t, r, c).empty())
                p.add() << Code(t, r) << ": column " << c << " empty";
        if (Cell(t, r, PCOL_DESCRIPTION).empty() != (emptyDescription.count(Code(t, r)) > 0))
            p.add() << Code(t, r) << ": description '" << Cell(t, r, PCOL_DESCRIPTION) << "'";
    }
    return p;
}

// A description that holds a list ends its last item with ";" too, in both languages.
inline ::testing::AssertionResult ListsEndWithSemicolon(const ConstTable& t)
{
    detail::Problems p("ListsEndWithSemicolon");
    for (int r = 0; r < t.rows; ++r)
        for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
            const std::string s = Cell(t, r, c);
            if (s.find(';') != std::string::npos && s.back() != ';')
                p.add() << Code(t, r) << ": column " << c << " '" << s << "'";
        }
    return p;
}

// Expected PCOL_DEFAULT_TEXT per code, for the rows where it is not PCOL_DEFAULT.
using DefaultTexts = std::map<std::string, std::string>;

// Adds the same text for every listed code.
inline void SetDefaultTexts(DefaultTexts& texts, const std::set<std::string>& codes, const std::string& text)
{
    for (const std::string& c : codes)
        texts[c] = text;
}

// Adds "the default followed by one blank" for every listed code of table t.
inline void SetDefaultAndBlank(DefaultTexts& texts, const ConstTable& t, const std::set<std::string>& codes)
{
    for (const std::string& c : codes) {
        const int r = RowOf(t, c);
        texts[c] = r < 0 ? std::string("<no row ") + c + ">" : Cell(t, r, PCOL_DEFAULT) + " ";
    }
}

// PCOL_DEFAULT_TEXT equals PCOL_DEFAULT on every row but the listed ones,
// which hold exactly the listed text; the measured-value text stands only on
// "Actual" rows and the rows of measuredOnSettable. So the number of rows whose
// default text differs is the size of the list.
inline ::testing::AssertionResult DefaultTextRule(const ConstTable& t, const DefaultTexts& exceptions,
                                                  const std::set<std::string>& measuredOnSettable = {})
{
    detail::Problems p("DefaultTextRule");
    std::set<std::string> seen;
    for (int r = 0; r < t.rows; ++r) {
        const std::string code = Code(t, r), text = Cell(t, r, PCOL_DEFAULT_TEXT);
        const auto e = exceptions.find(code);
        const std::string expected = e == exceptions.end() ? Cell(t, r, PCOL_DEFAULT) : e->second;
        if (e != exceptions.end())
            seen.insert(code);
        if (text != expected)
            p.add() << code << ": default text '" << text << "', expected '" << expected << "'";
        const bool settable = Cell(t, r, PCOL_CHANGE_MODE) != "Actual";
        if (text == kMeasuredText && settable && !measuredOnSettable.count(code))
            p.add() << code << ": measured-value text on a row that is not \"Actual\"";
        if (measuredOnSettable.count(code) && !(text == kMeasuredText && settable))
            p.add() << code << ": listed as a settable row with the measured-value text";
    }
    for (const auto& e : exceptions)
        if (!seen.count(e.first))
            p.add() << e.first << ": listed but not in the table";
    for (const std::string& c : measuredOnSettable)
        if (RowOf(t, c) < 0)
            p.add() << c << ": listed as settable but not in the table";
    return p;
}

// One run of a block column: the row that opens it and its length.
struct BlockRun
{
    std::string code;
    int count;
    bool operator==(const BlockRun& o) const { return code == o.code && count == o.count; }
};

inline std::ostream& operator<<(std::ostream& os, const BlockRun& r) { return os << r.code << " x" << r.count; }

// The runs that a block column opens, in row order; cells that hold blanks
// only open no run (RunsCover reports them unless allowed).
inline std::vector<BlockRun> Runs(const ConstTable& t, int column)
{
    std::vector<BlockRun> out;
    for (int r = 0; r < t.rows; ++r) {
        const std::string s = Cell(t, r, column);
        if (s.find_first_not_of(' ') != std::string::npos)
            out.push_back({Code(t, r), crt::atoi(s.c_str())});
    }
    return out;
}

// Exceptions to the run rules of a table.
struct RunRules
{
    bool skipActual = false;              // write runs: "Actual" rows stay outside the runs
    std::set<std::string> actualInRun;    // "Actual" rows that a run may still span
    bool acrossGaps = false;              // a run may run across absent codes
    std::set<std::string> blankCells;     // rows whose cell holds blanks only and opens no run
    std::set<std::string> outside;        // rows that no run covers
};

// The runs of a block column cover every row (with skipActual: every row that
// is not "Actual", no "Actual" row but those of actualInRun; never the rows
// listed as outside) exactly once; each run's cell is a positive decimal, its
// rows have consecutive codes and no row inside a run opens another.
inline ::testing::AssertionResult RunsCover(const ConstTable& t, int column, const RunRules& rules = {})
{
    detail::Problems p(column == PCOL_READ_BLOCK ? "ReadRuns" : "WriteRuns");
    std::vector<int> covered(t.rows, 0);
    for (int r = 0; r < t.rows; ++r) {
        const std::string s = Cell(t, r, column);
        if (s.empty())
            continue;
        const std::string code = Code(t, r);
        if (s.find_first_not_of(' ') == std::string::npos) {
            if (!rules.blankCells.count(code))
                p.add() << code << ": block cell holds blanks only";
            continue;
        }
        if (!IsNonNegativeInt(s) || s == "0") {
            p.add() << code << ": block cell '" << s << "'";
            continue;
        }
        if (rules.blankCells.count(code))
            p.add() << code << ": listed as blank but holds '" << s << "'";
        const int count = crt::atoi(s.c_str());
        if (r + count > t.rows) {
            p.add() << code << ": run of " << count << " passes the end of the table";
            continue;
        }
        const int first = crt::atoi(code.c_str() + 4);
        for (int k = 0; k < count; ++k) {
            ++covered[r + k];
            if (!rules.acrossGaps && crt::atoi(Code(t, r + k).c_str() + 4) != first + k)
                p.add() << code << ": run of " << count << " crosses a gap before " << Code(t, r + k);
        }
    }
    for (const std::string& c : rules.blankCells)
        if (RowOf(t, c) < 0 || Cell(t, RowOf(t, c), column).empty())
            p.add() << c << ": listed as blank but the cell is empty or the row is missing";
    for (const std::string& c : rules.outside)
        if (RowOf(t, c) < 0)
            p.add() << c << ": listed as outside the runs but not in the table";
    for (int r = 0; r < t.rows; ++r) {
        const std::string code = Code(t, r);
        const bool actual = Cell(t, r, PCOL_CHANGE_MODE) == "Actual";
        const bool skipped = (rules.skipActual && actual && !rules.actualInRun.count(code)) || rules.outside.count(code);
        const int want = skipped ? 0 : 1;
        if (covered[r] != want)
            p.add() << code << (actual ? " (Actual)" : "") << ": covered " << covered[r] << " time(s), expected "
                    << want;
        if (rules.actualInRun.count(code) && !actual)
            p.add() << code << ": listed as an \"Actual\" row inside a run but is not \"Actual\"";
    }
    return p;
}

inline ::testing::AssertionResult ReadRuns(const ConstTable& t, RunRules rules = {})
{
    rules.skipActual = false;
    return RunsCover(t, PCOL_READ_BLOCK, rules);
}

inline ::testing::AssertionResult WriteRuns(const ConstTable& t, RunRules rules = {})
{
    rules.skipActual = true;
    return RunsCover(t, PCOL_WRITE_BLOCK, rules);
}

// One cell in which two tables of the same rows differ.
struct CellDiff
{
    std::string code;
    int column;
    bool operator<(const CellDiff& o) const { return std::tie(code, column) < std::tie(o.code, o.column); }
    bool operator==(const CellDiff& o) const { return code == o.code && column == o.column; }
};

inline std::ostream& operator<<(std::ostream& os, const CellDiff& d) { return os << d.code << "/" << d.column; }

// PCOL_DEFAULT, PCOL_MIN and PCOL_MAX carry as many decimals as the step of
// PCOL_UNIT; the cells listed in otherDecimals carry another number instead.
inline ::testing::AssertionResult DecimalsOfTheStep(const ConstTable& t, const std::set<CellDiff>& otherDecimals = {})
{
    detail::Problems p("DecimalsOfTheStep");
    std::set<CellDiff> seen;
    for (int r = 0; r < t.rows; ++r) {
        const int step = StepDecimals(Cell(t, r, PCOL_UNIT));
        for (int c : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX}) {
            const CellDiff cell{Code(t, r), c};
            const bool listed = otherDecimals.count(cell) > 0;
            if (listed)
                seen.insert(cell);
            if ((Decimals(Cell(t, r, c)) != step) != listed)
                p.add() << cell << " '" << Cell(t, r, c) << "' for the unit '" << Cell(t, r, PCOL_UNIT) << "'"
                        << (listed ? ", listed as another number of decimals" : "");
        }
    }
    for (const CellDiff& c : otherDecimals)
        if (!seen.count(c))
            p.add() << c << ": listed but not in the table";
    return p;
}

// Every cell in which b differs from a (tables of the same shape), row by row.
inline std::vector<CellDiff> Differences(const ConstTable& a, const ConstTable& b)
{
    std::vector<CellDiff> out;
    for (int r = 0; r < a.rows && r < b.rows; ++r)
        for (int c = 0; c < a.columns && c < b.columns; ++c)
            if (std::strcmp(a.cell(r, c), b.cell(r, c)) != 0)
                out.push_back({Code(a, r), c});
    return out;
}

// Every cell in which t differs from the row of the same code in base, leaving
// out PCOL_INDEX and PCOL_SEQ (which follow the row's place). Rows of t that
// base lacks count with all their cells.
inline std::vector<CellDiff> DifferencesByCode(const ConstTable& base, const ConstTable& t)
{
    std::vector<CellDiff> out;
    for (int r = 0; r < t.rows; ++r) {
        const std::string code = Code(t, r);
        const int b = RowOf(base, code);
        for (int c = 0; c < PCOL_COUNT; ++c) {
            if (c == PCOL_INDEX || c == PCOL_SEQ)
                continue;
            if (b < 0 || Cell(base, b, c) != Cell(t, r, c))
                out.push_back({code, c});
        }
    }
    return out;
}

inline std::set<std::string> RowsOf(const std::vector<CellDiff>& diffs)
{
    std::set<std::string> out;
    for (const CellDiff& d : diffs)
        out.insert(d.code);
    return out;
}

// The option numbers of a list "0:..;1:..;": -1 for an item without a leading
// number. Empty when the text holds no ';'.
inline std::vector<int> OptionNumbers(const std::string& text)
{
    std::vector<int> out;
    if (text.find(';') == std::string::npos)
        return out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        size_t i = item.find_first_not_of(' ');
        const size_t digits = i;
        while (i < item.size() && item[i] >= '0' && item[i] <= '9')
            ++i;
        const size_t colon = item.find_first_not_of(' ', i);
        const bool numbered = i > digits && colon != std::string::npos && item[colon] == ':';
        out.push_back(numbered ? crt::atoi(item.c_str() + digits) : -1);
    }
    return out;
}

// The number after the last "~" of a range text ("0~3" gives 3), or -1.
// Trailing blanks are ignored.
inline int RangeTop(const std::string& range)
{
    const size_t tilde = range.rfind('~');
    if (tilde == std::string::npos)
        return -1;
    std::string top = range.substr(tilde + 1);
    while (!top.empty() && top.back() == ' ')  // "0~1 " ends at 1 too
        top.pop_back();
    return IsNonNegativeInt(top) ? crt::atoi(top.c_str()) : -1;
}

// Every description that holds an option list, in either language, numbers its
// options 0, 1, 2 ... on a unit "1" row whose limits are 0 and the last option
// and whose range text of the same language ends at the last option. Cells
// listed in `exceptions` (code and description column) are left out and must
// break the rule.
inline ::testing::AssertionResult OptionListsAgree(const ConstTable& t, const std::set<CellDiff>& exceptions = {})
{
    detail::Problems p("OptionListsAgree");
    for (int r = 0; r < t.rows; ++r) {
        const std::string code = Code(t, r);
        for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
            const std::vector<int> options = OptionNumbers(Cell(t, r, c));
            if (options.empty())
                continue;
            bool ok = Cell(t, r, PCOL_UNIT) == "1" && Cell(t, r, PCOL_MIN) == "0";
            for (size_t i = 0; i < options.size(); ++i)
                ok = ok && options[i] == static_cast<int>(i);
            const int last = static_cast<int>(options.size()) - 1;
            ok = ok && Cell(t, r, PCOL_MAX) == std::to_string(last);
            ok = ok && RangeTop(Cell(t, r, c == PCOL_DESCRIPTION ? PCOL_RANGE : PCOL_RANGE_EN)) == last;
            const bool excepted = exceptions.count({code, c}) > 0;
            if (!ok && !excepted)
                p.add() << code << " column " << c << ": options '" << Cell(t, r, c) << "' against unit '"
                        << Cell(t, r, PCOL_UNIT) << "', limits " << Cell(t, r, PCOL_MIN) << ".."
                        << Cell(t, r, PCOL_MAX) << ", range '"
                        << Cell(t, r, c == PCOL_DESCRIPTION ? PCOL_RANGE : PCOL_RANGE_EN) << "'";
            if (ok && excepted)
                p.add() << code << " column " << c << ": listed as an exception but agrees";
        }
    }
    for (const CellDiff& e : exceptions)
        if (RowOf(t, e.code) < 0 || OptionNumbers(Cell(t, RowOf(t, e.code), e.column)).empty())
            p.add() << e << ": listed as an exception but holds no option list";
    return p;
}

// A shortcut text of the form P00.nn(Pgg.mm) whose own code is `code`; the
// mirrored code (characters 7 to 12) goes to *mirrored.
inline bool ParseShortcut(const std::string& text, const std::string& code, std::string* mirrored)
{
    if (text.size() != 14 || text.compare(0, 6, code) != 0 || text[6] != '(' || text[13] != ')')
        return false;
    const std::string m = text.substr(7, 6);
    if (m[0] != 'P' || m[3] != '.' || m.find_first_not_of("0123456789", 1) != 3 ||
        m.find_first_not_of("0123456789", 4) != std::string::npos)
        return false;
    *mirrored = m;
    return true;
}

} // namespace catcheck
