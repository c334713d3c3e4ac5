#pragma once
// Executable stored procedures: inputs by name, outputs without a fetch.
// Selectable procedures are read through a Query ("SELECT * FROM P(:X)").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace db {

class StoredProc {
public:
    StoredProc();
    StoredProc(Database& db, Transaction& tr);
    ~StoredProc();
    StoredProc(const StoredProc&) = delete;
    StoredProc& operator=(const StoredProc&) = delete;

    void SetDatabase(Database& db);
    void SetTransaction(Transaction& tr);

    // The procedure's name; its parameters are read from the database when
    // first needed. Inputs not set are NULL.
    std::string StoredProcName;

    // Inputs by name; after ExecProc also the outputs.
    Param& ParamByName(std::string_view name);
    // The outputs of the last ExecProc, read as fields (exact NUMERIC).
    Field& FieldByName(std::string_view name);

    // The procedure's input names in their order, read as Prepare reads
    // them (once per attachment within a KeptStatementsScope), for a
    // statement that calls it among others (an EXECUTE BLOCK).
    const std::vector<std::string>& InputNames();

    void Prepare();
    // Runs the procedure in the transaction (started when not active); never
    // commits.
    void ExecProc();

private:
    std::string storedName() const;
    void readParameters(const std::string& name);
    bool knownParameters(const std::string& name);
    void keepParameters(const std::string& name);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
