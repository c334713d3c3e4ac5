#pragma once
// The order bill printed on this workstation: the dispatch of the order
// window's bill button to the serial printer, direct printing or a print
// template, and the template bill itself.

#include <string>

#include "platform/db/db.h"

namespace bills {

// The printer of template bills: the program's printer (that of direct
// printing); empty when there is none.
std::string BillPrinterName();

// The template bill (lists 2 and 3) of the order current in `order`. True
// when it was printed or shown and marked.
bool PrintZakazShablon(db::Query& order);

// Print mode 0: where the bill of the order current in `order` goes. `copies`
// is how often the serial printer prints it (0 means once).
void PrintHere(db::Query& order, int copies);

}  // namespace bills
