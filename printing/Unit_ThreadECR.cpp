#include "printing/Unit_ThreadECR.h"

#include "core/FiscalRegister.h"
#include "core/RecordWriter.h"
#include "core/TestHold.h"
#include "core/WorkstationIdentity.h"
#include "core/WorkstationRun.h"
#include "platform/automation/classes.h"
#include "platform/automation/object.h"
#include "platform/text/datetime.h"
#include "printing/FiscalReceipt.h"
#include "printing/PrintServer.h"

std::string ReceiptRecordText(std::int64_t orderKod, const std::string& orderNumber) {
    return "Зарегистрирован чек заказа № " + orderNumber + " (код заказа " + std::to_string(orderKod) + ")";
}

bool ReceiptRecorded(db::Query& q, std::int64_t orderKod, const std::string& orderNumber, const text::DateTime& opened) {
    q.Close();
    q.SQL = {"SELECT FIRST 1 KOD FROM MY_LOG WHERE DATE_L >= :D AND ARM = :A AND TEXT = :T"};
    q.ParamByName("D").AsDateTime(opened);
    q.ParamByName("A").AsString(printing::printserver::kServerArea);
    q.ParamByName("T").AsString(ReceiptRecordText(orderKod, orderNumber));
    q.Open();
    const bool recorded = !q.IsEmpty();
    q.Close();
    return recorded;
}

void ThreadECR::Execute() {
    const PrintSettingsSnapshot& s = Snapshot;
    // The register not in use on the server: the job is dropped, with its
    // trace in the server's log (the receipt is to be made up).
    if (!s.fiscalRegister) {
        Fail(kNoRegisterText);
        return;
    }
    const std::int64_t kod = Outcome.orderKod;
    db::Database& db = Database();
    db::Transaction write;
    write.Params = core::writer::WriteTransactionParams();
    Begin(write);
    try {
        db::Query w(db, write);
        // Another running program with this workstation's identity: its
        // register notes and marks would be taken for this one's. Read in
        // the unit, before the order is locked.
        if (const std::optional<std::string> holder = core::fiscal::TakeIdentity(w)) {
            write.Rollback();
            Fail(core::fiscal::IdentityTakenText(*holder));
            return;
        }

        automation::ObjectPtr driver;
        try {
            driver = automation::create_object("AddIn.FiscalPrinter");
        } catch (const std::exception& e) {
            write.Rollback();
            Fail(std::string("драйвер фискального регистратора не создан: ") + e.what());
            return;
        }
        driver->put("ApplicationHandle", automation::Variant(static_cast<std::int32_t>(1)));

        // The order's row locked as every writer of the order locks it, and
        // its receipt mark read behind that lock: a receipt of the order
        // unfinished on another workstation's register (the client's close
        // is refused then, but an Android client queues what it likes) is
        // not registered a second time here.
        const core::fiscal::LockedForReceipt locked = core::fiscal::LockOrderForWrite(w, kod, true);
        if (!locked.order.found) {
            write.Rollback();
            Fail("заказ удалён");
            return;
        }
        if (locked.mark == core::fiscal::MarkStand::Other) {
            write.Rollback();
            Fail(core::receipt_mark::BlockedText(*locked.order.mark));
            return;
        }
        const std::string number = std::to_string(locked.order.number);
        const text::DateTime opened = locked.order.opened;
        const std::string record = ReceiptRecordText(kod, number);
        if (ReceiptRecorded(w, kod, number, opened)) {
            write.Rollback();
            return;
        }

        printing::receipt::ReceiptOptions o;
        o.groupLines = s.groupStrings;
        o.markupExcluded = s.markupExcluded;
        o.queryStatus = true;
        o.password = s.operatorPassword;
        // Read with the locked row: the receipt does not read it again.
        o.sums = locked.order.sums;
        // The lines read in the unit that holds the order's row: no
        // transaction of their own to start and end.
        db::Query read(db, write);
        std::string failure;
        // Its lease lapsed since the job was taken, or a new run began since
        // (the computer slept): the job may be settled elsewhere meanwhile,
        // so the register is not asked.
        if (core::run::FencedSince(Outcome.takenUnder)) {
            write.Rollback();
            Fail(core::run::FencedText());
            return;
        }
        if (!printing::receipt::RegisterReceipt(*driver, kod, printing::receipt::ReceiptVariant::PrintServer, o, read, failure)) {
            write.Rollback();
            Fail(failure);
            return;
        }
        core::test_hold::At("registered");
        w.SQL = {kWriteLogLine1, kWriteLogLine2};
        core::writer::BindLogLine(w, s.serverUserKod, s.serverUserFio, printing::printserver::kServerArea, record);
        w.ExecSQL();
        write.Commit();
        core::fiscal::Confirmed(kod);
    } catch (...) {
        core::writer::RollbackQuietly(&write);
        throw;
    }
}
