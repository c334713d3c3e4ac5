// An order's receipt begun on workstation A, whose process is killed right
// after its register closed the receipt, or after A marked the order but
// before its register was asked; then workstation B takes one of the paths
// that write the order. Every path refuses while A's receipt is unfinished,
// naming A and changing nothing; when A comes back it finishes, and the
// order ends with one receipt across every register's journal whose lines
// and total are the order's. Then a workstation's identity: a renamed
// computer finishes its own receipt, and two computers made from one disk
// image (one name, one folder path, two machine ids) never take each
// other's marks. OS processes of the program on the Firebird server.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/firebird_env.h"
#include "tests/support/fiscal_journal.h"

namespace {

namespace fs = std::filesystem;

const char* const kChild = "--receipt-mark-workstation";

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

std::string TempRoot() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/receipt-marks-XXXXXX";
    fs::create_directories(fs::path(templ).parent_path());
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One open shift with a cashier, an account and one order of two lines on
// it (Чай 2 × 60, Хлеб 1 × 70): open, or deferred to the account.
struct World {
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    load::Setup setup = load::Prepare(db, 1);
    std::string root = TempRoot();
    std::int64_t waiter = setup.waiters[0];
    std::int64_t cashier = 0;
    std::string order;

    explicit World(bool deferred) {
        db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Кассир', 'cashier', 2)");
        cashier = std::stoll(db.rows("SELECT MAX(KOD) FROM PERSON").at(0).at(0));
        db.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('nacenka', 'Банкет', 10)");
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
        more.env.insert(more.env.end(), {{"VORLANTO_WS_TASK", task},
                                         {"VORLANTO_WS_ORDER", order},
                                         {"VORLANTO_WS_PRINT_MODE", std::to_string(printMode)}});
        return load::Start(Self(), kChild, root, "task", index, person, db.connectionString(), 0, more);
    }

    // What a path may change of the order.
    test::Rows State() {
        return db.rows("SELECT Z.STATUS, Z.SUMMA, Z.KASSA, Z.PERCENT_NACENKA, Z.KOD_LS, S.NAME_BLUDO, S.KOLVO FROM "
                       "ZAKAZ Z LEFT OUTER JOIN ZAKAZ_STR S ON S.KOD_ZAKAZ = Z.KOD WHERE Z.KOD = " + order +
                       " ORDER BY S.KOD");
    }
    int Marks() { return std::stoi(db.rows("SELECT COUNT(*) FROM RECEIPT_MARK").at(0).at(0)); }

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
std::vector<test::KeptReceipt> Receipts(const std::vector<std::string>& homes) {
    std::vector<test::KeptReceipt> all;
    for (const std::string& h : homes)
        for (const test::KeptReceipt& r : test::KeptReceipts(h + "journal.txt")) all.push_back(r);
    return all;
}

// The refusal every path gives while A's receipt is unfinished, naming A
// as people know it.
std::string Refusal(const std::string& workstation) {
    return "Чек заказа № 1 начат на рабочем месте «" + workstation +
           "» и не завершён. Закройте заказ на том рабочем месте: только там известно, пробит ли чек. Если то рабочее "
           "место не вернётся, чек по журналу его кассы разберёт начальник смены или администратор.";
}

std::vector<std::pair<std::string, std::string>> Machine(const std::string& root, const std::string& id,
                                                         const std::string& host) {
    const std::string file = root + "/machine-id-" + id;
    WriteFile(file, id + "\n");
    return {{"VORLANTO_MACHINE_ID_FILE", file}, {"VORLANTO_HOST_NAME", host}};
}

// ------------------------------------------------------------------ the paths

struct Path {
    std::string name;
    const char* first;   // what A does: "close" an open order, "settle" a deferred one
    bool afterReceipt;   // A killed right after CloseCheck; else after its mark, before the register
    const char* second;  // what B does
    int printMode;       // B's print mode
    bool printServer;    // a print server runs meanwhile, and an Android client queues the receipt
};

void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class ReceiptMarkPaths : public ::testing::TestWithParam<Path> {};

TEST_P(ReceiptMarkPaths, OneReceiptFinishedOnlyWhereItBegan) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Path& p = GetParam();
    World w(std::string(p.first) == "settle");
    ASSERT_FALSE(w.root.empty());
    const std::string hostA = "kassa-a";
    load::StartOptions a;
    a.env = Machine(w.root, "aaaa", hostA);
    a.env.emplace_back(p.afterReceipt ? "VORLANTO_WS_KILL_AFTER" : "VORLANTO_WS_KILL_BEFORE",
                       p.afterReceipt ? "CloseCheck" : "DeviceEnabled");

    // A: killed in the middle of its receipt.
    load::Process procA = w.Task(p.first, 0, w.waiter, 0, a);
    ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;
    ASSERT_EQ(load::ClosedReceipts(procA.home), p.afterReceipt ? 1 : 0);
    ASSERT_EQ(w.Marks(), 1);
    const test::Rows before = w.State();

