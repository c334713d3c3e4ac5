#pragma once
// The receipt mark of an order: a workstation's fiscal register has begun
// the order's receipt and the order's close (or settlement) is not yet
// committed.
//
// A receipt and the database close cannot be one transaction. So a
// workstation commits the mark before it asks its register, and the close's
// own commit removes it. A workstation that dies in between leaves the mark
// behind: only that workstation's register notes (core/FiscalRegister.h)
// know whether the receipt went through. Until it comes back and finishes,
// or a shift chief settles it from that register's journal, every path that
// writes the order refuses: another close (in any print mode), a deferral
// or settlement, markups, discounts, accounts, its lines, its deletion, and
// the print server's receipt job. They all take the order through
// LockOrder, first in their unit, so the mark is read behind the order
// row's lock and a mark being made waits for them or they for it.
//
// Marks live in RECEIPT_MARK, one row per order (core/schema/server_tables.sql).
// The previous version kept them in MY_PARAM ('ReceiptStarted', the order's
// key in FLOAT_PARAM, "<host> <program folder>" in STRING_PARAM): such a mark
// is honoured as well, told apart by that name, and goes with the order's
// mark. A workstation of that version may still make one at any moment, so
// every lookup asks for it, by the lookup index on (NAME_PARAM, FLOAT_PARAM)
// (core/schema/v59_indices.sql): no write of an order reads the settings
// whole.
//
// A workstation is told apart by its id (the system's machine id with the
// program folder: a renamed computer stays itself, cloned terminals do not
// share it) and shown by its name (computer name and folder). A mark also
// records the attachment and the run that made it: while that run's lease
// is fresh, and for as long as a receipt takes after it stopped, its
// workstation may be in the middle of the receipt, and the way out
// (orders/Unit_ReceiptMark.h) leaves it alone.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/query.h"
#include "platform/text/datetime.h"

