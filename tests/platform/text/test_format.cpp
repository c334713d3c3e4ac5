/*
 * Pins down how numbers and dates become text: the general number form, the number patterns and
 * the date and time patterns. The table tests walk rows of input and expected text and stream the
 * input into the failure message, so a broken row can be told from its neighbours. Expected
 * strings rest on the default locale, with a comma for decimals and a no-break space between
 * thousands. That locale is shared state, so a test that changes it has to put it back before it
 * ends.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using text::DateTime;

// A macro, because the rows below rely on adjacent string literals being joined at compile time:
// "1" NBSP "234" becomes one literal, which a constant could not do.
#define NBSP "\u00A0"

struct FloatCase {
    double v;
    const char* text;
};

TEST(GeneralNumberFormat, ShortestFormWithFifteenDigits) {
    // The rows sit on the edges of fifteen significant digits. 0.1 + 0.2 is 0.30000000000000004 as
    // a double, and the tail falls away at fifteen digits. Sixteen nines after the point round up
    // to "1". 999999999999999 is still written out, while 1e15 needs a sixteenth digit and turns
    // to an exponent; on the small side the change comes between 0.0001 and 0.00001.
    const FloatCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {150, "150"},
        {12.5, "12,5"},
        {-12.5, "-12,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1234.5678, "1234,5678"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {0.9999999999999999, "1"},
        {1e15, "1E15"},
        {1.5e15, "1,5E15"},
        {1e20, "1E20"},
        {-2.5e100, "-2,5E100"},
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {0.00001, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::float_to_str(c.v), c.text) << c.v;
}

TEST(GeneralNumberFormat, FollowsTheDecimalSeparator) {
    text::Locale dot;
    dot.decimal_separator = '.';
    EXPECT_EQ(text::float_to_str(12.5, dot), "12.5");
    EXPECT_EQ(text::float_to_str(1.5e-7, dot), "1.5E-7");
    // A copy, taken before the shared locale is changed. A failed EXPECT lets the test run on to
    // the restore below, while an ASSERT would return early and leave the point in place for later
    // tests.
    text::Locale saved = text::locale();
    text::locale().decimal_separator = '.';
    EXPECT_EQ(text::float_to_str(0.25), "0.25");
    EXPECT_EQ(text::format_float("0.00", 0.25), "0.25");
    text::locale() = saved;
    EXPECT_EQ(text::float_to_str(0.25), "0,25");
}

struct PatternCase {
    const char* pattern;
    double v;
    const char* text;
};

TEST(NumberPatterns, PatternsOfTheProgram) {
    // Rounding starts from the decimal digits and not from the binary value: 2.675 is stored
    // slightly below 2.675, yet gives "2,68". It also comes before the choice of section, so 0.001
    // becomes zero at two places and takes the third section. A carry may open a new group, as
    // 999.999 does.
    const PatternCase cases[] = {
        // "0.00": amounts
        {"0.00", 2.675, "2,68"},  // the decimal value is rounded, half away from zero
        {"0.00", 1.005, "1,01"},
        {"0.00", -0.125, "-0,13"},
        {"0.00", 0.125, "0,13"},
        {"0.00", 0, "0,00"},
        {"0.00", -0.001, "0,00"},  // never "-0,00"
        {"0.00", 123.4, "123,40"},
        {"0.00", 1e6, "1000000,00"},
        {"0.00", 0.5, "0,50"},
        {"0.00", 76.6, "76,60"},
        {"0.00", 200 - 123.4, "76,60"},
        {"0.00", -103.4, "-103,40"},
        {"0.00", 9.995, "10,00"},
        {"0.00", 0.1 + 0.2, "0,30"},
        // "#.00": grid display format
        {"#.00", 0.5, ",50"},
        {"#.00", 0, ",00"},
        {"#.00", 1234.567, "1234,57"},
        {"#.00", -7, "-7,00"},
        // "0"
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", 1234567, "1234567"},
        // "0.###": quantities
        {"0.###", 2, "2"},
        {"0.###", 2.5, "2,5"},
        {"0.###", 1.0 / 3, "0,333"},
        {"0.###", 1.0005, "1,001"},
        {"0.###", 0.0004, "0"},
        {"0.###", 0.25, "0,25"},
        // grouping
        {"#,##0.00", 1234567.891, "1" NBSP "234" NBSP "567,89"},
        {"#,##0.00", 999.999, "1" NBSP "000,00"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234.5, "-1" NBSP "234,50"},
        {"#,##0", 123, "123"},
        // sections, literals, leading zeros, exponent
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00)", 5, "5,00"},
        {"0.00;;Ноль", 0, "Ноль"},
        {"0.00;-0.00;zero", 0.001, "zero"},
        {"0.00 \"руб.\"", 5, "5,00 руб."},
        {"0.00 руб.", 5, "5,00 руб"},  // a second point is no character of the text
        {"\"N\"0", 7, "N7"},
        {"'#'0", 7, "#7"},
        {"00", 5, "05"},
        {"000.0", 1.25, "001,3"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"0.0E+00", 0, "0,0E+00"},
        // no pattern, or a value no pattern can hold: general format
        {"", 12.5, "12,5"},
        {"0.00", 1e18, "1E18"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::format_float(c.pattern, c.v), c.text) << c.pattern << " " << c.v;
}

// One-digit parts with day, month, hour, minute and second all different, so a swapped or unpadded
// field changes the text. The 45 milliseconds tell "zzz" (045) from "z" (45).
DateTime sample() { return text::encode({2024, 2, 1, 9, 5, 3, 45, 0}); }  // a Thursday

TEST(DateTimeFormat, PatternsOfTheProgram) {
    // In "yyyymmhhnnsszzz" the "mm" stands before the hour and so is the month, 02; in "hh 'x' mm"
    // the quoted text between does not break the tie to the hour, which gives the minutes, 05. The
    // slash is a placeholder for the locale's date separator and comes out as a point.
    struct { const char* pattern; const char* text; } cases[] = {
        {"dd.mm.yyyy", "01.02.2024"},
        {"DD.MM.YYYY", "01.02.2024"},
        {"d.m.yy", "1.2.24"},
        {"dd-mm-yy", "01-02-24"},
        {"hh:nn:ss", "09:05:03"},
        {"h:n:s", "9:5:3"},
        {"hh:mm", "09:05"},  // "mm" after an hour is minutes
        {"HH:MM", "09:05"},
        {"hh-mm", "09-05"},
        {"hh.nn.ss", "09.05.03"},
        {"hh:mm.ss", "09:05.03"},
        {"hh 'x' mm", "09 x 05"},
        {"yyyymmhhnnsszzz", "202402090503045"},
        {"dd.mm.yyyy    hh:mm", "01.02.2024    09:05"},
        {"zzz", "045"},
        {"z", "45"},
        {"'Дата:' dd", "Дата: 01"},
        {"\"mm\" mm", "mm 02"},
        {"dd/mm/yyyy", "01.02.2024"},
        {"ddd dddd", "Чт четверг"},
        {"mmm mmmm", "фев Февраль"},
        {"c", "01.02.2024 09:05:03"},
        {"t", "09:05"},
        {"tt", "09:05:03"},
        {"ddddd", "01.02.2024"},
        {"dddddd", "1 Февраль 2024 г."},
        {"hh:nn am/pm", "09:05 am"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::format_datetime(c.pattern, sample()), c.text) << c.pattern;
    DateTime evening = text::encode({2024, 2, 1, 21, 5, 0, 0, 0});
    EXPECT_EQ(text::format_datetime("h:nn a/p", evening), "9:05 p");
    // Day 0 is 30 December 1899, a Saturday.
    EXPECT_EQ(text::format_datetime("dddd", text::DateTime{0}), "суббота");
}

TEST(DateTimeFormat, LocaleFormats) {
    EXPECT_EQ(text::date_to_str(sample()), "01.02.2024");
    EXPECT_EQ(text::time_to_str(sample()), "09:05:03");
    EXPECT_EQ(text::datetime_to_str(sample()), "01.02.2024 09:05:03");
    // The time is left out at midnight, milliseconds not counted.
    EXPECT_EQ(text::datetime_to_str(text::encode_date(2024, 2, 1)), "01.02.2024");
    EXPECT_EQ(text::datetime_to_str(text::encode({2024, 2, 1, 0, 0, 0, 500, 0})), "01.02.2024");
    // Before day 0 the fraction still counts forward from midnight: this moment is stored as
    // -1.25, and rounding down to -2 with 0.75 left over would wrongly give 18:00 on the 28th.
    EXPECT_EQ(text::datetime_to_str(text::encode({1899, 12, 29, 6, 0, 0, 0, 0})), "29.12.1899 06:00:00");
    text::Locale other;
    other.date_separator = '/';
    other.short_date_format = "mm/dd/yyyy";
    other.time_separator = '-';
    EXPECT_EQ(text::date_to_str(sample(), other), "02/01/2024");
    // The colon in a pattern is a placeholder as well, replaced here by the locale's '-'.
    EXPECT_EQ(text::format_datetime("hh:nn", sample(), other), "09-05");
}

}  // namespace
