// What an administrator does to the database while workstations run on it:
// the server's online validation, and an index made on a table they use.
// Four workstations run (two idle in their order windows, two closing
// orders): the validation finds nothing wrong and waits for none of them,
// and CREATE INDEX returns at once, since none of them keeps a transaction
// open between its statements (the lease's renewals included); the
// database's oldest active and oldest snapshot move on while they run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/command.h"
#include "tests/support/firebird_env.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using marktest::Eventually;
using marktest::Saw;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The server's online validation of the database through its service
// manager, as SYSDBA (the password in the tool's environment): what it said.
test::CommandRun Validate(const std::string& path) {
    const test::ScopedEnv user("ISC_USER", "SYSDBA"), password("ISC_PASSWORD", Env("VORLANTO_TEST_SERVER_PASSWORD"));
    return test::RunCommand("fbsvcmgr " + test::Quoted(Env("VORLANTO_TEST_SERVER") + ":service_mgr") +
                            " action_validate dbname " + test::Quoted(path) + " 2>&1");
}

std::string Lines(const test::Rows& rows) {
    std::string s;
    for (const auto& r : rows) s += "\n" + r.at(0);
    return s;
}

// `sql` run and committed on an attachment of its own, as an administrator's
// isql does (a transaction that waits): "" when it went through within
// `bound`, else why not (an attachment still waiting then is broken off).
std::string WithinBound(test::TempDatabase& db, const std::string& sql, std::chrono::milliseconds bound) {
    auto admin = db.attach();
    std::promise<std::string> done;
    std::future<std::string> result = done.get_future();
    std::thread run([&] {
        try {
            db::Transaction t(*admin);
            t.Params = {"write", "concurrency", "wait"};
            t.StartTransaction();
            db::Query q(*admin, t);
            q.SQL.SetText(sql);
            q.ExecSQL();
            t.Commit();
            done.set_value("");
        } catch (const db::Error& e) {
            done.set_value(e.what());
        }
    });
    std::string why = "not returned within " + std::to_string(bound.count()) + " ms";
    if (result.wait_for(bound) == std::future_status::ready) {
        why = result.get();
    } else {
        admin->AbortConnection();
    }
    run.join();
    return why;
}

TEST(AnAdministrator, ValidatesAndMakesIndicesWhileFourWorkstationsRun) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db(test::TempDatabaseOptions::Server());
    const load::Setup setup = load::Prepare(db, 4);
    const std::string root = marktest::TempRoot();
    ASSERT_FALSE(root.empty());
    // An open order for each workstation that idles in its window.
    db.exec("UPDATE SMENA SET NUMBER_ZAKAZ = 2");
    std::vector<std::string> orders;
    for (int i = 2; i < 4; ++i) {
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
                "TIME_OPEN, SUMMA, NEW_SUMMA) SELECT GEN_ID(MY_GEN, 1), KOD, KOD_MENU, " +
                std::to_string(setup.waiters[i]) + ", 1, " + std::to_string(i - 1) +
                ", 'Стол', CURRENT_DATE, CURRENT_TIME, 60, 60 FROM SMENA");
        orders.push_back(db.rows("SELECT MAX(KOD) FROM ZAKAZ").at(0).at(0));
        db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT, "
                "STATUS) VALUES (GEN_ID(MY_GEN, 1), " + orders.back() + ", " +
                std::to_string(setup.dishes[load::kLimitedDishes]) + ", 'Чай', 60, 1, 0, 0, 1)");
    }
    const std::string go = root + "/go";
    std::vector<load::Process> procs;
    for (int i = 0; i < 2; ++i)
        procs.push_back(load::Start(marktest::Self(), marktest::kChild, root, "waiter", i, setup.waiters[i],
                                    db.connectionString(), 40));
    for (int i = 2; i < 4; ++i)
        procs.push_back(load::Start(marktest::Self(), marktest::kChild, root, "task", i, setup.waiters[i],
                                    db.connectionString(), 0,
                                    {{},
                                     {{"VORLANTO_WS_TASK", "idle"},
                                      {"VORLANTO_WS_ORDER", orders[static_cast<std::size_t>(i - 2)]},
                                      {"VORLANTO_WS_PRINT_MODE", "0"},
                                      {"VORLANTO_WS_GO", go}}}));
    for (auto& p : procs) ASSERT_NE(p.pid, 0);
    std::list<marktest::Reaped> reaped;
    for (auto& p : procs) reaped.emplace_back(p);
    // Every one of them at work: the idle ones in their windows, the others
    // past their first close.
    ASSERT_TRUE(Eventually([&] { return Saw(procs[2], "idle") && Saw(procs[3], "idle"); }));
    ASSERT_TRUE(Eventually([&] { return !load::Read(procs[0].out).closes.empty(); })) << procs[0].out;
    ASSERT_TRUE(Eventually([&] { return !load::Read(procs[1].out).closes.empty(); })) << procs[1].out;

    const test::CommandRun v = Validate(db.path());
    EXPECT_EQ(v.status, 0) << v.output;
    EXPECT_EQ(v.output.find("ERROR"), std::string::npos) << v.output;
    EXPECT_EQ(v.output.find("failed"), std::string::npos) << v.output;
    EXPECT_NE(v.output.find("(WORKSTATION_RUNS) is ok"), std::string::npos) << v.output;
    EXPECT_NE(v.output.find("(ZAKAZ) is ok"), std::string::npos) << v.output;

    for (const char* made : {"WORKSTATION_RUNS (RENEWED)", "ZAKAZ (INFO_ZAKAZ)"}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(WithinBound(db, std::string("CREATE INDEX ADMIN_MADE ON ") + made, std::chrono::seconds(2)), "");
        EXPECT_EQ(db.rows("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'ADMIN_MADE'"), (test::Rows{{"1"}}));
        EXPECT_EQ(WithinBound(db, "DROP INDEX ADMIN_MADE", std::chrono::minutes(2)), "");
    }

    // The database's oldest active and oldest snapshot move past every
    // transaction begun before now: none of the programs holds one open for
    // its life (the garbage of every later update would stay).
    const std::string next = db.rows("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE").at(0).at(0);
    test::Rows oldest;
    EXPECT_TRUE(Eventually([&] {
        oldest = db.rows("SELECT IIF(MON$OLDEST_ACTIVE > " + next + ", 'past', MON$OLDEST_ACTIVE), IIF("
                         "MON$OLDEST_SNAPSHOT > " + next + ", 'past', MON$OLDEST_SNAPSHOT) FROM MON$DATABASE");
        return oldest == test::Rows{{"past", "past"}};
    })) << "the oldest active and snapshot of the database stay at " << oldest.at(0).at(0) << ", "
        << oldest.at(0).at(1) << ", below " << next << ": "
        << Lines(db.rows("SELECT T.MON$TRANSACTION_ID || ' ' || COALESCE(A.MON$REMOTE_PROCESS, '') || ' "
                              "isolation ' || T.MON$ISOLATION_MODE || ' read-only ' || T.MON$READ_ONLY FROM "
                              "MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                              "WHERE T.MON$TRANSACTION_ID <= " + next + " ORDER BY 1"));

    marktest::Touch(go);
    for (auto& p : procs) EXPECT_EQ(load::Wait(p), 0) << p.out;
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