namespace core::receipt_mark {

inline constexpr const char* kLegacyName = "ReceiptStarted";
inline constexpr std::size_t kLegacyNameWidth = 250;  // MY_PARAM.STRING_PARAM
// Widths of RECEIPT_MARK's text columns, in characters.
inline constexpr std::size_t kIdWidth = 1000;
inline constexpr std::size_t kNameWidth = 1000;

struct Workstation {
    std::string id;    // core::fiscal::WorkstationId()
    std::string name;  // core::fiscal::WorkstationName()
};

struct Mark {
    std::string workstationId;    // empty for a mark of the previous version
    std::string workstationName;  // as people know the workstation, as recorded (shown through text::printable)
    text::DateTime started{};
    std::int64_t person = 0;      // who closed the order there (0: not known)
    std::string personFio;
    bool legacy = false;
    // The attachment that made it (CURRENT_CONNECTION); none in a mark of an
    // earlier program or the previous version.
    std::optional<std::int64_t> attachment;
    // The run that made it (core/WorkstationRun.h); 0 in a mark of an
    // earlier program, judged by its attachment.
    std::int64_t run = 0;
    // What only the marking workstation's register notes hold
    // (core::fiscal::NoteMark); empty in a mark of an earlier program.
    std::string token = {};
};

// A mark of this workstation's identity: by its id, or, for a mark of the
// previous version, by the name that version recorded. (Whether this
// computer made it, and not a clone with the same identity, only its
// register's notes tell: core::fiscal::JudgeMark.)
bool IsOwn(const Mark& m, const Workstation& me);

// What a receipt registers besides its lines, from the order's row.
struct OrderSums {
    double markup = 0;        // SUMMA_NACENKA
    std::string markupName;   // NAME_NACENKA
    double discount = 0;      // SKIDKA + KASSA_SUMMA
};

// The order's row as a unit found it, locked.
struct LockedOrder {
    bool found = false;
    int status = 0;
    std::int64_t number = 0;
    std::int64_t shift = 0;  // KOD_SMENA
    text::DateTime opened{};
    bool closedInShift = false;  // KOD_SMENA_CLOSE set
    std::optional<Mark> mark;
    // Read with the row by ReadForClaim, so that the unit's receipt does
    // not read the row again.
    std::optional<OrderSums> sums;
};

// A claim's reads in one statement (one round trip): the order's committed
// mark; then, unless that mark may be another workstation's (a mark of the
// previous version, one whose id is not `ownId`, or one whose token is not
// among `ownTokens`, space-separated; every mark when `ownId` is empty or
// the tokens are more than kOwnTokensWidth characters, as many as retried
// closes of one order may leave), the order's row locked (SELECT ... WITH
// LOCK) and its mark read again, as LockOrder reads them. Without the lock,
// `order` is the row as last committed. `q`'s text is replaced.
inline constexpr std::size_t kOwnTokensWidth = 2000;
struct ClaimReads {
    std::optional<Mark> seen;
    bool locked = false;
    LockedOrder order;
};
ClaimReads ReadForClaim(db::Query& q, std::int64_t orderKod, const std::string& ownId, const std::string& ownTokens);

// The order's row by its key, locked (SELECT ... WITH LOCK) when `lock`;
// its mark not read. `q`'s text is replaced.
LockedOrder ReadOrder(db::Query& q, std::int64_t orderKod, bool lock);

// First in a write unit: the order's row locked (SELECT ... WITH LOCK) and
// its receipt mark read. `q` runs on the unit's transaction; its text is
// replaced.
LockedOrder LockOrder(db::Query& q, std::int64_t orderKod);

// The order's mark without a lock (a read transaction will do): for lists.
std::optional<Mark> FindMark(db::Query& q, std::int64_t orderKod);
// The keys of every order with a mark, of this version or the previous
// one, without a lock. The marks' tables hold only unfinished receipts, so
// they are read whole.
std::vector<std::int64_t> MarkedOrders(db::Query& q);

// What Put and PutWhileHeld throw, writing nothing, when the server does not
// hold this program's lease fresh: others may count it as stopped. Its text
// is core::run::FencedText().
struct LeaseNotFresh : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// In a unit that has locked the order: this workstation's mark, made (or
// made again: its attachment, person, time and token are the unit's), in
// one statement with the check of this program's lease (LeaseNotFresh).
// `token`: noted in this workstation's notes before the unit commits.
void Put(db::Query& q, std::int64_t orderKod, const Workstation& me, std::int64_t person,
         const std::string& token = {});
// The row of WORKSTATION_IDENTITY that names this program: its id, the
// attachment and the run that took it.
struct HeldIdentity {
    std::string id;
    std::int64_t attachment = 0;
    std::int64_t run = 0;
};
// Put in one statement with a read of that row: the mark is made, and true,
// only while the row names `held`; nothing is written otherwise.
bool PutWhileHeld(db::Query& q, std::int64_t orderKod, const Workstation& me, std::int64_t person,
                  const HeldIdentity& held, const std::string& token = {});
// In a unit that has locked the order: that mark of the order removed
// (another one, should a workstation of the previous version have made it
// meanwhile, stays).
void Drop(db::Query& q, std::int64_t orderKod, const Mark& mark);
// This workstation's marks of the order removed (its own and one the
// previous version made under its name); another's stay.
void DropOwn(db::Query& q, std::int64_t orderKod, const Workstation& me);

// The workstation that made the mark may be in the middle of its receipt:
// the run that made it is another one than this program's and runs, or
// stopped too lately for its receipt to be over (core/WorkstationRun.h).
// False for a mark without its attachment.
bool MarkerRunning(db::Database& database, const Mark& m);
// Before a mark whose marker is not running is settled elsewhere: the
// attachments of the run that made it ended on the server, so that it
// commits nothing afterwards. False when one is still listed.
bool EndMarker(db::Database& database, const Mark& m);

// The refusal of every path that meets another workstation's mark.
std::string RefusalText(const std::string& orderNumber, const Mark& m);
// A close or settlement that made the mark found it settled elsewhere
// (by a shift chief) before it asked its register.
std::string SettledMeanwhileText(const std::string& orderNumber);
// The way out's refusal while the workstation that made the mark is running
// or holds the order: it may be registering the receipt at this moment.
std::string InProgressText(const std::string& orderNumber, const Mark& m);
// The way out's refusal of a mark whose workstation stopped so lately that
// its receipt may still be going through: when it may be settled.
std::string SilentText(const std::string& orderNumber, const Mark& m, int seconds);
// The way out's refusal while MarkerRunning: one of the two above, as the
// marker's run stands now.
std::string BusyText(db::Database& database, const std::string& orderNumber, const Mark& m);
// The way out's refusal when another workstation holds the order (another
// chief settling it) and the marker is not running.
std::string SettlingElsewhereText(const std::string& orderNumber);
// One line of a list of blocked orders: where the receipt is unfinished.
std::string BlockedText(const Mark& m);

}  // namespace core::receipt_mark
