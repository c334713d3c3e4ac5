#pragma once
// Whether a workstation's program runs, as the program itself says it on
// the server's clock.
//
// A connection is no sign of life: a computer that lost its power or its
// network leaves its attachment listed for as long as the server's TCP
// keep-alive waits (two hours), and a server restart or an administrator
// drops the attachment of a program that runs on. So each run of the program
// (one connection of its data module) holds a lease, a row of
// WORKSTATION_RUNS that a thread of its own, on an attachment of its own,
// renews every few seconds with the server's CURRENT_TIMESTAMP and connects
// again when its attachment breaks. A run whose lease was renewed within
// `fresh` runs; one whose lease is older has stopped. So has one none of
// whose attachments is listed while the server has run since its last
// renewal (its program died on a computer that runs, and its connections
// closed; or an administrator deleted them, and the program connects again
// and renews, running again); a server restart ends every attachment and
// proves nothing.
//
// Nothing acts on a stopped run's unfinished work (a receipt above all) until
// fresh + receipt after its last renewal, however it was seen to stop, and
// until its attachments are ended on the server (every attachment of a run
// carries its run in the session variable VORLANTO_RUN): a program asks its
// register for no receipt unless it renewed its lease within `fence` by its
// own monotonic clock (fence <= fresh), so by then its last receipt is over,
// and with its attachments ended it commits nothing.
//
// The run's id is the CURRENT_CONNECTION of the lease's first attachment:
// never given twice in the database's life. Rows of earlier programs carry
// no run; they are judged by their attachment as before (core/Attachments.h).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/database.h"

namespace core::run {

// The lease's intervals in milliseconds. The environment variable
// VORLANTO_LEASE_MS ("renew,fresh,fence,receipt") sets them for tests.
struct Timing {
    int renew = 5000;     // how often the lease is renewed
    int fresh = 25000;    // renewed within this on the server's clock: running
    int fence = 15000;    // no receipt asked unless renewed within this (own clock)
    int receipt = 60000;  // the longest a receipt may take
};
const Timing& Times();
// How long a statement waits for a server that answers nothing before its
// connection counts as broken (db::SetSilenceLimit): fresh - renew. A
// renewal sent just before the network went silent then fails by the time
// the lease stops being fresh, so the renewing thread is connecting again,
// not stuck, when others first count the run as stopped; and a window's
// statement fails in tens of seconds, long before others may settle the
// workstation's receipt (fresh + receipt). 20 s by default.
std::chrono::milliseconds SilenceLimit();

// Starts this program's run on `program`'s database (connected): the lease
// made on an attachment of its own, `program`'s attachment joined to it, and
// the thread that renews it started. `id` and `name` are the workstation as
// the database tells it apart and as people know it. A database without the
// table (made by another workstation at this moment) leaves the program
// without a run: it is then judged by its attachment, as before. Ends a run
// begun before.
void Begin(db::Database& program, const std::string& id, const std::string& name);
// The program's end (or its connection made again): the thread stopped and
// the lease removed, so the run counts as ended at once.
void End();
// This program's run; 0 when it has none.
std::int64_t Current();
// An attachment of a worker of this program (its own connection) joined to
// the run, so that ending the run ends it too.
void Join(db::Database& database);

// The lease was not renewed within `fence` by this computer's clock: the
// program asks its register for no receipt.
bool Fenced();
// What the user is told then, and its reason alone (for the print server).
std::string FencedText();
std::string FencedReason();

// How a run stands, asked on `database` in a read transaction of its own.
enum class Stand {
    Running,   // its lease is fresh and its attachments are not all gone
    Stopping,  // stopped, but a receipt it began may still be going through
    Stopped,   // stopped for longer than a receipt takes, or ended
};
struct Standing {
    Stand stand = Stand::Stopped;
    int waitSeconds = 0;  // Stopping: until it counts as Stopped
    std::int64_t silentMs = -1;  // since its lease was last renewed (-1: no lease)
};
// `run` 0 (a row of an earlier program): by `attachment`, as before.
Standing StandOf(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);
// Running or Stopping, and not this program's own run.
bool MayBeWorking(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);
// The lease is fresh and not this program's own: the role
// core::attachment::AliveElsewhere had for attachments.
bool RunningElsewhere(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);

// Before acting on a stopped run's unfinished work: its attachments (and
// `attachment`, the one that made the row, unless it has joined another run)
// deleted from MON$ATTACHMENTS; true when none of them is listed any more.
bool EndAttachments(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);

// A run known to have ended whose lease is left (its process died on this
// computer, or it ran on the embedded database this program now holds
// alone; core::fiscal::ForgetEndedRuns): its row deleted, so that it counts
// as ended at once.
void ForgetRun(db::Database& database, std::int64_t run);

}  // namespace core::run
