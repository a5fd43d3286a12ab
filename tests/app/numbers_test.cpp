/*
 * Tests the number readers and writers: swapping the decimal divider, parsing floats and 64-bit
 * integers, writing in general and whole form with halves rounded away from zero, refusing values
 * that are not finite, and exact decimal reading and arithmetic. Several tests draw seeded random
 * inputs, so any failure repeats. They compare against the C library's strtold and snprintf, or
 * against expansion, which gives a long double's exact decimal digits. That lets formatGeneral on
 * a long double be checked against formatGeneral on its exact digits.
 */
#include "app/errors.h"
#include "app/exactdecimal.h"
#include "app/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace aethrian;

// The expectations show that dotRem writes every point or comma as the given divider, even in text
// that is not a number. dotAdd turns commas into points under either divider.
TEST(DotConversions, DividerComma) {
    EXPECT_EQ(dotRem("2.23", ','), "2,23");
    EXPECT_EQ(dotRem("2,23", ','), "2,23");
    EXPECT_EQ(dotAdd("2,23", ','), "2.23");
    EXPECT_EQ(dotRem("1.2.3", ','), "1,2,3");
    EXPECT_EQ(dotRem("blue.wolf", ','), "blue,wolf");
}

TEST(DotConversions, DividerPoint) {
    EXPECT_EQ(dotRem("2,23", '.'), "2.23");
    EXPECT_EQ(dotRem("2.23", '.'), "2.23");
    EXPECT_EQ(dotAdd("a,b.c", '.'), "a.b.c");
}

TEST(ParseFloat, AcceptsPlatformSyntaxWithDivider) {
    struct Case {
        const char* text;
        char sep;
        long double value;
    };
    // Surrounding spaces, a leading sign, an exponent and a missing side of the divider are all
    // accepted. An exponent that underflows, as in "1e-5000", reads as 0.
    const Case cases[] = {
        {"2,23", ',', 2.23L}, {"2.23", '.', 2.23L},    {" -5 ", ',', -5}, {"+7", ',', 7},
        {"1E3", ',', 1000},   {"2,5e-2", ',', 0.025L}, {",5", ',', 0.5L}, {"5,", ',', 5},
        {"0", '.', 0},        {"1e-5000", '.', 0},
    };
    for (const auto& c : cases) {
        auto v = tryParseFloat(c.text, c.sep);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_NEAR(static_cast<double>(*v), static_cast<double>(c.value), 1e-12) << c.text;
    }
}

TEST(ParseFloat, RejectsWithExactMessage) {
    // Under a comma divider a point is refused, and so is an exponent that overflows, unlike the
    // underflow accepted above.
    for (const char* bad :
         {"", " ", "2.23", "1,2,3", "abc", "1e", "--1", "1 2", "0x10", "1e99999"}) {
        EXPECT_FALSE(tryParseFloat(bad, ',').has_value()) << bad;
    }
    // readNumber puts the divider in place of points before it reads, so its message quotes
    // "1.2.3" as "1,2,3".
    try {
        readNumber("1.2.3", ',');
        FAIL();
    } catch (const OperationError& e) {
        EXPECT_STREQ(e.what(), "'1,2,3' is not a valid floating point value");
    }
}

TEST(ParseInt64, WholeNumbersOnly) {
    EXPECT_EQ(tryParseInt64("10"), 10);
    EXPECT_EQ(tryParseInt64(" -3"), -3);
    EXPECT_EQ(tryParseInt64("+4"), 4);
    EXPECT_FALSE(tryParseInt64("1.5"));
    EXPECT_FALSE(tryParseInt64("99999999999999999999"));
    EXPECT_FALSE(tryParseInt64(""));
    // A leading space is accepted but a trailing one is not. A value beyond the int64 range is
    // refused, not clamped.
    EXPECT_FALSE(tryParseInt64("3 "));
}

