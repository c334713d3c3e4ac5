/*
 * Takes a database from its stored version up to kCurrentVersion by running numbered steps in
 * rising order, each looked up with FindStep and carried out by RunStep. Upgrade guards the way in
 * with a version check and the user's consent, and adds indices and server tables after the last
 * step; RunSteps does the stepping and the waiting on locks. The version in Result moves up step
 * by step, so a failure still reports how far the database got.
 */
#include "core/schema/upgrade/Upgrade.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "core/schema/schema.h"
#include "core/schema/upgrade/Steps.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

namespace core::schema::upgrade {

const char* const kConfirmCaption = "Обновление версии";
const char* const kConfirmText =
    "Вы запустили новую версию программы. Программа собирается обновить Вашу базу данных до уровня новой версии. "
    "Перед этой операцией желательно сделать резервную копию Вашей базы (файл morvada.fdb). Если Вы этого не "
    "сделали, то можете сейчас отказаться от обновления, после этого сделать резервную копию и запустить программу "
    "вновь. Для отказа от обновлений нажмите кнопку \"Отмена\"";

std::optional<int> ReadSchemaVersion(db::Database& database, db::Transaction& read) {
    db::Query q(database, read);
    q.SQL.Add("Select * FROM MY_VERSION ORDER BY NUMBER_VER");
    q.Open();
    std::optional<int> version;
    if (!q.IsEmpty()) {
        // Ascending order puts the highest number last, so the order in which rows were written
        // does not matter: 57, 59, 58 reads as 59.
        q.Last();
        if (!q.FieldByName("NUMBER_VER").IsNull()) version = q.FieldByName("NUMBER_VER").AsInteger();
    }
    q.Close();
    return version;
}

bool BelowCurrentVersion(db::Database& database, db::Transaction& read) {
    const std::optional<int> v = ReadSchemaVersion(database, read);
    return !v || BelowCurrentVersion(*v);
}

Session::Session(db::Database& database)
    : MyDB(database), TransactionRead(database), TransactionWrite(database), QWrite1(database, TransactionWrite) {
    // With read_committed this long-lived transaction sees rows that steps commit after it
    // started; a snapshot would go on showing the old version.
    TransactionRead.Params = {"read_committed", "rec_version", "nowait"};
    TransactionWrite.Params = {"write", "consistency"};
    TransactionRead.StartTransaction();
}

// The context points into this Session, which must outlive it. DesignTexts stays empty.
UpgradeContext Session::Context(const std::filesystem::path& programFolder) {
    UpgradeContext ctx;
    ctx.MyDB = &MyDB;
    ctx.Writer.TransactionRead = &TransactionRead;
    ctx.Writer.TransactionWrite = &TransactionWrite;
    ctx.Writer.QWrite1 = &QWrite1;
    ctx.ProgramFolder = programFolder;
    return ctx;
}

namespace {

Result failed(Result r, UpgradeHost& host, int step, std::string error) {
    r.outcome = Outcome::Failed;
    r.failedStep = step;
    r.error = std::move(error);
    host.ShowError(r.error);
    return r;
}

std::string StepFailure(int step, int version, const std::exception& e) {
    return "Обновление базы данных прервано на шаге " + std::to_string(step) + ", база данных осталась версии " +
           std::to_string(version) + ":\n" + e.what();
}

}  // namespace

Result RunSteps(const UpgradeContext& ctx, UpgradeHost& host, int from, int to) {
    Result r;
    r.version = from;
    for (int n = from + 1; n <= to; ++n) {
        const detail::Step* step = detail::FindStep(n);
        if (!step) continue;
        host.StepStarting(n);
        bool ran = false;
        // A step that lost a lock (to another workstation upgrading at the
        // same moment, whose step it waits for) is run again, for as long as
        // another workstation's step may take.
        for (const auto until = std::chrono::steady_clock::now() + kContendedStepWait;;) {
            try {
                ran = detail::RunStep(ctx, host, *step);
                break;
            } catch (const db::Error& e) {
                // The clock is read only after a conflict, so a step gets at least one try; other
                // database errors end the run at once.
                if (e.LockConflict() && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                return failed(r, host, n, StepFailure(n, r.version, e));
            } catch (const std::exception& e) {
                return failed(r, host, n, StepFailure(n, r.version, e));
            }
        }
        // The version moves up even when ran is false, as the row then already stands in the
        // database; StepDone is kept for steps committed here.
        r.version = step->row.number;
        if (ran) host.StepDone(n, r.version);
    }
    return r;
}

Result Upgrade(const UpgradeContext& ctx, UpgradeHost& host, int version) {
    Result r;
    r.version = version;
    // A database at 59 or above returns Done here, without a question and without a write.
    if (!BelowCurrentVersion(version)) return r;
    // A database of this program starts at version 1: anything lower is a
    // damaged version table, and no step may guess what that database holds.
    if (version < 1)
        return failed(r, host, 0,
                      "В базе данных записана неизвестная версия " + std::to_string(version) +
                          ". Обновление базы данных невозможно.");
    if (!host.Confirm(kConfirmCaption, kConfirmText)) {
        r.outcome = Outcome::Cancelled;
        return r;
    }
    r = RunSteps(ctx, host, version, kCurrentVersion);
    // Failures are left for the next start: the indices only speed lookups.
    if (r.outcome == Outcome::Done) {
        core::schema::EnsureLookupIndices(*ctx.MyDB);
        core::schema::EnsureServerTables(*ctx.MyDB);
    }
    return r;
}

bool UpgradeDatabase(const UpgradeContext& ctx, UpgradeHost& host, int version) {
    return Upgrade(ctx, host, version).outcome == Outcome::Done;
}

}  // namespace core::schema::upgrade
