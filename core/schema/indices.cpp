#include "core/schema/indices.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

namespace core::schema {
namespace {

bool leads_with(const std::vector<std::string>& columns, const std::vector<std::string>& lead) {
    return !lead.empty() && columns.size() >= lead.size() && std::equal(lead.begin(), lead.end(), columns.begin());
}

// Firebird's codes (isc_invalid_blr, isc_indexname, isc_index_unused).
constexpr long kInvalidBlr = 335544343;
constexpr long kNoIndex = 335544636;
constexpr long kIndexUnused = 335544642;

// The catalogues of the attachments, by stamp: unique in the process, so a
// closed attachment's entry is never taken for a later one; the few newest
// are kept.
struct Kept {
    std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<const IndexCatalogue>> by_stamp;
    static constexpr std::size_t kCount = 8;
};
Kept& kept() {
    static Kept k;
    return k;
}

// Set while WithCurrentIndices runs its last try: every plan is left out.
thread_local bool planless = false;

}  // namespace

std::string Identifier(const std::string& name) {
    const bool plain = !name.empty() && name[0] >= 'A' && name[0] <= 'Z' &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
                       });
    if (plain) return name;
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

IndexCatalogue IndexCatalogue::Read(db::Database& database) {
    db::Transaction tr(database);
    tr.Params = db::ReadOnlyNoWaitParams();
    tr.StartTransaction();
    db::Query q(database, tr);
    q.SQL = {"SELECT TRIM(I.RDB$INDEX_NAME) AS NAME, TRIM(I.RDB$RELATION_NAME) AS TABLE_NAME,",
             "COALESCE(I.RDB$INDEX_INACTIVE, 0) AS INACTIVE, COALESCE(I.RDB$INDEX_TYPE, 0) AS DESCENDING,",
             "IIF(I.RDB$EXPRESSION_BLR IS NULL, 0, 1) AS EXPRESSION, TRIM(S.RDB$FIELD_NAME) AS COLUMN_NAME",
             "FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME",
             "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0",
             "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"};
    std::vector<IndexInfo> out;
    try {
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const std::string name = q.FieldByName("NAME").AsString();
            if (out.empty() || out.back().name != name) {
                IndexInfo ix;
                ix.name = name;
                ix.table = q.FieldByName("TABLE_NAME").AsString();
                ix.active = q.FieldByName("INACTIVE").AsInteger() == 0;
                ix.descending = q.FieldByName("DESCENDING").AsInteger() == 1;
                ix.expression = q.FieldByName("EXPRESSION").AsInteger() == 1;
                out.push_back(std::move(ix));
            }
            if (!q.FieldByName("COLUMN_NAME").IsNull())
                out.back().columns.push_back(q.FieldByName("COLUMN_NAME").AsString());
        }
        q.Close();
        tr.Commit();
    } catch (...) {
        if (tr.InTransaction()) tr.Rollback();
        throw;
    }
    return IndexCatalogue(std::move(out));
}

const IndexInfo* IndexCatalogue::Find(std::string_view table, const std::vector<std::string>& columns,
                                      bool ascending) const {
    const IndexInfo* best = nullptr;
    for (const IndexInfo& ix : indices_) {
        if (ix.table != table || !ix.active || ix.expression || (ascending && ix.descending)) continue;
        if (!leads_with(ix.columns, columns)) continue;
        // The indices come ordered by name: a later one wins on fewer columns only.
        if (!best || ix.columns.size() < best->columns.size()) best = &ix;
    }
    return best;
}

const IndexInfo* IndexCatalogue::Named(std::string_view name) const {
    for (const IndexInfo& ix : indices_)
        if (ix.name == name) return &ix;
    return nullptr;
}

std::shared_ptr<const IndexCatalogue> Indices(db::Database& database) {
    Kept& k = kept();
    const std::uint64_t stamp = database.MetadataStamp();
    {
        std::lock_guard lock(k.mutex);
        auto it = k.by_stamp.find(stamp);
        if (stamp && it != k.by_stamp.end()) return it->second;
    }
    auto read = std::make_shared<const IndexCatalogue>(IndexCatalogue::Read(database));
    if (!stamp) return read;
    std::lock_guard lock(k.mutex);
    k.by_stamp[stamp] = read;
    while (k.by_stamp.size() > Kept::kCount) k.by_stamp.erase(k.by_stamp.begin());
    return read;
}

void ForgetIndices(db::Database& database) {
    Kept& k = kept();
    const std::uint64_t stamp = database.MetadataStamp();
    std::lock_guard lock(k.mutex);
    k.by_stamp.erase(stamp);
}

std::string PlanText(const IndexCatalogue& catalogue, const std::vector<PlanRead>& reads) {
    std::string items;
    for (const PlanRead& r : reads) {
        std::string names;
        for (const std::vector<std::string>& columns : r.by) {
            const IndexInfo* ix = catalogue.Find(r.table, columns, r.order);
            if (!ix) return {};
            names += (names.empty() ? "" : ", ") + Identifier(ix->name);
        }
        if (names.empty()) return {};
        items += (items.empty() ? "" : ", ") + Identifier(r.table) + (r.order ? " ORDER " : " INDEX (") + names +
                 (r.order ? "" : ")");
    }
    if (items.empty()) return {};
    return reads.size() == 1 ? "PLAN (" + items + ")" : "PLAN JOIN (" + items + ")";
}

std::string PlanText(db::Database& database, const std::vector<PlanRead>& reads) {
    if (planless) return {};
    try {
        return PlanText(*Indices(database), reads);
    } catch (const db::Error&) {
        // Without the catalogue no index is known: no plan.
        return {};
    }
}

bool PlanIndexGone(const db::Error& e) {
    // Measured on Firebird 3: a gone or inactive index is "invalid request
    // BLR" with "there is no index" after it; an index of that name that
    // now lies on other columns, another table or an expression is
    // "cannot be used in the specified plan".
    return (e.HasGDSCode(kInvalidBlr) && e.HasGDSCode(kNoIndex)) || e.HasGDSCode(kIndexUnused);
}

void WithCurrentIndices(db::Database& database, const std::function<void()>& run) {
    try {
        run();
        return;
    } catch (const db::Error& e) {
        if (!PlanIndexGone(e)) throw;
    }
    ForgetIndices(database);
    try {
        run();
        return;
    } catch (const db::Error& e) {
        if (!PlanIndexGone(e)) throw;
    }
    // The catalogue still lists the index: the other attachment's change is
    // not committed yet (an index being built or switched off), and the
    // engine already refuses it. The statements as the optimizer plans
    // them alone, this once.
    struct Planless {
        Planless() { planless = true; }
        ~Planless() { planless = false; }
    } scope;
    run();
}

}  // namespace core::schema
