#pragma once
// Scripts: statements split on the terminator, "SET TERM" changing it,
// comments and quoted text respected; COMMIT and ROLLBACK end the script's
// transaction (the next statement starts it again).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/string_list.h"

namespace db {

class Script {
public:
    Script();
    Script(Database& db, Transaction& tr);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void SetDatabase(Database& db);
    void SetTransaction(Transaction& tr);

    StringList SQL;
    std::string Terminator = ";";

    // Runs every statement in order; the first failure stops the script
    // with its error, the statements before it stay in the transaction.
    void ExecuteScript();

    // The statements of text, without their terminators; "SET TERM" lines
    // are applied, not returned.
    static std::vector<std::string> Split(std::string_view text, std::string terminator = ";");

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
