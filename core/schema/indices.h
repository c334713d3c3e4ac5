#pragma once
// The indices a database really has, as its system tables list them, and
// the explicit plans built from them. An installation's database may lack
// an index of the program's schema, hold it under another name (a key made
// without a name is RDB$PRIMARYn), or have an index of its own over the same
// columns instead (start-up then makes none of ours): so a plan never names
// an index by the schema's name, it asks for the columns.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Database;
class Error;
}  // namespace db

namespace core::schema {

// One index of RDB$INDICES with its RDB$INDEX_SEGMENTS.
struct IndexInfo {
    std::string name, table;
    std::vector<std::string> columns;  // in order; none for an expression index
    bool active = true;
    bool expression = false;  // COMPUTED BY: no columns to match
    bool descending = false;
};

class IndexCatalogue {
public:
    IndexCatalogue() = default;
    explicit IndexCatalogue(std::vector<IndexInfo> indices) : indices_(std::move(indices)) {}
    // Every index of the user tables, read in a read-only transaction of its
    // own that waits for nothing.
    static IndexCatalogue Read(db::Database& database);

    // The active, non-expression index of `table` whose leading columns are
    // `columns`: one of exactly these columns when there is one, else the
    // one with the fewest further columns; by name between equals. With
    // `ascending` a descending index does not count (a walk in order for
    // MIN). Null when the table has none.
    const IndexInfo* Find(std::string_view table, const std::vector<std::string>& columns,
                          bool ascending = false) const;
    const IndexInfo* Named(std::string_view name) const;
    const std::vector<IndexInfo>& All() const { return indices_; }

private:
    std::vector<IndexInfo> indices_;
};

// The catalogue of the attachment `database` has now: read at the first call
// after it was opened or ran a definition (db::Database::MetadataStamp),
// then kept. Safe from several threads.
std::shared_ptr<const IndexCatalogue> Indices(db::Database& database);
// Drops the catalogue kept for `database`'s attachment: the next Indices
// reads it again.
void ForgetIndices(db::Database& database);

// A name as a statement must write it: plain upper-case names as they are,
// a name made in quotes (lower case, spaces) quoted again.
std::string Identifier(const std::string& name);

// How a plan reads one table: by the index whose leading columns are each
// column list ("T INDEX (a, b)"; several lists for conditions joined by OR,
// each list its index), or walking one index in order ("T ORDER a").
struct PlanRead {
    std::string table;
    std::vector<std::vector<std::string>> by;
    bool order = false;

    static PlanRead Index(std::string table, std::vector<std::string> columns) {
        return {std::move(table), {std::move(columns)}, false};
    }
    static PlanRead Order(std::string table, std::vector<std::string> columns) {
        return {std::move(table), {std::move(columns)}, true};
    }
};

// "PLAN (...)" for one table, "PLAN JOIN (...)" for several in the order
// given, with the indices `catalogue` has for them; empty when one of them
// has none, and the statement is then left for the optimizer to plan.
std::string PlanText(const IndexCatalogue& catalogue, const std::vector<PlanRead>& reads);
// The same on the catalogue of `database`'s attachment.
std::string PlanText(db::Database& database, const std::vector<PlanRead>& reads);

// The engine refused a statement for an index its explicit plan names: the
// index is gone or inactive ("there is no index ... for table ..."), or no
// longer one the plan can use ("index ... cannot be used in the specified
// plan"), as after another attachment's index work since the catalogue was
// read.
bool PlanIndexGone(const db::Error& e);

// Runs `run`, whose statements take their plans from the catalogue of
// `database`'s attachment (PlanText). Another attachment may have made an
// index inactive or dropped it meanwhile, and the kept catalogue does not
// know: when `run` fails for that (PlanIndexGone), the catalogue is read
// again and `run` runs once more, with plans made from what the database
// has now (none for a table that has no usable index then). While that
// change is not yet committed the engine refuses the index all the same
// and the catalogue still lists it: failing so again, `run` runs a last
// time with no plans at all (PlanText gives none on this thread then).
// Any other failure, and a third one, goes to the caller. `run` must start
// afresh: what a failed run had gathered is replaced, not added to.
void WithCurrentIndices(db::Database& database, const std::function<void()>& run);

}  // namespace core::schema
