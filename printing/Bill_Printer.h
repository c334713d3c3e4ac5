#pragma once
// The bill drawn directly on the program's printer.

#include "platform/db/db.h"

namespace printing::bills {

// The bill of the order current in `order` (KOD, DATE_OPEN, NUMBER_ZAKAZ
// and the adjustments). A printer that fails on the way has its job
// aborted and the failure shown; false then.
bool PrintZakazPrinter(db::Query& order);

}  // namespace printing::bills
