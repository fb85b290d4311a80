#pragma once
// Numbers travel through the program as text. These helpers read and write
// them with the C library's rules, whatever the user's locale says:
// atoi/atof read a leading number and ignore the rest, format() is printf.
#include <QString>
#include <optional>

namespace crt {

// Leading integer: optional blanks, optional sign, digits. "12abc" is 12,
// "" is 0. Out-of-range values saturate at INT_MIN/INT_MAX.
int atoi(const QString& text);
int atoi(const char* text);

// Leading floating-point number as strtod reads it in the "C" locale.
double atof(const QString& text);
double atof(const char* text);

// The whole text as one decimal number, with atof's value: blanks around it,
// an optional sign, digits with at most one point and at least one digit.
// Anything else ("1,450", "5x", "1e3", "0x10", "") is no number: nullopt.
std::optional<double> readNumber(const QString& text);

// printf-style formatting with '.' as the decimal point. %s takes UTF-8.
QString format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace crt
