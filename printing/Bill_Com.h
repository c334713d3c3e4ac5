#pragma once
// The bill on the serial receipt printer (slot 6 of the cash desk settings),
// printed by the main thread and by the print server's serial bill worker.

#include <functional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/serial/port.h"
#include "printing/ComPrinter.h"

namespace printing::bills {

// One bill of the order current in `order` (the open shift's QZakaz, or the
// totals window's order list): KOD, STATUS, NUMBER_ZAKAZ, DATE_OPEN,
// DATE_CLOSE, TIME_CLOSE, FIO, FIO1, KOD_LS and the adjustments. The first
// send that fails stops the bill: the failure is shown once, the port is
// closed, and the order keeps its marks (it can be printed again). True
// when the bill went out whole.
bool PrintZakazCom(db::Query& order);

// What a serial bill reads of the settings windows, taken on the main
// thread so that a worker never reads a window.
struct ComBillSettings {
    ComPrinterSlot slot;
    int pacingThreshold = 250;
    bool groupStrings = false;   // TForm_VariantsPrint.CB_GroupStrings
    bool sections = false;       // CB_Section: by section, with section sums
    bool accountName = false;    // RG_NameZakaz on item 1: FIO1, else FIO
    std::vector<std::string> head, tail;       // TForm_DesignZak.M_Z, M_E
    std::string discountCaption, totalCaption; // E_Skid, E_Itog
};
ComBillSettings TakeComBillSettings();

// Where the worker's bill differs from the main thread's: its pauses and
// when "Начислено:" is printed.
enum class ComBillLayout { MainThread, Worker };

// One whole bill on an open port, ending with the cut; `lines` is a query
// of the caller's connection, opened and closed here. False at the first
// failed send (nothing more is sent).
bool SendComBill(serial::Port& port, db::Query& order, db::Query& lines, const ComBillSettings& settings,
                 ComBillLayout layout, const std::function<void(int ms)>& pause);

}  // namespace printing::bills
