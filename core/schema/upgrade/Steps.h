#pragma once
// The upgrade steps as data: for each step the MY_VERSION row it writes and
// its actions in order. Internal to the upgrade (and its tests).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/schema/upgrade/Upgrade.h"
#include "platform/db/query.h"

namespace core::schema::upgrade::detail {

struct VersionRow {
    int number;
    std::string_view name;
    std::string_view opis;
};

// One running step: the write transaction is active while its actions run.
class StepRun {
public:
    StepRun(const UpgradeContext& ctx, UpgradeHost& host, const VersionRow& row);

    const UpgradeContext& ctx() const { return ctx_; }
    UpgradeHost& host() { return host_; }
    db::Database& database() { return *ctx_.MyDB; }
    db::Transaction& write() { return *ctx_.Writer.TransactionWrite; }

    // One statement in the write transaction. Without withParams its text
    // may hold ":name" that is no parameter (a procedure body); with it, bind
    // the parameters through the returned query before ExecSQL.
    void Exec(std::string_view sql);
    db::Query& Prepare(std::string_view sql, bool withParams = false);
    // A script: statements split on ";", "SET TERM" respected.
    void Script(std::string_view text);
    void InsertVersionRow();
    // Locks the last version row(s) of MY_VERSION in the write transaction;
    // true when the database is still below this step's version.
    bool Claim();
    // A new key from MY_GEN.
    std::int64_t NewKey();
    // Ends the transaction and starts the next one (steps that need a
    // definition committed before they go on).
    void CommitAndContinue();

    // Bytes prepared before the transaction (step 5's workbook).
    std::string workbook;

private:
    const UpgradeContext& ctx_;
    UpgradeHost& host_;
    const VersionRow& row_;
    db::Query query_;
};

using Action = std::function<void(StepRun&)>;

struct Step {
    int number;       // the step runs when the loop reaches this number
    VersionRow row;   // the version it leaves the database at
    std::vector<Action> actions;
    Action prepare;   // before the transaction starts (may be empty)
};

const std::vector<Step>& Steps();
const Step* FindStep(int number);

// The step's work: prepare, start the write transaction, claim the step,
// the actions, commit. Another workstation upgrading the same database at
// the same moment runs the same steps: the claim locks the database's last
// version row, so that one step at a time runs, and finds whether the
// version is still below the step's. False when it is not (the step done
// elsewhere), with nothing written; a claim that lost to the other
// workstation fails with a lock conflict (db::Error::LockConflict), and the
// step may be run again. A failure rolls the transaction back and
// propagates. A step without a version row (number 0) claims nothing.
bool RunStep(const UpgradeContext& ctx, UpgradeHost& host, const Step& step);

}  // namespace core::schema::upgrade::detail
