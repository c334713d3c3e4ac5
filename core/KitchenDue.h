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
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace core::kitchen_due {

// Tickets are owed only while the order's own shift is open: the shift's
// close settles its orders' rows as not sent (an audit line each,
// NotSentText), and a row found later (its program died past the close) is
// settled so too, never printed: a kitchen does not get last night's tickets
// in the morning.

// In the unit that finishes the order, before its commit (`q` on its
// transaction): the order owes the kitchen its unsent lines, and this
// program sends them. Nothing when every line has gone already, or when the
// order's shift has closed (a deferred payment settled on a later day).
void Owe(db::Query& q, std::int64_t orderKod);

enum class Claim {
    Taken,        // this program sends the order now (commit the unit)
    Elsewhere,    // another running program is sending it
    None,         // nothing owed (sent meanwhile, or the order is gone)
    ShiftClosed,  // the order's shift has closed: the row is settled as
                  // not sent (commit the unit with NotSentText's line)
};
// First in a unit of its own: the order's row locked and taken when no
// other running program is sending it and the order's shift is open. A row
// whose order is gone goes. `closedNumber` gets the order's number with
// ShiftClosed.
Claim Take(db::Query& q, db::Database& database, std::int64_t orderKod, std::int64_t* closedNumber = nullptr);

// In the unit that marks the lines sent: `done` removes the row (every
// ticket reached its printer); otherwise the row stays, let go, for the
// next program to start, unless the order's shift has closed meanwhile:
// then it goes as not sent and the order's number is returned (for
// NotSentText's audit line).
std::optional<std::int64_t> Settle(db::Query& q, std::int64_t orderKod, bool done);

// In the shift close's unit, after the shift's row is closed: every row
// whose order's shift has closed and that no other running program is
// sending goes as not sent; the orders' numbers, for an audit line each. A
// row being sent elsewhere is settled by its sender.
std::vector<std::int64_t> SettleClosed(db::Query& q, db::Database& database);

// The numbers of the owed orders of open shifts that no running program
// other than `database`'s is sending: what the kitchen waits for.
std::vector<std::int64_t> WaitingNumbers(db::Query& q, db::Database& database);

// The audit line of an order whose tickets are settled as not sent.
std::string NotSentText(std::int64_t orderNumber);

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
