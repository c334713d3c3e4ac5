/*
 * Converts the values of late-bound calls from one type to another, and finds elements in the
 * arrays they carry. A conversion switches on the stored type: a value already of the wanted type
 * comes back as it is, a text goes through parse_number or the date reader, and an object is asked
 * for its default value, which is then converted in its place. Rounding is half to even, and exact
 * integer arithmetic is used where a detour through double would lose digits. Failures leave
 * through two helpers that throw: mismatch() for a wrong type, overflow() for a value out of
 * range.
 */
#include "platform/automation/variant.h"

#include "platform/automation/object.h"
#include "platform/text/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace automation {

namespace {

// Dates the automation date type can hold: 01.01.0100 to 31.12.9999.
constexpr double kMinDate = -657434.0;
// This is the midnight that ends 31.12.9999, so a time on the last day, such as 2958465.75, still
// passes.
constexpr double kMaxDate = 2958466.0;   // exclusive

// The caller passes the value as display text and puts quotes around it when it was a string. As
// this never returns, callers need no return statement after it.
[[noreturn]] void overflow(const std::string& what, VarType to) {
    throw Error(hr::DISP_E_OVERFLOW, "Переполнение при преобразовании " + what + " в \"" + type_name(to) + "\"");
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// A number written with the locale's decimal separator: [sign] digits
// [separator digits] [e [sign] digits]. No digit grouping.
struct NumberText {
    // The digits stay as text, without the sign, so that integer and currency conversions can read
    // them exactly. Either digit string may be empty, but not both after a successful parse.
    bool negative = false;
    std::string int_digits, frac_digits;
    bool has_exponent = false;
    int exponent = 0;
    std::string normalized;   // for from_chars: '.' as separator
};

// Succeeds only if the whole trimmed text is a number. Digits are appended, so n must be freshly
// constructed; after a failure it may be partly filled.
bool parse_number(std::string_view s, NumberText& n) {
    s = trim(s);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n.int_digits += s[i++];
    if (i < s.size() && s[i] == decimal_separator()) {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') n.frac_digits += s[i++];
    }
    // Rejects an empty text, a lone sign and a lone separator, while "5" followed by the separator
    // passes.
    if (n.int_digits.empty() && n.frac_digits.empty()) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        std::string digits;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') digits += s[i++];
        // Six digits at most keep std::stoi within int; leading zeros count towards the limit.
        if (digits.empty() || digits.size() > 6) return false;
        n.has_exponent = true;
        n.exponent = std::stoi(digits) * (neg ? -1 : 1);
    }
    // Anything left over makes the text invalid, such as a unit or a space between digit groups.
    if (i != s.size()) return false;
    // from_chars takes no leading plus, so only a minus is written. With a comma as separator,
    // "-,5e2" becomes "-0.5e2".
    n.normalized = (n.negative ? "-" : "") + (n.int_digits.empty() ? std::string("0") : n.int_digits);
    if (!n.frac_digits.empty()) n.normalized += "." + n.frac_digits;
    if (n.has_exponent) n.normalized += "e" + std::to_string(n.exponent);
    return true;
}

std::int64_t round_to_int64(double d, const std::string& what) {
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    double r = std::nearbyint(d);
    // The upper limit is 2^63, excluded, because the largest int64 has no exact double. The test
    // is negated so that NaN, which fails every comparison, also overflows instead of reaching the
    // cast.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) overflow(what, VarType::Int64);
    return static_cast<std::int64_t>(r);
}

// Integer division by the scale with the remainder rounded half to even.
std::int64_t currency_to_integer(Currency c) {
    // Division truncates towards zero and the remainder keeps the sign of the amount: -35000 gives
    // q = -3 and r = -5000.
    std::int64_t q = c.scaled / Currency::kScale, r = c.scaled % Currency::kScale;
    std::int64_t twice = 2 * (r < 0 ? -r : r);
    // Doubling the remainder compares it with one half without fractions. On a tie only an odd q
    // moves away from zero: 25000 stays 2, 35000 becomes 4, -35000 becomes -4.
    if (twice > Currency::kScale || (twice == Currency::kScale && (q % 2 != 0)))
        q += r < 0 ? -1 : 1;
    return q;
}


}  // namespace

