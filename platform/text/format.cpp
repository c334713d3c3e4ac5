/*
 * Turns numbers, dates and times into text and back under the conventions of a Locale. Numbers are
 * first reduced to 15 decimal digits (Decimal); format_float then picks a pattern section,
 * scan_section measures its digit places and render walks it again to write the digits. Date
 * patterns are walked letter by letter by append_datetime, which calls itself for tokens that
 * stand for a whole locale format. Reading dates and times uses a Scanner that moves through the
 * text, and the scan functions share it so that a time can follow a date. The try_ functions
 * report failure by their result and leave the output untouched, while their str_to_ counterparts
 * throw ConvertError.
 */
#include "platform/text/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

// Numbers are converted with <charconv>, never with printf/strtod: those
// follow the process's C locale, which a toolkit may set from the
// environment, and the program must read and write the same texts on every
// machine.

namespace text {
namespace {

// ----- decimal digits of a double --------------------------------------------

// |v| = 0.d1d2d3... x 10^exponent; digits has no trailing zeros, and is empty
// for zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The value's 15 significant digits, correctly rounded.
Decimal decimal_of(double v) {
    Decimal d;
    v = std::fabs(v);
    if (v == 0) return d;
    char buf[64];
    // One digit before the point and 14 after it make 15. The binary noise of 0.1 + 0.2 lies
    // beyond them, so that sum yields the digits "3".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // d.dddddddddddddde[+-]xx
    auto e = s.find('e');
    d.digits.push_back(s[0]);
    // Starts at 2 to skip the point, which to_chars writes as '.' in any locale.
    for (std::size_t i = 2; i < e; ++i) d.digits.push_back(s[i]);
    int exp10 = 0;
    std::string_view es = s.substr(e + 1);
    // from_chars does not accept a leading '+'.
    if (!es.empty() && es[0] == '+') es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp10);
    // The point moves in front of the first digit: 123.45 is 1.2345e+02, so digits are "12345" and
    // exponent is 3.
    d.exponent = exp10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half away from zero, keeping `keep` digits (may be 0 or negative:
// then only a carry into a new leading digit can survive).
void round_digits(Decimal& d, int keep) {
    // The value is below a tenth of the last kept place, so it rounds to zero.
    if (keep < 0) { d.digits.clear(); return; }
    if (static_cast<int>(d.digits.size()) <= keep) return;
    // Looks at the first dropped digit alone, which decides halves upwards in magnitude. With keep
    // 0, the value 0.5 has the digit "5" and becomes "1" with exponent 1, that is 1.
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Nines turn into zeros, which are not stored, and the carry moves left. If it leaves the
        // front, 9.96 kept to two digits becomes "1" with exponent 2, that is 10.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits.pop_back();
            --i;
        }
        if (i < 0) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// Places outside the stored digits read as zero. This restores dropped trailing zeros and, through
// negative i, the zeros after the point: 0.05 has exponent -1, so its first fraction digit is i =
// -1.
char digit_at(const Decimal& d, int i) {  // i: 0 = first significant digit
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
}

std::string special_value(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// ----- parsing helpers ----------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs only; a line break stays and makes the readers below refuse the text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only, so it does not depend on the C locale and leaves UTF-8 bytes alone.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(s[i]) != upper(prefix[i])) return false;
    return true;
}

// Pads but never cuts: 7 at width 3 gives "007", 2024 at width 2 stays "2024".
std::string pad_number(long long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

// ----- number patterns -----------------------------------------------------------

struct Section {
    // A view into the caller's pattern, which must outlive the section.
    std::string_view text;
    int int_places = 0;      // '0' and '#' before the decimal point
    int frac_places = 0;     // after it
    int min_int = 0;         // integer digits always shown (from the first '0')
    int min_frac = 0;        // fraction digits always shown (up to the last '0')
    bool thousands = false;
    bool scientific = false;
};

// Splits on ';' outside quotes.
std::vector<std::string_view> split_sections(std::string_view p) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            // Makes at most three sections; a further ';' stays in the third as literal text.
            quote = c;
        } else if (c == ';' && out.size() < 2) {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    }
    // Pushed even when empty, so the result has at least one element and sections[0] can be used
    // without a check.
    out.push_back(p.substr(start));
    return out;
}

// An 'E' counts as an exponent only with a sign after it; otherwise it is literal text.
bool is_exponent_at(std::string_view s, std::size_t i) {
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Measures a section before anything is written, because render must know how many places follow
// in order to decide where the first digit goes.
Section scan_section(std::string_view text) {
    Section sec;
    sec.text = text;
    bool after_point = false;
    int first_zero = -1, last_zero = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            auto end = text.find(c, i + 1);
            // Jumps to the closing quote; an unclosed one hides the rest of the section.
            i = end == std::string_view::npos ? text.size() : end;
        } else if (is_exponent_at(text, i)) {
            sec.scientific = true;
            break;  // the exponent's zeros are no digit places
        } else if (c == '0' || c == '#') {
            if (after_point) {
                ++sec.frac_places;
                if (c == '0') last_zero = sec.frac_places;
            } else {
                if (c == '0' && first_zero < 0) first_zero = sec.int_places;
                ++sec.int_places;
            }
        } else if (c == '.') {
            after_point = true;
        } else if (c == ',') {
            // A comma anywhere before the point turns grouping on, wherever it stands; after the
            // point it has no effect.
            if (!after_point) sec.thousands = true;
        }
    }
    // For "#,##0.00" there are 4 integer places and the first '0' has 3 before it, so min_int is
    // 1; min_frac is 2.
    sec.min_int = first_zero < 0 ? 0 : sec.int_places - first_zero;
    sec.min_frac = last_zero < 0 ? 0 : last_zero;
    return sec;
}

struct Rendered {
    std::string text;
    bool zero = false;  // every digit shown is zero
};

// Writes the magnitude of v only; the sign is left to format_float. The value is rounded first,
// then cut into integer and fraction digits, and last the section is walked and its places are
// filled.
Rendered render(const Section& sec, double v, const Locale& loc) {
    Decimal d = decimal_of(v);
    int exp10 = 0;  // for scientific: value = int.frac x 10^exp10
    if (sec.scientific) {
        if (!d.digits.empty()) {
            int lead = std::max(sec.int_places, 1);
            round_digits(d, lead + sec.frac_places);
            // Taken after rounding, since a carry raises the exponent. With "0.00E+00", 1234.5 has
            // exponent 4 and lead 1, giving 1.23E+03, while 9.996 carries to 1.00E+01.
            if (!d.digits.empty()) exp10 = d.exponent - lead;
            d.exponent = d.digits.empty() ? 0 : lead;
        }
    } else {
        // Keeps the integer digits plus the fraction places: 12.345 with two places has exponent
        // 2, keeps 4 digits and becomes 12.35.
        round_digits(d, d.exponent + sec.frac_places);
    }
    Rendered out;
    // Judged after rounding, so that 0.001 under "0.00" counts as zero and format_float can choose
    // the zero section or drop the sign.
    out.zero = d.digits.empty();

    // Integer digits as text, without leading zeros ("" below 1).
    std::string int_digits;
    for (int i = 0; i < d.exponent; ++i) int_digits.push_back(digit_at(d, i));
    int shown_int = std::max(static_cast<int>(int_digits.size()), sec.min_int);
    // Fills up with zeros to the places the pattern demands: 7 under "000" gives "007".
    std::string int_text = std::string(static_cast<std::size_t>(shown_int - static_cast<int>(int_digits.size())), '0') + int_digits;
    // Fraction digits and how many of them are shown.
    std::string frac;
    for (int i = 0; i < sec.frac_places; ++i) frac.push_back(digit_at(d, d.exponent + i));
    int shown_frac = sec.min_frac;
    // Drops trailing zeros that fall on '#' places. For 1.25 under "0.0##" the digits are "250";
    // the scan from the right stops at the 5, so two are shown.
    for (int i = sec.frac_places; i > shown_frac; --i)
        if (frac[static_cast<std::size_t>(i - 1)] != '0') { shown_frac = i; break; }

    std::string& s = out.text;
    int int_seen = 0, frac_seen = 0;
    std::size_t int_pos = 0;  // next digit of int_text to write
    bool after_point = false;
    auto put_int_digit = [&] {
        s.push_back(int_text[int_pos++]);
        // Grouping counts the digits still to come and not the commas' positions: in 1234567 a
        // separator follows the 1 (6 left) and the 4 (3 left).
        std::size_t left = int_text.size() - int_pos;
        if (sec.thousands && left > 0 && left % 3 == 0) s += loc.thousand_separator;
    };
    // Digits beyond the pattern's integer places go before its first place.
    auto put_excess = [&] {
        while (int_text.size() - int_pos > static_cast<std::size_t>(sec.int_places - int_seen)) put_int_digit();
    };
    for (std::size_t i = 0; i < sec.text.size(); ++i) {
        char c = sec.text[i];
        if (c == '"' || c == '\'') {
            auto end = sec.text.find(c, i + 1);
            if (end == std::string_view::npos) end = sec.text.size();
            // Quoted text is copied without its quotes and without being read as places.
            s.append(sec.text.substr(i + 1, end - i - 1));
            i = end;
        } else if (sec.scientific && is_exponent_at(sec.text, i)) {
            // A section without a '.' may still have integer digits waiting; they must be out
            // before the exponent.
            if (!after_point) put_excess();
            bool plus = sec.text[i + 1] == '+';
            int width = 0;
            std::size_t j = i + 2;
            while (j < sec.text.size() && sec.text[j] == '0') { ++width; ++j; }
            s.push_back(sec.text[i]);
            if (exp10 < 0) s.push_back('-');
            else if (plus) s.push_back('+');
            // The zeros after the sign set the least width of the exponent, capped at four; a
            // longer exponent is written whole.
            s += pad_number(std::abs(exp10), std::min(width, 4));
            // Left on the last character used, because the loop itself steps on.
            i = j - 1;
        } else if (c == '0' || c == '#') {
            if (!after_point) {
                put_excess();
                ++int_seen;
                // A place writes a digit once the digits left equal the places left, this one
                // included. Under "#,##0" the number 42 skips two places and fills the last two.
                if (int_text.size() - int_pos == static_cast<std::size_t>(sec.int_places - int_seen + 1) &&
                    int_pos < int_text.size())
                    put_int_digit();
            } else {
                ++frac_seen;
                if (frac_seen <= shown_frac) s.push_back(frac[static_cast<std::size_t>(frac_seen - 1)]);
            }
        } else if (c == '.') {
            if (!after_point) {
                put_excess();
                after_point = true;
                // No separator without a fraction digit after it: 5 under "0.##" gives "5".
                if (shown_frac > 0) s.push_back(loc.decimal_separator);
            }
        } else if (c == ',') {
            // grouping flag only
        } else {
            s.push_back(c);
        }
    }
    if (!after_point) put_excess();  // a pattern without any digit place
    return out;
}

}  // namespace

