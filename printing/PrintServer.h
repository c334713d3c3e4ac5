#pragma once
// The print server: the workstation in print mode 2 carries out the jobs
// that the others queue in ACTIONS_TURN, one at a time. The data module's
// timers call in here: Timer_Start (2000 ms) takes the oldest pending job,
// deletes it with its audit line in one commit and starts the job's worker;
// TimerClearTurn (20000 ms) drops jobs three minutes old. The worker's end
// comes back through WorkerCompleted, which logs a failure and re-arms.
//
// The workers of the job kinds stand in one table, kJobKinds in
// PrintServer.cpp: a kind, its audit text and the function that starts its
// worker. A worker is added with one line there, as the kitchen's was
//     {30, {"В очередь поставлена печать секций заказа № ", &StartJob<ThreadSection>}},
// where ThreadSection derives from PrintWorker (printing/PrintWorker.h) and
// takes the four job values (requester, order, kind, person). A job of a
// kind not in the table is deleted with an audit line and nothing runs. The
// kitchen worker's end names the lines it sent; the next tick marks those.

#include <cstdint>
#include <string>

#include "printing/PrintWorker.h"

class TForm_Base;

namespace printing::printserver {

inline constexpr const char* kServerArea = "Сервер печати";

// What the server knows of a job when it takes it.
struct Job {
    std::int64_t kod = 0, orderKod = 0, personKod = 0;
    int kind = 0;
    std::string requester;    // PERSON.FIO of KOD_PERSON
    std::string orderNumber;  // ZAKAZ.NUMBER_ZAKAZ
};

// Starts the worker of a job; false when none was started (the server then
// goes on at its next tick).
using JobStarter = bool (*)(TForm_Base& base, const Job& job);

template <class Worker>
bool StartJob(TForm_Base&, const Job& job) {
    auto w = std::make_unique<Worker>(job.requester, job.orderKod, job.kind, job.personKod);
    w->Snapshot = TakePrintSettingsSnapshot();
    w->Outcome.orderNumber = job.orderNumber;
    StartPrintWorker(std::move(w));
    return true;
}

// The server tick and the clean-up tick (TForm_Base.Timer_StartTimer and
// TimerClearTurnTimer).
void ServerTick(TForm_Base& base);
void ClearTick(TForm_Base& base);

// The bill job: the serial printer's worker, the template bill's worker, or
// nothing for direct printing (TForm_Base.StartPrintThread).
bool StartPrintThread(TForm_Base& base, const Job& job);

// A worker's end, on the main thread.
void WorkerCompleted(const PrintJobOutcome& outcome);

// The audit texts of the server.
std::string FailedJobText(const PrintJobOutcome& outcome);
std::string UnknownJobText(int kind, const std::string& orderNumber);

}  // namespace printing::printserver