char decimal_separator() { return text::locale().decimal_separator; }

const char* type_name(VarType t) {
    switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Bool: return "Boolean";
    case VarType::Int32: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Object: return "Object";
    case VarType::Array: return "Array";
    case VarType::Error: return "Error";
    }
    return "?";
}

std::string format_double(double d) { return text::float_to_str(d); }

std::string format_date(text::DateTime d) { return text::datetime_to_str(d); }

Currency Currency::from_double(double d) {
    // Scaling comes before rounding, so the fourth decimal place is the one rounded: 0.03125
    // scales to 312.5 and is stored as 312, or 0.0312.
    double r = std::nearbyint(d * kScale);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        overflow(format_double(d), VarType::Currency);
    return Currency{static_cast<std::int64_t>(r)};
}

// --- Array ---------------------------------------------------------------------------

Array::Array(std::vector<Variant> items, std::int32_t lower)
    : items_(std::move(items)), bounds_{{lower, items_.size()}} {}

// The member initializer has set bounds_ before the body runs, and size() depends on it. resize()
// then adds default variants, which are Empty.
Array::Array(std::vector<Bound> bounds) : bounds_(std::move(bounds)) { items_.resize(size()); }

std::size_t Array::size() const {
    // Without this check an array with no dimensions would report one element, the empty product.
    if (bounds_.empty()) return 0;
    std::size_t n = 1;
    for (const auto& b : bounds_) n *= b.count;
    return n;
}

// Turns one index per dimension into a position in items_, with the first index varying fastest.
// With two dimensions from 1, of 2 and 3 elements, index {2, 3} gives 1 + 2 * 2 = 5, the last of
// six.
std::size_t Array::offset(std::initializer_list<std::int32_t> index) const {
    if (index.size() != bounds_.size())
        throw Error(hr::DISP_E_BADINDEX, "Неверное число индексов массива");
    std::size_t off = 0, stride = 1, k = 0;
    for (std::int32_t i : index) {
        const Bound& b = bounds_[k++];
        // Widened to 64 bits first, since the difference of two 32-bit values may not fit in 32.
        std::int64_t rel = static_cast<std::int64_t>(i) - b.lower;
        // The negative case must be tested before the cast, which would turn it into a huge
        // unsigned number.
        if (rel < 0 || static_cast<std::size_t>(rel) >= b.count)
            throw Error(hr::DISP_E_BADINDEX, "Индекс массива " + std::to_string(i) + " вне границ");
        off += static_cast<std::size_t>(rel) * stride;
        stride *= b.count;
    }
    return off;
}

Variant& Array::at(std::initializer_list<std::int32_t> index) { return items_[offset(index)]; }
const Variant& Array::at(std::initializer_list<std::int32_t> index) const { return items_[offset(index)]; }

// Bounds count too: equal elements under different lower bounds make unequal arrays.
bool operator==(const Array& a, const Array& b) { return a.bounds_ == b.bounds_ && a.items_ == b.items_; }

// --- Variant -------------------------------------------------------------------------

std::int64_t Variant::checked_u64(std::uint64_t u) {
    // Throws for values above the int64 maximum, which would otherwise turn negative in the cast.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        overflow(std::to_string(u), VarType::Int64);
    return static_cast<std::int64_t>(u);
}

// For a string the message quotes the text itself, so the user sees which input was refused.
void Variant::mismatch(VarType to) const {
    std::string what = std::string("типа \"") + type_name(type()) + "\"";
    if (type() == VarType::String) what = "\"" + std::get<std::string>(v_) + "\" " + what;
    throw Error(hr::DISP_E_TYPEMISMATCH,
                "Несовместимый тип: значение " + what + " нельзя преобразовать в \"" + type_name(to) + "\"");
}