// One object for the whole process, built on the first call. It is handed out as a mutable
// reference, so a change shows in later conversions that are given it.
Locale& locale() {
    static Locale loc;
    return loc;
}

// ----- general number format ---------------------------------------------------------

std::string float_to_str(double v, const Locale& loc) {
    if (!std::isfinite(v)) return special_value(v);
    Decimal d = decimal_of(v);
    // Negative zero ends here too, so it prints without a sign.
    if (d.digits.empty()) return "0";
    std::string s;
    if (v < 0) s.push_back('-');
    const int n = static_cast<int>(d.digits.size());
    // Plain notation covers exponents from -3 to 15: 0.0001 stays plain, 0.00001 becomes "1E-5",
    // and 1e15, whose exponent is 16, becomes "1E15".
    if (d.exponent > 15 || d.exponent < -3) {
        s.push_back(d.digits[0]);
        if (n > 1) {
            s.push_back(loc.decimal_separator);
            s.append(d.digits, 1);
        }
        s.push_back('E');
        // One less than the stored exponent, because here the point stands after the first digit.
        s += std::to_string(d.exponent - 1);
        return s;
    }
    if (d.exponent <= 0) {
        s += "0";
        s.push_back(loc.decimal_separator);
        s.append(static_cast<std::size_t>(-d.exponent), '0');
        s += d.digits;
        return s;
    }
    // Places beyond the stored digits are zeros: 1500 is kept as "15" with exponent 4.
    for (int i = 0; i < d.exponent; ++i) s.push_back(digit_at(d, i));
    if (n > d.exponent) {
        s.push_back(loc.decimal_separator);
        s.append(d.digits, static_cast<std::size_t>(d.exponent));
    }
    return s;
}

