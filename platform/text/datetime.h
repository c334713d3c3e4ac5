#pragma once
// Dates and times as the program computes with them: days since 30.12.1899
// with the time of day as the fraction (the automation "date" type uses the
// same scale, so values pass between the layers unchanged).

#include <cstdint>
#include <functional>

namespace text {

struct DateTime {
    double days = 0.0;

    friend bool operator==(DateTime a, DateTime b) { return a.days == b.days; }
    friend auto operator<=>(DateTime a, DateTime b) { return a.days <=> b.days; }
};

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // Sub-millisecond part in units of 100 microseconds (Firebird's time
    // resolution), 0..9; kept so database values round-trip exactly.
    int frac100us = 0;
};

// Throws std::invalid_argument on an impossible date or time.
DateTime encode_date(int year, int month, int day);
DateTime encode_time(int hour, int minute, int second, int msec = 0);
DateTime encode(const DateParts& p);
// Throws std::invalid_argument for a value outside the years 1 to 9999 (or
// not a number), as an unchecked database or file value may be.
DateParts decode(DateTime t);

// The date alone (the day decode() gives, at 00:00) and the time of day (a
// fraction from 0, also for dates before 30.12.1899, whose time counts away
// from zero: -1.25 is 29.12.1899 06:00).
DateTime date_of(DateTime t);
DateTime time_of(DateTime t);

// The clock the whole program reads. Tests replace it with a virtual clock.
DateTime now();
DateTime today();
void set_clock(std::function<DateTime()> clock);  // empty function restores the system clock

}  // namespace text
