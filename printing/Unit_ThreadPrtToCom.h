#pragma once
// The print server's bill on its serial receipt printer: a queued bill job
// while the serial bill printer is switched on. The worker opens slot 6 on a
// port of its own, prints the server workstation's copies count (at least
// one), each copy a whole bill ending with the cut, and writes no marks and
// no log line. An order without lines, a port that does not open and a
// failed send end the job at once as a failure, which the server logs.

#include <functional>

#include "printing/Bill_Com.h"
#include "printing/PrintWorker.h"

class ThreadPrtToCom : public PrintWorker {
public:
    // Created on the main thread: the serial bill's settings are taken here.
    ThreadPrtToCom(std::string requester, std::int64_t orderKod, int kind, std::int64_t personKod);
    void Execute() override;

    printing::bills::ComBillSettings Com;
};

// How the worker waits at a pause (a real sleep). Tests replace it while no
// worker runs; nullptr puts the sleep back.
void SetComWorkerSleep(std::function<void(int ms)> sleep);
