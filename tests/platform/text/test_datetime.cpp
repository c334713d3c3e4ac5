/*
 * Checks DateTime, a count of days from 1899-12-30 held in a double whose fraction is the time of
 * day. The tests go from known day numbers to round trips through encode and decode, then to dates
 * before day 0, to rounding at midnight and to refused values. The last one replaces the clock
 * behind now and today, which is shared by the whole process and so has to be reset at the end.
 */
#include "platform/text/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using text::DateParts;
using text::DateTime;

bool same(const DateParts& a, const DateParts& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.msec == b.msec && a.frac100us == b.frac100us;
}

// The 100-microsecond digit follows the milliseconds as a fourth decimal: msec 999 and frac100us 9
// print as .9999.
std::string show(const DateParts& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d%d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second, p.msec, p.frac100us);
    return buf;
}

TEST(DateTime, KnownDayNumbers) {
    // Whole days, halves and quarters are exact in a double, so these values can be compared with
    // ==.
    struct { int y, m, d; double days; } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1899, 12, 29, -1},
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::encode_date(c.y, c.m, c.d).days, c.days) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(text::encode_time(12, 0, 0).days, 0.5);
    EXPECT_EQ(text::encode_time(6, 0, 0).days, 0.25);
}

// Database values carry 100-microsecond units; they must come back exactly,
// also before 1899 where the time counts away from zero.
TEST(DateTime, RoundTripWith100MicrosecondUnits) {
    // The last date is the hardest: near 2958465 neighbouring doubles lie about 40 microseconds
    // apart, so a 100-microsecond unit is only some two and a half steps wide and decode has to
    // round to the nearest unit.
    const DateParts cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 1},
        {1899, 12, 30, 23, 59, 59, 999, 9},
        {1899, 12, 29, 6, 0, 0, 0, 0},
        {1800, 1, 1, 12, 34, 56, 789, 1},
        {1, 1, 1, 0, 0, 0, 0, 5},
        {2024, 2, 29, 23, 59, 59, 999, 9},
        {2025, 6, 15, 8, 30, 0, 500, 3},
        {9999, 12, 31, 23, 59, 59, 999, 9},
    };
    for (const auto& p : cases) {
        DateParts back = text::decode(text::encode(p));
        EXPECT_TRUE(same(back, p)) << show(p) << " came back as " << show(back);
    }
}

TEST(DateTime, NegativeDatesKeepTheTimeAwayFromZero) {
    // Day -1 with a quarter day added away from zero is -1.25, not -0.75.
    DateTime t = text::encode({1899, 12, 29, 6, 0, 0, 0, 0});
    EXPECT_EQ(t.days, -1.25);
    // The day is cut toward zero; rounding down would give -2.
    EXPECT_EQ(text::date_of(t).days, -1);
    EXPECT_EQ(text::time_of(t).days, 0.25);
    // -0.5 is noon of day 0, like +0.5.
    DateParts p = text::decode({-0.5});
    EXPECT_TRUE(same(p, DateParts{1899, 12, 30, 12, 0, 0, 0, 0})) << show(p);
    EXPECT_EQ(text::date_of({-0.5}).days, 0);
}

TEST(DateTime, DateOfAgreesWithDecodeAtTheDayBoundary) {
    // 1/20 of a 100-us unit before midnight: decode rounds it up to the
    // next day, and so must date_of.
    DateTime almost{45000.0 + 1.0 - 1.0 / 864000000 / 20};
    DateParts p = text::decode(almost);
    EXPECT_EQ(p.hour, 0);
    EXPECT_EQ(text::date_of(almost).days, 45001);
    // The day has already moved on, so the time must be 0 and not a value just under 1.
    EXPECT_EQ(text::time_of(almost).days, 0);
    // An ordinary time of day, 18:00, must not push the date forward.
    EXPECT_EQ(text::date_of({45000.75}).days, 45000);
}

TEST(DateTime, ImpossibleDatesAndTimesAreRefused) {
    // Years run from 1 to 9999, and 1900 is no leap year because it divides by 100 but not by 400.
    struct { int y, m, d; } dates[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31},
                                       {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}, {1900, 2, 29}};
    for (const auto& d : dates) EXPECT_THROW(text::encode_date(d.y, d.m, d.d), std::invalid_argument) << d.y << "-" << d.m << "-" << d.d;
    struct { int h, n, s, ms; } times[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times) EXPECT_THROW(text::encode_time(t.h, t.n, t.s, t.ms), std::invalid_argument);
    // The last field is a single digit, 0 to 9; a 10 is refused, not carried into the
    // milliseconds.
    EXPECT_THROW(text::encode({2024, 1, 1, 0, 0, 0, 0, 10}), std::invalid_argument);
    // Unchecked values from outside never decode into garbage.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e9, -1e9, 2958466.5})
        EXPECT_THROW(text::decode({bad}), std::invalid_argument) << bad;
}

TEST(DateTime, VirtualClock) {
    DateTime fixed = text::encode({2025, 3, 8, 14, 15, 16, 170, 0});
    text::set_clock([fixed] { return fixed; });
    EXPECT_EQ(text::now(), fixed);
    // today is the date part of the same clock, without its 14:15:16.170.
    EXPECT_EQ(text::today(), text::encode_date(2025, 3, 8));
    // A clock may replace itself while it is being read.
    text::set_clock([fixed] {
        // The clock being read has to outlive its own replacement, since it still returns its
        // captured value after this call.
        text::set_clock([] { return DateTime{1}; });
        return fixed;
    });
    EXPECT_EQ(text::now(), fixed);
    // The replacement counts from the next reading on.
    EXPECT_EQ(text::now().days, 1);
    // An empty function brings back the system clock, so later tests do not see the fixed one.
    text::set_clock({});
    EXPECT_GE(text::decode(text::now()).year, 2024);
}

}  // namespace
