/*
 * Prints a queued bill job through a print template. OpenBillJobOrder checks the order and opens
 * it, then Execute chooses the form, opens the lines and variables, and passes them to FillBill
 * between OpenTemplate and FinishTemplate. The form depends on the order and the variables on the
 * form, so the queries open in that sequence. Printer, copies and currency come from Snapshot.
 */
#include "printing/Unit_ThreadPrtToPrn.h"

#include <memory>

#include "orders/OrderData.h"
#include "printing/Bill_Common.h"
#include "printing/Bill_Print.h"
#include "printing/PrintServer.h"
#include "printing/Template_Services.h"
#include "printing/TemplateEngine.h"

namespace {

bool HasLines(db::Database& db, db::Transaction& t, std::int64_t order) {
    db::Query q(db, t);
    q.SQL = {"SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ"};
    q.ParamByName("KZ").AsInt64(order);
    q.Open();
    const bool any = !q.IsEmpty();
    q.Close();
    return any;
}

}  // namespace

// On nullptr `order` stays open for the caller to read. Lines are checked first, so an order gone
// together with its lines gives kNoLinesText; kOrderGoneText needs lines left without their order.
const char* OpenBillJobOrder(db::Database& db, db::Transaction& t, db::Query& order, std::int64_t kod) {
    if (!HasLines(db, t, kod)) return kNoLinesText;
    orders::SetOrderListHead(order);
    order.SQL.Add("WHERE ZAKAZ.KOD = :K");
    order.ParamByName("K").AsInt64(kod);
    order.Open();
    return order.IsEmpty() ? kOrderGoneText : nullptr;
}

void ThreadPrtToPrn::Execute() {
    db::Database& db = Database();
    db::Transaction& t = ReadTransaction();
    const std::int64_t kod = Outcome.orderKod;
    db::Query order(db, t), form(db, t), vars(db, t), lines(db, t);
    if (const char* failure = OpenBillJobOrder(db, t, order, kod)) {
        Fail(failure);
        return;
    }
    const bool discounts = order.FieldByName("FLAG_SKIDKA").AsInteger() > 0;
    // Flag 1 takes list 2; other values take list 3. So 0 gives list 3 without discount totals,
    // and 2 gives list 3 with them.
    const int list = order.FieldByName("FLAG_SKIDKA").AsInteger() == 1 ? 2 : 3;
    form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = " + std::to_string(list) + " AND DEFAUL = 1"};
    form.Open();
    if (form.IsEmpty()) {
        Fail(printing::template_engine::kNoDefaultTemplateText);
        return;
    }
    printing::bills::OpenBillLines(lines, kod, "SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD_PARTNER, KOD_GROUP, KOD",
                         Snapshot.groupStrings);
    vars.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = " + form.FieldByName("KOD").AsString()};
    vars.Open();

    std::unique_ptr<printing::template_services::Services> s =
        printing::template_services::WorkerServices(Snapshot.reportVariant == 0, std::max(1, Snapshot.copies));
    std::unique_ptr<printing::template_services::Document> doc;
    int row = s->OpenTemplate(doc, form);
    s->SetPrinter(doc.get(), Snapshot.billPrinter);
    printing::bills::BillFill fill;
    fill.list = list;
    fill.infoInNumber = true;
    fill.partnerTotals = Snapshot.partnerTotals;
    fill.discountTotals = discounts;
    // The lambda holds its own copy of the currency settings, so it does not refer back to the
    // worker.
    const core::words::CurrencySettings currency = Snapshot.currency;
    fill.amountInWords = [currency](double v) { return core::words::SummaPropis(v, currency); };
    printing::bills::FillBill(*s, doc.get(), form, vars, lines, order, row, fill);
    s->FinishTemplate(doc.get(), form, true, row);
    printing::printserver::BillHandedOver(Outcome);
}
