/*
 * Reads and writes numbers as text under the C library's rules, whatever the user's locale. atoi
 * parses by hand and saturates, while atof and format go through one shared "C" locale object.
 * readNumber first checks the whole text and then hands it to atof. Each QString overload converts
 * to UTF-8 and calls the char* version.
 */
#include "platform/Crt.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace crt {
namespace {

locale_t cLocale()
{
    // Made once, on the first call, and shared by atof and format for the rest of the run.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int atoi(const char* p)
{
    if (!p)
        return 0;
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    long long v = 0;
    bool saturated = false;
    while (*p >= '0' && *p <= '9') {
        if (!saturated) {
            v = v * 10 + (*p - '0');
            // Growth stops just past INT_MAX+1, so v cannot overflow; keeping INT_MAX+1 lets
            // "-2147483648" become exactly INT_MIN, while "2147483648" without a sign clamps to
            // INT_MAX below.
            if (v > static_cast<long long>(INT_MAX) + 1)
                saturated = true;
        }
        ++p;
    }
    if (negative)
        v = -v;
    if (saturated)
        return negative ? INT_MIN : INT_MAX;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int atoi(const QString& text)
{
    return atoi(text.toUtf8().constData());
}

double atof(const char* p)
{
    if (!p)
        return 0.0;
    // strtod_l with the "C" locale always takes '.' as the decimal point.
    return strtod_l(p, nullptr, cLocale());
}

double atof(const QString& text)
{
    return atof(text.toUtf8().constData());
}

std::optional<double> readNumber(const QString& text)
{
    const QString number = text.trimmed();
    qsizetype i = 0;
    if (i < number.size() && (number[i] == QLatin1Char('+') || number[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    // "-.5" passes (sign, point, one digit), while "." or "-" have no digit; an 'e' or a second
    // point was already refused in the loop.
    if (digits == 0)
        return std::nullopt;
    return atof(number);
}

QString format(const char* fmt, ...)
{
    // Switches only this thread to the "C" locale; the old one is restored at the end.
    locale_t previous = uselocale(cLocale());
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    QString result;
    // n is the full length the output needs: under 256 it fit, else a buffer of n+1 holds it and
    // its terminator; a negative n leaves the result empty.
    if (n >= 0 && n < static_cast<int>(sizeof small)) {
        result = QString::fromUtf8(small, n);
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, copy);
        result = QString::fromUtf8(big.data(), n);
    }
    va_end(copy);
    uselocale(previous);
    return result;
}

} // namespace crt