// Must be called on an Object value. An empty pointer is a mismatch, and so is a default value
// that is itself an object: conversions follow one level only and cannot loop through objects that
// return each other.
Variant Variant::default_value() const {
    const ObjectPtr& o = std::get<ObjectPtr>(v_);
    if (!o) mismatch(VarType::Empty);
    Variant v = o->invoke(kDispIdValue, kMethod | kPropertyGet, {});
    if (v.is_object()) v.mismatch(VarType::Empty);
    return v;
}

bool Variant::to_bool() const {
    switch (type()) {
    case VarType::Empty: return false;
    case VarType::Bool: return std::get<bool>(v_);
    case VarType::Int32: return std::get<std::int32_t>(v_) != 0;
    case VarType::Int64: return std::get<std::int64_t>(v_) != 0;
    case VarType::Double: return std::get<double>(v_) != 0;
    case VarType::Currency: return std::get<Currency>(v_).scaled != 0;
    case VarType::Date: return std::get<text::DateTime>(v_).days != 0;
    case VarType::String: {
        std::string_view s = trim(std::get<std::string>(v_));
        if (iequals_ascii(s, "true")) return true;
        if (iequals_ascii(s, "false")) return false;
        NumberText n;
        // Parsed here only so that a bad text is reported as not convertible to Boolean;
        // to_double() parses it again for the value.
        if (!parse_number(s, n)) mismatch(VarType::Bool);
        return to_double() != 0;
    }
    case VarType::Object: return default_value().to_bool();
    default: mismatch(VarType::Bool);
    }
}

std::int32_t Variant::to_int32() const {
    switch (type()) {
    case VarType::Int32: return std::get<std::int32_t>(v_);
    case VarType::Object: return default_value().to_int32();
    default: {
        // Other types go through the 64-bit conversion, which parses and rounds, and only then is
        // the result narrowed: 2147483647.5 rounds to 2147483648 and overflows.
        std::int64_t v = to_int64();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            overflow(std::to_string(v), VarType::Int32);
        return static_cast<std::int32_t>(v);
    }
    }
}

std::int64_t Variant::to_int64() const {
    switch (type()) {
    case VarType::Empty: return 0;
    // True is -1, the automation convention; to_double() must agree with this.
    case VarType::Bool: return std::get<bool>(v_) ? -1 : 0;
    case VarType::Int32: return std::get<std::int32_t>(v_);
    case VarType::Int64: return std::get<std::int64_t>(v_);
    case VarType::Double: return round_to_int64(std::get<double>(v_), format_double(std::get<double>(v_)));
    case VarType::Currency: return currency_to_integer(std::get<Currency>(v_));
    case VarType::Date: return round_to_int64(std::get<text::DateTime>(v_).days, format_date(std::get<text::DateTime>(v_)));
    case VarType::String: {
        const std::string& s = std::get<std::string>(v_);
        NumberText n;
        if (!parse_number(s, n)) mismatch(VarType::Int64);
        // Plain digits are read as an integer, because a double would lose digits above 2^53:
        // "9007199254740993" stays exact. The sign is part of the parsed text, so the smallest
        // int64 can be read too.
        if (n.frac_digits.empty() && !n.has_exponent) {
            std::int64_t v = 0;
            std::string digits = (n.negative ? "-" : "") + n.int_digits;
            auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            if (res.ec == std::errc::result_out_of_range) overflow("\"" + s + "\"", VarType::Int64);
            return v;
        }
        // A fraction or exponent goes through double, so "1e3" gives 1000 and larger values may
        // lose low digits.
        return round_to_int64(to_double(), "\"" + s + "\"");
    }
    case VarType::Object: return default_value().to_int64();
    default: mismatch(VarType::Int64);
    }
}

