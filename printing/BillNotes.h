#pragma once
// The print server's notes of the bills it has handed to their printer
// (BillNotes.txt beside the program), so that a bill job it was stopped in
// prints again only when its printer never took it.
//
// A bill's printer keeps no journal to ask, as the fiscal register does. So
// right after a bill job's whole output has been handed over (its last copy
// sent to the serial printer, or the office program's print returned) the
// job is noted durably; the server that starts again and finds the job of
// its own unfinished reads the note and finishes the job without printing.
// What is left: a stop between the hand-over and its note prints that bill
// again.
//
// The server carries out one job at a time and takes none while a job of its
// own is unfinished, so a new note replaces the notes of other jobs (they
// are finished or settled), and the notes go with the record of the job
// that ends: the file holds a note only while its job is unfinished. A line
// that does not read as a note (a hand edit, a later program) is kept as it
// is and never ends the reading.

#include <cstdint>

namespace printing::bill_notes {

inline constexpr const char* kFileName = "BillNotes.txt";

// The bill of the job (its key in ACTIONS_TAKEN) for the order was handed to
// its printer. A note that cannot be written is let go: the bill is printed,
// and only a stop before the job's record goes prints it again.
void NoteHanded(std::int64_t jobKod, std::int64_t orderKod);
// The notes say the job's bill went to its printer.
bool Handed(std::int64_t jobKod, std::int64_t orderKod);
// A job's record is gone (finished, or settled by a person), so the server
// has no unfinished job: every note is done with.
void Finished();

}  // namespace printing::bill_notes
