#pragma once
// The print server's bill workers. ThreadPrtToPrn prints the template bill
// of a queued job: the list's default template (no choice, no reprint
// refusal), the copies count of the server workstation (at least one),
// never shown on screen, no print marks (the server's tick logged the job).
// A bill job for an order without lines, or one the office program cannot
// print, ends without output as a failure the server logs. The serial
// printer's bill worker, which the same dispatch starts, is in
// printing/Unit_ThreadPrtToCom.h.

#include "printing/PrintWorker.h"

class ThreadPrtToPrn : public PrintWorker {
public:
    using PrintWorker::PrintWorker;
    void Execute() override;
};

inline constexpr const char* kNoLinesText = "в заказе нет строк";
inline constexpr const char* kOrderGoneText = "заказ удалён";

// Opens a bill job's order in `order` on the worker's connection, as the
// order list reads it; the failure (no lines, the order gone) or nullptr.
const char* OpenBillJobOrder(db::Database& db, db::Transaction& t, db::Query& order, std::int64_t kod);

// The dispatch's other bill worker.
#include "printing/Unit_ThreadPrtToCom.h"
