#pragma once
// A1-style cell references as both office programs read them.

#include <optional>
#include <string>
#include <string_view>

#include "platform/office/document.h"

namespace office {

// Column letters to a zero-based column ("A" -> 0, "AB" -> 27); nullopt for
// anything but 1 to 3 letters.
std::optional<int> column_index(std::string_view letters);
std::string column_letters(int col);  // 0 -> "A"

// "B3", "$B$3", "A1:C4", "C4:A1" (normalised), "A:C" (whole columns),
// "2:5" (whole rows); letters in any case. Whole columns and rows reach to
// the given limits. nullopt when the text is no reference or lies outside
// the limits.
std::optional<Range> parse_range(std::string_view ref, int sheet, int column_limit, int row_limit);

std::string a1(int col, int row);  // zero-based -> "B3"
std::string a1(const Range& r);    // "A1:C4", or "B3" for one cell

}  // namespace office
