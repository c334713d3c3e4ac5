// Conversions between buffered values and what the callers read and write.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/db/detail.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"

namespace db {
namespace detail {
namespace {


// The double nearest to v * 10^-scale. Beyond 2^53 the integer itself is
// not a double, so the exact decimal text is converted instead.
double scaled_to_double(std::int64_t v, int scale) {
    // Both operands are exact doubles here, so the single division is rounded once: 12345 with
    // scale 2 gives the double nearest 123.45.
    if (v > -(std::int64_t{1} << 53) && v < (std::int64_t{1} << 53))
        return static_cast<double>(v) / static_cast<double>(pow10(scale));
    return std::strtod(scaled_to_text(v, scale, '.').c_str(), nullptr);
}

// Blob counts as text, so cell_bytes returns its bytes unconverted and cell_datetime refuses it.
bool is_text(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo || t == FieldType::Blob;
}

// Text read as a number, by the locale's rules (as the classic framework's
// string fields did).
double parse_float(std::string_view textv, std::string_view what) {
    // A decoding or parsing failure becomes an Error that ends with the name of the value being
    // read.
    try {
        return text::str_to_float(text::from_cp1251(textv));
    } catch (const std::exception& e) {
        throw Error(std::string(e.what()) + " (" + std::string(what) + ")");
    }
}

std::int64_t parse_int(std::string_view textv, std::string_view what) {
    try {
        return text::str_to_int(text::from_cp1251(textv));
    } catch (const std::exception& e) {
        throw Error(std::string(e.what()) + " (" + std::string(what) + ")");
    }
}

std::int64_t round_to_int64(double v, std::string_view what) {
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    double r = std::nearbyint(v);
    // The upper bound is excluded because 2^63 does not fit in int64. Written as a negation, the
    // test also catches NaN, which fails both comparisons.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        throw Error("значение вне допустимого диапазона (" + std::string(what) + ")");
    return static_cast<std::int64_t>(r);
}

}  // namespace

// Gives 1 for zero or negative n. The largest n whose result fits in int64 is 18.
std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Counts units of 100 microseconds, 10000 to a second: the time 01:00:00.500 adds 36005000 to the
// units of its day.
std::int64_t units_from_datetime(text::DateTime t) {
    auto p = text::decode(t);
    auto day = static_cast<std::int64_t>(text::encode_date(p.year, p.month, p.day).days) + kIscDateOf1899_12_30;
    std::int64_t units = ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 10000 +
                         p.msec * 10 + p.frac100us;
    return day * kUnitsPerDay + units;
}

text::DateTime datetime_from_units(std::int64_t units) {
    std::int64_t day = units / kUnitsPerDay, t = units % kUnitsPerDay;
    // Division truncates toward zero, so -1 unit first gives day 0 and t -1; this turns it into
    // day -1 and the last unit of that day.
    if (t < 0) { t += kUnitsPerDay; --day; }
    double rel = static_cast<double>(day - kIscDateOf1899_12_30);
    double frac = static_cast<double>(t) / kUnitsPerDay;
    // Before day zero the time is still a positive part of the day, so it is subtracted: day -1 at
    // 06:00 is -1.25, not -0.75.
    return {rel < 0 ? rel - frac : rel + frac};
}

std::string scaled_to_text(std::int64_t v, int scale, char separator) {
    if (scale <= 0) return std::to_string(v);
    bool neg = v < 0;
    // Magnitude as unsigned so that the most negative value prints too.
    std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(m);
    // Pads so that a digit is left before the separator: 5 with scale 2 becomes 005, then 0.05.
    if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string frac = digits.substr(digits.size() - scale);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string s = neg ? "-" : "";
    s += whole;
    // Trailing zeros are already gone, so 1250 with scale 2 prints as 12.5 and 1200 as 12, without
    // a separator.
    if (!frac.empty()) s += separator + frac;
    return s;
}

// Rounds the 15-digit decimal form rather than the binary value. For 1.005 with scale 2, sig is
// 100500000000000 and shift is -12, so q is 100 with a remainder of exactly half, and the result
// is 101.
std::int64_t float_to_scaled(double v, int scale) {
    if (!std::isfinite(v)) throw Error("не конечное число");
    char b[64];
    std::snprintf(b, sizeof b, "%.14e", v);  // d.dddddddddddddde±x: 15 significant digits, what a double holds
    std::string s = b;
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    auto e = s.find('e');
    int exp10 = std::atoi(s.c_str() + e + 1);
    // Takes the first digit and those after the separator at index 1, up to the exponent.
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    std::int64_t sig = 0;
    for (char d : digits) sig = sig * 10 + (d - '0');
    // value = sig * 10^(exp10 - 14); wanted: value * 10^scale.
    int shift = exp10 - 14 + scale;
    long double r = static_cast<long double>(sig);
    std::int64_t result;
    if (shift >= 0) {
        // pow10 would overflow int64 above 18.
        if (shift > 18) throw Error("значение вне диапазона числа с фиксированной точкой");
        long double x = r * static_cast<long double>(pow10(shift));
        // Checked before the cast, because converting an out-of-range floating value to an integer
        // is undefined.
        if (x >= 9.2233720368547758e18L) throw Error("значение вне диапазона числа с фиксированной точкой");
        result = static_cast<std::int64_t>(x);
    } else if (-shift > 18) {
        // sig is below 10^15, so dividing it by 10^19 or more rounds to zero.
        result = 0;
    } else {
        std::int64_t div = pow10(-shift);
        std::int64_t q = sig / div, rem = sig % div;
        if (rem * 2 >= div) ++q;  // half away from zero (on the magnitude)
        result = q;
    }
    return neg ? -result : result;
}

// Plain digits are gathered in an integer, never passing through a double, so they stay exact up
// to the int64 range. Either a comma or a point is accepted as separator, but only one of them
// once.
std::int64_t text_to_scaled(std::string_view textv, int scale, std::string_view what) {
    auto bad = [&] {
        return Error("\"" + lenient_from_cp1251(textv) + "\" is not a valid number (" + std::string(what) + ")");
    };
    std::string_view s = textv;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Exponent notation does go through a double and keeps 15 significant digits.
    if (s.find_first_of("eE") != std::string_view::npos) return float_to_scaled(text_to_float(textv, what), scale);
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) { neg = s[0] == '-'; s.remove_prefix(1); }
    std::uint64_t m = 0;
    int frac = -1;  // digits after the separator so far, -1 before it
    bool digits = false, roundUp = false;
    for (char c : s) {
        if (c == ',' || c == '.') {
            if (frac >= 0) throw bad();
            frac = 0;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (frac >= scale) {
                // Only the first digit past the scale decides the rounding: 1.235 with scale 2
                // gives 124, and 1.2349 gives 123.
                if (frac == scale) roundUp = c >= '5';
                ++frac;
                continue;
            }
            // Leaves room for any next digit, so the step below cannot wrap around.
            if (m > (UINT64_MAX - 9) / 10) throw Error("значение вне диапазона числа с фиксированной точкой (" + std::string(what) + ")");
            m = m * 10 + static_cast<std::uint64_t>(c - '0');
            if (frac >= 0) ++frac;
        } else {
            throw bad();
        }
    }
    // Rejects empty text, a lone sign and a lone separator.
    if (!digits) throw bad();
    // Supplies the decimals not written: with scale 2, 1.5 goes from 15 to 150 and 7 from 7 to
    // 700.
    for (int k = std::max(frac, 0); k < scale; ++k) {
        if (m > UINT64_MAX / 10) throw Error("значение вне диапазона числа с фиксированной точкой (" + std::string(what) + ")");
        m *= 10;
    }
    if (roundUp) ++m;
    // The magnitude must fit int64 for either sign, so the cast and the negation cannot overflow.
    // Rounding comes first because it may add one.
    if (m > static_cast<std::uint64_t>(INT64_MAX)) throw Error("значение вне диапазона числа с фиксированной точкой (" + std::string(what) + ")");
    auto v = static_cast<std::int64_t>(m);
    return neg ? -v : v;
}

double text_to_float(std::string_view textv, std::string_view what) {
    std::string s(textv);
    char sep = text::locale().decimal_separator;
    // Both separators become the locale's, so 1.5 and 1,5 read alike.
    for (char& c : s)
        if (c == '.' || c == ',') c = sep;
    return parse_float(s, what);
}

// Throws instead of wrapping when the value needs more than 32 bits.
std::int32_t narrow_int(std::int64_t v, std::string_view what) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw Error("значение " + std::to_string(v) + " не помещается в 32-битное целое (" + std::string(what) + ")");
    return static_cast<std::int32_t>(v);
}

