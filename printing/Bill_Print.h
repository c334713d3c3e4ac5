#pragma once
// The order bill printed on this workstation: the dispatch of the order
// window's bill button to the serial printer, direct printing or a print
// template, and the template bill itself.

#include <functional>
#include <string>

#include "platform/db/db.h"
#include "printing/Template_Services.h"

namespace printing::bills {

// The printer of template bills: the program's printer (that of direct
// printing); empty when there is none.
std::string BillPrinterName();

// The template bill (lists 2 and 3) of the order current in `order`. True
// when it was printed or shown and marked.
bool PrintZakazShablon(db::Query& order);

// What a template bill shows beyond its order: the settings of the
// workstation that prints it (the window's on the main thread, the job's
// snapshot on the print server).
struct BillFill {
    int list = 3;                // 2: the list with discounts
    bool infoInNumber = false;   // "nz" ends with ", " and INFO_ZAKAZ
    bool preBill = false;        // "pred" is passed
    bool partnerTotals = false;  // a sum after each partner's lines
    bool discountTotals = false; // "all_summa" and "all_skidka" are passed
    std::function<std::string(double)> amountInWords;
    std::function<void()> onLine;  // after each line (progress)
};

// Writes the bill of `order` (its lines in `lines`) into the opened
// template `doc` from `row` on: header, table, end block moved below it,
// end values. `row` ends after the table.
void FillBill(printing::template_services::Services& s, printing::template_services::Document* doc, db::Query& form, db::Query& vars,
              db::Query& lines, db::Query& order, int& row, const BillFill& fill);

// Print mode 0: where the bill of the order current in `order` goes. `copies`
// is how often the serial printer prints it (0 means once).
void PrintHere(db::Query& order, int copies);

}  // namespace printing::bills
