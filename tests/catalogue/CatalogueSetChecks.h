#pragma once
// Further checks over the tables of one user version and over its relation to
// another version it is derived from. They build on VersionChecks.h.
#include "VersionChecks.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace catcheck {

// Kinds of the alternative tables in TableOf order.
constexpr int kKindP08Alt = 19;
constexpr int kKindP09Alt = 20;
constexpr int kKindP15Alt = 21;

// The codes of `base` that `t` has no row for.
inline std::set<std::string> MissingCodes(const ConstTable& base, const ConstTable& t)
{
    std::set<std::string> out;
    for (int r = 0; r < base.rows; ++r)
        if (RowOf(t, Code(base, r)) < 0)
            out.insert(Code(base, r));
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

} // namespace catcheck
