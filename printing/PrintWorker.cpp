#include "printing/PrintWorker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/WorkstationRun.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "printing/Bill_Print.h"
#include "platform/ui/application.h"
#include "printing/PrintServer.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"

struct PrintWorker::Connection {
    std::unique_ptr<db::Database> db;
    // A job's statements recur (a receipt's claim in both its units), and
    // so do the jobs: they are kept for the attachment while it lasts.
    std::unique_ptr<db::KeptStatementsScope> keep;
    std::uint64_t generation = 0;  // of keptConnections, when it was opened
    // While kept: when the life of a statement it keeps ends.
    std::chrono::steady_clock::time_point statementsDue = std::chrono::steady_clock::time_point::max();
    std::int64_t run = 0;          // the program's run it was joined to

    void Close() noexcept {
        try {
            keep.reset();
            if (db) db->Close();
        } catch (const std::exception&) {
        }
        db.reset();
    }
};

namespace {

// A new run began (the lease went stale): the connection joins it, so that
// nobody ending the old run ends it. Only as it is: a broken one is found by
// the next job's Begin, which connects again and joins then.
void Rejoin(PrintWorker::Connection& c) {
    try {
        c.db->UseAsIs([&] { c.run = core::run::Join(*c.db); });
    } catch (const db::Error&) {
        // Broken meanwhile: the same.
    }
}

std::mutex runningMutex;
std::condition_variable runningDone;
int running = 0;

// The connections of ended workers, for the next ones. One serves the print
// server, which runs one job at a time; a second one a local job beside it.
constexpr std::size_t kKeptConnections = 2;
std::mutex keptMutex;
std::vector<std::unique_ptr<PrintWorker::Connection>> keptConnections;
// Moves on with ClosePrintWorkerConnections: a connection opened before
// belongs to an earlier start of the program (another database, another run).
std::uint64_t keptGeneration = 1;

}  // namespace

PrintSettingsSnapshot TakePrintSettingsSnapshot() {
    PrintSettingsSnapshot s;
    const TForm_VariantsPrint& v = *Form_VariantsPrint;
    s.printMode = v.RG_KS.ItemIndex();
    s.reportVariant = v.RadioGroup1.ItemIndex();
    s.serialBill = v.CBCom.Checked();
    s.groupStrings = v.CB_GroupStrings.Checked();
    s.partnerTotals = v.CB_ItogPartner.Checked();
    int copies = 1;
    if (Form_Main && text::try_str_to_int32(Form_Main->E_NumberCopy.Text(), copies) && copies > 1) s.copies = copies;
    if (Form_Main) {
        s.currency.my_language = Form_Main->RG_Language.ItemIndex();
        s.currency.ROD = Form_Main->RadioGroupRod.ItemIndex();
        s.currency.NAME_RUB = Form_Main->E_Rub.Text();
        s.currency.NAME_KOP = Form_Main->E_Kop.Text();
    }
    s.billPrinter = printing::bills::BillPrinterName();
    s.fiscalRegister = Form_MyPrint->RG_FR.ItemIndex() == 1;
    s.markupExcluded = Form_MyPrint->CB_Nacenka.Checked();
    s.operatorPassword = FiscalReceiptPassword;
    s.database = Form_Base->MyDB.DatabaseName;
    s.connectionParams = Form_Base->MyDB.Params;
    s.keptStatementLife = Form_Base->MyDB.KeptStatementLife;
    s.serverUserKod = CurrentUserKod;
    s.serverUserFio = CurrentUserFio;
    return s;
}

PrintWorker::PrintWorker(std::string requester, std::int64_t orderKod, int kind, std::int64_t personKod)
    : Requester(std::move(requester)) {
    Outcome.orderKod = orderKod;
    Outcome.kind = kind;
    Outcome.personKod = personKod;
}

PrintWorker::~PrintWorker() = default;

void PrintWorker::Fail(std::string reason) {
    Outcome.failed = true;
    Outcome.failure = std::move(reason);
}

db::Database& PrintWorker::Database() {
    if (conn_) return *conn_->db;
    {
        std::lock_guard lock(keptMutex);
        for (auto c = keptConnections.begin(); c != keptConnections.end(); ++c) {
            if ((*c)->db->DatabaseName != Snapshot.database) continue;
            conn_ = std::move(*c);
            keptConnections.erase(c);
            kept_ = true;
            break;
        }
    }
    if (kept_) {
        // A new run began while it was kept and the lease's thread could not
        // join it then.
        if (conn_->run != core::run::Current()) Rejoin(*conn_);
        return *conn_->db;
    }
    auto c = std::make_unique<Connection>();
    {
        std::lock_guard lock(keptMutex);
        c->generation = keptGeneration;
    }
    c->db = std::make_unique<db::Database>(Snapshot.database);
    c->db->Params = Snapshot.connectionParams;
    c->db->KeptStatementLife = Snapshot.keptStatementLife;
    c->db->Open();
    c->keep = std::make_unique<db::KeptStatementsScope>(*c->db);
    // Ended with the program's run, should it stop without ending it; made
    // again after a break, it joins the run again, as the program's does.
    c->run = core::run::Join(*c->db);
    c->db->OnReconnect = [raw = c.get()](db::Database& d) { raw->run = core::run::Join(d); };
    conn_ = std::move(c);
    return *conn_->db;
}

