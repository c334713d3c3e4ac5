#pragma once
// What every bill printed on this workstation shares: the nothing-to-print
// rule, the reprint refusal for staff, the print marks (ZAKAZ.PRINT) and the
// audit line of a printed bill.

#include <cstdint>
#include <string>

#include "platform/db/db.h"

namespace printing::bills {

inline constexpr const char* kPreBillRefusedText =
    "Предварительный бланк уже печатался для этого заказа, повторную печать может сделать начальник смены.";
inline constexpr const char* kBillRefusedText =
    "Заказ уже был напечатан, повторную печать может сделать начальник смены.";

// The order's marks, two characters ("11" when the column holds less).
std::string ReadMarks(std::int64_t kod);
// True when the order window or the accounts sheet shows an order without lines.
bool NothingToPrint();
// The order is open and open orders get a preliminary bill.
bool PreBill(int status);
// Shows the refusal and returns true when a cashier or staff member may not
// print this bill again.
bool ReprintRefused(int status, const std::string& marks);
// Marks the bill (or pre-bill) printed and writes its audit line, in one
// committed unit. `order` supplies NUMBER_ZAKAZ, FIO, KOD_LS and FIO1.
void MarkPrinted(db::Query& order, std::int64_t kod, int status, const std::string& marks);

// The order's lines in `q`: equal dishes merged while the bill option says
// so (by partner, group and name), else by the statement given.
void OpenBillLines(db::Query& q, std::int64_t kod, const std::string& ungrouped);
// The same with the grouping given (a print worker's snapshot).
void OpenBillLines(db::Query& q, std::int64_t kod, const std::string& ungrouped, bool grouped);

// Field helpers.
std::string Str(db::Query& q, const char* field);
double Num(db::Query& q, const char* field);

}  // namespace printing::bills
