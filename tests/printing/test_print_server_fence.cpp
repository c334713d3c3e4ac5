// The print server's fence, with the print server a process of the program
// on the Firebird server. A server that could not renew its lease lately
// may count as stopped elsewhere, and a receipt job it took be settled by a
// person there: it takes no job and asks its register for nothing until it
// has renewed it; a job it took before its lease lapsed fails with the fence
// text and its audit line. And a server whose identity another running
// program holds (its disk image cloned with the machine id) takes no job at
// all: the jobs stay queued, it says so once on its screen and in the log,
// and once that program has ended it serves them. The lease is made to lapse
// by the test holding the lock of the server's lease row, so its renewals
// fail while its own connection works on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/RecordWriter.h"
#include "core/WorkstationIdentity.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/text/codepage.h"
#include "printing/PrintServer.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
namespace ps = printing::printserver;
using namespace marktest;

// renew, fresh, fence, receipt (ms): fenced 1 s after the last renewal,
// still running on the server's clock for 20 s.
const char* const kLease = "200,20000,1000,20000";

// What the server says while fenced: its tick's reason, and a receipt job's
// failure.
const std::string kFencedReason =
    "рабочее место 1 с и дольше не может подтвердить серверу базы данных, что оно работает (нет связи с сервером)";
const std::string kFencedJob = "Не выполнена печать чека заказа № 1: Чек не пробит: " + kFencedReason +
                               ". Проверьте сеть и сервер и повторите закрытие, когда связь вернётся.";

// The lock of a lease's row, held by a transaction of the test's own: the
// run's renewals fail (they wait for no lock) until it is released.
class HeldLease {
public:
    HeldLease(test::TempDatabase& db, const std::string& run) : database_(db.attach()) {
        t_ = std::make_unique<db::Transaction>(*database_);
        t_->Params = {"write", "read_committed", "rec_version", "wait"};
        t_->StartTransaction();
        db::Query q(*database_, *t_);
        q.SQL = {"UPDATE WORKSTATION_RUNS SET RENEWED = RENEWED WHERE RUN_ID = " + run};
        q.ExecSQL();
        rows_ = q.RowsAffected();
    }
    ~HeldLease() { Release(); }
    int rows() const { return rows_; }
    void Release() {
        if (t_ && t_->InTransaction()) t_->Commit();
    }

private:
    std::unique_ptr<db::Database> database_;
    std::unique_ptr<db::Transaction> t_;
    int rows_ = 0;
};

int JournalLines(const std::string& home) {
    std::ifstream in(home + "journal.txt");
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
}

int Count(test::TempDatabase& db, const std::string& table, const std::string& where = "1 = 1") {
    return std::stoi(db.rows("SELECT COUNT(*) FROM " + table + " WHERE " + where).at(0).at(0));
}

// The server's audit lines, in order.
std::vector<std::string> ServerLog(test::TempDatabase& db) {
    std::vector<std::string> v;
    for (const auto& r : db.rows("SELECT TEXT FROM MY_LOG WHERE ARM = '" + std::string(ps::kServerArea) + "' ORDER BY KOD"))
        v.push_back(r.at(0));
    return v;
}

// The order closed by a client in client print mode, its receipt job queued.
void QueueReceipt(World& w) {
    w.db.exec("UPDATE ZAKAZ SET STATUS = 3 WHERE KOD = " + w.order);
    w.db.exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " + w.order + ", " +
              std::to_string(w.cashier) + ")");
}