bool try_str_to_float(std::string_view in, double& out, const Locale& loc) {
    std::string_view s = trim(in);
    // Rewrite into the one form from_chars reads: [-]digits[.digits][e[-]digits].
    std::string buf;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // A plus sign is accepted but not copied, since from_chars would refuse it.
        if (s[i] == '-') buf.push_back('-');
        ++i;
    }
    int mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) { buf.push_back(s[i++]); ++mantissa_digits; }
    // The locale's separator is the only one accepted; grouping separators are not, so a grouped
    // number fails at the end check.
    if (i < s.size() && s[i] == loc.decimal_separator) {
        buf.push_back('.');
        ++i;
        while (i < s.size() && is_digit(s[i])) { buf.push_back(s[i++]); ++mantissa_digits; }
    }
    // At least one digit is needed on either side of the separator; a sign or separator alone is
    // no number. This also means buf is not empty below.
    if (mantissa_digits == 0) return false;
    if (buf.back() == '.') buf.pop_back();  // "5," reads as 5
    if (auto dot = buf.find('.'); dot != std::string::npos && (dot == 0 || buf[dot - 1] == '-'))
        buf.insert(dot, 1, '0');            // ",5" reads as 0,5
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        buf.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            if (s[i] == '-') buf.push_back('-');
            ++i;
        }
        int exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) { buf.push_back(s[i++]); ++exp_digits; }
        // "5e" or "5e+" is refused and not read as 5.
        if (exp_digits == 0) return false;
    }
    if (i != s.size()) return false;
    double v = 0;
    auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    if (r.ptr != buf.data() + buf.size()) return false;
    // from_chars leaves v unchanged in this case, so the result has to be chosen here.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is no value at all.
        bool tiny = buf.find("e-") != std::string::npos;
        if (!tiny) return false;
        v = 0;
    } else if (r.ec != std::errc{}) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

