/*
 * Checks how text is read into floats, integers, dates and times, and what is refused. The try_
 * readers report failure by returning false, while the plain ones throw a ConvertError whose
 * message quotes the input. Several tests write a value with the formatter and read it back, which
 * ties the two directions together. The date tests run on a fixed clock, because a date without a
 * year takes the current one.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

namespace {

using text::DateTime;

// Turns a thrown ConvertError into its message, so that type and wording are checked in one
// comparison. Another type of exception passes through and fails the test, and a call that does
// not throw yields the marker text, which matches no expected message.
std::string error_of(auto&& f) {
    try {
        f();
    } catch (const text::ConvertError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ReadNumbers, FloatsWithTheLocaleSeparator) {
    // Digits may be absent on one side of the separator but not on both, so ",5" and "5," are read
    // and "," is not. A value too small for a double becomes 0, while the too large "1e400" is
    // refused.
    struct { const char* s; double v; } ok[] = {
        {"12,5", 12.5}, {" 12,5 ", 12.5}, {"-3", -3}, {"+3", 3}, {",5", 0.5}, {"-,5", -0.5},
        {"5,", 5},      {"1E3", 1000},    {"1,5e-2", 0.015}, {"007", 7}, {"0", 0}, {"1e-400", 0},
    };
    for (const auto& c : ok) EXPECT_EQ(text::str_to_float(c.s), c.v) << c.s;
    // The C library's strtod would take "0x10", "inf" and "nan", and would stop quietly at the
    // tail of "1,5 5"; here the whole text has to be a plain decimal number.
    const char* bad[] = {"", " ", "abc", "12.5", "1,2,3", "1 000", "12,5р", "1e", "e5", "-", ",",
                         "1e400", "0x10", "inf", "nan", "1,5 5"};
    for (const char* s : bad) {
        // A value that no row could produce: a failed read has to leave the caller's variable as
        // it was.
        double v = 42;
        EXPECT_FALSE(text::try_str_to_float(s, v)) << s;
        EXPECT_EQ(v, 42) << s;
    }
    EXPECT_EQ(error_of([] { text::str_to_float("abc"); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(error_of([] { text::str_to_float("12.50"); }), "'12.50' is not a valid floating point value");
    text::Locale dot;
    dot.decimal_separator = '.';
    EXPECT_EQ(text::str_to_float("12.50", dot), 12.5);
    EXPECT_THROW(text::str_to_float("12,50", dot), text::ConvertError);
}

TEST(ReadNumbers, GeneralFormatReadsBack) {
    // These values need at most fifteen significant digits, which is what the general format
    // keeps. The double 0.1 + 0.2 would come back as 0.3 and fail the exact comparison.
    for (double v : {12.34, 0.1, 1e-5, 123456.789, -0.015, 1e15, 2.5e-7, 999999999999999.0})
        EXPECT_EQ(text::str_to_float(text::float_to_str(v)), v) << v;
}

TEST(ReadNumbers, DigitChecks) {
    // The two checks differ on empty text: digits_only finds nothing wrong with it, while
    // all_digits wants at least one digit. The separator may stand anywhere, even alone, and a
    // digit of another script does not count.
    struct { const char* s; char sep; bool only, all; } cases[] = {
        {"", '\0', true, false},      {"0123456789", '\0', true, true}, {"12,5", ',', true, false},
        {"12,5", '\0', false, false}, {"12.5", ',', false, false},       {"-1", '\0', false, false},
        {" 1", '\0', false, false},   {"١", '\0', false, false},        {",", ',', true, false},
        {"1a", 'a', true, false},
    };
    for (const auto& c : cases) {
        // Printed as a number, since '\0' as a character would put a NUL into the message.
        EXPECT_EQ(text::digits_only(c.s, c.sep), c.only) << c.s << " sep " << int(c.sep);
        if (c.sep == '\0') { EXPECT_EQ(text::all_digits(c.s), c.all) << c.s; }
    }
    // A NUL in the text is no separator when none is given.
    EXPECT_FALSE(text::digits_only(std::string_view("1\0" "2", 3)));
}

TEST(ReadNumbers, Integers) {
    // The lowest value has a magnitude one above the highest, so it cannot be read as a positive
    // number and negated afterwards.
    struct { const char* s; std::int64_t v; } ok[] = {
        {"42", 42}, {" -7 ", -7}, {"+5", 5}, {"0", 0},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& c : ok) EXPECT_EQ(text::str_to_int(c.s), c.v) << c.s;
    for (const char* s : {"", "4,2", "4.2", "1e3", "9223372036854775808", "-9223372036854775809", "12a",
                          "$FF", "0x10", "- 5", "1 000"}) {
        std::int64_t v = 1;
        EXPECT_FALSE(text::try_str_to_int(s, v)) << s;
    }
    EXPECT_EQ(error_of([] { text::str_to_int("12a"); }), "'12a' is not a valid integer value");
    EXPECT_EQ(text::str_to_int32("2147483647"), 2147483647);
    EXPECT_EQ(text::str_to_int32("-2147483648"), INT32_MIN);
    // 2147483648 fits 64 bits, so this refusal comes from the 32-bit range, with the same message
    // as for text that is no number.
    EXPECT_EQ(error_of([] { text::str_to_int32("2147483648"); }), "'2147483648' is not a valid integer value");
    EXPECT_EQ(text::int_to_str(-1234567890123), "-1234567890123");
}

// Fixes the clock at 15 June 2025, so "1.2" means 1 February 2025 on whatever day the tests run,
// and two-digit years fall into a known century: 74 becomes 2074 and 80 becomes 1980. The clock is
// shared by the process, hence the reset after the test.
class ReadDates : public ::testing::Test {
protected:
    void SetUp() override {
        text::set_clock([] { return text::encode({2025, 6, 15, 10, 0, 0, 0, 0}); });
    }
    void TearDown() override { text::set_clock({}); }
};

TEST_F(ReadDates, ShortDateFormat) {
    struct { const char* s; int y, m, d; } ok[] = {
        {"01.02.2024", 2024, 2, 1}, {"1.2.2024", 2024, 2, 1}, {" 1.2.2024 ", 2024, 2, 1},
        {"1.2.24", 2024, 2, 1},     {"1.2.80", 1980, 2, 1},   {"1.2.74", 2074, 2, 1},
        {"1.2", 2025, 2, 1},        {"29.02.2024", 2024, 2, 29}, {"31.12.9999", 9999, 12, 31},
        {"29.12.1899", 1899, 12, 29},
    };
    for (const auto& c : ok) EXPECT_EQ(text::str_to_date(c.s), text::encode_date(c.y, c.m, c.d)) << c.s;
    // Shape alone is not enough: "31.02.2024" and "29.02.2023" are well formed but name no day. A
    // trailing time is refused too, although str_to_datetime accepts it.
    for (const char* s : {"31.02.2024", "29.02.2023", "01/02/2024", "2024", "01.02.2024 10:00", "",
                          "aa.bb.cccc", "00.01.2024", "01.13.2024", "01.02.10000", "01.02.", "1..2024"}) {
        DateTime t{7};
        EXPECT_FALSE(text::try_str_to_date(s, t)) << s;
        EXPECT_EQ(t.days, 7) << s;
    }
    EXPECT_EQ(error_of([] { text::str_to_date("31.02.2024"); }), "'31.02.2024' is not a valid date");
}

TEST_F(ReadDates, Times) {
    // Digits after the seconds are a count of milliseconds and not a decimal fraction, so ",5"
    // means 5 ms and not 500. With a marker, 12 PM stays 12 and 12 am becomes 0, and the hour may
    // stand alone; without one, a bare "12" is refused.
    struct { const char* s; int h, n, sec, ms; } ok[] = {
        {"09:05:03", 9, 5, 3, 0}, {"9:5", 9, 5, 0, 0}, {"23:59:59.999", 23, 59, 59, 999},
        {"23:59:59,5", 23, 59, 59, 5}, {"12:00 PM", 12, 0, 0, 0}, {"12:00 am", 0, 0, 0, 0},
        {"1 pm", 13, 0, 0, 0},
    };
    for (const auto& c : ok) EXPECT_EQ(text::str_to_time(c.s), text::encode_time(c.h, c.n, c.sec, c.ms)) << c.s;
    for (const char* s : {"24:00", "12:60", "12", "12:", "aa", "12:00:00:00", "13:00 pm", "12.00"}) {
        DateTime t;
        EXPECT_FALSE(text::try_str_to_time(s, t)) << s;
    }
    EXPECT_EQ(error_of([] { text::str_to_time("12"); }), "'12' is not a valid time");
}

TEST_F(ReadDates, DatesWithTimes) {
    EXPECT_EQ(text::str_to_datetime("01.02.2024 09:05:03"), text::encode({2024, 2, 1, 9, 5, 3, 0, 0}));
    EXPECT_EQ(text::str_to_datetime("01.02.2024"), text::encode_date(2024, 2, 1));
    // A time without a date lands on day 0, so it equals encode_time.
    EXPECT_EQ(text::str_to_datetime("09:05"), text::encode_time(9, 5, 0));
    EXPECT_EQ(text::str_to_datetime("29.12.1899 06:00").days, -1.25);
    EXPECT_EQ(error_of([] { text::str_to_datetime("01.02.2024 25:00"); }),
              "'01.02.2024 25:00' is not a valid date and time");
    // The sample values have no milliseconds, which datetime_to_str leaves out. The midnight one
    // is written as a bare date, and the one from 1850 covers negative day numbers.
    for (DateTime t : {text::encode({2024, 2, 1, 9, 5, 3, 0, 0}), text::encode_date(2030, 12, 31),
                       text::encode({1850, 7, 4, 18, 30, 15, 0, 0})})
        EXPECT_EQ(text::str_to_datetime(text::datetime_to_str(t)), t) << text::datetime_to_str(t);
}

}  // namespace