std::string cell_string(const Cell& c, const Column& col) {
    // NULL reads as an empty string, so the result alone does not tell the two apart.
    if (c.null) return {};
    switch (col.type) {
        case FieldType::Smallint: case FieldType::Integer: case FieldType::Largeint:
            return std::to_string(c.i);
        case FieldType::Numeric:
            // The column's scale is negative for decimals: with scale -2, the stored 12345 prints
            // as 123 and 45 around the locale's separator.
            return scaled_to_text(c.i, -col.scale, text::locale().decimal_separator);
        case FieldType::Boolean:
            return c.i ? "True" : "False";
        case FieldType::Float:
            return text::float_to_str(c.f);
        case FieldType::Date:
            return text::date_to_str(cell_datetime(c, col));
        case FieldType::Time:
            return text::time_to_str(cell_datetime(c, col));
        case FieldType::DateTime:
            return text::datetime_to_str(cell_datetime(c, col));
        default:
            try {
                return text::from_cp1251(c.s);
            } catch (const text::EncodingError&) {
                throw Error("поле " + col.name + " содержит байты, не являющиеся текстом CP1251; читайте его через AsBytes");
            }
    }
}

std::int64_t cell_int64(const Cell& c, const Column& col) {
    if (c.null) return 0;
    switch (col.type) {
        case FieldType::Smallint: case FieldType::Integer: case FieldType::Largeint: case FieldType::Boolean:
            return c.i;
        case FieldType::Numeric:
            // Rounds to a whole number, not down: 275 with scale -2 is 2.75 and gives 3.
            return round_to_int64(static_cast<double>(c.i) / static_cast<double>(pow10(-col.scale)), col.name);
        case FieldType::Float:
            return round_to_int64(c.f, col.name);
        case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
            // The day number is rounded with its time part, so 45000.75 gives 45001.
            return round_to_int64(cell_datetime(c, col).days, col.name);
        default:
            return parse_int(c.s, col.name);
    }
}