double str_to_float(std::string_view s, const Locale& loc) {
    double v;
    if (!try_str_to_float(s, v, loc)) throw ConvertError(quoted(s) + " is not a valid floating point value");
    return v;
}

bool try_str_to_int(std::string_view in, std::int64_t& out) {
    std::string_view s = trim(in);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // The sign was removed above, so a second one, as in "--5", is refused here, as is a sign
    // alone.
    if (s.empty() || !std::all_of(s.begin(), s.end(), is_digit)) return false;
    // The magnitude is read unsigned because the negative range reaches one further than the
    // positive.
    std::uint64_t mag = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), mag);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return false;
    constexpr std::uint64_t kMaxPos = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (neg) {
        if (mag > kMaxPos + 1) return false;
        // The magnitude 9223372036854775808 does not fit an int64, so the minimum is returned
        // directly instead of being negated.
        out = mag == kMaxPos + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(mag);
    } else {
        if (mag > kMaxPos) return false;
        out = static_cast<std::int64_t>(mag);
    }
    return true;
}

std::int64_t str_to_int(std::string_view s) {
    std::int64_t v;
    if (!try_str_to_int(s, v)) throw ConvertError(quoted(s) + " is not a valid integer value");
    return v;
}

// Reads in 64 bits first and then checks the range, so an oversized value is refused and not
// truncated.
bool try_str_to_int32(std::string_view s, std::int32_t& out) {
    std::int64_t v;
    if (!try_str_to_int(s, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t str_to_int32(std::string_view s) {
    std::int32_t v;
    if (!try_str_to_int32(s, v)) throw ConvertError(quoted(s) + " is not a valid integer value");
    return v;
}

std::string int_to_str(std::int64_t v) { return std::to_string(v); }

// True for an empty string; a separator of '\0' means that none is allowed. The number and
// position of separators are not checked.
bool digits_only(std::string_view s, char separator) {
    for (char c : s)
        if ((c < '0' || c > '9') && (separator == '\0' || c != separator)) return false;
    return true;
}

bool all_digits(std::string_view s) { return !s.empty() && digits_only(s); }

// Sections serve positive, negative and zero values in that order. NaN and infinity get fixed
// texts whatever the pattern.
std::string format_float(std::string_view pattern, double v, const Locale& loc) {
    if (!std::isfinite(v)) return special_value(v);
    // Beyond 18 digits no pattern can show the value: general format instead.
    if (pattern.empty() || std::fabs(v) >= 1e18) return float_to_str(v, loc);
    auto sections = split_sections(pattern);
    // A section that is absent or empty falls back to the first one.
    auto section_text = [&](std::size_t i) -> std::string_view {
        return i < sections.size() && !sections[i].empty() ? sections[i] : sections[0];
    };
    bool has_negative = sections.size() > 1 && !sections[1].empty();
    bool has_zero = sections.size() > 2 && !sections[2].empty();
    if (v == 0) return render(scan_section(section_text(2)), 0.0, loc).text;
    // The negative section brings its own sign, as none is added here: -5 under "0.00;(0.00)"
    // gives "(5.00)".
    if (v < 0 && has_negative) {
        Rendered r = render(scan_section(sections[1]), v, loc);
        // A negative value that rounds to zero is shown by the zero section where there is one.
        if (r.zero && has_zero) return render(scan_section(sections[2]), 0.0, loc).text;
        return r.text;
    }
    Rendered r = render(scan_section(sections[0]), v, loc);
    if (r.zero) {
        if (has_zero) return render(scan_section(sections[2]), 0.0, loc).text;
        return r.text;  // no "-0,00"
    }
    return v < 0 ? "-" + r.text : r.text;
}

// ----- date and time texts ----------------------------------------------------------

namespace {

void append_datetime(std::string& out, std::string_view f, DateTime t, const Locale& loc, int depth);

// Whether the pattern holds a 12-hour clock marker outside quotes.
bool uses_12_hour(std::string_view f) {
    // Looked up over the whole pattern before writing starts, because the hour usually stands
    // before its marker.
    char quote = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (starts_with_ci(f.substr(i), "am/pm") || starts_with_ci(f.substr(i), "a/p") ||
                   starts_with_ci(f.substr(i), "ampm")) {
            return true;
        }
    }
    return false;
}

int day_of_week(const DateParts& p) {  // 0 = Sunday
    auto n = static_cast<long long>(encode_date(p.year, p.month, p.day).days);
    // Adding 7 before the last remainder keeps negative days in range: day 0 gives 6 (Saturday),
    // day 1 gives 0, and day -1 gives 5 (Friday).
    return static_cast<int>(((n % 7) + 7 + 6) % 7);  // 30.12.1899 was a Saturday
}

// Appends t as written by pattern f. Each turn of the loop handles a run of the same letter,
// ignoring case, and i moves past what was used. Throws through decode when t is out of range.
void append_datetime(std::string& out, std::string_view f, DateTime t, const Locale& loc, int depth) {
    if (depth > 2) return;  // a locale format naming itself
    const DateParts p = decode(t);
    const bool twelve = uses_12_hour(f);
    char last = ' ';
    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        char tok = upper(c);
        if (tok >= 'A' && tok <= 'Z') {
            // An 'm' whose preceding letter token was the hour means minutes, so "hh:mm" works;
            // separators do not reset last. Elsewhere it is the month.
            if (tok == 'M' && last == 'H') tok = 'N';
            last = tok;
        }
        std::size_t count = 1;
        while (i + count < f.size() && upper(f[i + count]) == upper(c)) ++count;
        switch (tok) {
        case '"':
        case '\'': {
            auto end = f.find(c, i + 1);
            if (end == std::string_view::npos) end = f.size();
            out.append(f.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        case '/': out.push_back(loc.date_separator); i += 1; continue;
        case ':': out.push_back(loc.time_separator); i += 1; continue;
        // "yy" takes the last two digits, 2024 giving "24"; three or more letters give the year at
        // four digits.
        case 'Y': out += count <= 2 ? pad_number(p.year % 100, 2) : pad_number(p.year, 4); break;
        case 'M':
            if (count <= 2) out += pad_number(p.month, static_cast<int>(count));
            else out += count == 3 ? loc.short_month_names[p.month - 1] : loc.long_month_names[p.month - 1];
            break;
        case 'D':
            if (count <= 2) out += pad_number(p.day, static_cast<int>(count));
            else if (count == 3) out += loc.short_day_names[day_of_week(p)];
            else if (count == 4) out += loc.long_day_names[day_of_week(p)];
            else if (count == 5) append_datetime(out, loc.short_date_format, t, loc, depth + 1);
            else append_datetime(out, loc.long_date_format, t, loc, depth + 1);
            break;
        case 'H': {
            int h = p.hour;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += pad_number(h, count >= 2 ? 2 : 1);
            break;
        }
        case 'N': out += pad_number(p.minute, count >= 2 ? 2 : 1); break;
        case 'S': out += pad_number(p.second, count >= 2 ? 2 : 1); break;
        case 'Z': out += pad_number(p.msec, count >= 2 ? 3 : 1); break;
        case 'T':
            append_datetime(out, count == 1 ? loc.short_time_format : loc.long_time_format, t, loc, depth + 1);
            // Uses at most two letters of the run; the rest is read as a further token.
            count = std::min<std::size_t>(count, 2);
            break;
        case 'C':
            append_datetime(out, loc.short_date_format, t, loc, depth + 1);
            // At midnight the time is left out; milliseconds alone do not bring it back.
            if (p.hour != 0 || p.minute != 0 || p.second != 0) {
                out.push_back(' ');
                append_datetime(out, loc.long_time_format, t, loc, depth + 1);
            }
            count = 1;
            break;
        case 'A': {
            // Taken from the current letter on, so the marker is matched as a whole; longer
            // spellings are tried before the lone letter is copied.
            std::string_view rest = f.substr(i);
            bool pm = p.hour >= 12;
            if (starts_with_ci(rest, "am/pm")) {
                out += pm ? (loc.time_pm.empty() ? "pm" : loc.time_pm) : (loc.time_am.empty() ? "am" : loc.time_am);
                count = 5;
            } else if (starts_with_ci(rest, "a/p")) {
                // The case follows the pattern: "A/P" gives "A" or "P", "a/p" gives "a" or "p".
                out += pm ? (rest[2] == 'P' ? "P" : "p") : (rest[0] == 'A' ? "A" : "a");
                count = 3;
            } else if (starts_with_ci(rest, "ampm")) {
                out += pm ? loc.time_pm : loc.time_am;
                count = 4;
            } else {
                out.push_back(c);
                count = 1;
            }
            break;
        }
        default:
            // Copied byte by byte, which carries multi-byte UTF-8 characters through whole.
            out.push_back(c);
            count = 1;
            break;
        }
        i += count;
    }
}

// ----- reading dates and times ----------------------------------------------------------

struct Scanner {
    std::string_view s;
    std::size_t pos = 0;

    void blanks() {
        while (pos < s.size() && is_blank(s[pos])) ++pos;
    }
    bool at_end() const { return pos >= s.size(); }
    bool number(int& v, int& digits) {
        blanks();
        digits = 0;
        long long n = 0;
        while (pos < s.size() && is_digit(s[pos])) {
            // Nine digits always fit an int, so a tenth ends the reading as a failure. The digit
            // count is returned because a year's length decides its century.
            if (++digits > 9) return false;
            n = n * 10 + (s[pos++] - '0');
        }
        v = static_cast<int>(n);
        return digits > 0;
    }
    // Blanks are skipped even when c does not follow, so separators may have spaces around them.
    bool take(char c) {
        blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
};

enum class Order { DMY, MDY, YMD };

// The first d, m or y in the format decides: "dd.mm.yyyy" is DMY. A format with none of them reads
// as DMY as well.
Order date_order(std::string_view f) {
    for (char c : f) {
        switch (upper(c)) {
        case 'D': return Order::DMY;
        case 'M': return Order::MDY;
        case 'Y': return Order::YMD;
        default: break;
        }
    }
    return Order::DMY;
}

// Reads two or three numbers and leaves sc after them, so that a time may follow. On failure sc is
// not moved back.
bool scan_date(Scanner& sc, DateTime& out, const Locale& loc) {
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    if (!sc.number(n[0], len[0]) || !sc.take(loc.date_separator) || !sc.number(n[1], len[1])) return false;
    int count = 2;
    if (sc.take(loc.date_separator)) {
        if (!sc.number(n[2], len[2])) return false;
        count = 3;
    }
    int y, m, d, ylen = 4;
    const Order order = date_order(loc.short_date_format);
    // Comes from the program's clock, so a clock set with set_clock also decides missing years and
    // centuries.
    const int current_year = decode(today()).year;
    if (count == 2) {
        // No year: the current one; day and month in the format's order.
        y = current_year;
        if (order == Order::DMY) { d = n[0]; m = n[1]; }
        else { m = n[0]; d = n[1]; }
    } else {
        switch (order) {
        case Order::DMY: d = n[0]; m = n[1]; y = n[2]; ylen = len[2]; break;
        case Order::MDY: m = n[0]; d = n[1]; y = n[2]; ylen = len[2]; break;
        default: y = n[0]; m = n[1]; d = n[2]; ylen = len[0]; break;
        }
        if (ylen <= 2) {
            // With the current year 2024 and a window of 50 the pivot is 1974: 80 becomes 1980,
            // while 24 becomes 1924, lies below the pivot and moves to 2024. With a window of 0
            // the year stays in the current century.
            int pivot = current_year - loc.two_digit_year_window;
            y += pivot / 100 * 100;
            if (loc.two_digit_year_window > 0 && y < pivot) y += 100;
        }
    }
    try {
        // Rejects impossible dates such as 31 February, which the number reading lets through.
        out = encode_date(y, m, d);
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

bool scan_time(Scanner& sc, DateTime& out, const Locale& loc) {
    int h = 0, m = 0, s = 0, ms = 0, len = 0;
    if (!sc.number(h, len)) return false;
    bool minutes = false;
    if (sc.take(loc.time_separator)) {
        if (!sc.number(m, len)) return false;
        minutes = true;
        if (sc.take(loc.time_separator)) {
            if (!sc.number(s, len)) return false;
            if (sc.take('.') || (loc.decimal_separator != '.' && sc.take(loc.decimal_separator))) {
                if (!sc.number(ms, len)) return false;
            }
        }
    }
    sc.blanks();
    // 12-hour markers
    int half = -1;  // 0 am, 1 pm
    std::string_view rest = sc.s.substr(sc.pos);
    auto marker = [&](std::string_view word, int value) {
        // The first match wins, as half is then set. The locale's markers are tried before the
        // English ones, and empty ones are passed over because they would match anything.
        if (!word.empty() && half < 0 && starts_with_ci(rest, word)) {
            half = value;
            sc.pos += word.size();
        }
    };
    marker(loc.time_am, 0);
    marker(loc.time_pm, 1);
    marker("AM", 0);
    marker("PM", 1);
    if (!minutes && half < 0) return false;  // a bare number is no time
    if (half >= 0) {
        if (h < 1 || h > 12) return false;
        // 12 counts as 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
        h = h % 12 + (half == 1 ? 12 : 0);
    }
    try {
        // Also refuses 24 hours or 60 minutes.
        out = encode_time(h, m, s, ms);
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

}  // namespace

std::string format_datetime(std::string_view pattern, DateTime t, const Locale& loc) {
    std::string out;
    // An empty pattern means the locale's short date, with the long time after it unless it is
    // midnight.
    if (pattern.empty()) pattern = "c";
    append_datetime(out, pattern, t, loc, 0);
    return out;
}

std::string date_to_str(DateTime t, const Locale& loc) { return format_datetime(loc.short_date_format, t, loc); }
std::string time_to_str(DateTime t, const Locale& loc) { return format_datetime(loc.long_time_format, t, loc); }
std::string datetime_to_str(DateTime t, const Locale& loc) { return format_datetime("c", t, loc); }

namespace {

// The whole text (blanks around it aside) must be what `scan` reads.
template <class Scan>
bool scan_whole(std::string_view s, DateTime& out, const Locale& loc, Scan scan) {
    Scanner sc{s};
    DateTime v;
    if (!scan(sc, v, loc)) return false;
    sc.blanks();
    if (!sc.at_end()) return false;
    // Written only when nothing is left over, so a partial match does not change out.
    out = v;
    return true;
}

}  // namespace

bool try_str_to_date(std::string_view s, DateTime& out, const Locale& loc) { return scan_whole(s, out, loc, scan_date); }
bool try_str_to_time(std::string_view s, DateTime& out, const Locale& loc) { return scan_whole(s, out, loc, scan_time); }

bool try_str_to_datetime(std::string_view s, DateTime& out, const Locale& loc) {
    Scanner sc{s};
    DateTime d, t;
    // A text that does not start with a date is read again from the beginning as a time alone; its
    // value is then a bare fraction, on day 0.
    if (scan_date(sc, d, loc)) {
        sc.blanks();
        if (sc.at_end()) {
            out = d;
            return true;
        }
        if (scan_time(sc, t, loc)) {
            sc.blanks();
            if (sc.at_end()) {
                // Dates before 30.12.1899 count their time away from zero.
                out = {d.days < 0 ? d.days - t.days : d.days + t.days};
                return true;
            }
        }
        // Once a date was read, whatever follows must be a time; there is no second attempt.
        return false;
    }
    return try_str_to_time(s, out, loc);
}

namespace {

// Shared by the throwing readers: what completes the message, and the text is quoted as it was
// given.
template <class Try>
DateTime read_or_throw(std::string_view s, const Locale& loc, Try attempt, const char* what) {
    DateTime t;
    if (!attempt(s, t, loc)) throw ConvertError(quoted(s) + " is not a valid " + what);
    return t;
}

}  // namespace

DateTime str_to_date(std::string_view s, const Locale& loc) { return read_or_throw(s, loc, try_str_to_date, "date"); }
DateTime str_to_time(std::string_view s, const Locale& loc) { return read_or_throw(s, loc, try_str_to_time, "time"); }
DateTime str_to_datetime(std::string_view s, const Locale& loc) {
    return read_or_throw(s, loc, try_str_to_datetime, "date and time");
}

std::string NotAnIntegerText(std::string_view s) { return "\"" + std::string(s) + "\" не является целым числом"; }

}  // namespace text
