// Two program processes on one database of the Firebird server: a
// workstation in client print mode closes orders, each queueing its
// receipt; a workstation in server print mode carries the jobs out on the
// register simulator. Then the same with the server killed (SIGKILL) in the
// middle and started again on the same program folder and register.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "platform/ui/headless.h"
#include "platform/text/format.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/firebird_env.h"
#include "tests/support/fiscal_journal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }
const char* const kChild = "--print-workstation";

// ------------------------------------------------------------------ the processes

using Quiet = load::AnsweringHost;

void LogIn(std::int64_t person) {
    db::Query& me = orders::ReadStatement({"SELECT FIO, STATUS_PERSON FROM PERSON WHERE KOD = :K"},
                                          [&](db::Query& r) { r.ParamByName("K").AsInt64(person); });
    CurrentUserKod = person;
    CurrentUserFio = me.FieldByName("FIO").AsString();
    CurrentUserStatus = me.FieldByName("STATUS_PERSON").AsInteger();
    me.Close();
}

// Closes VORLANTO_PS_ORDERS orders, the i-th with i + 1 portions of the
// first dish without a limit, so every order has a total of its own.
int Client(Quiet& host, std::ofstream& out) {
    const int orders = std::stoi(Env("VORLANTO_PS_ORDERS"));
    std::int64_t dish = 0;
    {
        db::Query& q = orders::ReadStatement({"SELECT MIN(KOD) FROM MENU_STR WHERE LIMIT IS NULL"});
        dish = q.Fields(0).AsInt64();
        q.Close();
    }
    host.onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
    int n = 0;
    host.onModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        db::Query d(Form_Base->MyDB, Form_Base->TransactionRead);
        d.SQL = {"SELECT * FROM MENU_STR WHERE KOD = :K"};
        d.ParamByName("K").AsInt64(dish);
        d.Open();
        std::int64_t key = 0;
        Form_Vibor->SetZakazStr(d, key, static_cast<double>(n + 1));
        d.Close();
        z.ShowSumma();
        const std::int64_t kod = Form_Base->QZakaz.FieldByName("KOD").AsInt64();
        z.BtnCloseClick(z);
        db::Query& q = orders::ReadStatement({"SELECT STATUS, KASSA FROM ZAKAZ WHERE KOD = :K"},
                                             [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
        if (!q.IsEmpty() && q.FieldByName("STATUS").AsInteger() == 3)
            out << "closed " << kod << " " << text::format_float("0.00", q.FieldByName("KASSA").AsFloat()) << std::endl;
        q.Close();
        if (z.ModalResult() == ui::mrNone) z.ModalResult(ui::mrOk);
    });
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(1);
    DataReady = true;
    for (; n < orders; ++n) {
        Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
        Form_Main->Btn_NewZakClick(*Form_Main);
    }
    return 0;
}