double cell_float(const Cell& c, const Column& col) {
    if (c.null) return 0;
    switch (col.type) {
        case FieldType::Smallint: case FieldType::Integer: case FieldType::Largeint: case FieldType::Boolean:
            return static_cast<double>(c.i);
        case FieldType::Numeric:
            return scaled_to_double(c.i, -col.scale);
        case FieldType::Float:
            return c.f;
        case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
            return cell_datetime(c, col).days;
        default:
            return parse_float(c.s, col.name);
    }
}

text::DateTime cell_datetime(const Cell& c, const Column& col) {
    if (c.null) return {};
    switch (col.type) {
        case FieldType::Date: case FieldType::DateTime:
            return datetime_from_units(c.i);
        case FieldType::Time:
            // The units count from midnight, so noon becomes 0.5, with no day part.
            return {static_cast<double>(c.i) / kUnitsPerDay};
        default:
            // Text is not parsed as a date. Numeric columns pass and are taken as a count of days
            // with a fraction.
            if (is_text(col.type)) throw Error("поле " + col.name + " текстовое, а не дата");
            return {cell_float(c, col)};
    }
}

std::string cell_bytes(const Cell& c, const Column& col) {
    if (c.null) return {};
    // Returned undecoded, so bytes that cell_string would refuse can still be read.
    if (is_text(col.type)) return c.s;
    // Other types give their display text in CP1251, not their binary form, so a NUMERIC carries
    // the locale's separator.
    return text::to_cp1251(cell_string(c, col));
}

}  // namespace detail
}  // namespace db
