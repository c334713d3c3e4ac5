#pragma once
// The database's attachments as the monitoring tables show them: whether the
// attachment a row names (a receipt mark, the holder of a workstation's
// identity) is still that of a running program. An attachment's number
// (CURRENT_CONNECTION) is never given twice in a database's life, so a
// program that ended and started again has another one.
//
// The engine keeps one picture of MON$ATTACHMENTS per transaction, taken at
// its first read of them: each question here is asked in a short read
// transaction of its own, never on a transaction that lives on. A user other
// than SYSDBA (the program's own) sees only the attachments of its own user
// name; an attachment it cannot see counts as ended.

#include <cstdint>

#include "platform/db/database.h"

namespace core::attachment {

// CURRENT_CONNECTION of `database`'s attachment.
std::int64_t Current(db::Database& database);

// True when the database lists attachment `id` and it is not `database`'s
// own: a running program other than the one asking.
bool AliveElsewhere(db::Database& database, std::int64_t id);

}  // namespace core::attachment
