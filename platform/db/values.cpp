// Conversions between buffered values and what the callers read and write.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/db/detail.h"
#include "platform/db/formats.h"
#include "platform/text/codepage.h"

namespace db {
namespace {

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string default_float(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", v);
    std::string s = b;
    char sep = GetTextFormats().decimalSeparator;
    if (sep != '.')
        for (char& c : s)
            if (c == '.') c = sep;
    return s;
}

std::string default_date(text::DateTime t) {
    auto p = text::decode(t);
    return two(p.day) + "." + two(p.month) + "." + std::to_string(p.year);
}

std::string default_time(text::DateTime t) {
    auto p = text::decode(t);
    return two(p.hour) + ":" + two(p.minute) + ":" + two(p.second);
}

std::string default_datetime(text::DateTime t) {
    auto p = text::decode(t);
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0 && p.frac100us == 0) return default_date(t);
    return default_date(t) + " " + default_time(t);
}

TextFormats& formats() {
    static TextFormats f;
    return f;
}

}  // namespace

void SetTextFormats(TextFormats f) { formats() = std::move(f); }
const TextFormats& GetTextFormats() { return formats(); }

namespace detail {
namespace {

std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// The double nearest to v * 10^-scale. Beyond 2^53 the integer itself is
// not a double, so the exact decimal text is converted instead.
double scaled_to_double(std::int64_t v, int scale) {
    if (v > -(std::int64_t{1} << 53) && v < (std::int64_t{1} << 53))
        return static_cast<double>(v) / static_cast<double>(pow10(scale));
    return std::strtod(scaled_to_text(v, scale, '.').c_str(), nullptr);
}

std::string float_text(double v) {
    auto& f = GetTextFormats();
    return f.floatText ? f.floatText(v) : default_float(v);
}

std::string trim_blanks(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

bool is_text(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo || t == FieldType::Blob;
}

// A number written in text, with '.' or ',' as the separator.
double parse_float(std::string_view textv, std::string_view what) {
    std::string s = trim_blanks(textv);
    for (char& c : s)
        if (c == ',') c = '.';
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        throw Error("\"" + lenient_from_cp1251(textv) + "\" is not a valid floating point value (" + std::string(what) + ")");
    return v;
}

std::int64_t parse_int(std::string_view textv, std::string_view what) {
    std::string s = trim_blanks(textv);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        throw Error("\"" + lenient_from_cp1251(textv) + "\" is not a valid integer value (" + std::string(what) + ")");
    return v;
}

std::int64_t round_to_int64(double v, std::string_view what) {
    double r = std::nearbyint(v);
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        throw Error("value out of range (" + std::string(what) + ")");
    return static_cast<std::int64_t>(r);
}

}  // namespace

std::int64_t units_from_datetime(text::DateTime t) {
    auto p = text::decode(t);
    auto day = static_cast<std::int64_t>(text::encode_date(p.year, p.month, p.day).days) + kIscDateOf1899_12_30;
    std::int64_t units = ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 10000 +
                         p.msec * 10 + p.frac100us;
    return day * kUnitsPerDay + units;
}

text::DateTime datetime_from_units(std::int64_t units) {
    std::int64_t day = units / kUnitsPerDay, t = units % kUnitsPerDay;
    if (t < 0) { t += kUnitsPerDay; --day; }
    double rel = static_cast<double>(day - kIscDateOf1899_12_30);
    double frac = static_cast<double>(t) / kUnitsPerDay;
    return {rel < 0 ? rel - frac : rel + frac};
}

std::string scaled_to_text(std::int64_t v, int scale, char separator) {
    if (scale <= 0) return std::to_string(v);
    bool neg = v < 0;
    // Magnitude as unsigned so that the most negative value prints too.
    std::uint64_t m = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(m);
    if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string frac = digits.substr(digits.size() - scale);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string s = neg ? "-" : "";
    s += whole;
    if (!frac.empty()) s += separator + frac;
    return s;
}

std::int64_t float_to_scaled(double v, int scale) {
    if (!std::isfinite(v)) throw Error("not a finite number");
    char b[64];
    std::snprintf(b, sizeof b, "%.14e", v);  // d.dddddddddddddde±x: 15 significant digits, what a double holds
    std::string s = b;
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    auto e = s.find('e');
    int exp10 = std::atoi(s.c_str() + e + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    std::int64_t sig = 0;
    for (char d : digits) sig = sig * 10 + (d - '0');
    // value = sig * 10^(exp10 - 14); wanted: value * 10^scale.
    int shift = exp10 - 14 + scale;
    long double r = static_cast<long double>(sig);
    std::int64_t result;
    if (shift >= 0) {
        if (shift > 18) throw Error("value out of range for a scaled number");
        long double x = r * static_cast<long double>(pow10(shift));
        if (x >= 9.2233720368547758e18L) throw Error("value out of range for a scaled number");
        result = static_cast<std::int64_t>(x);
    } else if (-shift > 18) {
        result = 0;
    } else {
        std::int64_t div = pow10(-shift);
        std::int64_t q = sig / div, rem = sig % div;
        if (rem * 2 >= div) ++q;  // half away from zero (on the magnitude)
        result = q;
    }
    return neg ? -result : result;
}

std::int32_t narrow_int(std::int64_t v, std::string_view what) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw Error("value " + std::to_string(v) + " does not fit a 32-bit integer (" + std::string(what) + ")");
    return static_cast<std::int32_t>(v);
}

std::string cell_string(const Cell& c, const Column& col) {
    if (c.null) return {};
    const auto& f = GetTextFormats();
    switch (col.type) {
        case FieldType::Smallint: case FieldType::Integer: case FieldType::Largeint:
            return std::to_string(c.i);
        case FieldType::Numeric:
            return scaled_to_text(c.i, -col.scale, f.decimalSeparator);
        case FieldType::Boolean:
            return c.i ? "True" : "False";
        case FieldType::Float:
            return float_text(c.f);
        case FieldType::Date:
            return f.dateText ? f.dateText(cell_datetime(c, col)) : default_date(cell_datetime(c, col));
        case FieldType::Time:
            return f.timeText ? f.timeText(cell_datetime(c, col)) : default_time(cell_datetime(c, col));
        case FieldType::DateTime:
            return f.dateTimeText ? f.dateTimeText(cell_datetime(c, col)) : default_datetime(cell_datetime(c, col));
        default:
            try {
                return text::from_cp1251(c.s);
            } catch (const text::EncodingError&) {
                throw Error("field " + col.name + " holds bytes that are not CP1251 text; read it with AsBytes");
            }
    }
}

std::int64_t cell_int64(const Cell& c, const Column& col) {
    if (c.null) return 0;
    switch (col.type) {
        case FieldType::Smallint: case FieldType::Integer: case FieldType::Largeint: case FieldType::Boolean:
            return c.i;
        case FieldType::Numeric:
            return round_to_int64(static_cast<double>(c.i) / static_cast<double>(pow10(-col.scale)), col.name);
        case FieldType::Float:
            return round_to_int64(c.f, col.name);
        case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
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
            return {static_cast<double>(c.i) / kUnitsPerDay};
        default:
            if (is_text(col.type)) throw Error("field " + col.name + " is text, not a date");
            return {cell_float(c, col)};
    }
}

std::string cell_bytes(const Cell& c, const Column& col) {
    if (c.null) return {};
    if (is_text(col.type)) return c.s;
    return text::to_cp1251(cell_string(c, col));
}

}  // namespace detail
}  // namespace db
