#include "core/KitchenDue.h"

#include "core/WorkstationRun.h"

namespace core::kitchen_due {
namespace {

void Set(db::Query& q, const db::StringList& sql, std::int64_t order) {
    q.Close();
    q.SQL = sql;
    q.ParamByName("K").AsInt64(order);
}

// This program's run, or none (then judged by the attachment).
void PutRun(db::Query& q) {
    if (const std::int64_t run = core::run::Current())
        q.ParamByName("R").AsInt64(run);
    else
        q.ParamByName("R").Clear();
}

std::int64_t RunOf(db::Query& q) { return q.FieldByName("RUN_ID").IsNull() ? 0 : q.FieldByName("RUN_ID").AsInt64(); }

}  // namespace

void Owe(db::Query& q, std::int64_t order) {
    // The lines are read by the order's key.
    Set(q, {"SELECT FIRST 1 KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :K AND PRINT_SECTION < 1"}, order);
    q.Open();
    const bool unsent = !q.IsEmpty();
    q.Close();
    if (!unsent) return;
    Set(q, {"UPDATE OR INSERT INTO KITCHEN_DUE (KOD_ZAKAZ, ATTACHMENT_ID, RUN_ID, DUE_TIME)",
            "VALUES (:K, CURRENT_CONNECTION, :R, CURRENT_TIMESTAMP) MATCHING (KOD_ZAKAZ)"},
        order);
    PutRun(q);
    q.ExecSQL();
    q.Close();
}

Claim Take(db::Query& q, db::Database& database, std::int64_t order) {
    Set(q, {"SELECT ATTACHMENT_ID, RUN_ID FROM KITCHEN_DUE WHERE KOD_ZAKAZ = :K WITH LOCK"}, order);
    q.Open();
    const bool found = !q.IsEmpty();
    const std::optional<std::int64_t> by =
        found && !q.FieldByName("ATTACHMENT_ID").IsNull() ? std::optional(q.FieldByName("ATTACHMENT_ID").AsInt64())
                                                          : std::nullopt;
    const std::int64_t run = found ? RunOf(q) : 0;
    q.Close();
    if (!found) return Claim::None;
    if (by && core::run::RunningElsewhere(database, run, by)) return Claim::Elsewhere;
    Set(q, {"SELECT COUNT(*) FROM ZAKAZ WHERE KOD = :K"}, order);
    q.Open();
    const bool orderThere = q.Fields(0).AsInt64() > 0;
    q.Close();
    if (!orderThere) {
        Settle(q, order, true);
        return Claim::None;
    }
    Set(q, {"UPDATE KITCHEN_DUE SET ATTACHMENT_ID = CURRENT_CONNECTION, RUN_ID = :R WHERE KOD_ZAKAZ = :K"}, order);
    PutRun(q);
    q.ExecSQL();
    q.Close();
    return Claim::Taken;
}

void Settle(db::Query& q, std::int64_t order, bool done) {
    Set(q, {done ? "DELETE FROM KITCHEN_DUE WHERE KOD_ZAKAZ = :K"
                 : "UPDATE KITCHEN_DUE SET ATTACHMENT_ID = NULL, RUN_ID = NULL WHERE KOD_ZAKAZ = :K"},
        order);
    q.ExecSQL();
    q.Close();
}

std::vector<Owed> All(db::Query& q) {
    q.Close();
    q.SQL = {"SELECT KOD_ZAKAZ, ATTACHMENT_ID, RUN_ID FROM KITCHEN_DUE ORDER BY KOD_ZAKAZ"};
    q.Open();
    std::vector<Owed> out;
    for (q.First(); !q.Eof(); q.Next()) {
        Owed o;
        o.order = q.FieldByName("KOD_ZAKAZ").AsInt64();
        if (!q.FieldByName("ATTACHMENT_ID").IsNull()) o.attachment = q.FieldByName("ATTACHMENT_ID").AsInt64();
        o.run = RunOf(q);
        out.push_back(o);
    }
    q.Close();
    return out;
}

std::vector<std::int64_t> NotBeingSent(db::Query& q, db::Database& database) {
    std::vector<std::int64_t> out;
    for (const Owed& o : All(q))
        if (!o.attachment || !core::run::RunningElsewhere(database, o.run, o.attachment)) out.push_back(o.order);
    return out;
}

}  // namespace core::kitchen_due
