#pragma once
// What a user typed into a field, read for the database: numbers converted
// and texts checked against the column they go to, each failure a Russian
// message that names the field, thrown before anything is written. The
// lengths of the text columns come from the database's own schema at
// start-up (ColumnLengths.h), so an edit bound to a column takes no more
// characters than the column holds.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/ui/ui.h"

namespace core::forms {

// A field's input that cannot be stored; what() is the user's message.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The edit's text, refused when it has more characters than its MaxLength
// (code may write a longer text than the user can type: the on-screen
// keyboards do).
std::string TextOf(const ui::Control& edit, const std::string& field);
// A whole number; empty or not a number is refused.
std::int32_t IntOf(const ui::Control& edit, const std::string& field);
// A number, with a point or the locale's decimal separator.
double FloatOf(const ui::Control& edit, const std::string& field);

// The error box's text for what escaped a handler: the runtime's English
// conversion errors, Firebird's string truncation and the files the system
// refused in Russian; empty for anything else (its own text is shown).
std::string UserMessage(const std::exception& e);

// The lengths of the database's text columns, in characters, by
// "TABLE.COLUMN" (upper case); 0 for a column not known.
void SetColumnLengths(std::map<std::string, int> lengths);
int ColumnLength(const std::string& table, const std::string& column);
// Gives an edit or combo box the length of the column its text goes to.
void BindToColumn(ui::Control& edit, const std::string& table, const std::string& column);

}  // namespace core::forms
