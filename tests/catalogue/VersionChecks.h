#pragma once
// Checks over one whole user version of the full edition's catalogue, as the
// registry hands it out (FullCatalogueVersion), and over its relation to
// another version that it is stated against. They build on CatalogueChecks.h.
#include "CatalogueChecks.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace catcheck {

// The 22 parameter tables of a speed set: kinds 0 to 18 are the groups P00 to
// P18, 19 to 21 the alternative tables of P08, P09 and P15.
constexpr int kParamKinds = 22;

inline int GroupOfKind(int kind)
{
    static const int alt[] = {8, 9, 15};
    return kind < 19 ? kind : alt[kind - 19];
}

inline std::string KindName(int kind)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, kind < 19 ? "P%02d" : "P%02dAlt", GroupOfKind(kind));
    return buf;
}

inline ConstTable TableOf(const FullCatalogueSet& set, int kind)
{
    if (kind < 19)
        return set.groups[kind];
    return kind == 19 ? set.p08Alt : kind == 20 ? set.p09Alt : set.p15Alt;
}

// The register of a code: "P10.06" is 1006.
inline int RegisterOf(const std::string& code) { return crt::atoi(code.c_str() + 1) * 100 + crt::atoi(code.c_str() + 4); }

// PCOL_SEQ of the last group row of the set that holds the register, or -1
// (the look-up the engine makes by register after loading).
inline int SeqOfRegister(const FullCatalogueSet& set, int reg)
{
    int seq = -1;
    for (int g = 0; g < 19; ++g) {
        const ConstTable& t = set.groups[g];
        for (int r = 0; r < t.rows; ++r)
            if (RegisterOf(Code(t, r)) == reg)
                seq = crt::atoi(t.cell(r, PCOL_SEQ));
    }
    return seq;
}

// Entries and registers of the poll (PCOL_READ_BLOCK) or download
// (PCOL_WRITE_BLOCK) list that the group tables of a set give.
struct BlockTotals
{
    int entries = 0;
    int registers = 0;
    bool operator==(const BlockTotals& o) const { return entries == o.entries && registers == o.registers; }
};

inline std::ostream& operator<<(std::ostream& os, const BlockTotals& b)
{
    return os << b.entries << " entries / " << b.registers << " registers";
}

inline BlockTotals Blocks(const FullCatalogueSet& set, int column)
{
    BlockTotals b;
    for (int g = 0; g < 19; ++g)
        for (const BlockRun& run : Runs(set.groups[g], column)) {
            ++b.entries;
            b.registers += run.count;
        }
    return b;
}

// How a table differs from the table of the same kind that it is stated
// against: the cells that differ outside PCOL_SEQ (on the rows both have),
// the rows whose PCOL_SEQ is not the reference's minus seqShift, and the
// reference's codes that the table lacks.
struct AgainstReference
{
    std::vector<CellDiff> cells;
    std::vector<std::string> seqProblems;
    std::vector<std::string> missingCodes;
};

inline AgainstReference CompareWithReference(const ConstTable& ref, const ConstTable& t, int seqShift)
{
    AgainstReference out;
    int r = 0;
    for (int rr = 0; rr < ref.rows; ++rr) {
        if (r >= t.rows || Code(t, r) != Code(ref, rr)) {
            out.missingCodes.push_back(Code(ref, rr));
            continue;
        }
        // PCOL_INDEX is the row in either table, PCOL_SEQ shifted by seqShift.
        for (int c = 0; c < PCOL_COUNT; ++c) {
            if (c == PCOL_SEQ) {
                const std::string mine = Cell(t, r, c), theirs = Cell(ref, rr, c);
                if (!IsDecimal(mine) || crt::atoi(mine.c_str()) != crt::atoi(theirs.c_str()) - seqShift)
                    out.seqProblems.push_back(Code(t, r) + ": seq '" + mine + "' against '" + theirs + "'");
            } else if (c == PCOL_INDEX) {
                if (Cell(t, r, c) != std::to_string(r))
                    out.cells.push_back({Code(t, r), c});
            } else if (std::strcmp(ref.cell(rr, c), t.cell(r, c)) != 0) {
                out.cells.push_back({Code(t, r), c});
            }
        }
        ++r;
    }
    for (; r < t.rows; ++r)
        out.seqProblems.push_back(Code(t, r) + ": row the reference lacks");
    return out;
}

