#pragma once
// Several workstations on one database of the Firebird server, each an OS
// process running the program headless: waiters take orders (new order,
// dishes, a quantity change, a line deleted, the close with the register
// simulator) through the windows' handlers, a shift chief closes the shift
// and opens the next one. The test and the benchmark start the same load.
//
// A process of the load is this program started again with
// VORLANTO_WS_ROLE set; RunWorkstationProcess() is its whole life. It writes
// what it saw committed, one line each, to $VORLANTO_WS_OUT:
//   line K / moved K    an order line written / deleted into the basket
//   to-close K          the close of order K begins (before the click)
//   closed K MS         order K closed, the close took MS milliseconds
//   served MS           the print server found the queue empty MS
//                       milliseconds after it began serving
//   started NS          the program's start returned (its windows made,
//                       its data module started) at NS on the steady clock
//   msg TEXT            a message box the user would have seen
//   units U R B [KIND]  at the end: the units of work the process ran, their
//                       runs again after a lost lock and those that gave up
//                       (core::writer::CountedUnits), then the same for each
//                       kind of unit
// A waiter started with VORLANTO_WS_KILL_AFTER=<driver member> kills itself
// the moment its register has carried out that member, with
// VORLANTO_WS_KILL_BEFORE=<member> the moment it is about to ask for it.
// With VORLANTO_WS_HOLD_AFTER=<member>:<file> it is held once its register
// has carried out that member: it makes <file>.held and goes on (or is
// killed, with VORLANTO_WS_KILL_AFTER on the same member) once <file> exists;
// with VORLANTO_WS_HOLD_BEFORE=<member>:<file> the same in its call of that
// member, before the register is asked.
// A waiter started with VORLANTO_WS_WAY takes its new orders another way
// than "Новый" (waiter_ways.h).
// A chief started with VORLANTO_WS_CHIEF_PACE=FROM-TO closes and opens the
// shift at random moments FROM to TO ms apart, asking the waiters to pause
// only when it has been refused many times in a row; with
// VORLANTO_WS_CHIEF_DONE=<file> it goes on past its time until it has closed
// a few shifts, makes <file> when done, and the waiters started with the
// same variable go on until <file> exists (both bounded).
//
// The role "task" does one thing to the order VORLANTO_WS_ORDER, as a user
// of the windows does it, in print mode VORLANTO_WS_PRINT_MODE (0 local,
// 1 client, 2 server) with the register simulator in use, and writes the
// boxes it saw; VORLANTO_WS_TASK is one of
//   close    the order window's "Закрыть заказ" (in server print mode the
//            workstation then serves the queue until it is empty)
//   defer    "Отложенный платёж"
//   defer-settle  the same, then the deferred payment closed as below
//   settle   the deferred payment closed from "Лиц.счета"
//   line     a dish added (the first one without a limit)
//   markup   "Наценка", the first markup of the table chosen
//   delete   the order deleted from the shift sheet
//   way-out  its unfinished receipt settled in "Незавершённый чек" as gone
//            through ("Чек пробит"), as a shift chief does
//   serve    the print server, until VORLANTO_WS_PAUSE names a file that
//            exists and no job is left
//   way-out  the unfinished receipt settled (TForm_ReceiptMark::Settle) and
//            the window answered "Чек пробит" when VORLANTO_WS_ANSWER is
//            "done", else "Чек не пробит"; with VORLANTO_WS_GO=<file> the
//            window makes <file>.shown and is answered once <file> exists;
//            writes "shown" when the window showed and "outcome N"
//   hold     nothing: the program runs ("running") until VORLANTO_WS_GO
//            names a file that exists
//   idle     the order window open on the order ("idle"), the program's
//            loop turning, until VORLANTO_WS_GO names a file that exists
//   new-order  the shift sheet's "Новый", the order window closed as it
//            opens; writes "new-order N", the number it showed
//   start    nothing but the program's start and the first turn of its
//            loop, which runs what the start left for it
//   close-shift  "Закрыть" of "Начальник смены" on the open shift, every
//            box answered yes; writes "shift open" or "shift closed"
//   steps    VORLANTO_WS_STEPS in turn, comma-separated: "serve:K" closes
//            order K in server print mode and serves the queue until it is
//            empty, "close:K" closes it in local print mode; writes "step N"
//            after the Nth
// The tasks of the staff list are in staff_ways.h.
// The role "paths" does the routine paths besides the close in turn until
// its time is up, each between "begin NAME" and "end NAME" in the output:
// "refresh" (the shift sheet), "line-add", "line-change" and "line-delete"
// on a new order, "tick-receipt" and "tick-idle" (the print server's tick
// with the receipt job of that order, closed in server print mode, and with
// nothing queued) and "settlement" (a second order deferred on an account,
// its deferral closed from "Лиц.счета" with its receipt).
// With VORLANTO_WS_KITCHEN_PORT the kitchen tickets are printed
// automatically at close, section 1 on the serial printer at that port.
// With VORLANTO_WS_COMPUTER_NAME the process runs as a computer of that
// name (a UTS namespace of its own; root only).
// With VORLANTO_WS_NETNS=<path> the process runs in that network namespace
// (test::SilentLink::Namespace).
// With VORLANTO_WS_BEFORE=<file> a task writes "ready" once the program has
// started and begins once <file> exists.
// "line" writes "shows N" after each try: the lines the order window shows.
// With VORLANTO_WS_OPENED=<file> a task on the order window (not "close")
// writes "opened" once the window shows the order and goes on once <file>
// exists.
// With VORLANTO_WS_SLEPT_MS=<ms> "close" is pressed the moment the computer
// wakes from a sleep that long (its boot clock moved on by it, its steady
// clock not) with the order window open.
// "close", "settle" and "line" run once more with VORLANTO_WS_AGAIN=<file>: they
// write "waiting" and go again once <file> exists (a failure of the first
// try is shown in the error box, as the host shows it). The waits are
// bounded.

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/RecordWriter.h"
#include "platform/ui/headless.h"
#include "tests/support/temp_database.h"

