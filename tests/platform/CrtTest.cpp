/*
 * Checks the crt text conversions: readNumber accepts a field only when the whole of it is one
 * plain decimal number, atoi and atof read a leading number and stop at the first character that
 * cannot continue it, and format gives printf-style text. checkConversions holds every
 * expectation, so the same tables run once in the default locale and once in a decimal-comma
 * locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/Crt.h"

namespace {

struct IntCase { const char* text; int value; };
struct DoubleCase { const char* text; double value; };

// atoi skips leading whitespace and takes a sign only when it touches the digits, so "- 3" gives
// 0. Digits beyond the int range clamp to the limit, so "99999999999" gives 2147483647.
const IntCase kIntCases[] = {
    {"12abc", 12}, {"", 0}, {"abc", 0}, {"  -17", -17}, {"+5", 5}, {"3.9", 3},
    {"-0.5", 0}, {"007", 7}, {"\t42\n", 42}, {"99999999999", 2147483647},
    {"-99999999999", -2147483647 - 1}, {"- 3", 0}, {"2147483647", 2147483647},
};

// atof takes the longest leading number, exponent included, so "  1.5e2x" gives 150. It stops at a
// comma, so "1,5" gives 1.0.
const DoubleCase kDoubleCases[] = {
    {"-0.5", -0.5}, {"12abc", 12.0}, {"", 0.0}, {"50.00", 50.0}, {"  1.5e2x", 150.0},
    {"1,5", 1.0}, {".25", 0.25}, {"-300.00", -300.0}, {"0.1Hz", 0.1},
};

// A whole field that is one number, and fields that are not: every form a
// parameter file's value takes, and what a hand edit may leave.
const DoubleCase kNumberCases[] = {
    {"50.00", 50.0}, {"-250.0", -250.0}, {"0", 0.0}, {"-0.0", 0.0}, {"12.345", 12.345}, {"+5", 5.0},
    {"5.", 5.0}, {".5", 0.5}, {"0 ", 0.0}, {" \t 1450 \r", 1450.0}, {"007", 7.0},
};
// Unlike atof, readNumber refuses an exponent, grouping commas, trailing units and a lone sign or
// point.
const char* const kNoNumbers[] = {
    "", "  ", "1,450", "1,000.0", "5x", "1e3", "1E3", "0x10", ".", "-", "+-5", "1.2.3",
    "- 3", "5 5", "inf", "nan", "50.00Hz", "１２",
};

void checkConversions()
{
    for (const DoubleCase& c : kNumberCases) {
        const std::optional<double> value = crt::readNumber(QString::fromUtf8(c.text));
        // The ASSERT leaves the helper before *value is read from an empty optional.
        ASSERT_TRUE(value.has_value()) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(*value, c.value) << '"' << c.text << '"';
    }
    for (const char* text : kNoNumbers)
        EXPECT_FALSE(crt::readNumber(QString::fromUtf8(text)).has_value()) << '"' << text << '"';
    for (const IntCase& c : kIntCases)
        EXPECT_EQ(crt::atoi(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
    for (const DoubleCase& c : kDoubleCases)
        EXPECT_DOUBLE_EQ(crt::atof(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
    EXPECT_EQ(crt::format("%.2f", 50.0), QStringLiteral("50.00"));
    EXPECT_EQ(crt::format("%.1f|%d|%s", -1.25, -7, "中文"), QStringLiteral("-1.2|-7|中文"));
    EXPECT_EQ(crt::format("%g", 0.001), QStringLiteral("0.001"));
    EXPECT_EQ(crt::format("%d", 65535), QStringLiteral("65535"));
}

} // namespace

TEST(Crt, ReadsAndFormatsWithCRules)
{
    checkConversions();
}

TEST(Crt, IgnoresALocaleWithADecimalComma)
{
    // A copy is kept because the next setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NE(german, nullptr) << "scripts/setup generates the de_DE.UTF-8 locale";
    char probe[16];
    // The probe shows that the C library itself now writes a comma, so passing conversions prove
    // that crt does not follow the locale.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale really uses a decimal comma";
    checkConversions();
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Crt, FormatsLongTexts)
{
    // Zero-padding 1 to 600 characters checks that long output comes back whole.
    const QString big = crt::format("%0600d", 1);
    EXPECT_EQ(big.size(), 600);
    EXPECT_TRUE(big.endsWith(QLatin1String("01")));
}
