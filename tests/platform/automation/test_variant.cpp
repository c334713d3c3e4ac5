/*
 * Drives Variant through tables of conversions and compares the outcome with an expected value or
 * an expected error code. The tables go to check(), which converts one row after another; objects,
 * arrays, constructors and display text are checked by direct calls. The expected texts assume a
 * decimal comma and day.month.year dates, taken from the shared text::locale(). One test swaps
 * that locale and puts it back, because the others depend on it.
 */
#include "platform/automation/members.h"
#include "platform/automation/variant.h"
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace automation;

namespace {

// Time parts left out are zero, so date(2024, 1, 5) is midnight of that day.
text::DateTime date(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return text::encode({y, m, d, h, n, s, 0, 0});
}

// A row that must fail gives {} for want, which check() does not read, and names the code in
// error.
struct Case {
    const char* label;
    Variant in;
    VarType to;
    Variant want;          // when error is 0
    HResult error = 0;
};

// Mismatches are recorded with EXPECT, so the later rows still run; the label in the trace tells
// which row failed.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.error) {
            try {
                Variant got = c.in.converted(c.to);
                ADD_FAILURE() << "no error, got " << to_display_string(got);
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), c.error) << e.what();
            }
        } else {
            Variant got = c.in.converted(c.to);
            // The type is checked apart from the value, so an equal value of another type does not
            // pass.
            EXPECT_EQ(got.type(), c.to);
            EXPECT_TRUE(got == c.want) << "got " << to_display_string(got) << ", want " << to_display_string(c.want);
        }
    }
}

constexpr HResult kMismatch = hr::DISP_E_TYPEMISMATCH;
constexpr HResult kOverflow = hr::DISP_E_OVERFLOW;

// Halves go to the even neighbour: "12,5" gives 12, "13,5" gives 14 and "-2,5" gives -2. Text that
// is no number is a mismatch, while a number too big for the target is an overflow.
TEST(VariantTest, TextToNumberUsesTheDecimalComma) {
    // Currency counts ten-thousandths, so "1234,5678" is 12345678 scaled. "0,00005" is half a unit
    // and goes to 0; "0,00015" is one and a half and goes to 2. The largest int64 must come
    // through exactly, which a detour over double would not allow.
    check({
        {"comma", "12,5", VarType::Double, 12.5},
        {"blanks and sign", "  -0,25 ", VarType::Double, -0.25},
        {"exponent", "1,5E3", VarType::Double, 1500.0},
        {"no integer part", ",5", VarType::Double, 0.5},
        {"point is no separator", "12.5", VarType::Double, {}, kMismatch},
        {"empty", "", VarType::Double, {}, kMismatch},
        {"letters", "12a", VarType::Double, {}, kMismatch},
        {"too large", "1E999", VarType::Double, {}, kOverflow},
        {"integer", "42", VarType::Int32, 42},
        {"half to even down", "12,5", VarType::Int32, 12},
        {"half to even up", "13,5", VarType::Int32, 14},
        {"negative half", "-2,5", VarType::Int32, -2},
        {"int32 overflow", "2147483648", VarType::Int32, {}, kOverflow},
        {"int64 exact", "9223372036854775807", VarType::Int64, Variant(std::int64_t{9223372036854775807})},
        {"int64 overflow", "9223372036854775808", VarType::Int64, {}, kOverflow},
        {"currency exact", "1234,5678", VarType::Currency, Currency::from_scaled(12345678)},
        {"currency half to even", "0,00005", VarType::Currency, Currency::from_scaled(0)},
        {"currency half up to even", "0,00015", VarType::Currency, Currency::from_scaled(2)},
        {"currency negative", "-12,34", VarType::Currency, Currency::from_scaled(-123400)},
        {"bool word", "True", VarType::Bool, true},
        {"bool word any case", "FALSE", VarType::Bool, false},
        {"bool number", "0", VarType::Bool, false},
        {"bool nonzero", "-1", VarType::Bool, true},
        {"bool other", "да", VarType::Bool, {}, kMismatch},
    });
}

