#pragma once
// An order whose receipt a workstation begins and does not finish, for the
// tests of the receipt mark: one open shift on the Firebird server with a
// cashier, a shift chief, an account and one order of two lines (Чай 2 × 60,
// Хлеб 1 × 70), open or deferred to the account; the workstations are
// processes of the test's own binary (load::RunWorkstationProcess), each
// with a machine id and a computer name of its own.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/fiscal_journal.h"
#include "tests/support/scoped_env.h"

namespace marktest {

namespace fs = std::filesystem;

inline const char* const kChild = "--receipt-mark-workstation";

inline std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

inline std::string TempRoot() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/receipt-marks-XXXXXX";
    fs::create_directories(fs::path(templ).parent_path());
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

inline std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct World {
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    load::Setup setup = load::Prepare(db, 1);
    std::string root = TempRoot();
    std::int64_t waiter = setup.waiters[0];
    std::int64_t cashier = 0, chief = 0;
    std::string order;

    explicit World(bool deferred, test::TempDatabaseOptions where = test::TempDatabaseOptions::Server()) : db(where) {
        // Every workstation's lease, unless a test sets its own (load::SetLease).
        load::SetLease(db, load::kQuickLease);
        db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Кассир', 'cashier', 2)");
        cashier = std::stoll(db.rows("SELECT MAX(KOD) FROM PERSON").at(0).at(0));
        db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Старший', 'chief1', 1)");
        chief = std::stoll(db.rows("SELECT MAX(KOD) FROM PERSON").at(0).at(0));
        db.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('nacenka', 'Банкет', 10)");
        db.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('TableSkidkaSumma', 'Скидка', 20)");
        db.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP) VALUES (GEN_ID(MY_GEN, 1), 'Иванов', 0, '1', "
                "0, 1)");
        const std::string ls = db.rows("SELECT MAX(KOD) FROM LS").at(0).at(0);
        db.exec("UPDATE SMENA SET NUMBER_ZAKAZ = 1");
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
                "TIME_OPEN, SUMMA, NEW_SUMMA, KOD_LS, TIP_LS, PERCENT) SELECT GEN_ID(MY_GEN, 1), KOD, KOD_MENU, " +
                std::to_string(waiter) + ", " + (deferred ? "2" : "1") +
                ", 1, 'Стол 2', CURRENT_DATE, CURRENT_TIME, 190, 190, " + ls + ", 1, 0 FROM SMENA");
        order = db.rows("SELECT KOD FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1").at(0).at(0);
        const struct {
            std::size_t dish;
            const char* name;
            int price, kolvo;
        } lines[] = {{3, "Чай", 60, 2}, {4, "Хлеб", 70, 1}};
        for (const auto& l : lines)
            db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT, "
                    "STATUS) VALUES (GEN_ID(MY_GEN, 1), " + order + ", " + std::to_string(setup.dishes[l.dish]) +
                    ", '" + l.name + "', " + std::to_string(l.price) + ", " + std::to_string(l.kolvo) + ", 0, 0, 1)");
    }
    ~World() {
        if (!::testing::Test::HasFailure() && !root.empty()) fs::remove_all(root);
    }

    // A task of load::RunWorkstationProcess on the order, with more of its environment.
    load::Process Task(const std::string& task, int index, std::int64_t person, int printMode,
                       load::StartOptions more = {}) {
        return TaskOn(db.connectionString(), task, index, person, printMode, std::move(more));
    }
    // The same on another database that holds the order (a copy of this one).
    load::Process TaskOn(const std::string& database, const std::string& task, int index, std::int64_t person,
                         int printMode, load::StartOptions more = {}) {
        more.env.insert(more.env.end(), {{"VORLANTO_WS_TASK", task},
                                         {"VORLANTO_WS_ORDER", order},
                                         {"VORLANTO_WS_PRINT_MODE", std::to_string(printMode)}});
        return load::Start(Self(), kChild, root, "task", index, person, database, 0, more);
    }

    // What a path may change of the order.
    test::Rows State() {
        return db.rows("SELECT Z.STATUS, Z.SUMMA, Z.KASSA, Z.PERCENT_NACENKA, Z.KOD_LS, S.NAME_BLUDO, S.KOLVO FROM "
                       "ZAKAZ Z LEFT OUTER JOIN ZAKAZ_STR S ON S.KOD_ZAKAZ = Z.KOD WHERE Z.KOD = " + order +
                       " ORDER BY S.KOD");
    }
    int Marks() { return std::stoi(db.rows("SELECT COUNT(*) FROM RECEIPT_MARK").at(0).at(0)); }
    // Waits until every workstation with a mark counts as stopped for longer
    // than a receipt takes (load::RunsStopped).
    bool MarkersStopped() { return load::RunsStopped(db, "SELECT RUN_ID FROM RECEIPT_MARK"); }

    // The order's lines and the amount to pay, as a receipt lists them.
    test::KeptReceipt AsReceipt() {
        test::KeptReceipt r;
        for (const auto& row : db.rows("SELECT NAME_BLUDO, CENA * KOLVO FROM ZAKAZ_STR WHERE KOLVO > 0 AND KOD_ZAKAZ = " +
                                       order + " ORDER BY KOD")) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%.2f", std::stod(row[1]));
            r.items.emplace_back(row[0], amount);
        }
        char total[32];
        std::snprintf(total, sizeof total, "%.2f", std::stod(db.rows("SELECT KASSA FROM ZAKAZ WHERE KOD = " + order).at(0).at(0)));
        r.total = total;
        return r;
    }
};