namespace load {

inline constexpr int kLimitedDishes = 3;
inline constexpr double kStartLimit = 60;

struct Setup {
    std::int64_t menu = 0, group = 0;
    std::vector<std::int64_t> dishes;   // the first kLimitedDishes carry a limit
    std::vector<std::int64_t> waiters;  // PERSON.KOD of each waiter
};
// Menu, dishes, an open shift with its basket, one person per waiter.
Setup Prepare(test::TempDatabase& db, int waiters);

struct Process {
    pid_t pid = 0;
    std::string home;  // the program folder, kept across restarts
    std::string out;
};

// More of a process's start: its program folder when not the one under
// `root` (the machines of one disk image have the same folders), and
// further variables of its environment.
struct StartOptions {
    std::string home;
    // Set, in order; a name "-NAME" (or "-PREFIX*": all that begin so)
    // takes the variable away instead.
    std::vector<std::pair<std::string, std::string>> env;
};

// Starts `self` with the role; `index` picks the waiter's person. The
// process's folders live under `root`, and stay when it is started again.
Process Start(const std::string& self, const std::string& filter, const std::string& root, const std::string& role,
              int index, std::int64_t person, const std::string& database, int seconds,
              const StartOptions& more = {});
// Waits for the process; its exit status (-signal when killed).
int Wait(Process& p);
// What the process wrote to its output, after the file's name: for a
// test's failure message.
std::string Output(const Process& p);

// Records every box in the output ("msg TEXT") and answers it as a user who
// says yes to everything.
class AnsweringHost : public ui::HeadlessHost {
public:
    explicit AnsweringHost(std::ofstream& out) : out_(out) {}
    int messageBox(const std::string& text, const std::string&, unsigned) override;
    // Told of every box once it is recorded, before it is answered.
    std::function<void(const std::string&)> onBox;

private:
    std::ofstream& out_;
};

// True when this process is one of the load's (VORLANTO_WS_ROLE set).
bool IsWorkstationProcess();
// The main() of a test whose workstations are processes of its own binary:
// a workstation's life in such a process, else the tests.
int TestMain(int argc, char** argv);
// The process's whole life; returns its exit code.
int RunWorkstationProcess();
// Holds or stops this process at the program's named moments as its
// environment asks (tests/orders/workstations/moment_holds.cpp).
void InstallMomentHolds();
// In a program just started (its data module connected): waits, bounded,
// until its own clock has watched the leases the server's clock calls long
// stopped for as long as a running program would have (core/WorkstationRun.h).
void WatchLeases();

struct Seen {
    std::set<std::int64_t> lines, moved;
    std::vector<std::pair<std::int64_t, double>> closes;  // order, ms
    std::vector<std::string> messages;
    struct ClosedShift {
        std::int64_t kod = 0, counter = 0;
        std::string sum;
    };
    std::vector<ClosedShift> closedShifts;  // the racing chief's closes, as each left its shift
    // The process's own counts of its units: "" all of them, else by kind.
    std::map<std::string, core::writer::UnitCounts> units;
};
Seen Read(const std::string& outFile);

// Receipts that the register of that program folder closed and kept.
int ClosedReceipts(const std::string& home);
// The simulator's state: a receipt open on the register.
bool ReceiptOpen(const std::string& home);

// The invariants of the database after the load; empty when all hold.
std::vector<std::string> Violations(test::TempDatabase& db, const Setup& setup);

// The lease's intervals of every workstation on the test's database, as
// "renew,fresh,fence,receipt" (ms): its WORKSTATION_LEASE row.
void SetLease(test::TempDatabase& db, const std::string& lease);

// renew, fresh, fence, receipt (ms) for workstations a test kills in the
// middle of a receipt (SetLease): one counts as stopped for longer
// than a receipt takes kQuickStoppedMs after its last renewal, instead of
// the defaults' 85 s.
inline const char* const kQuickLease = "250,2500,2000,1500";
inline constexpr int kQuickStoppedMs = 2500 + 1500;
// Polls until every run that `runs` (a SELECT of RUN_IDs) names has been
// silent for longer than kQuickStoppedMs by the server's clock, so that
// others may act on its unfinished receipts; false after a minute.
bool RunsStopped(test::TempDatabase& db, const std::string& runs);

double Percentile(std::vector<double> v, double p);

}  // namespace load
