#pragma once
// What this workstation's fiscal register has done with the receipts of
// orders whose close has not yet reached the database.
//
// A receipt and the database close cannot be one transaction: the close
// claims the order in the database, registers the receipt while that claim
// is uncommitted, and commits right after. A crash in between leaves the
// order open with its receipt possibly printed. So before CloseCheck the
// order's key is noted durably in ReceiptNotes.txt beside the program; the
// next operation on the register reads the note together with the device's
// CheckState: a receipt still open was never closed (it is cancelled and the
// order's receipt runs again), none open means CloseCheck went through and
// the order is closed without a second receipt.
//
// The notes also make the order's receipt mark (core/ReceiptMark.h) this
// workstation's own: the mark carries a token written to the notes before
// the mark's commit, so a computer made from this one's disk image (the same
// machine id and folder, a register of its own) whose notes lack it takes
// the mark for another's and leaves the receipt to a shift chief.

#include <cstdint>
#include <string>

#include "core/ReceiptMark.h"
#include "platform/automation/object.h"
#include "platform/db/query.h"

namespace core::fiscal {

inline constexpr const char* kNotesFileName = "ReceiptNotes.txt";

// Brings the register into a known state before a receipt or a report:
// settles the note of an interrupted CloseCheck and cancels a receipt left
// open. False when the cancel fails (the driver's description is then in
// ECRErrorDescription).
bool SettleOpenReceipt(automation::Object& driver);

// A receipt of this order was closed on this register but its close did
// not reach the database: it must not be registered again.
bool ReceiptRegistered(std::int64_t orderKod);

// Just before CloseCheck of the order's receipt.
void NoteClosing(std::int64_t orderKod);
// CloseCheck failed and the receipt was cancelled.
void ForgetClosing();
// The order's close is committed (or the order is closed anyway): its
// notes, tokens too, are done with. Not written at once: the notes' next
// write (the next receipt's token) leaves them out, and so does
// WriteConfirmed.
void Confirmed(std::int64_t orderKod);
// At the program's end: the confirmations not yet written, so that the
// notes do not keep every run's last receipt.
void WriteConfirmed();

// Before this workstation's mark of the order is committed: a new token,
// noted durably, for the mark to carry.
std::string NoteMark(std::int64_t orderKod);
// The mark with that token was not committed, or is removed.
void ForgetMark(const std::string& token);
// The notes hold the mark's token; a mark without one (of an earlier
// program or the previous version) is judged by its workstation alone.
bool NotesKnowMark(const core::receipt_mark::Mark& mark);

// This workstation as the database records it (the receipt mark of an
// order, the print server's jobs): the system's machine id with the program
// folder, so a renamed computer is still itself and two machines never share
// it, even when they were made from one disk image and named alike. Falls
// back to the computer's name where the system has no machine id.
//
// Kept as it stands where a column of `width` characters holds it in
// CP1251, as every id recorded until now was; otherwise (a folder with a
// letter CP1251 lacks, or too long) the machine id made printable, cut to
// kDigestIdMachineChars, then " sha256:" and the SHA-256 digest of the id as
// it stands: it always fits and is never another folder's.
//
// The machine id is read once per run (ReadMachineId, when the program
// connects; else at the first use): an id changed while the program runs
// turns neither its marks into another's nor its identity into a new one.
inline constexpr std::size_t kDigestIdMachineChars = 64;
std::string WorkstationId(std::size_t width = core::receipt_mark::kIdWidth);
// The machine id read again, for the run that begins now.
void ReadMachineId();
// The system's machine id was read (else the computer's name stands for it).
bool MachineIdRead();
// The machine id with the program folder, as they stand: what an earlier
// version recorded, cut to its column, where CP1251 could hold it.
std::string WorkstationIdAsItStands();
// This workstation as people are told of it: the computer's name and the
// program folder, made printable (text::printable), so that any name can be
// stored and shown on one line.
std::string WorkstationName();
// Both, as an order's receipt mark records them.
core::receipt_mark::Workstation ThisWorkstation();

// How a unit that has locked an order stands to the order's receipt mark
// (core/ReceiptMark.h).
enum class MarkStand {
    None,   // no receipt of the order is unfinished
    Own,    // this workstation's, and the unit finishes it
    Other,  // unfinished elsewhere, or here with only the close left to do
};
struct LockedForReceipt {
    core::receipt_mark::LockedOrder order;
    MarkStand mark = MarkStand::None;
};
// First in a write unit on any attachment (`q` on its transaction): the
// order's row locked and its mark judged for this workstation. `finishing`:
// the unit registers the order's receipt on this workstation's register
// (the close or settlement that made the mark, the print server's job), so
// this workstation's own mark is Own. Any other unit finds its own mark
// Other while the register's notes say the receipt may have gone through
// (then only the close may finish the order); when they know of no such
// receipt the mark is void (the workstation died before its register was
// asked) and is removed in the unit.
LockedForReceipt LockOrderForWrite(db::Query& q, std::int64_t orderKod, bool finishing);
// The same judgement of a mark without a lock, for a check before work that
// cannot be undone (a kitchen notice): Other, Own, or None for a void mark.
// A mark of this workstation's id is Other while another running program
// holds the identity (core/WorkstationIdentity.h).
MarkStand JudgeMark(const core::receipt_mark::Mark& mark, std::int64_t orderKod, bool finishing);

// The driver's error box text.
std::string DriverErrorText(automation::Object& driver);

}  // namespace core::fiscal