    // B: refused, whatever it does, and nothing of the order changes.
    load::Process server;
    if (p.printServer) {
        server = w.Task("serve", 2, w.setup.waiters.back(), 2, {{}, Machine(w.root, "cccc", "server")});
        ASSERT_NE(server.pid, 0);
    }
    load::Process procB = w.Task(p.second, 1, w.cashier, p.printMode, {{}, Machine(w.root, "bbbb", "kassa-b")});
    ASSERT_EQ(load::Wait(procB), 0) << procB.out;
    const load::Seen seenB = load::Read(procB.out);
    EXPECT_NE(std::find(seenB.messages.begin(), seenB.messages.end(), Refusal(hostA + " " + procA.home)),
              seenB.messages.end())
        << Join(seenB.messages);
    if (p.printServer) {
        // An Android client queues the receipt all the same: the server's job refuses it.
        w.db.exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " + w.order +
                  ", " + std::to_string(w.cashier) + ")");
        WriteFile(w.root + "/pause", "stop");
        ASSERT_EQ(load::Wait(server), 0) << server.out;
        EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT = 'Не выполнена печать "
                            "чека заказа № 1: чек начат на рабочем месте «" + hostA + " " + procA.home +
                            "» и не завершён'"),
                  (test::Rows{{"1"}}));
        fs::remove(w.root + "/pause");
    }
    EXPECT_EQ(w.State(), before);
    EXPECT_EQ(w.Marks(), 1);
    EXPECT_EQ(Receipts({procB.home}).size() + (p.printServer ? Receipts({server.home}).size() : 0), 0u);

    // A, back, finishes: one receipt in all, and it is the order's.
    a.env.pop_back();
    procA = w.Task(p.first, 0, w.waiter, 0, a);
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order),
              (test::Rows{{std::string(p.first) == "settle" ? "4" : "3"}}));
    EXPECT_EQ(w.Marks(), 0);
    std::vector<std::string> all{procA.home, procB.home};
    if (p.printServer) all.push_back(server.home);
    const std::vector<test::KeptReceipt> receipts = Receipts(all);
    ASSERT_EQ(receipts.size(), 1u);
    const test::KeptReceipt expected = w.AsReceipt();
    EXPECT_EQ(receipts[0].items, expected.items);
    EXPECT_EQ(receipts[0].total, expected.total);
    EXPECT_EQ(receipts[0].total, "190.00");
    EXPECT_EQ(Join(load::Violations(w.db, w.setup)), "");
}

// Each path of B, with A killed after its receipt and before its register was asked.
std::vector<Path> Paths() {
    struct Second {
        const char* name;
        const char* task;
        int printMode;
        bool printServer;
    };
    const Second seconds[] = {
        {"ClientClose", "close", 1, true}, {"ServerClose", "close", 2, false}, {"Deferral", "defer", 0, false},
        {"LineAdded", "line", 0, false},   {"Markup", "markup", 0, false},     {"Deletion", "delete", 0, false},
    };
    std::vector<Path> paths;
    for (bool after : {true, false}) {
        const std::string when = after ? "AfterReceipt" : "BeforeRegister";
        for (const Second& s : seconds) paths.push_back({when + s.name, "close", after, s.task, s.printMode, s.printServer});
        paths.push_back({when + "SettlementThenSettlement", "settle", after, "settle", 0, false});
    }
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, ReceiptMarkPaths, ::testing::ValuesIn(Paths()),
                         [](const ::testing::TestParamInfo<Path>& i) { return i.param.name; });

// ------------------------------------------------------------------ identity

// The computer is renamed while its receipt is unfinished: it is still the
// workstation that began it (its machine id and folder), and finishes it
// without a second receipt.
TEST(ReceiptMarkIdentity, ARenamedComputerFinishesItsOwnReceipt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-1")};
    a.env.emplace_back("VORLANTO_WS_KILL_AFTER", "CloseCheck");
    load::Process procA = w.Task("close", 0, w.waiter, 0, a);
    ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;

    procA = w.Task("close", 0, w.waiter, 0, {{}, Machine(w.root, "aaaa", "kassa-2")});
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    EXPECT_EQ(Join(load::Read(procA.out).messages), "");
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(w.Marks(), 0);
    EXPECT_EQ(load::ClosedReceipts(procA.home), 1);
}

// Two terminals from one disk image: the same computer name and program
// folder, machine ids of their own (each has its own disk, so its own
// register notes and journal). The second never takes the first's mark for
// its own.
TEST(ReceiptMarkIdentity, ClonedTerminalsNeverTakeEachOthersMarks) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string home = w.root + "/image/vorlanto/";
    load::StartOptions a{home, Machine(w.root, "aaaa", "kassa")};
    a.env.emplace_back("VORLANTO_WS_KILL_AFTER", "CloseCheck");
    load::Process procA = w.Task("close", 0, w.waiter, 0, a);
    ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;
    ASSERT_EQ(load::ClosedReceipts(home), 1);
    const test::Rows before = w.State();

    // Terminal B's disk: the same path, its own files.
    fs::rename(w.root + "/image", w.root + "/disk-a");
    load::Process procB = w.Task("close", 1, w.waiter, 0, {home, Machine(w.root, "bbbb", "kassa")});
    ASSERT_EQ(load::Wait(procB), 0) << procB.out;
    EXPECT_EQ(Join(load::Read(procB.out).messages), Refusal("kassa " + home) + "\n");
    EXPECT_EQ(load::ClosedReceipts(home), 0);
    EXPECT_EQ(w.State(), before);

    // Terminal A again: it finishes, without a second receipt.
    fs::rename(w.root + "/image", w.root + "/disk-b");
    fs::rename(w.root + "/disk-a", w.root + "/image");
    procA = w.Task("close", 0, w.waiter, 0, {home, Machine(w.root, "aaaa", "kassa")});
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(load::ClosedReceipts(home) + load::ClosedReceipts(w.root + "/disk-b/vorlanto/"), 1);
    EXPECT_EQ(w.Marks(), 0);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return load::RunWorkstationProcess();
    test::UseTestFirebirdLockDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
