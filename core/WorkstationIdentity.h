#pragma once
// One running program at a time per workstation identity on a database.
//
// The database tells workstations apart by their identity (the machine id
// with the program folder, core::fiscal::WorkstationId): a receipt mark, the
// print server's jobs and the register's notes beside the program all belong
// to it. Two programs running under one identity (a terminal cloned from one
// disk image that kept its machine id, two sessions started from one
// folder, two computers without a machine id named alike) would take each
// other's unfinished receipts for their own. So the running program that
// holds the identity is recorded in WORKSTATION_IDENTITY (its attachment),
// taken in a short unit at start-up and again before each receipt on this
// workstation's register; a program that finds it held by another attachment
// the database still lists registers no receipt and takes no mark of the
// identity for its own, until that program has ended: its next receipt then
// takes the identity over. No transaction is held for the program's life.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace core::fiscal {

// WORKSTATION_IDENTITY.WORKSTATION_ID: the identity in the form that fits it
// (a long one by its digest, so two long folders are never one identity).
inline constexpr std::size_t kIdentityWidth = 250;

// The program's own attachment (its data module's), noted once connected:
// the identity is taken for it, also by a worker on an attachment of its own.
void NoteProgramAttachment(std::int64_t attachment);

// This program's run has begun (core/WorkstationRun.h): noted durably in the
// program folder (kRunFileName) with this boot's id and this process (its
// id, start and namespace, shell::ProcessStamp), where the run noted before
// it is read first. The note is believed only about the run it names, and
// never about one that is seen alive. Noted in this boot by a process that
// has ended, with none of its connections left on the server: a crash, and
// ForgetEndedRuns forgets it. Noted before this computer started (or by an
// earlier program): a power cut, or a disk copied from a terminal that
// still runs it; the note cannot tell which, nor can the server's clock (a
// renewal may be late, the clock stepped), so the identity that run holds
// is taken over only once this program has itself seen the run's lease go
// unrenewed for `fresh` (core::run::Standing::observedMs); a renewal seen
// meanwhile makes it another computer's. (A file of an earlier program
// holds the run alone; an earlier program reads the run from a file of
// this one.)
inline constexpr const char* kRunFileName = "WorkstationRun.txt";
void NoteRun(std::int64_t run);

// Once the run is noted, before the identity is taken: the runs of this
// workstation that this program knows have ended are forgotten
// (core::run::ForgetRun, their attachments ended first), so that its
// identity, its unfinished receipts, its owed kitchen tickets and its print
// server's jobs are its own again at once instead of after the time a
// stopped run takes. Known ended: on an embedded database every other run
// (the engine lets one process open the file, this one); on a server the
// run noted before, where its note holds this boot's id and its process has
// ended (a crash, a kill), and the server lists none of that run's
// connections (those of a process that ended here are closed; one listed is
// a live program's elsewhere, a hand-written or copied note's). After a
// power cut (another boot id) or on a disk cloned from another computer's
// the lease's rules hold.
void ForgetEndedRuns(db::Database& database);

// Takes this workstation's identity for the program in a short unit on
// `database` (the program's attachment or a worker's): its row made, or
// taken over from an attachment that has ended. The name of the workstation
// that holds it, when another running program does; nothing when this
// program holds it (also before an attachment was noted).
std::optional<std::string> TakeIdentity(db::Database& database);
// The same, its usual answer (the row names this program) read with `read`
// on the transaction it runs on (a unit's own, or the program's read
// transaction) instead of one of its own; only where the row names another
// is the identity taken in a unit of its own. `read`'s text is replaced.
std::optional<std::string> TakeIdentity(db::Query& read);
// WORKSTATION_IDENTITY's row (WORKSTATION_ID = WorkstationId(kIdentityWidth))
// as a statement of the caller read it together with its own reads.
struct SeenIdentity {
    bool found = false;
    std::int64_t attachment = 0;  // ATTACHMENT_ID
    std::int64_t run = 0;         // RUN_ID, 0 when NULL
};
// The same from that row: nothing, with no statement, where it names this
// program; else the identity taken in a unit of its own.
std::optional<std::string> TakeIdentity(db::Database& database, const SeenIdentity& seen);

// In the mark's unit of a receipt on this workstation's register (`q` on
// its transaction, the order locked): this workstation's mark made
// (receipt_mark::Put) while the identity's row names this program, which is
// the usual answer of TakeIdentity, read in the same statement instead of a
// transaction of its own. False, with nothing written, where the row names
// another: the unit goes without the mark and TakeIdentity decides.
// `token`: the mark's token in this workstation's notes (NoteMark).
bool PutMarkWhileIdentityHeld(db::Query& q, std::int64_t orderKod, std::int64_t person, const std::string& token);

// What the last take found: this program holds the identity (so before any
// take). A program that does not takes no mark of it for its own.
bool IdentityHeld();

// After a take that left the identity with this folder's run noted before
// this computer started, not yet watched long enough and not seen renewed:
// how long this program has yet to watch it (ms); 0 otherwise. No box is
// shown at start-up then: after a power cut the identity is this program's
// once the watch ends.
long long EarlierRunWatchLeftMs();
// The refusal of a receipt meanwhile.
std::string EarlierRunWatchText(const std::string& holder, long long leftMs);

// Before a receipt on this workstation's register (the close, the
// settlement): true, with the user told why, when another running program
// holds the identity.
bool RefusedWithoutIdentity(db::Database& database);

// Where another running program holds the identity: a part of a sentence
// (the print server's job failure names it).
std::string IdentityTakenText(const std::string& holder);
// The refusal of a receipt for that reason (EarlierRunWatchText while the
// last take was watching this folder's earlier run).
std::string IdentityRefusalText(const std::string& holder);
// What the program says at start-up then, once.
std::string IdentityStartText(const std::string& holder);

// The program's log at start-up when the system's machine id cannot be read.
inline constexpr const char* kNoMachineIdText =
    "Идентификатор машины (/etc/machine-id) не прочитан: рабочее место опознаётся по имени компьютера и папке "
    "программы, и компьютеры с одним именем будут одним рабочим местом. Создайте его: systemd-machine-id-setup";

}  // namespace core::fiscal