double Variant::to_double() const {
    switch (type()) {
    case VarType::Empty: return 0;
    case VarType::Bool: return std::get<bool>(v_) ? -1 : 0;
    case VarType::Int32: return std::get<std::int32_t>(v_);
    case VarType::Int64: return static_cast<double>(std::get<std::int64_t>(v_));
    case VarType::Double: return std::get<double>(v_);
    case VarType::Currency: return std::get<Currency>(v_).to_double();
    case VarType::Date: return std::get<text::DateTime>(v_).days;
    case VarType::String: {
        const std::string& s = std::get<std::string>(v_);
        NumberText n;
        if (!parse_number(s, n)) mismatch(VarType::Double);
        double d = 0;
        // from_chars ignores the locale and expects a point, hence the normalized text instead of
        // the original.
        auto res = std::from_chars(n.normalized.data(), n.normalized.data() + n.normalized.size(), d);
        if (res.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; only a number too large overflows.
            bool tiny = n.has_exponent && n.exponent < 0;
            if (!tiny) overflow("\"" + s + "\"", VarType::Double);
            d = 0;
        } else if (res.ec != std::errc{}) {
            mismatch(VarType::Double);
        }
        return d;
    }
    case VarType::Object: return default_value().to_double();
    default: mismatch(VarType::Double);
    }
}

Currency Variant::to_currency() const {
    switch (type()) {
    case VarType::Currency: return std::get<Currency>(v_);
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Bool:
    case VarType::Empty: {
        std::int64_t v = to_int64();
        // Checked before multiplying, so that the product cannot overflow; the largest whole
        // amount accepted here is 922337203685477.
        if (v > std::numeric_limits<std::int64_t>::max() / Currency::kScale ||
            v < std::numeric_limits<std::int64_t>::min() / Currency::kScale)
            overflow(std::to_string(v), VarType::Currency);
        return Currency{v * Currency::kScale};
    }
    case VarType::String: {
        // Exact for plain decimals: no detour through binary floating point.
        const std::string& s = std::get<std::string>(v_);
        NumberText n;
        if (!parse_number(s, n)) mismatch(VarType::Currency);
        // With an exponent the digits no longer line up with the decimal places, so this form does
        // go through double.
        if (n.has_exponent) return Currency::from_double(to_double());
        std::string digits = n.int_digits.empty() ? "0" : n.int_digits;
        std::string frac = n.frac_digits;
        // Padding with zeros makes exactly four digits: "5" becomes "5000" and "12345" is cut to
        // "1234".
        std::string kept = (frac + "0000").substr(0, 4);
        std::int64_t whole = 0, part = 0;
        auto r1 = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        std::from_chars(kept.data(), kept.data() + 4, part);
        // Subtracting 9999 leaves room for the four decimals and for the rounding step below.
        if (r1.ec != std::errc{} || whole > (std::numeric_limits<std::int64_t>::max() - 9999) / Currency::kScale)
            overflow("\"" + s + "\"", VarType::Currency);
        std::int64_t scaled = whole * Currency::kScale + part;
        if (frac.size() > 4) {
            // Digits after the fourth decide the rounding. With a point as separator, "1.00005" is
            // a tie on the even 10000 and stays, "1.00015" is a tie on 10001 and becomes 10002,
            // and "1.000051" is above half and becomes 10001.
            std::string rest = frac.substr(4);
            bool above_half = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
            bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
            if (above_half || (half && scaled % 2 != 0)) ++scaled;
        }
        // The sign comes last, so negative amounts round by magnitude just like positive ones.
        return Currency{n.negative ? -scaled : scaled};
    }
    case VarType::Object: return default_value().to_currency();
    default: return Currency::from_double(to_double());
    }
}