// The high-speed text of a frequency cell: "300.00" becomes "1500.0" and
// every other number with two decimals drops the last one; parameter codes
// ("P01.02") stay as they are.
inline std::string HighSpeedText(const std::string& normal)
{
    std::string s = normal;
    for (size_t at = s.find("300.00"); at != std::string::npos; at = s.find("300.00", at + 6))
        if ((at == 0 || s[at - 1] < '0' || s[at - 1] > '9') && (at + 6 == s.size() || s[at + 6] < '0' || s[at + 6] > '9'))
            s.replace(at, 6, "1500.0");
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
        if (!digit(i) || (i > 0 && (s[i - 1] == 'P' || s[i - 1] == '.' || digit(i - 1)))) {
            out += s[i++];
            continue;
        }
        size_t j = i;
        while (digit(j))
            ++j;
        if (j < s.size() && s[j] == '.' && digit(j + 1) && digit(j + 2) && !digit(j + 3) &&
            !(j + 3 < s.size() && s[j + 3] == '.')) {
            out += s.substr(i, j + 2 - i);
            i = j + 3;
        } else {
            out += s.substr(i, j - i);
            i = j;
        }
    }
    return out;
}

// A high-speed cell restates its normal-speed twin of a 0.01 Hz row by the
// step rule (the unit column "0.01Hz" -> "0.1Hz").
inline bool FollowsStepRule(int column, const std::string& normal, const std::string& high)
{
    if (column == PCOL_UNIT)
        return normal == "0.01Hz" && high == "0.1Hz";
    return HighSpeedText(normal) == high;
}

// Option lists (unit "1" and a ';' in the description, either language):
// items "0:" ... "n:" numbered without gaps, n being PCOL_MAX. Rows listed in
// exceptions (code and column) are left out and must break the rule.
inline ::testing::AssertionResult OptionLists(const ConstTable& t, const std::set<CellDiff>& exceptions = {})
{
    detail::Problems p("OptionLists");
    std::set<CellDiff> broken;
    for (int r = 0; r < t.rows; ++r) {
        if (Cell(t, r, PCOL_UNIT) != "1")
            continue;
        for (int c : {PCOL_DESCRIPTION, PCOL_DESCRIPTION_EN}) {
            const std::string d = Cell(t, r, c);
            if (d.find(';') == std::string::npos)
                continue;
            int expected = 0;
            bool ok = true;
            for (size_t start = 0; start < d.size();) {
                const size_t end = d.find(';', start);
                const std::string item = d.substr(start, end == std::string::npos ? std::string::npos : end - start);
                start = end == std::string::npos ? d.size() : end + 1;
                if (item.empty())
                    continue;
                const size_t b = item.find_first_not_of(' ');
                const size_t colon = item.find(':');
                if (b == std::string::npos || colon == std::string::npos ||
                    item.substr(b, colon - b) != std::to_string(expected))
                    ok = false;
                ++expected;
            }
            if (expected - 1 != crt::atoi(Cell(t, r, PCOL_MAX).c_str()) || !IsNonNegativeInt(Cell(t, r, PCOL_MAX)))
                ok = false;
            if (!ok)
                broken.insert({Code(t, r), c});
        }
    }
    for (const CellDiff& d : broken)
        if (!exceptions.count(d))
            p.add() << d << ": option list does not run from 0 to PCOL_MAX";
    for (const CellDiff& d : exceptions)
        if (!broken.count(d))
            p.add() << d << ": listed as an exception but follows the rule";
    return p;
}

} // namespace catcheck
