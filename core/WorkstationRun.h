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
// renews every few seconds (RENEWED on the server's clock, and RENEWALS, a
// count of renewals) and connects again when its attachment breaks.
//
// No clock that stops or steps decides: the holder counts its time on the
// computer's boot clock, which goes on while the computer sleeps, and asks
// its register for no receipt unless a renewal it sent within `fence` held
// (fence <= fresh); its mark is committed only while the server holds its
// lease fresh in the mark's own statement. Another program counts a run as
// not running once it has itself seen no renewal (RENEWALS unchanged) for
// `fresh` on its own boot clock, or the server's clock says the lease is
// older than `fresh` (a lease renewed "in the future" is fresh); and as
// stopped, its unfinished work (a receipt above all) open to others, only
// once its own clock has seen no renewal for fresh + receipt: a server
// clock set forward makes a live run wait, never stopped. A run none of
// whose attachments is listed while the server has run since its last
// renewal is not running either (its program died and its connections
// closed, or an administrator deleted them: a live one connects again and
// renews); a server restart ends every attachment and proves nothing.
// A run whose row is gone while an attachment still names it (deleted by
// hand) is judged from when the observer first saw it gone; only a row
// watched standing still for fresh + receipt on a program's own clock is
// deleted by another program.
//
// Before others act on a stopped run's work they end its attachments on the
// server (every attachment of a run carries its run in the session variable
// VORLANTO_RUN), so that it commits nothing afterwards; never those of their
// own program.
//
// A run's id is a random 63-bit number: never given twice in the
// database's life, a backup and restore included (CURRENT_CONNECTION starts
// again after one). Rows of earlier programs carry no run; they are judged
// by their attachment as before (core/Attachments.h).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/text/datetime.h"

