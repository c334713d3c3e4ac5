/*
 * Asks the database for single numbers about its attachments, each through one helper that opens,
 * reads and commits before it returns.
 */
#include "core/Attachments.h"

#include "platform/db/query.h"

namespace core::attachment {
namespace {

// A null `id` suits SQL without parameters; otherwise the SQL must name the parameter A. It must
// also yield a row, since the first field is read without a test: RDB$DATABASE and COUNT(*) both
// give exactly one.
std::int64_t One(db::Database& database, const db::StringList& sql, const std::int64_t* id) {
    db::Transaction t(database);
    t.Params = db::ReadOnlyNoWaitParams();
    t.StartTransaction();
    db::Query q(database, t);
    q.SQL = sql;
    if (id) q.ParamByName("A").AsInt64(*id);
    q.Open();
    const std::int64_t v = q.Fields(0).AsInt64();
    q.Close();
    t.Commit();
    return v;
}

}  // namespace

std::int64_t Current(db::Database& database) {
    return One(database, {"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"}, nullptr);
}

bool AliveElsewhere(db::Database& database, std::int64_t id) {
    return One(database,
               {"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :A AND MON$ATTACHMENT_ID <> "
                "CURRENT_CONNECTION"},
               &id) > 0;
}

}  // namespace core::attachment