// A double is written with at most 15 significant digits, so 123456789012345678 becomes
// 1,23456789012346E17. Currency drops trailing zeros: 12345000 scaled is "1234,5". The lowest
// int64 is spelled as a subtraction because its digits alone do not fit a signed literal.
TEST(VariantTest, NumbersToText) {
    check({
        {"double comma", 12.5, VarType::String, "12,5"},
        {"tenth", 0.1, VarType::String, "0,1"},
        {"third: 15 digits", 1.0 / 3, VarType::String, "0,333333333333333"},
        {"large", 1e20, VarType::String, "1E20"},
        {"small", 0.00001, VarType::String, "1E-5"},
        {"long", 123456789012345678.0, VarType::String, "1,23456789012346E17"},
        {"negative zero", -0.0, VarType::String, "0"},
        {"integer", -42, VarType::String, "-42"},
        {"int64", std::int64_t{-9223372036854775807 - 1}, VarType::String, "-9223372036854775808"},
        {"currency", Currency::from_scaled(12345000), VarType::String, "1234,5"},
        {"currency small", Currency::from_scaled(-1), VarType::String, "-0,0001"},
        {"currency whole", Currency::from_scaled(50000), VarType::String, "5"},
        {"bool", true, VarType::String, "True"},
        {"bool false", false, VarType::String, "False"},
    });
}

// Rounding comes before the range check: 2147483647.6 rounds to 2147483648, one above the int32
// maximum. Dates count days from 30.12.1899, so noon on 1 January 1900 is 2.5.
TEST(VariantTest, NumbersBetweenTypes) {
    check({
        {"double half to even", 2.5, VarType::Int32, 2},
        {"double half up", 3.5, VarType::Int32, 4},
        {"double negative half", -2.5, VarType::Int32, -2},
        {"double too large", 2147483647.6, VarType::Int32, {}, kOverflow},
        {"int64 into int32", std::int64_t{1} << 40, VarType::Int32, {}, kOverflow},
        {"true is -1", true, VarType::Int32, -1},
        {"currency to int, half even", Currency::from_scaled(25000), VarType::Int32, 2},
        {"currency to int, above half", Currency::from_scaled(-25001), VarType::Int32, -3},
        {"double to currency", 1.23456, VarType::Currency, Currency::from_scaled(12346)},
        {"int to currency", 7, VarType::Currency, Currency::from_scaled(70000)},
        {"currency to double", Currency::from_scaled(15000), VarType::Double, 1.5},
        {"date to double", date(1900, 1, 1, 12), VarType::Double, 2.5},
        {"double to date", 2.5, VarType::Date, date(1900, 1, 1, 12)},
        {"date out of range", 3e6, VarType::Date, {}, kOverflow},
    });
    // An unsigned value above the int64 maximum is refused at construction; 4000000000 exceeds
    // int32 and is therefore held as Int64.
    EXPECT_THROW(Variant(std::numeric_limits<std::uint64_t>::max()), Error);
    EXPECT_EQ(Variant(std::uint32_t{4000000000u}).type(), VarType::Int64);
}

// Midnight is written as the date alone, and a time without a date falls on 30.12.1899, day zero.
// A day or hour that cannot exist is a mismatch, not an overflow.
TEST(VariantTest, DatesAndText) {
    check({
        {"date only", date(2024, 1, 5), VarType::String, "05.01.2024"},
        {"time of day 0", date(1899, 12, 30, 9, 5, 7), VarType::String, "30.12.1899 09:05:07"},
        {"both", date(2024, 1, 5, 19, 5, 7), VarType::String, "05.01.2024 19:05:07"},
        {"text date", "05.01.2024", VarType::Date, date(2024, 1, 5)},
        {"text short year", "5.1.24", VarType::Date, date(2024, 1, 5)},
        {"text both", "05.01.2024 9:05:07", VarType::Date, date(2024, 1, 5, 9, 5, 7)},
        {"text time", "9:05", VarType::Date, date(1899, 12, 30, 9, 5)},
        {"impossible day", "30.02.2024", VarType::Date, {}, kMismatch},
        {"impossible time", "25:00", VarType::Date, {}, kMismatch},
        {"not a date", "2024-01-05", VarType::Date, {}, kMismatch},
    });
}

