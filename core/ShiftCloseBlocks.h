#pragma once
// What stands in the way of a shift's close, and the one screen that says so.
//
// A shift closes with its fiscal day (the Z report follows), so nothing may
// still be on its way into that day: an open order of the shift, a receipt
// a workstation's register has begun and whose close is not committed (a
// receipt mark, core/ReceiptMark.h), or a receipt job of the shift's orders
// that a print server has yet to carry out.
//
// The marks counted are those whose receipt, if it went through, belongs to
// the open shift's day: an open order of this shift (its close), and a
// deferred payment not yet settled, of whatever shift (a settlement goes
// into the shift open at the time). A mark on an order in any other state
// (closed, settled, deleted) is one the way out cannot settle either; it
// blocks nothing.
//
// The tables read do not grow with the years: the marks' tables and the
// print queue hold only unfinished work, and the print server's record of
// taken jobs only the jobs in progress; each order is read by its key, the
// shift's open orders by the index of ZAKAZ.KOD_SMENA.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ReceiptMark.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace core::shift_rules {

// An open order of the shift; `mark` when its receipt is unfinished.
struct OpenOrder {
    std::int64_t kod = 0;
    std::int64_t number = 0;
    std::optional<receipt_mark::Mark> mark;
};

// A deferred payment whose settlement's receipt is unfinished.
struct SettlingOrder {
    std::int64_t kod = 0;
    std::int64_t number = 0;
    receipt_mark::Mark mark;
};

// A receipt job (kind 20) of one of the shift's orders (of the shift, or
// settled into it): waiting in the queue, or taken by the print server
// `server` (as people know it) and not finished.
struct ReceiptJob {
    std::int64_t job = 0;
    std::int64_t order = 0;
    std::int64_t number = 0;
    bool taken = false;
    std::string server;
};

struct CloseBlocks {
    std::vector<OpenOrder> open;          // by number
    std::vector<SettlingOrder> settling;  // by number
    std::vector<ReceiptJob> jobs;         // by number
    bool Empty() const { return open.empty() && settling.empty() && jobs.empty(); }
    // The orders whose receipt is unfinished on a workstation, in the order
    // listed: those the way out ("Незавершённый чек") settles; with `keep`,
    // those whose mark it keeps.
    std::vector<std::int64_t> Marked(const std::function<bool(const receipt_mark::Mark&)>& keep = {}) const;
};

// What stops the close of the shift `shiftKod`, as the transaction of `q`
// sees it (its text is replaced; a read-committed transaction sees each
// statement's rows as committed when read). The reads go in an order that
// misses nothing moving meanwhile: the open orders first (a close removes
// its mark, and in client print mode queues its receipt job, in the commit
// that closes the order), then the marks, the queue, and last the server's
// record (a server takes a job out of the queue into it in one commit).
CloseBlocks FindCloseBlocks(db::Query& q, std::int64_t shiftKod);

inline constexpr const char* kOpenOrdersText = "В смене остались открытые заказы, закрытие смены невозможно !";
inline constexpr const char* kUnfinishedReceiptsText =
    "В смене остались незавершённые чеки, закрытие смены невозможно !";

// The refusal lists what takes at most this many lines of its box (the
// unfinished receipts first), then "и ещё N": an open order takes one, an
// order with a workstation's or print server's name at most three, the
// name being shown on one line and cut in the middle to at most this many
// characters. So the box stays within work areas 768 pixels high and
// smaller, its question and buttons on the screen, whatever the names and
// numbers (measured on the Qt host: tests/core/windows_qt/test_shift_close_qt.cpp).
inline constexpr std::size_t kListedLines = 21;
inline constexpr std::size_t kListedNameWidth = 32;

// The refusal's text: its head, a line for each order listed, and how to
// settle what it lists (a mark, a receipt job); without a question.
std::string RefusalText(const CloseBlocks& blocks);

// Paid orders of the open shift whose dishes the kitchen has not got
// (core/KitchenDue.h): no running program is sending them now. They do not
// stop the close (the guests have paid; until it the dishes go out at the
// next start once a printer is back, after it never); the shift sheet and
// the close's question name them.
// The orders' numbers, by number; `database` is the asking program's.
std::vector<std::int64_t> KitchenOwedNumbers(db::Query& q, db::Database& database);

inline constexpr const char* kKitchenOwedText = "Кухня не получила блюда оплаченных заказов:";
inline constexpr const char* kKitchenOwedAdvice =
    "Проверьте принтеры секций: пока смена открыта, эти блюда программа отправит на кухню при следующем "
    "запуске; после закрытия смены она их не отправит.";
// The warning: its head, a line for each order (as the refusal lists them,
// at most kListedLines, then "и ещё N") and the advice. Empty for none.
std::string KitchenOwedText(const std::vector<std::int64_t>& numbers);
// The same on the shift sheet's one line: the head without its colon and
// the numbers ("Кухня не получила блюда оплаченных заказов № 3, 7"); empty
// for none.
std::string KitchenOwedLine(const std::vector<std::int64_t>& numbers);
// What a start says when it could not send owed tickets: the line, why
// (each printer's failure once) and the advice.
std::string KitchenStartText(const std::vector<std::int64_t>& numbers, const std::vector<std::string>& failures);

}  // namespace core::shift_rules
