#pragma once
// The bill printer's MY_PARAM row "PrtZakazCom": port text, speed, width,
// one letter for command set and cut, and the code page as the date-time
// value 1.0 (866) or 2.0 (1251).

#include "printing/ComPrinter.h"

namespace printing::bill_printer_row {

// The row as a slot (from a slot of the dialog's defaults for what the row
// does not say). A missing row is inserted with the defaults ("Com1", 9600,
// 40, "Y", 866) and committed.
ComPrinterSlot ReadOrCreate(const ComPrinterSlot& base);
// Inserts the default row when there is none, inside the running write
// transaction (no commit).
void InsertDefaultIfMissing();
// Replaces the row by one holding the slot; commits.
void Write(const ComPrinterSlot& slot);
// "Y"/"N", "A"/"a" or "B"/"b": the set, upper case with cut.
std::string Letter(const ComPrinterSlot& slot);

}  // namespace printing::bill_printer_row
