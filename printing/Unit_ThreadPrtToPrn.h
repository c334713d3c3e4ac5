#pragma once
// The print server's bill workers. ThreadPrtToPrn prints the template bill
// of a queued job: the list's default template (no choice, no reprint
// refusal), the copies count of the server workstation (at least one),
// never shown on screen, no print marks (the server's tick logged the job).
// ThreadPrtToCom is the bill on the server's serial printer, which the
// server does not print: its port belongs to the main thread. A bill job
// for an order without lines, or one the office program cannot print, ends
// without output as a failure the server logs.

#include "printing/PrintWorker.h"

class ThreadPrtToPrn : public PrintWorker {
public:
    using PrintWorker::PrintWorker;
    void Execute() override;
};

class ThreadPrtToCom : public PrintWorker {
public:
    using PrintWorker::PrintWorker;
    void Execute() override;
};

inline constexpr const char* kNoLinesText = "в заказе нет строк";
inline constexpr const char* kSerialBillNotOnServerText =
    "печать бланка заказа на COM порт сервером печати не выполняется";
