/*
 * Converts between calendar fields and a day count whose fraction is the time of day, and supplies
 * the current time. Day numbers are computed from 1970 and shifted by kEpochOffset to the 1899
 * origin. Time goes through whole units of 100 microseconds, so that decode can round away binary
 * error before splitting it into fields. now() uses the replaceable g_clock, guarded by its mutex,
 * or the local system time when none is set.
 */
#include "platform/text/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace text {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kUnitsPerDay = kMsPerDay * 10;  // 100 us units

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and does not shift the other
    // months.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the length of
    // March.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of days_from_civil, through the same 400-year eras of 146097 days.
void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Equals -25569. It must stay above kMinDay and kMaxDay, which use it while being initialised in
// order of definition.
const std::int64_t kEpochOffset = days_from_civil(1899, 12, 30);  // negative
const std::int64_t kMinDay = days_from_civil(1, 1, 1) - kEpochOffset;
const std::int64_t kMaxDay = days_from_civil(9999, 12, 31) - kEpochOffset;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int month_days(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : d[m - 1];
}

std::mutex g_clock_mutex;
std::function<DateTime()> g_clock;

DateTime system_now() {
    using namespace std::chrono;
    auto tp = system_clock::now();
    std::time_t tt = system_clock::to_time_t(tp);
    std::tm lt{};
    localtime_r(&tt, &lt);
    auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000;
    DateParts p;
    p.year = lt.tm_year + 1900; p.month = lt.tm_mon + 1; p.day = lt.tm_mday;
    p.hour = lt.tm_hour; p.minute = lt.tm_min; p.second = lt.tm_sec; p.msec = static_cast<int>(ms);
    return encode(p);
}

}  // namespace

DateTime encode_date(int year, int month, int day) {
    // The month is checked before month_days uses it as an index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > month_days(year, month))
        throw std::invalid_argument("invalid date");
    return {static_cast<double>(days_from_civil(year, month, day) - kEpochOffset)};
}

DateTime encode_time(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw std::invalid_argument("invalid time");
    // Noon is 43200000 ms of 86400000, so 0.5.
    return {static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsPerDay};
}

DateTime encode(const DateParts& p) {
    double d = encode_date(p.year, p.month, p.day).days;
    if (p.frac100us < 0 || p.frac100us > 9) throw std::invalid_argument("invalid time");
    encode_time(p.hour, p.minute, p.second, p.msec);  // validates
    // 06:00 is 216000000 units of 864000000, so t is 0.25; on day -1 the result is -1.25.
    std::int64_t units = ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 10000 +
                         p.msec * 10 + p.frac100us;
    double t = static_cast<double>(units) / kUnitsPerDay;
    // Negative dates keep the time as a positive fraction away from zero, as
    // the automation date type does.
    return {d < 0 ? d - t : d + t};
}

DateParts decode(DateTime t) {
    // Rejects NaN, infinities and huge values before the casts to integer below. The margin of a
    // day lets values near the limits through to the exact check after rounding.
    if (!std::isfinite(t.days) || t.days < kMinDay - 1 || t.days > kMaxDay + 1)
        throw std::invalid_argument("invalid date value");
    double whole = std::trunc(t.days);
    double frac = std::fabs(t.days - whole);
    auto units = static_cast<std::int64_t>(std::llround(frac * kUnitsPerDay));
    auto day = static_cast<std::int64_t>(whole);
    // Rounding can fill the day: 1.99999999999 gives 864000000 units, which become day 2 at 00:00.
    if (units >= kUnitsPerDay) { units -= kUnitsPerDay; day += t.days < 0 ? -1 : 1; }
    if (day < kMinDay || day > kMaxDay) throw std::invalid_argument("invalid date value");
    DateParts p;
    civil_from_days(day + kEpochOffset, p.year, p.month, p.day);
    p.frac100us = static_cast<int>(units % 10);
    std::int64_t ms = units / 10;
    p.msec = static_cast<int>(ms % 1000);
    std::int64_t s = ms / 1000;
    p.second = static_cast<int>(s % 60);
    p.minute = static_cast<int>((s / 60) % 60);
    p.hour = static_cast<int>(s / 3600);
    return p;
}

// Goes through decode, so a value within rounding distance of midnight gets the same day that
// decode reports.
DateTime date_of(DateTime t) {
    DateParts p = decode(t);
    return encode_date(p.year, p.month, p.day);
}

DateTime time_of(DateTime t) {
    DateParts p = decode(t);
    // Rebuilt from the fields and not from the raw fraction, so it is never negative and is
    // already rounded to whole units.
    std::int64_t units = ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 10000 +
                         p.msec * 10 + p.frac100us;
    return {static_cast<double>(units) / kUnitsPerDay};
}

DateTime now() {
    std::function<DateTime()> clock;
    {
        // Called outside the lock: a clock may itself read or replace the clock.
        std::lock_guard lock(g_clock_mutex);
        clock = g_clock;
    }
    return clock ? clock() : system_now();
}

DateTime today() { return date_of(now()); }

// An empty function makes now() fall back to system_now().
void set_clock(std::function<DateTime()> clock) {
    std::lock_guard lock(g_clock_mutex);
    g_clock = std::move(clock);
}

}  // namespace text
