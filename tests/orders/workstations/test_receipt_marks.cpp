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

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/lsan_suppressions.h"
#include "core/RecordWriter.h"
#include "platform/text/codepage.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/any_names.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// ------------------------------------------------------------------ the paths

struct Path {
    std::string name;
    const char* first;   // what A does: "close" an open order, "settle" a deferred one
    bool afterReceipt;   // A killed right after CloseCheck; else after its mark, before the register
    const char* second;  // what B does
    int printMode;       // B's print mode
    bool printServer;    // a print server runs meanwhile, and an Android client queues the receipt
    bool chief = false;  // B is a shift chief, who is offered to settle the receipt there and then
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
    ASSERT_TRUE(w.MarkersStopped());
    ASSERT_EQ(load::ClosedReceipts(procA.home), p.afterReceipt ? 1 : 0);
    ASSERT_EQ(w.Marks(), 1);
    const test::Rows before = w.State();

    // B: refused, whatever it does, and nothing of the order changes.
    load::Process server;
    if (p.printServer) {
        server = w.Task("serve", 2, w.setup.waiters.back(), 2, {{}, Machine(w.root, "cccc", "server")});
        ASSERT_NE(server.pid, 0);
    }
    load::Process procB =
        w.Task(p.second, 1, p.chief ? w.chief : w.cashier, p.printMode, {{}, Machine(w.root, "bbbb", "kassa-b")});
    ASSERT_EQ(load::Wait(procB), 0) << procB.out;
    const load::Seen seenB = load::Read(procB.out);
    const std::string refusal = p.chief ? RefusalWithOffer(hostA + " " + procA.home) : Refusal(hostA + " " + procA.home);
    EXPECT_NE(std::find(seenB.messages.begin(), seenB.messages.end(), refusal), seenB.messages.end())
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
        bool chief = false;
    };
    const Second seconds[] = {
        {"ClientClose", "close", 1, true},
        {"ServerClose", "close", 2, false},
        {"DeferralThenSettlement", "defer-settle", 0, false},
        {"LineAdded", "line", 0, false},
        {"Markup", "markup", 0, false},
        {"Deletion", "delete", 0, false},
        {"QuantityChanged", "quantity", 0, false},
        {"LineDeleted", "line-delete", 0, false},
        {"SumDiscount", "discount", 0, false},
        {"ReleasedFromTheAccount", "release", 0, false, true},
    };
    std::vector<Path> paths;
    for (bool after : {true, false}) {
        const std::string when = after ? "AfterReceipt" : "BeforeRegister";
        for (const Second& s : seconds)
            paths.push_back({when + s.name, "close", after, s.task, s.printMode, s.printServer, s.chief});
        paths.push_back({when + "SettlingADeferredPayment", "settle", after, "settle", 0, false});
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
    ASSERT_TRUE(w.MarkersStopped());
    ASSERT_EQ(load::ClosedReceipts(home), 1);
    const test::Rows before = w.State();

    // Terminal B's disk: the same path, its own files.
    fs::rename(w.root + "/image", w.root + "/disk-a");
    load::Process procB = w.Task("close", 1, w.waiter, 0, {home, Machine(w.root, "bbbb", "kassa")});
    ASSERT_EQ(load::Wait(procB), 0) << procB.out;
    // The harness's waiters are administrators: offered the way out, they answer no.
    EXPECT_EQ(Join(load::Read(procB.out).messages), RefusalWithOffer("kassa " + home) + "\n");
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

// A workstation whose computer name and program folder hold letters CP1251
// lacks and a line break, killed right after its register closed the
// receipt: another workstation's refusal names it as it can be shown; back,
// it finishes its own receipt without a box and without a second receipt;
// or a shift chief elsewhere settles it, with one audit line. No audit line
// of the database holds a line break.
TEST(ReceiptMarkIdentity, AWorkstationNamedWithAnyLetterFinishesItsOwnReceiptAndIsNamedOnOneLine) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "A comes back" : "a chief settles it elsewhere");
        World w(false);
        ASSERT_FALSE(w.root.empty());
        const std::string home = w.root + "/" + test::kAnyFolderName + "/";
        const std::string shown = test::kAnyHostShown + " " + w.root + "/" + test::kAnyFolderShown + "/";
        load::StartOptions a{home, Machine(w.root, "aaaa", test::kAnyHostName)};
        a.env.emplace_back("VORLANTO_WS_KILL_AFTER", "CloseCheck");
        load::Process procA = w.Task("close", 0, w.waiter, 0, a);
        ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;
        ASSERT_TRUE(w.MarkersStopped());
        EXPECT_EQ(Join(load::Read(procA.out).messages), "");
        ASSERT_EQ(load::ClosedReceipts(home), 1);
        EXPECT_EQ(w.db.rows("SELECT WORKSTATION_NAME FROM RECEIPT_MARK"), (test::Rows{{shown}}));

        load::Process procB = w.Task("line", 1, w.cashier, 0, {{}, Machine(w.root, "bbbb", "kassa-b")});
        ASSERT_EQ(load::Wait(procB), 0) << procB.out;
        const load::Seen seenB = load::Read(procB.out);
        EXPECT_NE(std::find(seenB.messages.begin(), seenB.messages.end(), Refusal(shown)), seenB.messages.end())
            << Join(seenB.messages);

        if (back) {
            a.env.pop_back();
            procA = w.Task("close", 0, w.waiter, 0, a);
            ASSERT_EQ(load::Wait(procA), 0) << procA.out;
            EXPECT_EQ(Join(load::Read(procA.out).messages), "");
        } else {
            load::StartOptions c{{}, Machine(w.root, "cccc", "kassa-c")};
            c.env.emplace_back("VORLANTO_WS_ANSWER", "done");
            load::Process chief = w.Task("way-out", 2, w.chief, 0, c);
            ASSERT_EQ(load::Wait(chief), 0) << chief.out;
            EXPECT_EQ(Join(load::Read(chief.out).messages), "");
            const std::string line = "Закрыт заказ № 1 без нового чека: чек, начатый на рабочем месте «" + shown +
                                     "», пробит по журналу его кассы";
            EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Заказ' AND TEXT = '" +
                                text::utf8_prefix(line, kLogTextWidth) + "'"),
                      (test::Rows{{"1"}}));
        }
        EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
        EXPECT_EQ(w.Marks(), 0);
        const std::vector<test::KeptReceipt> receipts = Receipts({home, procB.home});
        ASSERT_EQ(receipts.size(), 1u);
        EXPECT_EQ(receipts[0].total, "190.00");
        EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE POSITION(ASCII_CHAR(10) IN TEXT) > 0 OR "
                            "POSITION(ASCII_CHAR(13) IN TEXT) > 0"),
                  (test::Rows{{"0"}}));
        // (The way out's close has an audit line of its own, not the close's.)
        if (back) { EXPECT_EQ(Join(load::Violations(w.db, w.setup)), ""); }
    }
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