text::DateTime Variant::to_date() const {
    switch (type()) {
    case VarType::Date: return std::get<text::DateTime>(v_);
    case VarType::String: {
        text::DateTime d;
        if (!text::try_str_to_datetime(std::get<std::string>(v_), d)) mismatch(VarType::Date);
        return d;
    }
    case VarType::Object: return default_value().to_date();
    // Listed separately so that the error names Date; the default branch would fail in to_double()
    // and name Double.
    case VarType::Null:
    case VarType::Array:
    case VarType::Error: mismatch(VarType::Date);
    default: {
        double d = to_double();
        // The number is a count of days with the time as its fraction. The negated test refuses
        // NaN as well.
        if (!(d >= kMinDate && d < kMaxDate)) overflow(format_double(d), VarType::Date);
        return text::DateTime{d};
    }
    }
}

std::string Variant::to_string() const {
    switch (type()) {
    case VarType::Empty: return {};
    case VarType::Bool: return std::get<bool>(v_) ? "True" : "False";
    case VarType::Int32: return std::to_string(std::get<std::int32_t>(v_));
    case VarType::Int64: return std::to_string(std::get<std::int64_t>(v_));
    case VarType::Double: return format_double(std::get<double>(v_));
    case VarType::Currency: {
        std::int64_t s = std::get<Currency>(v_).scaled;
        bool neg = s < 0;
        // Negating as unsigned also works for the smallest int64, whose positive counterpart does
        // not fit in the signed type.
        std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s);
        std::string out = (neg ? "-" : "") + std::to_string(u / Currency::kScale);
        std::uint64_t frac = u % Currency::kScale;
        if (frac) {
            char buf[8];
            // The padding keeps leading zeros: a scaled value of 5 gives "0005", not "5". Since
            // frac is not zero, the loop that strips trailing zeros always stops at a digit: 12500
            // ends as 1, the separator and "25".
            std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
            std::string f = buf;
            while (f.back() == '0') f.pop_back();
            out += decimal_separator() + f;
        }
        return out;
    }
    case VarType::Date: return format_date(std::get<text::DateTime>(v_));
    case VarType::String: return std::get<std::string>(v_);
    case VarType::Object: return default_value().to_string();
    default: mismatch(VarType::String);
    }
}

ObjectPtr Variant::to_object() const {
    if (type() != VarType::Object) mismatch(VarType::Object);
    return std::get<ObjectPtr>(v_);
}

HResult Variant::error_code() const {
    if (type() != VarType::Error) mismatch(VarType::Error);
    return std::get<ErrorCode>(v_).code;
}

// The reference points into this variant, so it must not be used after the variant is assigned
// another value or destroyed.
const Array& Variant::array() const {
    if (type() != VarType::Array) mismatch(VarType::Array);
    return *std::get<Boxed>(v_).a;
}

// Copying a variant clones its array, so changes made through this reference do not show in
// copies.
Array& Variant::array() {
    if (type() != VarType::Array) mismatch(VarType::Array);
    return *std::get<Boxed>(v_).a;
}

Variant Variant::converted(VarType to) const {
    // Comes first so that Null, Object, Array and Error values can be "converted" to their own
    // type; past this point the last three are refused as targets. Empty and Null as targets
    // simply drop the value.
    if (to == type()) return *this;
    switch (to) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Bool: return to_bool();
    case VarType::Int32: return to_int32();
    case VarType::Int64: return to_int64();
    case VarType::Double: return to_double();
    case VarType::Currency: return to_currency();
    case VarType::Date: return to_date();
    case VarType::String: return to_string();
    default: mismatch(to);
    }
}

// No conversion takes place, so the Int32 value 1 differs from the Double value 1.0. Objects are
// equal when they are the same object, arrays when their contents match.
bool operator==(const Variant& a, const Variant& b) {
    return a.v_ == b.v_;
}

// Null is handled here because to_string() throws for it; arrays and error values still throw.
std::string to_display_string(const Variant& v) { return v.is_null() ? std::string() : v.to_string(); }

}  // namespace automation
