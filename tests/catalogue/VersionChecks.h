#pragma once
// Helpers over one whole user version of the full edition's catalogue, as the
// registry hands it out (FullCatalogueVersion): its kinds of tables, the
// registers the engine looks up, the poll and download lists and the rules by
// which the high-speed set restates the normal one. They build on CatalogueChecks.h.
#include "tests/catalogue/CatalogueChecks.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace catcheck {

// The 22 parameter tables of a speed set: kinds 0 to 18 are the groups P00 to
// P18, 19 to 21 the alternative tables of P08, P09 and P15.
constexpr int kParamKinds = 22;

// Kinds of the alternative tables in TableOf order.
constexpr int kKindP08Alt = 19;
constexpr int kKindP09Alt = 20;
constexpr int kKindP15Alt = 21;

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

// A default or limit of a 0.01 Hz row as the high-speed set writes it in
// steps of 0.1 Hz: +-300 Hz become +-1500.0, a number with two decimals drops
// the last one, any other number stays as it is.
inline std::string HighSpeedNumber(const std::string& normal)
{
    const double value = crt::atof(normal.c_str());
    if (IsDecimal(normal) && (value == 300.0 || value == -300.0))
        return value > 0 ? "1500.0" : "-1500.0";
    return Decimals(normal) == 2 ? normal.substr(0, normal.size() - 1) : normal;
}

// A high-speed cell restates its normal-speed twin of a 0.01 Hz row by the
// step rule (the unit column "0.01Hz" -> "0.1Hz").
inline bool FollowsStepRule(int column, const std::string& normal, const std::string& high)
{
    if (column == PCOL_UNIT)
        return normal == "0.01Hz" && high == "0.1Hz";
    return HighSpeedText(normal) == high;
}

} // namespace catcheck
