#pragma once
// A simulator of the fiscal register's automation driver, registered under
// the driver's ProgID "AddIn.FiscalPrinter". Tests and demonstrations use it
// where a shop has the vendor's driver; it offers the members the program
// calls and keeps a journal, the register's paper tape, as a text file.
//
// The register: one device per journal file, shared by every driver object of
// the process that names that journal (as the objects of one workstation share
// its one register); its state (session, counters, an open receipt) is kept
// beside the journal in "<journal>.state", so it survives a restart. The
// file is replaced (durably) by the steps that change what a restart must
// find: a receipt opened, closed or cancelled, a report, a new mode; not by
// a status query nor by each line or discount of an open receipt, since a
// receipt found open after a restart is only ever cancelled. That
// replacement is the step's one moment: the file carries the step's journal
// lines too, and a start writes those the journal lacks (the program was
// killed before it had written them), so a receipt the journal shows closed
// is closed in the state, and one the state holds open was never closed.
//
// Where things are:
//   journal   $VORLANTO_FISCAL_JOURNAL, else $XDG_DATA_HOME (~/.local/share)
//             /vorlanto-fiscal-sim/journal.txt; the property SimJournalFile
//             moves one object to another journal.
//   failures  $VORLANTO_FISCAL_FAIL, read when a device is first used, and the
//             methods SimFailAt / SimRaiseAt / SimClearFailures. A rule is
//             "Member:N:Code:Description": the N-th call of the method, or
//             write of the property, from then on (0: every one) fails with
//             Code and Description (empty: the code's own text); rules
//             are separated by ';' or line breaks. A rule on a method or on
//             DeviceEnabled makes the call return and store the code as its
//             result; "!Member:..." (or a rule on any other property, or
//             SimRaiseAt) makes the call raise an automation error instead.
//   delay     $VORLANTO_FISCAL_DELAY_MS: CloseCheck takes that many
//             milliseconds before it closes the receipt (a slow printer).
//   kill      $VORLANTO_FISCAL_KILL_AT "<member>:<moment>": a test's kill of
//             the process at a moment of such a step ("commit", "committed",
//             "journal", "journaled").
//
// Journal lines are "dd.mm.yyyy hh:nn:ss text" in UTF-8, amounts with a point
// and two decimals; the clock is text::now().

#include "platform/automation/classes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fiscal_sim {

extern const automation::ClassInfo kClass;   // "AddIn.FiscalPrinter"

// Result codes of the simulator (0 is success). Their texts, as
// ECRErrorDescription gives them, come from result_text().
enum Result : int {
    kOk = 0,
    kNoLink = -1,
    kNotEnabled = -2,
    kWrongMode = -3,
    kNoReceipt = -4,
    kReceiptOpen = -5,
    kBadValue = -6,
    kNoSession = -7,
    kDiscountTooLarge = -8,
    kEmptyReceipt = -9,
    kJournalFailed = -10,
};
std::string result_text(int code);

// Creates a driver object (what the class factory does).
automation::ObjectPtr create();

// Makes "AddIn.FiscalPrinter" creatable in this process without the registry.
void register_builtin();
void unregister_builtin();

// The shared object built beside this library, and its registration in the
// registry (the same as `vorlanto-regsvr <library>`).
std::filesystem::path library_path();
std::vector<automation::ClassInfo> register_library(const std::filesystem::path& library = library_path());

std::filesystem::path default_journal_path();

}  // namespace fiscal_sim