void PrintWorker::Begin(db::Transaction& t) {
    t.SetDatabase(Database());
    const bool first = kept_ && !begun_;
    begun_ = true;
    try {
        // An index another workstation made active again while the kept
        // attachment's procedures were compiled without it.
        if (first) conn_->db->CatchUpWithIndices();
        t.StartTransaction();
    } catch (const db::Error& e) {
        if (!first || !e.ConnectionLost()) throw;
        t.StartTransaction();  // on the attachment made again
    }
}

db::Transaction& PrintWorker::ReadTransaction() {
    if (!read_) {
        read_ = std::make_unique<db::Transaction>();
        read_->Params = db::ReadOnlyNoWaitParams();
        Begin(*read_);
    }
    return *read_;
}

void RejoinKeptPrintWorkerConnections() {
    std::vector<std::unique_ptr<PrintWorker::Connection>> taken;
    {
        // Taken out, so that the statements go without the lock: a worker
        // meanwhile opens a connection of its own.
        std::lock_guard lock(keptMutex);
        taken.swap(keptConnections);
    }
    for (auto& c : taken) {
        Rejoin(*c);
        c->statementsDue = std::min(c->statementsDue, c->db->FreeExpiredStatements());
    }
    {
        std::lock_guard lock(keptMutex);
        for (auto& c : taken)
            if (c->generation == keptGeneration && keptConnections.size() < kKeptConnections)
                keptConnections.push_back(std::move(c));
    }
    for (auto& c : taken)
        if (c) c->Close();
}

void ClosePrintWorkerConnections() {
    std::vector<std::unique_ptr<PrintWorker::Connection>> closing;
    {
        std::lock_guard lock(keptMutex);
        closing.swap(keptConnections);
        ++keptGeneration;
    }
    for (auto& c : closing) c->Close();
}

void FreeExpiredPrintWorkerStatements() {
    const auto now = std::chrono::steady_clock::now();
    // Under the lock, so that no worker takes one meanwhile; a kept one is
    // used by no thread.
    std::lock_guard lock(keptMutex);
    for (auto& c : keptConnections)
        if (c->statementsDue <= now) c->statementsDue = c->db->FreeExpiredStatements();
}

void PrintWorker::Run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("неизвестная ошибка");
    }
    // The connection is kept or closed before the end is reported.
    try {
        if (read_ && read_->InTransaction()) read_->Rollback();
    } catch (const std::exception&) {
    }
    read_.reset();
    if (!conn_) return;
    // The job's queries are this thread's: what of theirs is past its life
    // goes now; what is kept for the next job goes at its time on the main
    // thread (FreeExpiredPrintWorkerStatements).
    conn_->statementsDue = conn_->db->FreeExpiredStatements();
    // A run begun during the job joined the kept connections, not this one.
    if (conn_->run != core::run::Current()) Rejoin(*conn_);
    bool keep = false;
    {
        std::lock_guard lock(keptMutex);
        // Still of the current run: one begun since is joined by whoever
        // finds this connection kept (WhenRunBegins after it, or the next job).
        keep = conn_->generation == keptGeneration && conn_->db->Connected() && !conn_->db->Broken() &&
               conn_->run == core::run::Current() && keptConnections.size() < kKeptConnections;
        if (keep) keptConnections.push_back(std::move(conn_));
    }
    if (!keep) conn_->Close();
    conn_.reset();
}

void StartPrintWorker(std::unique_ptr<PrintWorker> worker) {
    {
        std::lock_guard lock(runningMutex);
        ++running;
    }
    std::thread([w = std::move(worker)]() mutable {
        w->Run();
        const PrintJobOutcome outcome = w->Outcome;
        w.reset();
        ui::Application::instance().Post([outcome] { printing::printserver::WorkerCompleted(outcome); });
        std::lock_guard lock(runningMutex);
        --running;
        runningDone.notify_all();
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void WaitForPrintWorkers() {
    std::unique_lock lock(runningMutex);
    runningDone.wait(lock, [] { return running == 0; });
}
