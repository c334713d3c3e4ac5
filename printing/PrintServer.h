#pragma once
// The print server: the workstation in print mode 2 carries out the jobs
// that the others queue in ACTIONS_TURN, one at a time. The data module's
// timers call in here: Timer_Start (2000 ms) takes the oldest pending job
// and starts the job's worker; TimerClearTurn (20000 ms) drops jobs three
// minutes old (by the server's clock until it first saw them, by the
// program's boot clock since). The worker's end comes back through WorkerCompleted, which
// logs a failure and re-arms.
//
// One job at a time: while a worker of the server runs, the tick does
// nothing, however often the timers are armed meanwhile (the viewer, the
// network window, the print-mode setting, a close on this workstation).
//
// A job is finished exactly once, across crashes: the commit that takes a
// job moves it from the queue to the server's own table ACTIONS_TAKEN (with
// its audit line, the server's identity and name and the time), and the job
// leaves that table only when its worker has ended (a kitchen job with its
// lines' marks). A server knows its own rows by its workstation's identity
// (the machine id with the program folder, core::fiscal::WorkstationId), so
// a renamed computer is still itself and two clones of one disk image never
// take each other's; the rows an earlier program wrote under its host and
// folder, and those the previous version wrote under an id too long for the
// column cut to it, are its own too. A server that starts and finds a job of its own
// there was stopped in the middle of it: the tick carries it out again
// before it takes a new one, as a repeat (a receipt asks the register and
// its notes first and is never registered twice; a bill its printer took,
// by the server's bill notes (printing/BillNotes.h), is finished without
// printing; the kitchen tickets carry the repeat mark). A job that has
// stopped the server at each of its kMaxJobStarts starts, whose order is gone, or whose order's shift has
// closed meanwhile (its receipt would go into another fiscal day) is left
// to a person, with an audit line naming the order.
//
// A job another server took and never finished (that server replaced, or
// gone) is listed in the queue viewer with its server and the time it was
// taken, and a person settles it there. While its server carries a job out
// it holds the job's row locked (TransactionTaken, from the worker's start
// to the job's end), and a person's settling asks for the row without
// waiting: a server that is alive and in its job keeps it, and a job is
// either carried out or settled, never both (HoldTaken, ReleaseTaken,
// SettleTaken are the one gate to those rows). A server that died lost its
// lock with its connection.
//
// The workers of the job kinds stand in one table, kJobKinds in
// PrintServer.cpp: a kind, its audit text and the function that starts its
// worker. A worker is added with one line there, as the kitchen's was
//     {30, {"В очередь поставлена печать секций заказа № ", &StartJob<ThreadSection>}},
// where ThreadSection derives from PrintWorker (printing/PrintWorker.h) and
// takes the four job values (requester, order, kind, person). A job of a
// kind not in the table is deleted with an audit line and nothing runs. The
// kitchen worker's end names the lines it sent; the next tick marks those.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/RecordWriter.h"
#include "platform/db/db.h"
#include "printing/PrintWorker.h"

class TForm_Base;

