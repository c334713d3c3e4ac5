#pragma once
// The receipt of one order on the fiscal register, in its three variants:
// the order close on this workstation, the settlement of a deferred payment,
// and the print server's job (ThreadECR). One routine serves all three, so
// that every receipt keeps the same rules:
//   - the caller claims the order in the database first (its row locked in
//     the write unit that changes it, or the server's receipt record), so
//     two workstations never register one order;
//   - at most one receipt per order: a receipt closed whose database change
//     was not committed is remembered in the register's notes
//     (core/FiscalRegister.h) and not registered again;
//   - no receipt is left open on the register after a failure: a receipt
//     opened by NewDocument is cancelled before the failure is reported;
//   - an order with nothing sold gets no receipt (the register refuses an
//     empty one): that counts as success.
// The discount registered is the whole adjustment of the order (SKIDKA and
// the sum discount KASSA_SUMMA), so the receipt's total is the cash taken.
//
// Order close (orders/Unit_Zakaz.cpp): inside the close's write unit, after
// the order's row is locked while still open.
//
// Settlement of a deferred payment, called like this:
//   std::string failure;
//   core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
//       failure.clear();
//       // the order's row locked first, and still deferred:
//       //   SELECT STATUS FROM ZAKAZ WHERE KOD = :K WITH LOCK   (STATUS = 2)
//       if (!printing::receipt::RegisterReceipt(kod, printing::receipt::ReceiptVariant::Settlement, failure)) {
//           Form_Base->TransactionWrite.Rollback();
//           return;
//       }
//       // CLOSE_ZAKAZ (STATUS_CLOSE 10 or more), the audit line, commit
//   });
//   if (!failure.empty()) { ui::ShowMessage(failure); return; }  // stays deferred
//   core::fiscal::Confirmed(kod);  // the settlement is committed: the note goes
// A unit that runs again after its receipt was closed does not print again.
// Without the register in use (RG_FR on item 0, or no FiscalDriver) it
// returns true at once.

#include <cstdint>
#include <optional>
#include <string>

#include "core/ReceiptMark.h"
#include "platform/automation/object.h"
#include "platform/db/db.h"

namespace printing::receipt {

enum class ReceiptVariant { OrderClose, Settlement, PrintServer };

// What a receipt reads of the settings: from the windows on the main
// thread, from the job's snapshot in a worker.
struct ReceiptOptions {
    bool groupLines = false;      // GroupStringInChck: equal dishes merged (not in the settlement)
    bool markupExcluded = false;  // nac-fiskal: the markup is not registered
    bool queryStatus = false;     // GetStatus first
    bool* statusPending = nullptr;  // cleared when that status query succeeds
    std::string password;         // the operator's access code
    // The order's markup and discounts as the unit's claim read them with
    // the order's locked row; read by the receipt where none are given.
    std::optional<core::receipt_mark::OrderSums> sums;
};

// The options of the main thread's receipts, from the settings windows and
// FiscalStatusPending.
ReceiptOptions MainThreadOptions(ReceiptVariant variant);

// True when the order has a line of portions sold; read through `read`.
bool HasSoldLines(db::Query& read, std::int64_t orderKod);

// The receipt on `driver`; the order and its lines are read through `read`
// (a query of the caller's connection). False with the driver's message in
// `failure` when a step fails or the driver raises; the register then has
// no receipt of this call open.
bool RegisterReceipt(automation::Object& driver, std::int64_t orderKod, ReceiptVariant variant,
                     const ReceiptOptions& options, db::Query& read, std::string& failure);

// The main thread's receipt (order close, settlement) on FiscalDriver,
// reading through the data module. True without a receipt when the
// register is not in use or nothing was sold; false with kNoDriverText when
// it is in use and its driver was not loaded.
bool RegisterReceipt(std::int64_t orderKod, ReceiptVariant variant, std::string& failure,
                     const std::optional<core::receipt_mark::OrderSums>& sums = {});

inline constexpr const char* kNoDriverText =
    "Чек не пробит: драйвер фискального регистратора не загружен. Заказ не закрыт. Перезапустите программу; если "
    "драйвер не установлен, установите его или отключите фискальный регистратор в настройках печати.";

}  // namespace printing::receipt
