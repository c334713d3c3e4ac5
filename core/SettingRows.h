#pragma once
// Writing one setting's MY_PARAM rows the way the settings catalogue says
// its key lives there: a value row is updated in place (a missing row
// changes nothing), a presence row is inserted or every row of the name
// deleted, a value-in-presence row is replaced by one row holding the value.
//
// Every writer follows the write convention: WriteSetting rolls a pending
// write back, starts the shared write transaction, runs the statements and
// then writes the audit line (which commits) or, with no line, commits.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "core/Settings.h"
#include "platform/db/query.h"

namespace core::setting_rows {

using Value = std::variant<std::int64_t, std::string>;

// The shared write query on the write transaction with these lines.
db::Query& Statement(std::initializer_list<std::string> lines);

// Switches a presence key on or off; a value-in-presence key only off.
void Switch(std::string_view key, bool on);
// Stores a value of a value key in `column` (a key may keep values in
// several columns), or switches a value-in-presence key on with the value.
void Store(std::string_view key, core::settings::Column column, const Value& value);

// The frame of one settings change: `write` inside the shared write
// transaction, then the audit line (area, text) or, with an empty area, a
// plain commit.
void WriteSetting(const std::function<void()>& write, std::string_view area = {}, std::string_view text = {});

}  // namespace core::setting_rows