TEST(FormatGeneral, Notation) {
    struct Case {
        long double v;
        int digits;
        const char* text;
    };
    // Plain notation is used from 0.0001 up to the largest value with as many integer digits as
    // asked. 0.00001 and 1e15 at 15 digits switch to E notation, written without a plus sign or
    // padding. 9999999999.5 at 10 digits rounds up to 10^10, so the notation is chosen after
    // rounding.
    const Case cases[] = {
        {5, 15, "5"},
        {2.5L, 15, "2.5"},
        {0.0001L, 15, "0.0001"},
        {0.00001L, 15, "1E-5"},
        {1e15L, 15, "1E15"},
        {999999999999999.0L, 15, "999999999999999"},
        {2.5e10L, 10, "2.5E10"},
        {1.5e-7L, 15, "1.5E-7"},
        {-2.5L, 15, "-2.5"},
        {0, 10, "0"},
        {1.0L / 3, 10, "0.3333333333"},
        {10.0L / 3, 10, "3.333333333"},
        {0.06625L, 10, "0.06625"},
        {58.8121L, 15, "58.8121"},
        {2.5e-5L, 10, "2.5E-5"},
        {123456789012.0L, 10, "1.23456789E11"},
        {9999999999.5L, 10, "1E10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.v, c.digits, '.'), c.text) << static_cast<double>(c.v);
    EXPECT_EQ(formatGeneral(2.5L, 15, ','), "2,5");
}

TEST(FormatGeneral, RoundsOnExactBinaryValue) {
    // 0.125 is an exact half at two digits: away from zero. 0.15 is stored below 0.15.
    EXPECT_EQ(formatGeneral(0.125, 2, '.'), "0.13");
    EXPECT_EQ(formatGeneral(-0.125, 2, '.'), "-0.13");
    EXPECT_EQ(formatGeneral(0.15, 1, '.'), "0.1");
    // 2.5 -> 3 and 3.5 -> 4 show that halves are not rounded to even. 0.1 + 0.2 writes as 0.3 at
    // 15 digits because its binary error lies below the fifteenth digit.
    EXPECT_EQ(formatGeneral(2.5, 1, '.'), "3");
    EXPECT_EQ(formatGeneral(3.5, 1, '.'), "4");
    EXPECT_EQ(formatGeneral(1.0 / 3 * 3, 15, '.'), "1");
    EXPECT_EQ(formatGeneral(0.1 + 0.2, 15, '.'), "0.3");
    EXPECT_EQ(formatGeneral(static_cast<double>(7.5) / 1, 15, '.'), "7.5");
}

TEST(FormatWhole, HalvesAwayFromZero) {
    EXPECT_EQ(formatWhole(2.5, '.'), "3");
    EXPECT_EQ(formatWhole(-2.5, '.'), "-3");
    EXPECT_EQ(formatWhole(1.225, '.'), "1");
    EXPECT_EQ(formatWhole(3.5, '.'), "4");
    // A negative value that rounds to zero is written without a minus sign. From 10^15 up,
    // formatWhole switches to general form at 15 digits.
    EXPECT_EQ(formatWhole(-0.2, '.'), "0");
    EXPECT_EQ(formatWhole(123456789012345.0, '.'), "123456789012345");
    EXPECT_EQ(formatWhole(1234567890123456.0, '.'), "1.23456789012346E15");
    // Written as the C library writes the rounded value, up to the largest whole number below
    // 10^15 and on either side of zero.
    std::mt19937_64 rng(20261211);
    for (int i = 0; i < 20000; ++i) {
        // The values are integers in [-10^6, 10^6) scaled by 2^0 to 2^39 and divided by 8, so many
        // have eighths as fractions, exact halves among them. std::round also rounds halves away
        // from zero.
        const long double v = std::ldexp(static_cast<long double>(rng() % 2000000) - 1e6L,
                                         static_cast<int>(rng() % 40)) /
                              8;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.0Lf", std::round(v));
        // Zero is skipped because printf writes a negative zero as "-0", while formatWhole writes
        // "0".
        if (std::round(v) != 0 && std::fabs(std::round(v)) < 1e15L) {
            ASSERT_EQ(formatWhole(v, '.'), expected) << static_cast<double>(v);
        }
    }
    EXPECT_EQ(formatWhole(999999999999999.4L, '.'), "999999999999999");
    EXPECT_EQ(formatWhole(-999999999999999.0L, '.'), "-999999999999999");
}

// The short-decimal shortcuts of reading and writing against the C library on random plain
// decimals: the same value read under either divider, the same ten significant digits written.
TEST(Numbers, PlainDecimalsMatchTheCLibrary) {
    std::mt19937_64 rng(20261209);
    for (int i = 0; i < 20000; ++i) {
        // The text has 1 to 18 digits with the point anywhere among them, so forms such as ".5"
        // and "12." occur. A sign is added about one time in four.
        const int count = 1 + static_cast<int>(rng() % 18);
        const int fraction = static_cast<int>(rng() % static_cast<unsigned>(count + 1));
        std::string digits;
        for (int k = 0; k < count; ++k)
            digits += static_cast<char>('0' + rng() % 10);
        const std::string sign = rng() % 4 == 0 ? "-" : "";
        const std::string text = sign + digits.substr(0, static_cast<size_t>(count - fraction)) +
                                 "." + digits.substr(static_cast<size_t>(count - fraction));
        if (text == "." || text == "-.")
            continue;
        const long double expected = std::strtold(text.c_str(), nullptr);
        // The reads must equal strtold exactly, not just closely. That holds with the text in
        // points under a comma divider, and after dotRem under either divider.
        ASSERT_EQ(readNumber(text, ','), expected) << text;
        ASSERT_EQ(readNumber(dotRem(text, ','), '.'), expected) << text;
        ASSERT_EQ(tryParseFloat(dotRem(text, ','), ','), expected) << text;

        // Compare the written form where printf's notation is the same and no exact tie arises.
        const auto first = digits.find_first_not_of('0');
        const auto last = digits.find_last_not_of('0');
        if (first == std::string::npos || expected == 0)
            continue;
        const size_t significant = last - first + 1;
        // With eleven significant digits the last one is the first digit dropped, and an exactly
        // stored value such as 1234567890.5 is a tie there. printf's tie rule need not be away
        // from zero, so those values are skipped.
        if (significant == 11)
            continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10Lg", expected);
        // Where printf chooses e notation, its exponent form ("e+10") differs from formatGeneral's
        // ("E10"), so those values are not compared.
        if (std::string(buf).find('e') != std::string::npos)
            continue;
        ASSERT_EQ(formatGeneral(expected, 10, '.'), buf) << text;
    }
}

TEST(FormatGeneral, ValuesThatAreNotFiniteAreNeverWritten) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double v;
        const char* message;
    } cases[] = {{inf, "The computed value INF is too large to be written"},
                 {-inf, "The computed value -INF is too large to be written"},
                 {std::numeric_limits<long double>::quiet_NaN(),
                  "The computed value NAN is not a number and cannot be written"}};
    for (const auto& c : cases) {
        // The unary plus turns each captureless lambda into a function pointer, so that both share
        // one type in the braced list.
        for (const auto& write : {+[](long double v) { return formatGeneral(v, 10, '.'); },
                                  +[](long double v) { return formatWhole(v, '.'); }}) {
            try {
                write(c.v);
                ADD_FAILURE() << "written: " << c.message;
            } catch (const OperationError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
    // The largest finite value is still a number.
    EXPECT_EQ(formatGeneral(std::numeric_limits<long double>::max(), 10, '.'), "1.189731495E4932");
}

namespace {

// The value's exact decimal expansion, which printf gives when asked for enough digits: a long
// double m x 2^e with e < 0 has -e digits after the point.
DecimalDigits expansion(long double v) {
    // The code treats the value as m x 2^e with a 64-bit integer m, as ilogb minus 63 gives. A
    // negative e has at most -e fractional digits, and the precision of -e + 60 covers them. For a
    // non-zero value, the digits before the 'e' are kept, and printf's exponent is the power of
    // ten of the first digit, as in DecimalDigits.
    const int e = std::ilogb(v) - 63;
    std::vector<char> buf(static_cast<size_t>(std::max(0, -e)) + 120);
    std::snprintf(buf.data(), buf.size(), "%.*Le", static_cast<int>(buf.size()) - 60, v);
    DecimalDigits d;
    const char* p = buf.data();
    d.negative = *p == '-';
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    d.exponent = std::atoi(p + 1);
    // Stripping trailing zeros leaves a zero value with empty digits, the same as ExactDecimal
    // gives for zero.
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

} // namespace

// Every number written in general form is its exact binary value rounded to the digits asked,
// halves away from zero: checked against the exact expansion on computed chances (a group's
// chance times a share), random values of every size, exact halves and the neighbours of powers
// of ten, under both dividers.
TEST(FormatGeneral, EveryValueIsItsExactExpansionRounded) {
    std::mt19937_64 rng(20261214);
    // Draws a random integer below 100000 with a point up to five places from its end. When the
    // shift exceeds the length, min puts the point in front: "42" with 5 becomes ".42".
    const auto decimal = [&] {
        std::string text = std::to_string(rng() % 100000);
        text.insert(text.size() - std::min<size_t>(text.size(), rng() % 6), ".");
        return std::strtold(text.c_str(), nullptr);
    };
    // Fixed cases include exact binary halves such as 123456789012344.5, and 99.95, which is not
    // exact in binary.
    std::vector<long double> values = {
        std::ldexp(1.0L, -22), 0.125L, 2.5L, 123456789012344.5L, 0.5L, 9.5L, 99.95L, 1e-4L, 1e15L};
    // Powers of ten from 10^-12 to 10^30 and their nearest neighbours, where rounding can carry
    // into a new leading digit.
    for (int k = -12; k <= 30; ++k) {
        const long double p = std::pow(10.0L, k);
        for (const long double v : {p, std::nextafter(p, 0.0L), std::nextafter(p, 1e40L)})
            values.push_back(v);
    }
    for (int i = 0; i < 20000; ++i) {
        switch (i % 3) {
        case 0:
            values.push_back(decimal() * decimal() / 100);
            break;
        case 1:
            values.push_back(
                std::ldexp(static_cast<long double>(rng()), static_cast<int>(rng() % 260) - 200));
            break;
        default: // a half at some digit: an odd multiple of a power of two
            values.push_back(std::ldexp(static_cast<long double>(rng() % 100000 * 2 + 1),
                                        -static_cast<int>(rng() % 40)));
        }
    }
    // Every other value is negated. Every fourth takes 1 to 18 random digits and the rest 15.
    // Every third uses a comma divider.
    for (size_t i = 0; i < values.size(); ++i) {
        const long double v = i % 2 ? -values[i] : values[i];
        const int digits = i % 4 ? 15 : 1 + static_cast<int>(rng() % 18);
        const char divider = i % 3 ? '.' : ',';
        ASSERT_EQ(formatGeneral(v, digits, divider), formatGeneral(expansion(v), digits, divider))
            << static_cast<double>(v) << " at " << digits << " digits";
    }
}

namespace {

// Reads with a comma divider; the cases below show points are read too.
DecimalDigits exact(std::string_view text) {
    return ExactDecimal::read(text, ',').digits();
}

} // namespace

TEST(ExactDecimal, ReadsTheTextsValueExactly) {
    const struct {
        const char* text;
        const char* digits;
        int exponent;
        bool negative;
    } cases[] = {{"3,5", "35", 0, false},
                 {"0.001", "1", -3, false},
                 {" -12.50 ", "125", 1, true},
                 {"1200", "12", 3, false},
                 {"2.5e-3", "25", -3, false},
                 {"+0,0005E+2", "5", -2, false},
                 {"0", "", 0, false},
                 {"-0.0", "", 0, false},
                 {"1e-99999", "", 0, false},
                 {".5", "5", -1, false},
                 {"7.", "7", 0, false},
                 {"123456789012345678901", "123456789012345678901", 20, false}};
    for (const auto& c : cases) {
        const DecimalDigits d = exact(c.text);
        EXPECT_EQ(d.digits, c.digits) << c.text;
        // The exponent and sign of a zero are left unchecked, so "-0.0" is only required to have
        // empty digits.
        if (!d.digits.empty()) {
            EXPECT_EQ(d.exponent, c.exponent) << c.text;
            EXPECT_EQ(d.negative, c.negative) << c.text;
        }
    }
    // The reader's refusals and their texts.
    EXPECT_THROW(ExactDecimal::read("x", ','), OperationError);
    EXPECT_THROW(ExactDecimal::read("1e5000", ','), OperationError);
}

TEST(ExactDecimal, SumsAndProductsAcrossLimbsAndSigns) {
    const auto value = [](std::string_view a, char op, std::string_view b) {
        const ExactDecimal x = ExactDecimal::read(a, ',');
        const ExactDecimal y = ExactDecimal::read(b, ',');
        return formatGeneral((op == '+' ? x + y : x * y).digits(), 40, '.');
    };
    EXPECT_EQ(value("0.1", '+', "0.2"), "0.3");
    EXPECT_EQ(value("1", '+', "-1"), "0");
    EXPECT_EQ(value("-5", '+', "3.25"), "-1.75");
    // "999999999" + "1" carries past nine digits. The 18-digit product below has 36 exact digits,
    // more than a long double holds.
    EXPECT_EQ(value("999999999", '+', "1"), "1000000000");
    EXPECT_EQ(value("1e30", '+', "1e-5"), "1000000000000000000000000000000.00001");
    EXPECT_EQ(value("123456789123456789", '*', "987654321987654321"),
              "121932631356500531347203169112635269");
    EXPECT_EQ(value("-0.001", '*', "2500"), "-2.5");
    EXPECT_EQ(value("0", '*', "-7"), "0");
}

TEST(ExactDecimal, RoundsHalvesAwayFromZeroOnTheExactValue) {
    const struct {
        const char* text;
        const char* whole;
        const char* general3;
    } cases[] = {{"3.5", "4", "3.5"},
                 {"-3.5", "-4", "-3.5"},
                 {"3.4999", "3", "3.5"},
                 {"0.5", "1", "0.5"},
                 {"0.49", "0", "0.49"},
                 {"0.05", "0", "0.05"},
                 {"-0.4", "0", "-0.4"},
                 {"9.995", "10", "10"},
                 {"99.95", "100", "100"},
                 {"0.00012345", "0", "0.000123"},
                 {"0.000012345", "0", "1.23E-5"},
                 {"1234.5", "1235", "1.23E3"},
                 {"999999999999999.5", "1E15", "1E15"},
                 {"123456789012345.5", "123456789012346", "1.23E14"},
                 {"1234567890123456", "1.23456789012346E15", "1.23E15"}};
    // 3.4999 gives "3" as a whole but "3.5" at three digits, so rounding is done once from the
    // exact value and not via 3.5. 9.995 rounds to 10, and the trailing zero is dropped.
    // 999999999999999.5 rounds to 10^15, so formatWhole turns to general form.
    for (const auto& c : cases) {
        EXPECT_EQ(formatWhole(exact(c.text), '.'), c.whole) << c.text;
        EXPECT_EQ(formatGeneral(exact(c.text), 3, '.'), c.general3) << c.text;
    }
    EXPECT_EQ(formatGeneral(exact("0.125"), 2, ','), "0,13");
    // An exact result past what the readers accept is refused as an infinite one would be.
    const ExactDecimal big = ExactDecimal::read("1e4000", ',');
    try {
        formatGeneral((big * big).digits(), 10, '.');
        ADD_FAILURE() << "written";
    } catch (const OperationError& e) {
        EXPECT_STREQ(e.what(), "The computed value 1E8000 is too large to be written");
    }
    EXPECT_THROW(formatWhole((big * big).digits(), '.'), OperationError);
    EXPECT_EQ(formatGeneral(big.digits(), 10, '.'), "1E4000");
}
