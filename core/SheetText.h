#pragma once
// A text of the data (a name, a dish, a line of the audit log) as a cell of a
// spreadsheet is to take it: as the text it is, whatever it begins with.
//
// Excel's dialect reads what is assigned to a cell: a leading "=" makes a
// formula (in Excel so do "+", "-" and "@"), a text that reads as a number
// or a date becomes one, and a leading apostrophe marks a text and is not
// shown. Every data text of an export in that dialect goes through
// ExcelText. OpenOffice's setString always makes a text cell of exactly its
// argument: its exports write data texts with setString, never with
// setFormula or setValue.
//
// The program's own texts (headings, formatted dates, the totals formulas a
// report writes) and the formulas of a user's template are no data and are
// written as they are.

#include <string>
#include <string_view>

namespace core::sheet {

inline std::string ExcelText(std::string_view text) { return "'" + std::string(text); }

}  // namespace core::sheet
