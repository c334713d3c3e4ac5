#pragma once
// Amounts as every window shows them, and numbers as users type them.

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

}  // namespace core
