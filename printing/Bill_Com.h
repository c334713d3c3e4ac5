#pragma once
// The bill on the serial receipt printer (slot 6 of the cash desk settings).

#include "platform/db/db.h"

namespace bills {

// One bill of the order current in `order` (the open shift's QZakaz, or the
// totals window's order list): KOD, STATUS, NUMBER_ZAKAZ, DATE_OPEN,
// DATE_CLOSE, TIME_CLOSE, FIO, FIO1, KOD_LS and the adjustments. The first
// send that fails stops the bill: the failure is shown once, the port is
// closed, and the order keeps its marks (it can be printed again). True
// when the bill went out whole.
bool PrintZakazCom(db::Query& order);

}  // namespace bills