// Runs the print server until the stop file is there and the queue is empty.
int Server(Quiet& host, std::ofstream& out) {
    const std::string stop = Env("VORLANTO_WS_PAUSE");
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(2);
    DataReady = true;
    Form_Base->ArmPrintServer(true);
    out << "serving" << std::endl;
    const auto until = Clock::now() + std::chrono::seconds(std::stoi(Env("VORLANTO_WS_SECONDS")));
    while (Clock::now() < until) {
        host.advance(2000);
        WaitForPrintWorkers();
        host.advance(0);
        if (fs::exists(stop)) {
            db::Query& q = orders::ReadStatement({"SELECT COUNT(*) FROM ACTIONS_TURN"});
            const bool empty = q.Fields(0).AsInteger() == 0;
            q.Close();
            if (empty) return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 5;
}

int RunRole() {
    std::ofstream out(Env("VORLANTO_WS_OUT"), std::ios::app);
    registry::current_user()
        .create(core::connection::kDefaultPasswordKey)
        .write_string(core::connection::kDefaultPasswordValue, Env("VORLANTO_TEST_SERVER_PASSWORD"));
    fiscal_sim::register_builtin();
    Quiet host(out);
    ui::Application app(host);
    core::startup::StartProgram(app);
    if (!DataReady) {
        out << "msg not connected" << std::endl;
        return 3;
    }
    LogIn(std::stoll(Env("VORLANTO_WS_PERSON")));
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
    DataReady = false;
    Form_Main->CB_FastFood.Checked(true);
    DataReady = true;
    try {
        return Env("VORLANTO_WS_ROLE") == "printserver" ? Server(host, out) : Client(host, out);
    } catch (const std::exception& e) {
        out << "msg failed: " << e.what() << std::endl;
        return 4;
    }
}

// ------------------------------------------------------------------ the test side

std::string TempRoot() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/printserver-XXXXXX";
    fs::create_directories(fs::path(templ).parent_path());
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

// Order key -> its total, as the client saw it closed.
std::map<std::int64_t, std::string> ClosedOrders(const std::string& out) {
    std::map<std::int64_t, std::string> m;
    std::ifstream in(out);
    for (std::string word; in >> word;) {
        if (word != "closed") {
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        long long kod = 0;
        std::string total;
        in >> kod >> total;
        std::replace(total.begin(), total.end(), ',', '.');
        m[kod] = total;
    }
    return m;
}

struct TwoWorkstations {
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    load::Setup setup = load::Prepare(db, 1);
    std::string root = TempRoot();
    std::string stop = root + "/pause";

    load::Process Start(const char* role, int orders) {
        ::setenv("VORLANTO_PS_ORDERS", std::to_string(orders).c_str(), 1);
        const bool server = std::string(role) == "printserver";
        return load::Start(Self(), kChild, root, role, 0, server ? setup.waiters.back() : setup.waiters[0],
                           db.connectionString(), 240);
    }
    // Every receipt of the server's register, by total.
    std::map<std::string, int> Receipts(const load::Process& server) {
        std::map<std::string, int> m;
        for (const std::string& t : test::ClosedReceiptTotals(server.home + "journal.txt")) ++m[t];
        return m;
    }
    bool Taken(const std::string& number) {
        return db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT STARTING WITH "
                       "'В очередь поставлена печать чека заказа № " + number + ",'")
                   .at(0)
                   .at(0) != "0";
    }
    std::string Number(std::int64_t kod) {
        return db.rows("SELECT NUMBER_ZAKAZ FROM ZAKAZ WHERE KOD = " + std::to_string(kod)).at(0).at(0);
    }
};

TEST(PrintServerProcesses, FiftyReceiptsQueuedByAClientAreRegisteredOnceEach) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    TwoWorkstations r;
    ASSERT_FALSE(r.root.empty());
    load::Process server = r.Start("printserver", 0);
    load::Process client = r.Start("printclient", 50);
    EXPECT_EQ(load::Wait(client), 0) << client.out;
    std::ofstream(r.stop) << "stop";
    EXPECT_EQ(load::Wait(server), 0) << server.out;

    const auto closed = ClosedOrders(client.out);
    EXPECT_EQ(closed.size(), 50u);
    std::map<std::string, int> expected;
    for (const auto& [kod, total] : closed) ++expected[total];
    EXPECT_EQ(r.Receipts(server), expected);
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"0"}}));
    EXPECT_FALSE(load::ReceiptOpen(server.home));
    if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
}

TEST(PrintServerProcesses, AServerKilledAndStartedAgainDoublesNoReceiptAndLosesNoneWithoutATrace) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    TwoWorkstations r;
    ASSERT_FALSE(r.root.empty());
    const int orders = 20;
    load::Process client = r.Start("printclient", orders);
    load::Process server = r.Start("printserver", 0);
    // Killed once some receipts are out, while the client still queues.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (test::ClosedReceipts(server.home + "journal.txt") < 5 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(server.pid, SIGKILL);
    EXPECT_EQ(load::Wait(server), -SIGKILL);
    server = r.Start("printserver", 0);
    EXPECT_EQ(load::Wait(client), 0) << client.out;
    std::ofstream(r.stop) << "stop";
    EXPECT_EQ(load::Wait(server), 0) << server.out;

    const auto closed = ClosedOrders(client.out);
    EXPECT_EQ(closed.size(), static_cast<std::size_t>(orders));
    const std::map<std::string, int> receipts = r.Receipts(server);
    for (const auto& [kod, total] : closed) {
        SCOPED_TRACE("order " + std::to_string(kod) + ", total " + total);
        const auto it = receipts.find(total);
        const int n = it == receipts.end() ? 0 : it->second;
        EXPECT_LE(n, 1);
        // Not registered: its job was taken by the server that was killed.
        if (n == 0) EXPECT_TRUE(r.Taken(r.Number(kod)));
    }
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"0"}}));
    EXPECT_FALSE(load::ReceiptOpen(server.home));
    if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
}

}  // namespace

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return RunRole();
    test::UseTestFirebirdLockDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
