#pragma once
// The print server's bill workers. ThreadPrtToPrn is the template bill of a
// queued job; ThreadPrtToCom the bill on the server's serial printer. Both
// check the order first: a bill job for an order without lines ends
// without output, as a failure the server logs.
//
// The bill itself is not printed by the server yet: filling the template
// needs the template engine and the amount in words on the worker's own
// thread and office connection, which they do not offer. Until then the job
// ends as a failure naming that, so it is never lost without a trace.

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

// The failure of a bill job on the server, for either worker.
inline constexpr const char* kNoLinesText = "в заказе нет строк";
inline constexpr const char* kBillNotOnServerText = "печать бланка заказа на сервере печати не выполняется";