namespace printing::printserver {

inline constexpr const char* kServerArea = "Сервер печати";
// Characters of ACTIONS_TAKEN.PRINT_SERVER and SERVER_NAME.
inline constexpr std::size_t kServerColumnWidth = 250;

// What the server knows of a job when it takes it.
struct Job {
    std::int64_t kod = 0, orderKod = 0, personKod = 0;
    int kind = 0;
    std::string requester;    // PERSON.FIO of KOD_PERSON
    std::string orderNumber;  // ZAKAZ.NUMBER_ZAKAZ
    bool repeat = false;      // carried out again after the server stopped in it
};

// How often a job is started (the first time and again after the server
// stopped in it) before a stop in it leaves it to a person.
inline constexpr int kMaxJobStarts = 3;

// Starts a worker for the job on its thread; from then until its end is
// handled the server takes no job.
void Launch(std::unique_ptr<PrintWorker> worker, const Job& job);
// A worker of the server runs (main thread).
bool WorkerRunning();

// Starts the worker of a job; false when none was started (the server then
// goes on at its next tick).
using JobStarter = bool (*)(TForm_Base& base, const Job& job);

template <class Worker>
bool StartJob(TForm_Base&, const Job& job) {
    Launch(std::make_unique<Worker>(job.requester, job.orderKod, job.kind, job.personKod), job);
    return true;
}

// The server tick and the clean-up tick (TForm_Base.Timer_StartTimer and
// TimerClearTurnTimer). A tick that fails (the database refuses one of its
// statements) says so once, in an audit line of the server and in a box on
// its screen, and again only for a failure of another kind (another
// Firebird error code); it goes on trying at each tick, and the first tick
// that works says that too.
void ServerTick(TForm_Base& base);
void ClearTick(TForm_Base& base);

// The bill job: the serial printer's worker, the template bill's worker, or
// nothing for direct printing (TForm_Base.StartPrintThread).
bool StartPrintThread(TForm_Base& base, const Job& job);

// A bill job's whole output was handed to its printer (worker thread): the
// job is noted (printing/BillNotes.h), so that a server stopped from here on
// does not print it again.
void BillHandedOver(const PrintJobOutcome& outcome);

// A worker's end, on the main thread.
void WorkerCompleted(const PrintJobOutcome& outcome);

// The audit texts of the server.
std::string FailedJobText(const PrintJobOutcome& outcome);
std::string UnknownJobText(int kind, const std::string& orderNumber);
// A job taken again after the server stopped in it.
std::string RepeatJobText(int kind, const std::string& orderNumber);
// A job left to a person: its order is gone, or it stopped the server
// kMaxJobStarts times.
std::string LeftJobText(int kind, std::int64_t orderKod, const std::string& orderNumber);
// A job left to a person because its order's shift closed after the server
// had taken it; for a receipt, `maybeRegistered` when the register's notes
// show its close was asked for before the server stopped.
std::string ClosedShiftJobText(int kind, std::int64_t orderKod, const std::string& orderNumber, bool maybeRegistered);
// A taken job settled by a person in the queue viewer; for a receipt, the
// advice to check the server's register journal before making it up. As
// the audit line holds it (kLogTextWidth characters).
std::string SettledJobText(int kind, std::int64_t orderKod, const std::string& orderNumber, const std::string& server);
// The viewer's answer when the job's server is carrying it out.
std::string RunningJobText(const std::string& server);
// A tick that failed for `reason`, and the first one that works after it.
std::string TickFailedText(const std::string& reason);
inline constexpr const char* kTickWorksAgainText = "Сервер печати снова берёт задания из очереди.";

// This server in ACTIONS_TAKEN: PRINT_SERVER, its workstation's identity,
// by which it knows its own rows (core::fiscal::WorkstationId for the
// column); SERVER_NAME, the name people know it by, printable. A name read
// back from there (an earlier version wrote it as it stood) is shown and
// written through text::printable.
std::string ServerId();
std::string ServerName();

// ----- the rows of ACTIONS_TAKEN: the one gate between a server and a person

// The server holds the record of the job it is about to carry out: its row
// locked in `hold` (rolled back first when active) until ReleaseTaken.
// False when the row is gone: a person settled the job, and it must not run.
bool HoldTaken(db::Transaction& hold, db::Query& q, std::int64_t jobKod);
// The job's record removed in ctx's write transaction (the hold; started
// when it is not active), with `auditText` when one is given (only when the
// row was still there, if `onlyIfRemoved`), and committed. True when the
// row was removed.
bool ReleaseTaken(const WriteContext& ctx, std::int64_t jobKod, const std::string& auditText, bool onlyIfRemoved);

enum class Settle {
    Settled,  // removed, with the audit line
    Running,  // its server may be in it now: it holds the row, or its lease says it runs or stopped
              // less than a receipt's time ago
    Gone,     // finished or settled meanwhile
};
// A person settles a taken job: the row removed with the audit line, in a
// transaction of the database's own that waits for no lock (on the
// attachment of the viewer's workstation, which may be the job's server).
// Any other database failure is thrown.
Settle SettleTaken(db::Database& database, std::int64_t jobKod, const std::string& auditText);

}  // namespace printing::printserver
