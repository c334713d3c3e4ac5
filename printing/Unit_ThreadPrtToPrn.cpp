#include "printing/Unit_ThreadPrtToPrn.h"

namespace {

// Both bill workers: the order must have lines.
std::string BillFailure(db::Database& db, db::Transaction& t, std::int64_t order) {
    db::Query q(db, t);
    q.SQL = {"SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ"};
    q.ParamByName("KZ").AsInt64(order);
    q.Open();
    const bool none = q.IsEmpty();
    q.Close();
    return none ? kNoLinesText : kBillNotOnServerText;
}

}  // namespace

void ThreadPrtToPrn::Execute() { Fail(BillFailure(Database(), ReadTransaction(), Outcome.orderKod)); }

void ThreadPrtToCom::Execute() { Fail(BillFailure(Database(), ReadTransaction(), Outcome.orderKod)); }
