#pragma once
// The kitchen tickets an order is owed: an order finished (closed, settled,
// closed from the unfinished-receipt window) with automatic kitchen
// printing on sends its unsent lines to the kitchen right after its commit.
// That sending and the commit cannot be one transaction, so the commit
// itself records what is owed (KITCHEN_DUE, core/schema/server_tables.sql),
// and the unit that marks the lines sent removes it. A program that dies in
// between, or a section printer that fails, leaves the row: the next
// program to start sends the order's unsent lines.
//
// A row names the attachment and the run (core/WorkstationRun.h) of the
// program sending it. Only one program sends an order at a time: the one
// whose run the row names while it runs; any other takes the row over only
// once that run has stopped (or a failed printing let go of it), in a unit that
// locks the row first, so two programs starting at once send it once.
//
// The table holds only unfinished work, so it is read whole.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace core::kitchen_due {

// In the unit that finishes the order, before its commit (`q` on its
// transaction): the order owes the kitchen its unsent lines, and this
// program sends them. Nothing when every line has gone already.
void Owe(db::Query& q, std::int64_t orderKod);

enum class Claim {
    Taken,      // this program sends the order now (commit the unit)
    Elsewhere,  // another running program is sending it
    None,       // nothing owed (sent meanwhile, or the order is gone)
};
// First in a unit of its own: the order's row locked and taken when no
// other running program is sending it. A row whose order is gone goes.
Claim Take(db::Query& q, db::Database& database, std::int64_t orderKod);

// In the unit that marks the lines sent: `done` removes the row (every
// ticket reached its printer); otherwise the row stays, let go, for the
// next program to start.
void Settle(db::Query& q, std::int64_t orderKod, bool done);

struct Owed {
    std::int64_t order = 0;
    std::optional<std::int64_t> attachment;
    std::int64_t run = 0;  // 0: a row of an earlier program
};
// Every owed order, by key.
std::vector<Owed> All(db::Query& q);

// The owed orders no running program other than `database`'s is sending:
// those the kitchen has not got, by key.
std::vector<std::int64_t> NotBeingSent(db::Query& q, db::Database& database);

}  // namespace core::kitchen_due
