/*
 * Keeps the table KITCHEN_DUE, one row for an order whose dishes the kitchen has yet to get, with
 * the attachment and run of the program sending them. Owe writes the row, Take claims it for a
 * sender, and Settle removes it or frees it for another try. An order whose shift has closed is
 * given up, and its number goes back to the caller. Nothing here commits, so row locks and changes
 * last as the caller's transaction decides.
 */
#include "core/KitchenDue.h"

#include "core/WorkstationRun.h"

namespace core::kitchen_due {
namespace {

// Every statement with the order's key starts here. Assigning the SQL comes before any parameter,
// so PutRun has to follow Set.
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

// A null run reads as 0, the value that also stands for no run in PutRun.
std::int64_t RunOf(db::Query& q) { return q.FieldByName("RUN_ID").IsNull() ? 0 : q.FieldByName("RUN_ID").AsInt64(); }

// The order as the kitchen's rules read it.
struct Order {
    bool found = false;
    std::int64_t number = 0;
    bool shiftOpen = false;   // its own shift, not the one it may be settled in
};

// The left join still finds an order without a shift row; its null status then counts as not open.
// Status 9 is open, 10 is not.
Order Read(db::Query& q, std::int64_t order) {
    Set(q, {"SELECT Z.NUMBER_ZAKAZ, S.STATUS FROM ZAKAZ Z LEFT JOIN SMENA S ON S.KOD = Z.KOD_SMENA WHERE Z.KOD = :K"},
        order);
    q.Open();
    Order o;
    o.found = !q.IsEmpty();
    if (o.found) {
        o.number = q.FieldByName("NUMBER_ZAKAZ").AsInt64();
        o.shiftOpen = !q.FieldByName("STATUS").IsNull() && q.FieldByName("STATUS").AsInteger() < 10;
    }
    q.Close();
    return o;
}

// The order's row locked: whether it is there, and who sends it.
struct Row {
    bool found = false;
    std::optional<std::int64_t> by;
    std::int64_t run = 0;
};

// WITH LOCK holds the row until the transaction ends, so what the caller decides from it stays
// true while it acts. An empty `by` means nobody is sending the order.
Row LockRow(db::Query& q, std::int64_t order) {
    Set(q, {"SELECT ATTACHMENT_ID, RUN_ID FROM KITCHEN_DUE WHERE KOD_ZAKAZ = :K WITH LOCK"}, order);
    q.Open();
    Row r;
    r.found = !q.IsEmpty();
    if (r.found && !q.FieldByName("ATTACHMENT_ID").IsNull()) r.by = q.FieldByName("ATTACHMENT_ID").AsInt64();
    if (r.found) r.run = RunOf(q);
    q.Close();
    return r;
}

void Remove(db::Query& q, std::int64_t order) {
    Set(q, {"DELETE FROM KITCHEN_DUE WHERE KOD_ZAKAZ = :K"}, order);
    q.ExecSQL();
    q.Close();
}

}  // namespace

std::string NotSentText(std::int64_t number) {
    return "Кухня не получила блюда заказа № " + std::to_string(number) +
           ": смена заказа закрыта, программа их на кухню не отправит";
}

void Owe(db::Query& q, std::int64_t order) {
    // A meal paid after its shift has closed (a deferred payment settled on
    // a later day) is long served.
    if (!Read(q, order).shiftOpen) return;
    // The lines are read by the order's key.
    Set(q, {"SELECT FIRST 1 KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :K AND PRINT_SECTION < 1"}, order);
    q.Open();
    const bool unsent = !q.IsEmpty();
    q.Close();
    if (!unsent) return;
    // The row is written as already claimed by this connection, so other programs leave the order
    // alone while this one runs. An order already owed has its row overwritten, not doubled.
    Set(q, {"UPDATE OR INSERT INTO KITCHEN_DUE (KOD_ZAKAZ, ATTACHMENT_ID, RUN_ID, DUE_TIME)",
            "VALUES (:K, CURRENT_CONNECTION, :R, CURRENT_TIMESTAMP) MATCHING (KOD_ZAKAZ)"},
        order);
    PutRun(q);
    q.ExecSQL();
    q.Close();
}

// The lock comes first, so of two programs taking one order the second judges the row as the first
// left it. `closedNumber` is written only with ShiftClosed and may be null.
Claim Take(db::Query& q, db::Database& database, std::int64_t order, std::int64_t* closedNumber) {
    const Row row = LockRow(q, order);
    if (!row.found) return Claim::None;
    // A claim whose program no longer runs does not stop this one: the row is taken over below.
    if (row.by && core::run::RunningElsewhere(database, row.run, row.by)) return Claim::Elsewhere;
    const Order o = Read(q, order);
    if (!o.found) {
        Remove(q, order);
        return Claim::None;
    }
    if (!o.shiftOpen) {
        Remove(q, order);
        if (closedNumber) *closedNumber = o.number;
        return Claim::ShiftClosed;
    }
    Set(q, {"UPDATE KITCHEN_DUE SET ATTACHMENT_ID = CURRENT_CONNECTION, RUN_ID = :R WHERE KOD_ZAKAZ = :K"}, order);
    PutRun(q);
    q.ExecSQL();
    q.Close();
    return Claim::Taken;
}

// Ends what Take or Owe began. A number comes back only when the order is given up unsent, for the
// user to be told; success and a row left for later both return nothing.
std::optional<std::int64_t> Settle(db::Query& q, std::int64_t order, bool done) {
    if (done) {
        Remove(q, order);
        return std::nullopt;
    }
    // The shift may have closed while the tickets were printing.
    if (const Order o = Read(q, order); !o.shiftOpen) {
        Remove(q, order);
        return o.found ? std::optional(o.number) : std::nullopt;
    }
    // Clearing both columns frees the order at once, even while this program goes on running.
    Set(q, {"UPDATE KITCHEN_DUE SET ATTACHMENT_ID = NULL, RUN_ID = NULL WHERE KOD_ZAKAZ = :K"}, order);
    q.ExecSQL();
    q.Close();
    return std::nullopt;
}

// Read without locks, so the list is for showing; a sender still has to go through Take.
std::vector<std::int64_t> WaitingNumbers(db::Query& q, db::Database& database) {
    std::vector<std::int64_t> numbers;
    for (const std::int64_t order : NotBeingSent(q, database))
        if (const Order o = Read(q, order); o.shiftOpen) numbers.push_back(o.number);
    return numbers;
}

// An order that no longer exists also reads as not open: its row is removed, but there is no
// number to report.
std::vector<std::int64_t> SettleClosed(db::Query& q, db::Database& database) {
    std::vector<std::int64_t> numbers;
    // All has read the whole list and closed the query before the loop runs, which lets the loop
    // use the same `q` for its own statements.
    for (const Owed& owed : All(q)) {
        const Order o = Read(q, owed.order);
        if (o.shiftOpen) continue;
        // Behind the row's lock: a sender that took it meanwhile, or
        // settled it, is seen.
        const Row row = LockRow(q, owed.order);
        if (!row.found || (row.by && core::run::RunningElsewhere(database, row.run, row.by))) continue;
        Remove(q, owed.order);
        if (o.found) numbers.push_back(o.number);
    }
    return numbers;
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