// Every receipt kept in the journals of these program folders.
inline std::vector<test::KeptReceipt> Receipts(const std::vector<std::string>& homes) {
    std::vector<test::KeptReceipt> all;
    for (const std::string& h : homes)
        for (const test::KeptReceipt& r : test::KeptReceipts(h + "journal.txt")) all.push_back(r);
    return all;
}

// The refusal every path gives while A's receipt is unfinished, naming A
// as people know it.
inline std::string Refusal(const std::string& workstation) {
    return "Чек заказа № 1 начат на рабочем месте «" + workstation +
           "» и не завершён. Закройте заказ на том рабочем месте: только там известно, пробит ли чек. Если то рабочее "
           "место не вернётся, чек по журналу его кассы разберёт начальник смены или администратор.";
}

// What every path is told while A runs, or may still be in its receipt.
inline std::string InProgress(const std::string& workstation) {
    return "Чек заказа № 1 сейчас пробивается на рабочем месте «" + workstation +
           "»: дождитесь, пока его закончат, или закройте заказ на том рабочем месте.";
}

// The same to a shift chief or an administrator, who is offered the way out
// there and then (the workstation processes answer no).
inline std::string RefusalWithOffer(const std::string& workstation) {
    return Refusal(workstation) + "\n\nРазобрать этот чек сейчас?";
}
inline bool Eventually(const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1); !done();
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (std::chrono::steady_clock::now() >= until) return false;
    return true;
}

// The file a workstation process waits for (load::StartOptions' hooks).
inline void Touch(const std::string& path) { WriteFile(path, "go\n"); }

// The process wrote this line to its output.
inline bool Saw(const load::Process& p, const std::string& line) {
    std::ifstream in(p.out);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

// A process still running when its test ends (an assertion failed) is
// killed then, so that it holds nothing of the test's (its output, its
// server) for the minutes its waits are bounded to.
struct Reaped {
    explicit Reaped(load::Process& process) : p(process) {}
    Reaped(const Reaped&) = delete;
    Reaped& operator=(const Reaped&) = delete;
    load::Process& p;
    ~Reaped() {
        if (p.pid == 0) return;
        ::kill(p.pid, SIGKILL);
        load::Wait(p);
    }
};

// While it lives, every lease's RENEWED is kept `ms` off the server's clock
// (negative: behind), rewritten every 20 ms on an attachment of its own: every
// renewal then lands as a server clock stepped the other way shows it.
class ServerClockStep {
public:
    ServerClockStep(World& w, long long ms)
        : thread_([this, conn = w.db.attach(), ms] {
              const std::string sql = "UPDATE WORKSTATION_RUNS SET RENEWED = DATEADD(" + std::to_string(ms) +
                                      " MILLISECOND TO CURRENT_TIMESTAMP)";
              while (on_) {
                  try {
                      db::Transaction t(*conn);
                      t.Params = {"write", "read_committed", "rec_version", "nowait"};
                      t.StartTransaction();
                      db::Query q(*conn, t);
                      q.SQL.SetText(sql);
                      q.ExecSQL();
                      t.Commit();
                  } catch (const db::Error&) {
                      // A renewal held the row: again.
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~ServerClockStep() { Stop(); }
    ServerClockStep(const ServerClockStep&) = delete;
    ServerClockStep& operator=(const ServerClockStep&) = delete;
    void Stop() {
        on_ = false;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> on_{true};
    std::thread thread_;
};

// What the insert of a run's row needs (a row its trigger updates), held
// by an attachment of the test's own until Open(): no run can be made.
struct RunGate {
    explicit RunGate(test::TempDatabase& db) {
        db.exec("CREATE TABLE GATE (N INTEGER)");
        db.exec("INSERT INTO GATE VALUES (0)");
        db.exec("CREATE TRIGGER RUNS_THROUGH_GATE FOR WORKSTATION_RUNS BEFORE INSERT AS BEGIN UPDATE GATE SET N = N + 1; "
                "END");
        holder = db.attach();
        held = std::make_unique<db::Transaction>(*holder);
        held->Params = {"write", "read_committed", "rec_version", "nowait"};
        held->StartTransaction();
        db::Query q(*holder, *held);
        q.SQL.SetText("UPDATE GATE SET N = N");
        q.ExecSQL();
    }
    void Open() { held->Commit(); }
    std::unique_ptr<db::Database> holder;
    std::unique_ptr<db::Transaction> held;
};

inline std::vector<std::pair<std::string, std::string>> Machine(const std::string& root, const std::string& id,
                                                         const std::string& host) {
    const std::string file = root + "/machine-id-" + id;
    WriteFile(file, id + "\n");
    return {{"VORLANTO_MACHINE_ID_FILE", file}, {"VORLANTO_HOST_NAME", host}};
}

}  // namespace marktest