TEST(VariantTest, TextsFollowTheLocale) {
    // A copy, since the next lines change the shared locale in place.
    text::Locale saved = text::locale();
    text::locale().decimal_separator = '.';
    text::locale().short_date_format = "yyyy-mm-dd";
    check({
        {"point now", "12.5", VarType::Double, 12.5},
        {"comma now refused", "12,5", VarType::Double, {}, kMismatch},
        {"written with a point", 0.25, VarType::String, "0.25"},
        {"currency with a point", Currency::from_scaled(15000), VarType::String, "1.5"},
        {"date in the locale's order", date(2024, 1, 5), VarType::String, "2024-01-05"},
    });
    text::locale() = saved;
}

// Empty turns into the zero value of the target type, whereas null converts to nothing but Null.
TEST(VariantTest, NullAndEmpty) {
    check({
        {"empty to text", Variant(), VarType::String, ""},
        {"empty to int", Variant(), VarType::Int32, 0},
        {"empty to bool", Variant(), VarType::Bool, false},
        {"empty to date", Variant(), VarType::Date, text::DateTime{0}},
        {"null to text", Variant::null(), VarType::String, {}, kMismatch},
        {"null to int", Variant::null(), VarType::Int32, {}, kMismatch},
        {"null to bool", Variant::null(), VarType::Bool, {}, kMismatch},
        {"null to date", Variant::null(), VarType::Date, {}, kMismatch},
        {"null stays null", Variant::null(), VarType::Null, Variant::null()},
        {"missing argument to int", Variant::missing(), VarType::Int32, {}, kMismatch},
    });
    // Display text is more lenient than conversion: null shows as "" here, though converting it to
    // String is an error.
    EXPECT_EQ(to_display_string(Variant::null()), "");
    EXPECT_EQ(to_display_string(12.5), "12,5");
    EXPECT_FALSE(Variant::null() == Variant());
    EXPECT_TRUE(Variant::missing().is_missing());
}

// An object converts through its value member.
class Cell : public Dispatch<Cell> {
public:
    // kDispIdValue marks the member that stands for the object when a plain value is wanted.
    static void describe(Members<Cell>& m) {
        m.property("Value", kDispIdValue, [](Cell&) { return 12.5; });
    }
};

TEST(VariantTest, ObjectsConvertThroughTheirValue) {
    Variant v(make_object<Cell>());
    EXPECT_EQ(v.to_string(), "12,5");
    EXPECT_EQ(v.to_int32(), 12);
    // With no object behind the pointer there is no value to ask for, so the conversion throws.
    EXPECT_THROW(Variant(ObjectPtr()).to_string(), Error);
}

TEST(VariantTest, ArraysWithBounds) {
    // The bounds include both ends, so this makes 2 * 3 = 6 elements.
    Array sheet({{1, 2}, {1, 3}});   // rows 1..2, columns 1..3
    sheet.at({2, 3}) = "last";
    sheet.at({1, 1}) = 1;
    EXPECT_EQ(sheet.size(), 6u);
    EXPECT_EQ(sheet.items().back(), Variant("last"));
    EXPECT_EQ(sheet.items().front(), Variant(1));
    try {
        // Row 0 lies below the lower bound of 1.
        sheet.at({0, 1});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), hr::DISP_E_BADINDEX);
    }
    Variant a(sheet), b = a;
    b.array().at({1, 2}) = 5;   // a copy is deep
    EXPECT_TRUE(a.array().at({1, 2}).is_empty());
    EXPECT_FALSE(a == b);
    // An array has no text form.
    EXPECT_THROW(a.to_string(), Error);
}

}  // namespace
