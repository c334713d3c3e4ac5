#pragma once
// Locale formats the program uses: the decimal separator, the short date and
// long time formats, the general number format, number patterns ("0.00",
// "#.00", "0.###", "#,##0.00") and date/time patterns ("dd.mm.yyyy",
// "hh:nn:ss", "hh:mm.ss", "yyyymmhhnnsszzz", ...). The defaults are those of a
// Russian workstation. All texts are UTF-8.

#include "platform/text/datetime.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

// A text that does not read as the number, date or time asked for. The
// message quotes the text: "'abc' is not a valid floating point value".
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's words for a text that is no whole number: "\"12a\" не является
// целым числом". ConvertError keeps its own form above, which the program's
// message for a user reads back.
std::string NotAnIntegerText(std::string_view s);

struct Locale {
    char decimal_separator = ',';
    // Russian workstations group thousands with a no-break space.
    std::string thousand_separator = "\u00A0";
    char date_separator = '.';
    char time_separator = ':';
    std::string short_date_format = "dd.mm.yyyy";
    std::string long_date_format = "d mmmm yyyy 'г.'";
    std::string short_time_format = "hh:nn";
    std::string long_time_format = "hh:nn:ss";
    std::string time_am;  // empty: 24-hour clock
    std::string time_pm;
    // Two-digit years read by str_to_date fall within this many years before
    // the current year (and the years after it).
    int two_digit_year_window = 50;
    std::array<std::string, 12> short_month_names{"янв", "фев", "мар", "апр", "май", "июн",
                                                  "июл", "авг", "сен", "окт", "ноя", "дек"};
    std::array<std::string, 12> long_month_names{"Январь", "Февраль", "Март",     "Апрель",
                                                 "Май",    "Июнь",    "Июль",     "Август",
                                                 "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Sunday first.
    std::array<std::string, 7> short_day_names{"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    std::array<std::string, 7> long_day_names{"воскресенье", "понедельник", "вторник", "среда",
                                              "четверг",     "пятница",     "суббота"};
};

// The workstation's locale. Set it up at start-up, before worker threads run.
Locale& locale();

// --- numbers ---------------------------------------------------------------

// General number format: the shortest text with at most 15 significant
// digits, no thousands separator, no trailing zeros; scientific ("1E15",
// "1,5E-5") only from 1E15 up and below 0.0001. "0" for zero.
std::string float_to_str(double v, const Locale& loc = locale());

// Reads an optionally signed decimal number with the locale's decimal
// separator and an optional exponent; blanks around it are allowed. Any
// other character (a point where the separator is a comma, a thousands
// separator, a second separator) is refused.
double str_to_float(std::string_view s, const Locale& loc = locale());  // throws ConvertError
bool try_str_to_float(std::string_view s, double& out, const Locale& loc = locale());

// Optionally signed decimal integers; blanks around them are allowed.
std::int64_t str_to_int(std::string_view s);  // throws ConvertError
bool try_str_to_int(std::string_view s, std::int64_t& out);
// The same, refusing values outside the 32-bit range.
std::int32_t str_to_int32(std::string_view s);  // throws ConvertError
bool try_str_to_int32(std::string_view s, std::int32_t& out);
std::string int_to_str(std::int64_t v);

// The entry checks of the edit windows: every character an ASCII digit, or the
// separator when one is given (NUL means none). Empty text passes digits_only
// and fails all_digits.
bool digits_only(std::string_view s, char separator = '\0');
bool all_digits(std::string_view s);

// Number patterns: '0' digit or zero, '#' digit or nothing, '.' decimal
// separator (the locale's), ',' thousands grouping, "E+0"/"E-0" exponent,
// quoted literals, up to three sections "positive;negative;zero". An empty
// pattern gives the general number format.
// Rounding: the value is taken as the decimal shown by the general number
// format (15 significant digits) and rounded half away from zero, so
// 2.675 gives "2.68" and -0.125 with "0.00" gives "-0.13". A value that
// rounds to zero is shown without a minus sign.
std::string format_float(std::string_view pattern, double v, const Locale& loc = locale());

// --- dates and times ----------------------------------------------------------

std::string date_to_str(DateTime t, const Locale& loc = locale());      // short date format
std::string time_to_str(DateTime t, const Locale& loc = locale());      // long time format
// Short date, then a blank and the long time unless the time is 00:00:00.
std::string datetime_to_str(DateTime t, const Locale& loc = locale());

// Date/time patterns (letters in either case):
//   d dd ddd dddd ddddd dddddd  day, day with zero, short/long day name,
//                               short/long date format
//   m mm mmm mmmm               month (minutes right after an hour: "hh:mm")
//   yy yyyy                     year of two or four digits
//   h hh n nn s ss              hour, minute, second (one or two digits)
//   z zzz                       millisecond
//   t tt                        short/long time format
//   c                           as datetime_to_str
//   am/pm a/p ampm              12-hour clock markers
//   / :                         the locale's date and time separators
//   "..." '...'                 literal text
// Any other character is copied.
std::string format_datetime(std::string_view pattern, DateTime t, const Locale& loc = locale());

// Date in the short date format's order of day, month and year, the parts
// divided by the locale's date separator ("01.02.2024", "1.2.24"; without the
// year: the current year). Throws ConvertError ("'x' is not a valid date").
DateTime str_to_date(std::string_view s, const Locale& loc = locale());
bool try_str_to_date(std::string_view s, DateTime& out, const Locale& loc = locale());
// "h:n", "h:n:s", "h:n:s.z" with the locale's time separator, optional am/pm
// marker. Throws ConvertError ("'x' is not a valid time").
DateTime str_to_time(std::string_view s, const Locale& loc = locale());
bool try_str_to_time(std::string_view s, DateTime& out, const Locale& loc = locale());
// A date, a date and a time after blanks, or a time alone. Throws
// ConvertError ("'x' is not a valid date and time").
DateTime str_to_datetime(std::string_view s, const Locale& loc = locale());
bool try_str_to_datetime(std::string_view s, DateTime& out, const Locale& loc = locale());

}  // namespace text
