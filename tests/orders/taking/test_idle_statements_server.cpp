// An idle workstation on the Firebird server holds up no administrator's
// DROP INDEX beyond the life of its kept statements
// (tests/orders/taking/idle_statements.h): the administrator is a process of
// its own (isql), as at a restaurant, and the workstation's frees must reach
// the server while it sends nothing else.

#include <cstdlib>

#include "tests/support/command.h"

#include "tests/orders/taking/idle_statements.h"

namespace {

class IdleServerWorkstation : public idle::IdleWorkstation {
public:
    IdleServerWorkstation() : IdleWorkstation(test::TempDatabaseOptions::Server()) {}

    // isql, its transaction waiting for locks at most the timeout; what it
    // said when it failed.
    std::string DropInIsql() {
        std::string user = "SYSDBA";
        for (const std::string& p : t.params().Lines())
            if (p.rfind("user_name=", 0) == 0) user = p.substr(10);
        const std::string command = "printf 'SET AUTODDL OFF;\\nSET TRANSACTION WAIT LOCK TIMEOUT " +
                                    std::to_string(idle::kLockTimeoutSeconds) +
                                    ";\\nDROP INDEX SMENA_STATUS;\\nCOMMIT;\\n' | ISC_USER='" + user +
                                    "' isql-fb -q -b '" + t.connectionString() + "' 2>&1";
        const test::CommandRun r = test::RunCommand(command);
        return r.status == 0 ? std::string() : "isql " + std::to_string(r.status) + ": " + r.output;
    }
};

TEST_F(IdleServerWorkstation, HoldsUpADropIndexInAnotherProcessNoLongerThanItsStatementsLive) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const char* password = std::getenv("VORLANTO_TEST_SERVER_PASSWORD");
    ASSERT_NE(password, nullptr);
    ::setenv("ISC_PASSWORD", password, 1);
    ExpectDropDoneWithinTheLife([this] { return DropInIsql(); });
}

}  // namespace
