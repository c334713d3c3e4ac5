/*
 * Prints a queued bill on a serial printer. Execute opens the order first and the port second, so
 * a job without a usable order never touches the printer; it then sends the copies over one
 * connection and reports the bill handed over only after the last one succeeded.
 */
#include "printing/Unit_ThreadPrtToCom.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "printing/ComOutput.h"
#include "printing/PrintServer.h"
#include "printing/Unit_ThreadPrtToPrn.h"

namespace {

void RealSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::function<void(int)>& WorkerSleep() {
    static std::function<void(int)> sleep = RealSleep;
    return sleep;
}

}  // namespace

// An empty function restores the real sleep.
void SetComWorkerSleep(std::function<void(int ms)> sleep) { WorkerSleep() = sleep ? std::move(sleep) : RealSleep; }

ThreadPrtToCom::ThreadPrtToCom(std::string requester, std::int64_t orderKod, int kind, std::int64_t personKod)
    : PrintWorker(std::move(requester), orderKod, kind, personKod), Com(printing::bills::TakeComBillSettings()) {}

void ThreadPrtToCom::Execute() {
    db::Database& db = Database();
    db::Transaction& t = ReadTransaction();
    const std::int64_t kod = Outcome.orderKod;
    db::Query order(db, t), lines(db, t);
    if (const char* failure = OpenBillJobOrder(db, t, order, kod)) {
        Fail(failure);
        return;
    }
    serial::Port port;
    if (!printing::com_output::OpenComPrinter(port, Com.slot)) {
        Fail(printing::com_output::ConnectFailedText(Com.slot.port));
        return;
    }
    const std::function<void(int)> pause = WorkerSleep();
    // A copies setting of 0 or less still prints one bill; 3 prints three. A failed copy fails the
    // whole job, even when earlier copies were sent.
    for (int copy = 0; copy < std::max(1, Snapshot.copies); ++copy) {
        if (!printing::bills::SendComBill(port, order, lines, Com, printing::bills::ComBillLayout::Worker, pause)) {
            Fail(printing::com_output::kSendFailedText);
            port.close();
            return;
        }
    }
    printing::printserver::BillHandedOver(Outcome);
    port.close();
}
