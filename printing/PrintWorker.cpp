#include "printing/PrintWorker.h"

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

namespace {

std::mutex runningMutex;
std::condition_variable runningDone;
int running = 0;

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
    if (!db_) {
        db_ = std::make_unique<db::Database>(Snapshot.database);
        db_->Params = Snapshot.connectionParams;
        db_->Open();
        keep_ = std::make_unique<db::KeptStatementsScope>(*db_);
        // Ended with the program's run, should it stop without ending it.
        core::run::Join(*db_);
    }
    return *db_;
}

db::Transaction& PrintWorker::ReadTransaction() {
    if (!read_) {
        read_ = std::make_unique<db::Transaction>();
        read_->Params = db::ReadOnlyNoWaitParams();
        read_->SetDatabase(Database());
        read_->StartTransaction();
    }
    return *read_;
}

void PrintWorker::Run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("неизвестная ошибка");
    }
    // The connection goes before the end is reported.
    try {
        if (read_ && read_->InTransaction()) read_->Rollback();
        read_.reset();
        keep_.reset();
        if (db_) db_->Close();
    } catch (const std::exception&) {
    }
    keep_.reset();
    db_.reset();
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
