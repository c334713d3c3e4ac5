#pragma once
// Amounts as every window shows them, and numbers as users type them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The money format of the windows: two decimals with the system's decimal
// separator ("935,50"). A grid column or a label showing an amount uses
// it wherever its window gives no format of its own.
inline constexpr const char* MoneyFormat = "0.00";
std::string Money(double v);

// A typed number with a point or a comma as its decimal separator, turned
// into the system's form, so the windows' checks and conversions take
// either: numeric keypads and many users type a point. Every other
// character stays as typed, for the checks to refuse.
std::string TypedNumber(std::string_view typed);

// The digits a typed amount of money may have before its decimal separator
// (999 999 999,99 at most: above any one payment at a cash desk) and after
// it.
inline constexpr int AmountWholeDigits = 9;
inline constexpr int AmountFractionDigits = 2;

// A typed amount of money in whole kopecks, read exactly: digits with at
// most one decimal separator (a point or a comma), at most AmountWholeDigits
// before it and AmountFractionDigits after it, and one digit at least ("5,"
// is 5,00 and ",5" is 0,50). Nothing for any other text: empty, a separator
// alone, a second separator, a sign, a blank, a letter, a digit too many.
std::optional<std::int64_t> TypedKopecks(std::string_view typed);
// Kopecks in the money format ("-103,40").
std::string MoneyKopecks(std::int64_t kopecks);

}  // namespace core
