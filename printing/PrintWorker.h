#pragma once
// What every print worker of the print server shares. A worker is created
// on the main thread for exactly one job, with the settings snapshot taken
// there; it runs on a thread of its own, reaches the database only through
// a connection of its own (opened with the program's connection parameters
// and closed at its end), reads no window control and touches no
// main-thread object. Its end, whatever happened (a failure with its reason,
// an exception included), is posted to the main thread, which logs a
// failure and re-arms the server (printing/PrintServer.h).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/words/words.h"
#include "platform/db/db.h"

// The settings a worker reads, taken on the main thread when its job starts.
struct PrintSettingsSnapshot {
    int printMode = 0;         // TForm_VariantsPrint.RG_KS
    // The bill.
    int reportVariant = 0;     // TForm_VariantsPrint.RadioGroup1
    bool serialBill = false;   // TForm_VariantsPrint.CBCom
    bool groupStrings = false; // CB_GroupStrings (also GroupStringInChck of the receipt)
    bool partnerTotals = false;// CB_ItogPartner
    int copies = 1;            // TForm_Main.E_NumberCopy, at least 1
    std::string billPrinter;   // the program's printer, where template bills go
    core::words::CurrencySettings currency;  // the amount in words (settings sheet)
    // The receipt.
    bool fiscalRegister = false;   // TForm_MyPrint.RG_FR on item 1
    bool markupExcluded = false;   // nac-fiskal
    std::string operatorPassword;  // the register's operator access code
    // The connection, and who is logged in on the server.
    std::string database;
    db::StringList connectionParams;
    std::chrono::seconds keptStatementLife{60};  // the program's attachment's
    std::int64_t serverUserKod = 0;
    std::string serverUserFio;
};

// Fills the snapshot from the windows; main thread only.
PrintSettingsSnapshot TakePrintSettingsSnapshot();

// How a job ended, as its worker posts it.
struct PrintJobOutcome {
    std::int64_t orderKod = 0, personKod = 0;
    int kind = 0;
    std::string orderNumber;   // ZAKAZ.NUMBER_ZAKAZ as the server took the job
    bool failed = false;
    std::string failure;       // the reason, for the server's log
    std::int64_t kitchenOrder = 0;  // a kitchen worker's order, for PendingKitchenOrder
    std::vector<std::int64_t> kitchenLines;  // the lines its tickets sent: only these are marked
    std::int64_t jobKod = 0;   // the job's key in ACTIONS_TAKEN (0: none)
    bool fromServer = false;   // started by the server (printserver::Launch)
    std::int64_t takenUnder = 0;  // the program's run as the server took or resumed the job
};

class PrintWorker {
public:
    // The four job values every worker takes, in this order.
    PrintWorker(std::string requester, std::int64_t orderKod, int kind, std::int64_t personKod);
    virtual ~PrintWorker();
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    PrintSettingsSnapshot Snapshot;
    PrintJobOutcome Outcome;
    const std::string Requester;
    // The job is carried out again after the server stopped in it: what it
    // prints may have printed already.
    bool Repeat = false;

    // The job; runs on the worker's thread. A failure is set with Fail() or
    // thrown.
    virtual void Execute() = 0;

    // A worker's connection, kept for the next worker when it ends.
    struct Connection;

protected:
    void Fail(std::string reason);
    // The worker's own connection: one an earlier worker kept, else opened.
    db::Database& Database();
    // A read-committed, read-only transaction on it, started by Begin.
    db::Transaction& ReadTransaction();
    // Starts the job's transaction `t` on Database(). The first one of a job
    // on a kept connection is where a connection the server dropped while it
    // was kept (a restart, an administrator, the network) is found: it is
    // made again and the transaction started there, nothing of the job having
    // reached the server yet.
    void Begin(db::Transaction& t);

private:
    std::unique_ptr<Connection> conn_;
    bool kept_ = false;   // conn_ came from an earlier worker
    bool begun_ = false;  // a transaction of this job was started
    std::unique_ptr<db::Transaction> read_;
    friend void StartPrintWorker(std::unique_ptr<PrintWorker> worker);
    void Run();
};

// Starts the worker on its own thread (it frees itself at its end), then
// the main thread pauses 100 ms as the job's start asks.
void StartPrintWorker(std::unique_ptr<PrintWorker> worker);

// The connections kept for the next worker closed; one in use when this is
// called is closed at its worker's end. Where the program's own connection
// goes (a new start, the program's end).
void ClosePrintWorkerConnections();
// The kept connections joined to the program's run begun now
// (core::run::WhenRunBegins); on the lease's thread.
void RejoinKeptPrintWorkerConnections();

// Frees the statements whose life ended on the connections kept for the
// next workers (db::Database::FreeExpiredStatements); main thread, at the
// data module's timer.
void FreeExpiredPrintWorkerStatements();

// Blocks until every worker started so far has ended and posted its end
// (the posted call itself runs when the host runs posted calls). Used at
// exit and by tests.
void WaitForPrintWorkers();