// AfterTheTake: its renewals fail after it took the job. ANewRunAfterTheTake:
// its run's row goes after it took the job (as when others counted it
// stopped), and its next renewal begins a new run before the job goes on.
enum class Lapse { BeforeTheTake, AfterTheTake, ANewRunAfterTheTake };
struct Case {
    const char* name;
    Lapse lapse;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class APrintServerWhoseLeaseLapsed : public ::testing::TestWithParam<Case> {};

TEST_P(APrintServerWhoseLeaseLapsed, AsksItsRegisterForNothingUntilItHasRenewedIt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Case& c = GetParam();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string hold = w.root + "/taken";
    load::SetLease(w.db, kLease);
    load::StartOptions o{{}, Machine(w.root, "ps01", "server")};
    if (c.lapse != Lapse::BeforeTheTake) o.env.emplace_back("VORLANTO_PRINTSERVER_HOLD", "taken:" + hold);
    load::Process server = w.Task("serve", 0, w.waiter, 2, o);
    const Reaped reaped{server};
    ASSERT_TRUE(Eventually([&] { return Saw(server, "serving"); })) << server.out;
    const test::Rows runs = w.db.rows("SELECT RUN_ID FROM WORKSTATION_RUNS");
    ASSERT_EQ(runs.size(), 1u);
    const std::string said = ps::TickFailedText(kFencedReason);

    std::unique_ptr<HeldLease> lease;
    auto lapse = [&] {
        lease = std::make_unique<HeldLease>(w.db, runs[0][0]);
        ASSERT_EQ(lease->rows(), 1);
        // No renewal goes through from now on: past the fence by its clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    };
    if (c.lapse == Lapse::BeforeTheTake) {
        lapse();
        ASSERT_TRUE(Eventually([&] { return Count(w.db, "MY_LOG", "TEXT = '" + said + "'") > 0; })) << server.out;
        QueueReceipt(w);
        // Tick after tick meanwhile: the job stays queued, said once.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        EXPECT_EQ(Count(w.db, "ACTIONS_TURN"), 1);
        EXPECT_EQ(Count(w.db, "ACTIONS_TAKEN"), 0);
        EXPECT_EQ(ServerLog(w.db), (std::vector<std::string>{said}));
        EXPECT_EQ(load::Read(server.out).messages, (std::vector<std::string>{said}));
    } else {
        QueueReceipt(w);
        ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << server.out;
        EXPECT_EQ(Count(w.db, "ACTIONS_TAKEN"), 1);
        if (c.lapse == Lapse::AfterTheTake) {
            lapse();
        } else {
            w.db.exec("DELETE FROM WORKSTATION_RUNS WHERE RUN_ID = " + runs[0][0]);
            ASSERT_TRUE(Eventually([&] { return Count(w.db, "WORKSTATION_RUNS") == 1; })) << server.out;
        }
        Touch(hold);
        // The worker fails the job before its register is asked (the next
        // ticks, fenced too, may say so before or after its line).
        ASSERT_TRUE(Eventually([&] { return Count(w.db, "ACTIONS_TAKEN") == 0; })) << server.out;
        const std::vector<std::string> log = ServerLog(w.db);
        EXPECT_EQ(std::count(log.begin(), log.end(), kFencedJob), 1) << Join(log);
        EXPECT_EQ(Count(w.db, "ACTIONS_TURN"), 0);
    }
    EXPECT_EQ(JournalLines(server.home), 0) << "the register was asked";

    // Renewed again (its lease still fresh on the server's clock).
    if (lease) lease->Release();
    fs::path pause = w.root + "/pause";
    WriteFile(pause, "stop");
    ASSERT_EQ(load::Wait(server), 0) << server.out;
    fs::remove(pause);
    EXPECT_EQ(Count(w.db, "ACTIONS_TURN"), 0);
    EXPECT_EQ(Count(w.db, "ACTIONS_TAKEN"), 0);
    const std::vector<std::string> log = ServerLog(w.db);
    if (c.lapse == Lapse::BeforeTheTake) {
        // It serves the job then, once, and says it works again.
        EXPECT_EQ(load::ClosedReceipts(server.home), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), said), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(ps::kTickWorksAgainText)), 1);
        EXPECT_EQ(load::Read(server.out).messages, (std::vector<std::string>{said, ps::kTickWorksAgainText}));
    } else {
        // The failed job is not carried out later: a person makes it up.
        EXPECT_EQ(JournalLines(server.home), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), kFencedJob), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, APrintServerWhoseLeaseLapsed,
                         ::testing::Values(Case{"BeforeTheTake", Lapse::BeforeTheTake},
                                           Case{"AfterTheTake", Lapse::AfterTheTake},
                                           Case{"ANewRunAfterTheTake", Lapse::ANewRunAfterTheTake}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Another program with this identity runs (a terminal cloned from the
// server's disk image, the same machine id, computer name and folder; a
// register of its own).
TEST(APrintServerWhoseIdentityARunningProgramHolds, TakesNoJobAndSaysSoOnceUntilThatProgramHasEnded) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string home = w.root + "/image/vorlanto/";
    auto on = [&](const std::string& journal, std::vector<std::pair<std::string, std::string>> more) {
        load::StartOptions o{home, Machine(w.root, "aaaa", "kassa")};
        o.env.emplace_back("VORLANTO_FISCAL_JOURNAL", journal);
        o.env.insert(o.env.end(), more.begin(), more.end());
        return o;
    };
    const std::string journal1 = w.root + "/journal-1.txt", journal2 = w.root + "/journal-2.txt";
    load::Process first = w.Task("hold", 0, w.waiter, 0, on(journal1, {{"VORLANTO_WS_GO", w.root + "/end-first"}}));
    const Reaped reapedFirst{first};
    ASSERT_TRUE(Eventually([&] { return Saw(first, "running"); })) << first.out;
    QueueReceipt(w);
    load::Process server = w.Task("serve", 1, w.waiter, 2, on(journal2, {}));
    const Reaped reapedServer{server};
    ASSERT_TRUE(Eventually([&] { return Saw(server, "serving"); })) << server.out;

    // Told at its start, as every program of a held identity is; then its
    // tick says why it takes no job.
    // (The audit line holds as much of it as its column takes.)
    const std::string holder = "kassa " + home, start = core::fiscal::IdentityStartText(holder),
                      said = ps::TickFailedText(core::fiscal::IdentityTakenText(holder)),
                      logged = text::utf8_prefix(said, kLogTextWidth);
    ASSERT_TRUE(Eventually([&] { return Count(w.db, "MY_LOG", "TEXT = '" + logged + "'") > 0; })) << server.out;
    // Tick after tick meanwhile: the job stays queued, nothing dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(Count(w.db, "ACTIONS_TURN"), 1);
    EXPECT_EQ(Count(w.db, "ACTIONS_TAKEN"), 0);
    EXPECT_EQ(ServerLog(w.db), (std::vector<std::string>{logged}));
    EXPECT_EQ(load::Read(server.out).messages, (std::vector<std::string>{start, said}));
    EXPECT_EQ(test::ClosedReceipts(journal2), 0);

    // The other program ends: the server takes the identity over and the job.
    Touch(w.root + "/end-first");
    ASSERT_EQ(load::Wait(first), 0) << first.out;
    const fs::path pause = w.root + "/pause";
    WriteFile(pause, "stop");
    ASSERT_EQ(load::Wait(server), 0) << server.out;
    fs::remove(pause);
    EXPECT_EQ(Count(w.db, "ACTIONS_TURN"), 0);
    EXPECT_EQ(test::ClosedReceipts(journal1), 0);
    EXPECT_EQ(test::ClosedReceipts(journal2), 1);
    const std::vector<std::string> log = ServerLog(w.db);
    EXPECT_EQ(std::count(log.begin(), log.end(), logged), 1);
    EXPECT_EQ(load::Read(server.out).messages, (std::vector<std::string>{start, said, ps::kTickWorksAgainText}));
    EXPECT_EQ(Join(load::Read(first.out).messages), "");
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
