#pragma once
// The edits whose text is written to a text column, in one table: at
// start-up each gets the column's length (read from the database's schema)
// as its MaxLength, so that a user cannot type more than the column holds.

#include "platform/db/db.h"

namespace core::forms {

// Reads the lengths of the text columns and gives them to the bound edits.
void ApplyColumnLengths(db::Database& db, db::Transaction& read);

}  // namespace core::forms