namespace core::run {

// The lease's intervals in milliseconds. A run holds to those it began
// with, the database's WORKSTATION_LEASE row when it holds a sound set
// (only tests write one, on their own databases), else these, and writes
// them into its own row: others judge it by the longer of theirs and its
// own, so that no row changed later and no program started later counts a
// live run stopped sooner than it stops asking its register.
struct Timing {
    std::int64_t renew = 5000;     // how often the lease is renewed
    std::int64_t fresh = 25000;    // renewed within this: running
    std::int64_t fence = 15000;    // no receipt asked unless renewed within this (own clock)
    std::int64_t receipt = 60000;  // the longest a receipt may take
};
// This program's run's intervals.
Timing Times();
// Why `t` is not a sound set (empty when it is): a renewal at most ten times
// a second and within the fence, the fence within `fresh`, `fresh` and a
// receipt bounded by minutes, and room for a renewal's silence limit.
std::string Unsound(const Timing& t);
// Each of the two sets' longer interval, within the longest a sound set
// has (another run's row may hold anything written by hand).
Timing Longer(const Timing& a, const Timing& b);

// The lease's rules, each stated once here, on the intervals a run is
// judged by and the time since its last renewal (as the server's or an
// observer's clock counts it):
// fresh: renewed within `fresh`; the run may be running.
bool Fresh(std::int64_t sinceRenewalMs, const Timing& t);
// stopped: no renewal for fresh + receipt, so a receipt asked within
// `fence` (<= fresh) of its last renewal is over.
bool StoppedFor(std::int64_t sinceRenewalMs, const Timing& t);
// fenced: the holder's own last renewal is older than `fence`; it asks its
// register for nothing.
bool FencedAfter(std::int64_t sinceRenewalMs, const Timing& t);
// The condition of a WORKSTATION_RUNS row (its columns unqualified) that the
// server holds it fresh by `freshParam`'s milliseconds ("in the future"
// included): the rule `Fresh` on the server's clock, for statements.
std::string FreshOnServer(const std::string& freshParam);

// How long a statement waits for a server that answers nothing before its
// connection counts as broken (db::SetSilenceLimit): fresh - renew. A
// renewal sent just before the network went silent then fails by the time
// the lease stops being fresh, so the renewing thread is connecting again,
// not stuck, when others first count the run as stopped; and a window's
// statement fails in tens of seconds, long before others may settle the
// workstation's receipt (fresh + receipt). 20 s by default; the bounds of a
// sound set keep it within two minutes.
std::chrono::milliseconds SilenceLimit();

// Starts this program's run on `program`'s database (connected): the lease
// made on an attachment of its own, `program`'s attachment joined to it, and
// the thread that renews it started. `id` and `name` are the workstation as
// the database tells it apart and as people know it. A run that cannot be
// made now (the table held, the network) is made by the lease's thread at
// its next turns; until then the program is fenced. Only a database without
// the table (an earlier version's) leaves the program without a run: it is
// then judged by its attachment, as before. Ends a run begun before.
void Begin(db::Database& program, const std::string& id, const std::string& name);
// The program's end (or its connection made again): the thread stopped and
// the lease removed, so the run counts as ended at once.
void End();
// This program's run; 0 when it has none.
std::int64_t Current();
// An attachment of a worker of this program (its own connection) joined to
// the run, so that ending the run ends it too; the run it was tagged with.
// A connection kept across uses is joined again when Current() has changed
// (a new run begun after its lease went stale). The way out never ends an
// attachment this program joined.
std::int64_t Join(db::Database& database);
// What the program keeps idle (the print workers' kept connections) joins a
// new run its lease's thread began through `rejoin`, called on that thread
// once the run is Current(): joined only when taken for a job, a kept
// connection would carry the stale run that others may end meanwhile.
void WhenRunBegins(void (*rejoin)());
// What the program should say in its log about its lease (a run not made
// at its start, an intervals row refused), each once: taken by the caller,
// which writes them on its own thread.
std::vector<std::string> TakeLogLines();

// The lease was not renewed within `fence` by this computer's clock, or
// the program has no run yet on a database with leases: it asks its
// register for no receipt.
bool Fenced();
// The same for work begun under `run` (a receipt's mark): also when this
// program's run is no longer that one. A computer that slept, or lost the
// server for longer than `fresh`, wakes under a new run that its thread may
// begin before the work goes on, while others may have counted `run` as
// stopped and settled that work.
bool FencedSince(std::int64_t run);
// Fenced, a close first asks the lease thread to renew now and waits for
// it a moment (a renewal or two, 2 s at most): right after the computer
// woke the lease is only confirming its connection, and the close goes
// through as soon as it has. False when still fenced then.
bool Confirm();
// A renewal asked for now and waited for the same way, whether fenced or
// not: the server's clock calls the lease stale while this computer's says
// a renewal held a moment ago (the server's clock set forward since its last
// renewal). True when one sent now held.
bool RenewNow();
// What the user is told when fenced, and its reason alone (for the print
// server): that the workstation is still confirming its connection while
// no renewal failed nor waits long for its answer, else that it has none.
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
    // Since its lease was last renewed by the server's clock, 0 for a lease
    // renewed "in the future" (-1: no lease). Only for what the user is told.
    std::int64_t silentMs = -1;
    // Since this program last saw its lease renewed, by its own boot clock.
    std::int64_t observedMs = -1;
    // This program saw a renewal of it (its count change) within `fresh` by
    // its own clock: it runs, whatever the server's clock says.
    bool seenRenewing = false;
    // The intervals it was judged by: this program's and its own, the longer.
    Timing by = {};
};
// `run` 0 (a row of an earlier program): by `attachment`, as before.
Standing StandOf(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);
// How many times this program has asked the server how a run stands (one
// read of the leases and the monitoring tables each): what judging others
// costs the server, which a start must not spend in a loop.
std::uint64_t StatusReads();
// Running or Stopping, and not this program's own run.
bool MayBeWorking(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);
// The lease is fresh and not this program's own: the role
// core::attachment::AliveElsewhere had for attachments.
bool RunningElsewhere(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment);

// Before acting on a stopped run's unfinished work: its attachments (and
// `attachment`, the one that made the row, unless it has joined another run
// or began after `madeAt`, the row's time: after a restore the server gives
// the old numbers again) deleted from MON$ATTACHMENTS, never this program's
// own; true when none of them is listed any more.
bool EndAttachments(db::Database& database, std::int64_t run, std::optional<std::int64_t> attachment,
                    std::optional<text::DateTime> madeAt = std::nullopt);

// The clocks the lease reads, in milliseconds: the boot clock
// (CLOCK_BOOTTIME, which counts the time the computer slept).
long long BootMs();
// Where BootMs reads it: CLOCK_BOOTTIME, or (tests only, in their own
// process, to make a computer sleep) `clock`; nullptr: CLOCK_BOOTTIME again.
using BootClock = long long (*)();
void UseBootClock(BootClock clock);

// A run known to have ended whose lease is left (its process died on this
// computer, or it ran on the embedded database this program now holds
// alone; core::fiscal::ForgetEndedRuns): its row deleted, so that it counts
// as ended at once.
void ForgetRun(db::Database& database, std::int64_t run);

}  // namespace core::run
