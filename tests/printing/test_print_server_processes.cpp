// Program processes on one database of the Firebird server: workstations
// in client print mode close orders, each queueing its receipt (and, in the
// kill runs, its bill and kitchen tickets first); a workstation in server
// print mode carries the jobs out on the register simulator and on serial
// printers (pseudo-terminals the test reads). Then the same with the server
// killed (SIGKILL) again and again and started again on the same program
// folder and register: at random moments of its jobs, chosen by a named
// point of its work (VORLANTO_PRINTSERVER_STOP) so that each start costs a
// kill, and with the queue viewer opened and closed during jobs and a
// register that takes its time over each receipt. And a server killed in a
// receipt job and replaced by one in another program folder or on another
// machine: the job is listed in the queue viewer and settled there, or the
// old server comes back after the shift has closed and leaves it to a
// person; a server knows its jobs by its machine id, also renamed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <string_view>
#include <thread>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/ui/headless.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/BillNotes.h"
#include "printing/PrintServer.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/workstations/workstation_load.h"
#include "tests/support/any_names.h"
#include "tests/support/firebird_env.h"
#include "tests/support/fiscal_journal.h"
#include "tests/support/scoped_env.h"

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

// Closes VORLANTO_PS_ORDERS orders, the i-th with VORLANTO_PS_FIRST + i + 1
// portions of the first dish without a limit, so every order has a total of
// its own. With VORLANTO_PS_ALL_JOBS each order queues its bill and its
// kitchen tickets before its close queues the receipt.
int Client(Quiet& host, std::ofstream& out) {
    const int orders = std::stoi(Env("VORLANTO_PS_ORDERS"));
    const int first = Env("VORLANTO_PS_FIRST").empty() ? 0 : std::stoi(Env("VORLANTO_PS_FIRST"));
    const bool allJobs = !Env("VORLANTO_PS_ALL_JOBS").empty();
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
        Form_Vibor->SetZakazStr(d, key, static_cast<double>(first + n + 1));
        d.Close();
        z.ShowSumma();
        const std::int64_t kod = Form_Base->QZakaz.FieldByName("KOD").AsInt64();
        if (allJobs) {
            z.BtnPrintClick(z);
            Form_Section->BtnOkClick(*Form_Section);
        }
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

// Runs the print server until the stop file is there and no job is left,
// queued or taken. Kitchen tickets go to the serial printer of section 1 on
// VORLANTO_PS_KITCHEN_PORT (the other sections are unavailable), bills to
// the serial bill printer on VORLANTO_PS_BILL_PORT, when they are set; with
// VORLANTO_PS_VIEWER the queue viewer is opened and closed while a job runs.
int Server(Quiet& host, std::ofstream& out) {
    const std::string stop = Env("VORLANTO_WS_PAUSE");
    const bool viewer = !Env("VORLANTO_PS_VIEWER").empty();
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(2);
    if (const std::string kitchen = Env("VORLANTO_PS_KITCHEN_PORT"); !kitchen.empty()) {
        Form_MyPrint->RGS(1).ItemIndex(2);
        Form_MyPrint->Slot(1).port = kitchen;
        for (int n = 2; n <= 5; ++n) Form_MyPrint->RGS(n).ItemIndex(1);
    }
    if (const std::string bills = Env("VORLANTO_PS_BILL_PORT"); !bills.empty()) {
        Form_VariantsPrint->CBCom.Checked(true);
        Form_MyPrint->Slot(6).port = bills;
        ComPacingThreshold = 1 << 20;  // no pauses for the printer's buffer
    }
    DataReady = true;
    Form_Base->ArmPrintServer(true);
    out << "serving" << std::endl;
    const auto until = Clock::now() + std::chrono::seconds(std::stoi(Env("VORLANTO_WS_SECONDS")));
    while (Clock::now() < until) {
        host.advance(2000);
        if (viewer && printing::printserver::WorkerRunning()) {
            Form_PrintTurn->Show();
            host.advance(2000);
            Form_PrintTurn->Hide();
            host.advance(2000);
        }
        WaitForPrintWorkers();
        host.advance(0);
        if (fs::exists(stop)) {
            // Nothing queued, nothing of its own taken (another server's
            // unfinished job is not this one's to wait for).
            db::Query& q = orders::ReadStatement(
                {"SELECT (SELECT COUNT(*) FROM ACTIONS_TURN) +",
                 "(SELECT COUNT(*) FROM ACTIONS_TAKEN WHERE PRINT_SERVER = :S) FROM RDB$DATABASE"},
                [](db::Query& r) { r.ParamByName("S").AsString(printing::printserver::ServerId()); });
            const bool empty = q.Fields(0).AsInteger() == 0;
            q.Close();
            if (empty) return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 5;
}

// The queue viewer opened as a person opens it: every row of its grid as
// shown ("row" and the cells, "|" between them), then each job a server took
// settled by its button (the host answers every box with OK, and writes it).
int Viewer(std::ofstream& out) {
    TForm_PrintTurn& v = *Form_PrintTurn;
    v.Show();
    const ui::DataSetSource& grid = *v.Grid1.DataSource();
    const ui::GridColumns& cols = v.Grid1.Columns();
    std::vector<std::int64_t> taken;
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::string line = "row";
        for (int c = 0; c < cols.Count(); ++c)
            line += (c ? "|" : " ") + grid.displayText(r, cols[c].FieldName(), cols[c].DisplayFormat());
        out << line << std::endl;
    }
    for (v.Q.First(); !v.Q.Eof(); v.Q.Next())
        if (v.Q.FieldByName("TAKEN").AsInteger() == 1) taken.push_back(v.Q.FieldByName("KOD").AsInt64());
    for (std::int64_t kod : taken) {
        if (!v.Q.Locate("KOD", std::to_string(kod))) return 7;
        v.BitBtn1.Click();
        out << "settled " << kod << std::endl;
    }
    v.Hide();
    return 0;
}

int RunRole() {
    load::InstallMomentHolds();
    std::ofstream out(Env("VORLANTO_WS_OUT"), std::ios::app);
    // The computer renamed: a name of its own for this process alone.
    if (const std::string name = Env("VORLANTO_PS_HOSTNAME"); !name.empty()) {
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(name.c_str(), name.size()) != 0) {
            out << "msg cannot rename the computer" << std::endl;
            return 6;
        }
    }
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
        const std::string role = Env("VORLANTO_WS_ROLE");
        if (role == "printviewer") {
            // As a viewer open for a while: it has seen the killed server stop.
            load::WatchLeases();
            return Viewer(out);
        }
        return role == "printserver" ? Server(host, out) : Client(host, out);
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
    explicit TwoWorkstations(int clients = 1) : setup(load::Prepare(db, clients)) {}
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    load::Setup setup;
    std::string root = TempRoot();
    std::string stop = root + "/pause";

    load::Process Start(const char* role, int orders, int index = 0, const load::StartOptions& more = {}) {
        ::setenv("VORLANTO_PS_ORDERS", std::to_string(orders).c_str(), 1);
        const bool server = std::string(role) == "printserver" || std::string(role) == "printviewer";
        return load::Start(Self(), kChild, root, role, index,
                           server ? setup.waiters.back() : setup.waiters.at(static_cast<std::size_t>(index)),
                           db.connectionString(), 240, more);
    }
    // Every receipt of the server's register, by total.
    std::map<std::string, int> Receipts(const load::Process& server) {
        std::map<std::string, int> m;
        for (const std::string& t : test::ClosedReceiptTotals(server.home + "journal.txt")) ++m[t];
        return m;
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

TEST(PrintServerProcesses, AServerKilledAndStartedAgainDoublesNoReceiptAndLosesNone) {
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
        EXPECT_EQ(it == receipts.end() ? 0 : it->second, 1);
    }
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"0"}}));
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), (test::Rows{{"0"}}));
    EXPECT_FALSE(load::ReceiptOpen(server.home));
    if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
}

// ------------------------------------------------------------------ the kill runs

// A serial printer on a pseudo-terminal: everything the program sends to
// it, kept. The test holds the terminal's other end open, so a printer
// process that dies leaves it usable for the next one.
class SerialPrinter {
public:
    SerialPrinter() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("cannot make a pseudo-terminal");
        port_ = name;
        hold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        reader_ = std::thread([this] {
            char buf[4096];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard lock(m_);
                text_.append(buf, static_cast<std::size_t>(n));
            }
        });
    }
    ~SerialPrinter() {
        stop_ = true;
        reader_.join();
        ::close(hold_);
        ::close(master_);
    }
    const std::string& port() const { return port_; }
    // How often each order number appears where `pattern` (one group, the
    // number) finds it.
    std::map<std::string, int> Numbers(const std::regex& pattern) {
        std::lock_guard lock(m_);
        std::map<std::string, int> m;
        for (std::sregex_iterator it(text_.begin(), text_.end(), pattern), end; it != end; ++it) ++m[(*it)[1]];
        return m;
    }

private:
    int master_ = -1, hold_ = -1;
    std::string port_;
    std::mutex m_;
    std::string text_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// The named points of the server's work where a server is stopped dead, each
// passed once a job unless said (a point listed twice is chosen twice as often):
// after the commit that takes a job, before its worker starts; after the
// commit that takes an unfinished job again, or once an unfinished bill job
// is found noted as printed; after each kitchen section (five a kitchen
// job); with a receipt open before CloseCheck; after CloseCheck; after the
// receipt, before its record commits; after a bill went to its printer,
// before its note; at the worker's end, before its record goes.
const char* const kPoints[] = {"taken", "taken", "taken", "resumed", "section", "closing",
                               "closed", "registered", "billed", "ended", "ended"};

// The stop right after a bill went to its printer, before the server noted
// it: the one moment that prints that bill again.
constexpr std::string_view kHandOver = "billed:";

// How often each order number's bill was printed: no more than once each,
// but for one more print for each stop at the hand-over.
std::map<std::string, int> Bills(SerialPrinter& printer) { return printer.Numbers(std::regex(", N(\\d+)")); }
int PrintedAgain(const std::map<std::string, int>& bills) {
    int again = 0;
    for (const auto& [number, n] : bills) again += n - 1;
    return again;
}

struct KillRun {
    int clients = 2, ordersEach = 10;
    int kills = 10;
    bool viewer = false;
    int receiptMs = 0;  // the register's time over a receipt
    unsigned seed = 1;
};

// Clients queue receipts, bills and kitchen jobs while the print server is
// killed `kills` times at named points and started again; then a last
// server finishes what is left. Every closed order with sold lines has
// exactly one receipt kept on the register, every bill and ticket printed
// at least once, every job taken (logged) once and every line marked sent,
// nothing left in the queue or the server's own record, no receipt open,
// no job left to a person.
void RunKills(const KillRun& k) {
    TwoWorkstations r(k.clients + 1);
    ASSERT_FALSE(r.root.empty());
    SerialPrinter kitchen, bills;
    ::setenv("VORLANTO_PS_KITCHEN_PORT", kitchen.port().c_str(), 1);
    ::setenv("VORLANTO_PS_BILL_PORT", bills.port().c_str(), 1);
    ::setenv("VORLANTO_PS_ALL_JOBS", "1", 1);
    if (k.viewer) ::setenv("VORLANTO_PS_VIEWER", "1", 1);
    if (k.receiptMs > 0) ::setenv("VORLANTO_FISCAL_DELAY_MS", std::to_string(k.receiptMs).c_str(), 1);
    std::vector<load::Process> clients;
    for (int i = 0; i < k.clients; ++i) {
        ::setenv("VORLANTO_PS_FIRST", std::to_string(i * k.ordersEach).c_str(), 1);
        clients.push_back(r.Start("printclient", k.ordersEach, i));
    }
    ::unsetenv("VORLANTO_PS_FIRST");
    std::vector<int> clientExits(clients.size(), -1);
    std::thread waiter([&] {
        for (std::size_t i = 0; i < clients.size(); ++i) clientExits[i] = load::Wait(clients[i]);
        std::ofstream(r.stop) << "stop";
    });

    // A job is killed at most twice running (the server leaves a job after
    // kMaxJobStarts): after a kill that may have hit the first job of its
    // run (the one taken again), the next run's kill comes later than that.
    std::mt19937 rng(k.seed);
    std::vector<std::string> rules;
    int kills = 0, serverExit = 0, handOverStops = 0;
    bool mayHitFirst = true;
    load::Process server;
    while (true) {
        std::string rule;
        if (kills < k.kills) {
            std::string point = kills == 0 ? "taken" : kPoints[rng() % std::size(kPoints)];
            const bool safe = mayHitFirst;
            if (safe && point == "resumed") point = "ended";
            const bool section = point == "section";
            const int lo = safe ? (section ? 6 : 2) : 1, hi = section ? 7 : 2;
            // Each run takes at most one job again, first.
            const int at = point == "resumed" ? 1 : lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
            mayHitFirst = at == 1 || point == "resumed" || (section && at <= 5);
            rule = point + ":" + std::to_string(at);
            ::setenv("VORLANTO_PRINTSERVER_STOP", rule.c_str(), 1);
        } else {
            ::unsetenv("VORLANTO_PRINTSERVER_STOP");
        }
        server = r.Start("printserver", 0);
        const auto started = Clock::now();
        serverExit = load::Wait(server);
        rules.push_back(rule + "(" +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()) +
                        " ms)");
        if (serverExit != -SIGKILL || rule.empty()) break;
        ++kills;
        handOverStops += rule.starts_with(kHandOver);
    }
    waiter.join();
    for (const char* v : {"VORLANTO_PRINTSERVER_STOP", "VORLANTO_PS_KITCHEN_PORT", "VORLANTO_PS_BILL_PORT",
                          "VORLANTO_PS_ALL_JOBS", "VORLANTO_PS_VIEWER", "VORLANTO_FISCAL_DELAY_MS"})
        ::unsetenv(v);
    std::string history;
    for (const std::string& rule : rules) history += rule + " ";
    SCOPED_TRACE("kill points: " + history);

    EXPECT_EQ(serverExit, 0) << server.out;
    EXPECT_EQ(kills, k.kills);
    for (std::size_t i = 0; i < clients.size(); ++i) EXPECT_EQ(clientExits[i], 0) << clients[i].out;

    std::map<std::int64_t, std::string> closed;
    for (const load::Process& c : clients)
        for (const auto& [kod, total] : ClosedOrders(c.out)) closed[kod] = total;
    EXPECT_EQ(closed.size(), static_cast<std::size_t>(k.clients * k.ordersEach));
    const std::map<std::string, int> receipts = r.Receipts(server);
    std::map<std::string, int> expected;
    for (const auto& [kod, total] : closed) ++expected[total];
    EXPECT_EQ(receipts, expected);
    EXPECT_FALSE(load::ReceiptOpen(server.home));
    EXPECT_EQ(test::ReceiptsEndedTwice(server.home + "journal.txt"), std::vector<std::string>{});

    const std::map<std::string, int> billed = Bills(bills);
    const int again = PrintedAgain(billed);
    EXPECT_EQ(again, handOverStops);
    std::printf("bills of %zu orders: %d printed again, %d after a stop at the hand-over, %d otherwise (%d stops)\n",
                closed.size(), again, handOverStops, again - handOverStops, kills);
    const std::map<std::string, int> ticketed = kitchen.Numbers(std::regex("(?:^|\\n)N(\\d+) "));
    for (const auto& [kod, total] : closed) {
        const std::string number = r.Number(kod);
        SCOPED_TRACE("order " + std::to_string(kod) + " № " + number);
        EXPECT_TRUE(billed.count(number));
        EXPECT_TRUE(ticketed.count(number));
        for (const char* opening : {"В очередь поставлена печать бланка заказа № ",
                                    "В очередь поставлена печать секций заказа № ",
                                    "В очередь поставлена печать чека заказа № "})
            EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT STARTING WITH '" +
                                std::string(opening) + number + ",'"),
                      (test::Rows{{"1"}}))
                << opening;
        EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(kod) +
                            " AND PRINT_SECTION < 1"),
                  (test::Rows{{"0"}}));
    }
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT STARTING WITH 'Не выполнена'"),
              (test::Rows{{"0"}}));
    EXPECT_EQ(r.db.rows("SELECT (SELECT COUNT(*) FROM ACTIONS_TURN) + (SELECT COUNT(*) FROM ACTIONS_TAKEN) FROM RDB$DATABASE"),
              (test::Rows{{"0"}}));
    if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
}

// VORLANTO_PS_KILLS (bench/printserver/kills) makes it a measurement of that
// many stops, with as many orders.
TEST(PrintServerProcesses, KilledAtRandomMomentsOfItsJobsTheServerFinishesEveryJobExactlyOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const int kills = Env("VORLANTO_PS_KILLS").empty() ? 80 : std::stoi(Env("VORLANTO_PS_KILLS"));
    const unsigned seed = Env("VORLANTO_PS_SEED").empty() ? 20261218u : static_cast<unsigned>(std::stoul(Env("VORLANTO_PS_SEED")));
    RunKills({.clients = 2, .ordersEach = std::max(40, kills / 2), .kills = kills, .seed = seed});
}

TEST(PrintServerProcesses, KilledWithTheViewerOpenedAndClosedDuringJobsAndASlowRegister) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    RunKills({.clients = 1, .ordersEach = 16, .kills = 20, .viewer = true, .receiptMs = 2000, .seed = 7});
}

// Each moment of an order's bill job and receipt job where the server is
// stopped dead, once or twice running, before a server finishes the jobs.
// The order queues its bill, its kitchen tickets and its receipt, in that
// order, before any server runs, so the points count as the table says:
// the bill is the first job each server takes or takes again, the receipt
// the third it takes. Every receipt is registered once; a bill prints once,
// and once more for each stop right after it went to its printer (before
// its note); the server's bill notes are empty at the end.
struct Moment {
    const char* what;
    std::vector<std::string> stops;  // VORLANTO_PRINTSERVER_STOP of each run killed
};

void StopAtEachMoment(const std::vector<Moment>& moments) {
    TwoWorkstations r;
    ASSERT_FALSE(r.root.empty());
    SerialPrinter kitchen, bills;
    ::setenv("VORLANTO_PS_KITCHEN_PORT", kitchen.port().c_str(), 1);
    ::setenv("VORLANTO_PS_BILL_PORT", bills.port().c_str(), 1);
    ::setenv("VORLANTO_PS_ALL_JOBS", "1", 1);
    // Every server ends once it finds nothing left: one whose stop never
    // comes finishes the jobs and says so by its exit.
    std::ofstream(r.stop) << "stop";
    load::Process server;
    int first = 0, allHandOverStops = 0;
    std::map<std::int64_t, std::string> before;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        ::setenv("VORLANTO_PS_FIRST", std::to_string(first++).c_str(), 1);
        load::Process client = r.Start("printclient", 1);
        ASSERT_EQ(load::Wait(client), 0) << client.out;
        // The client's output holds the orders of the moments before too.
        auto closed = ClosedOrders(client.out);
        for (const auto& [kod, total] : before) closed.erase(kod);
        ASSERT_EQ(closed.size(), 1u);
        const auto [order, total] = *closed.begin();
        before[order] = total;
        const std::string number = r.Number(order);
        int handOverStops = 0;
        for (const std::string& stop : m.stops) {
            ::setenv("VORLANTO_PRINTSERVER_STOP", stop.c_str(), 1);
            server = r.Start("printserver", 0);
            EXPECT_EQ(load::Wait(server), -SIGKILL) << stop << " never came\n" << server.out;
            handOverStops += stop.starts_with(kHandOver);
        }
        ::unsetenv("VORLANTO_PRINTSERVER_STOP");
        server = r.Start("printserver", 0);
        EXPECT_EQ(load::Wait(server), 0) << server.out;

        EXPECT_EQ(r.Receipts(server)[total], 1);
        EXPECT_FALSE(load::ReceiptOpen(server.home));
        // The printer's output is read as it comes: wait for the last bill.
        std::map<std::string, int> billed;
        for (const auto until = Clock::now() + std::chrono::seconds(10);
             (billed = Bills(bills))[number] < 1 + handOverStops && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(billed[number], 1 + handOverStops);
        allHandOverStops += handOverStops;
        EXPECT_EQ(PrintedAgain(billed), allHandOverStops);
        EXPECT_EQ(kitchen.Numbers(std::regex("(?:^|\\n)N(\\d+) ")).count(number), 1u);
        EXPECT_EQ(r.db.rows("SELECT (SELECT COUNT(*) FROM ACTIONS_TURN) + (SELECT COUNT(*) FROM ACTIONS_TAKEN) FROM "
                            "RDB$DATABASE"),
                  (test::Rows{{"0"}}));
        EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT STARTING WITH 'Не выполнена'"),
                  (test::Rows{{"0"}}));
        const fs::path notes = fs::path(server.home) / printing::bill_notes::kFileName;
        EXPECT_EQ(fs::exists(notes) ? fs::file_size(notes) : 0u, 0u);
    }
    for (const char* v : {"VORLANTO_PS_FIRST", "VORLANTO_PS_KITCHEN_PORT", "VORLANTO_PS_BILL_PORT", "VORLANTO_PS_ALL_JOBS"})
        ::unsetenv(v);
    if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
}

TEST(PrintServerProcesses, StoppedAtEachMomentOfABillJobTheServerPrintsItAgainOnlyWhenStoppedAtItsHandOver) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    StopAtEachMoment({
        {"before the bill's worker", {"taken:1"}},
        {"after the bill went to its printer, before its note", {"billed:1"}},
        {"after its worker's end, before its record goes", {"ended:1"}},
        {"after its record went, before its note goes", {"released:1"}},
        {"after it was taken again, before its worker", {"taken:1", "resumed:1"}},
        {"at the hand-over, and again at the hand-over of its repeat", {"billed:1", "billed:1"}},
        {"at the hand-over, and at the end of its repeat", {"billed:1", "ended:1"}},
        {"at its end, and when it was taken up again with its note", {"ended:1", "resumed:1"}},
        {"at its end, and when its note finished it", {"ended:1", "released:1"}},
        {"at the kitchen tickets' end, after the bill", {"ended:2"}},
    });
}

TEST(PrintServerProcesses, StoppedAtEachMomentOfAReceiptJobTheServerRegistersItOnceAndPrintsNoBillAgain) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    StopAtEachMoment({
        {"before the receipt's worker", {"taken:3"}},
        {"with the receipt open, before CloseCheck", {"closing:1"}},
        {"after CloseCheck", {"closed:1"}},
        {"after the receipt, before its record", {"registered:1"}},
        {"after its worker's end, before its record goes", {"ended:3"}},
        {"after its record went", {"released:2"}},
        {"after it was taken again, before its worker", {"closing:1", "resumed:1"}},
        {"with the receipt open, twice", {"closing:1", "closing:1"}},
        {"after the receipt, and at the end of its repeat", {"registered:1", "ended:1"}},
    });
}

// ------------------------------------------------------------------ a replaced server

// A receipt job taken by a server killed in it (after the commit that took
// it, before its worker), then another order's receipt queued.
struct Abandoned {
    explicit Abandoned(const char* killAt = "taken:1", const load::StartOptions& oldServer = {})
        : r(3) {
        load::SetLease(r.db, load::kQuickLease);
        client = r.Start("printclient", 1, 0);
        EXPECT_EQ(load::Wait(client), 0) << client.out;
        ::setenv("VORLANTO_PRINTSERVER_STOP", killAt, 1);
        old = r.Start("printserver", 0, 0, oldServer);
        EXPECT_EQ(load::Wait(old), -SIGKILL) << old.out;
        ::unsetenv("VORLANTO_PRINTSERVER_STOP");
        const auto closed = ClosedOrders(client.out);
        EXPECT_EQ(closed.size(), 1u);
        if (!closed.empty()) std::tie(order, total) = *closed.begin();
        number = r.Number(order);
        // The next order, with another total.
        ::setenv("VORLANTO_PS_FIRST", "1", 1);
        later = r.Start("printclient", 1, 1);
        EXPECT_EQ(load::Wait(later), 0) << later.out;
        ::unsetenv("VORLANTO_PS_FIRST");
        std::ofstream(r.stop) << "stop";
    }
    // The killed server counts as stopped for longer than a receipt takes,
    // so that its taken job may be settled.
    bool OldStopped() {
        return load::RunsStopped(r.db, "SELECT R.RUN_ID FROM ACTIONS_TAKEN T JOIN WORKSTATION_RUNS R ON "
                                       "R.WORKSTATION_ID = T.PRINT_SERVER");
    }
    ~Abandoned() {
        if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
    }
    std::string Taken(const char* column) {
        const test::Rows rows = r.db.rows(std::string("SELECT ") + column + " FROM ACTIONS_TAKEN");
        return rows.size() == 1 ? rows[0][0] : "(" + std::to_string(rows.size()) + " rows)";
    }
    // The receipts a server's register closed, by total.
    std::vector<std::string> Receipts(const load::Process& p) { return test::ClosedReceiptTotals(p.home + "journal.txt"); }
    std::string Log(const std::string& text) {
        return r.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT = '" + text + "'").at(0).at(0);
    }

    TwoWorkstations r;
    load::Process client, old, later;
    std::int64_t order = 0;
    std::string total, number;
};

// The server's program folder as the program sees it.
std::string Folder(const load::Process& p) { return p.home; }

TEST(PrintServerProcesses, AReplacedServersReceiptJobIsListedInTheViewerAndSettledByAPerson) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    Abandoned a;
    ASSERT_FALSE(a.r.root.empty());
    const std::string oldName = shell::host_name() + " " + Folder(a.old);
    EXPECT_EQ(a.Taken("KOD_ZAKAZ"), std::to_string(a.order));
    EXPECT_EQ(a.Taken("SERVER_NAME"), oldName);

    // Its replacement, in another program folder: the next receipt, not this one.
    load::Process replacement = a.r.Start("printserver", 0, 1);
    EXPECT_EQ(load::Wait(replacement), 0) << replacement.out;
    const auto later = ClosedOrders(a.later.out);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(a.Receipts(replacement), std::vector<std::string>{later.begin()->second});
    EXPECT_EQ(a.Taken("KOD_ZAKAZ"), std::to_string(a.order));

    // A person at the queue viewer: the job listed with its server and time, settled.
    ASSERT_TRUE(a.OldStopped());
    load::Process viewer = a.r.Start("printviewer", 0, 0);
    EXPECT_EQ(load::Wait(viewer), 0) << viewer.out;
    std::ifstream in(viewer.out);
    std::vector<std::string> rows, boxes;
    for (std::string l; std::getline(in, l);) {
        if (l.starts_with("row ")) rows.push_back(l.substr(4));
        if (l.starts_with("msg ")) boxes.push_back(l.substr(4));
    }
    const std::string waiter = a.r.db.rows("SELECT P.FIO FROM ZAKAZ Z JOIN PERSON P ON P.KOD = Z.KOD_PERSON WHERE Z.KOD = " +
                                           std::to_string(a.order)).at(0).at(0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(std::regex_match(rows[0], std::regex(a.number + "\\|" + waiter + "\\|Кассовый чек\\|\\|" + oldName +
                                                     "\\|\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d")))
        << rows[0];
    EXPECT_EQ(boxes, std::vector<std::string>{"Вы действительно хотите удалить это задание из очереди ?"});
    EXPECT_EQ(a.r.db.rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), (test::Rows{{"0"}}));
    EXPECT_EQ(a.Log(printing::printserver::SettledJobText(20, a.order, a.number, oldName)), "1");
    EXPECT_EQ(a.Receipts(a.old), std::vector<std::string>{});
}

// The old server back after the shift has closed (its replacement ran
// meanwhile and left the job alone): nothing for the job is registered on
// its register, and the job is left to a person with its order named;
// killed before its worker, or with the receipt open on the register.
TEST(PrintServerProcesses, AServerBackAfterTheShiftCloseLeavesItsReceiptJobToAPerson) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    for (const auto& [killAt, maybe] : {std::pair{"taken:1", false}, std::pair{"closing:1", true}}) {
        SCOPED_TRACE(killAt);
        Abandoned a(killAt);
        ASSERT_FALSE(a.r.root.empty());
        load::Process replacement = a.r.Start("printserver", 0, 1);
        EXPECT_EQ(load::Wait(replacement), 0) << replacement.out;
        EXPECT_EQ(a.Taken("KOD_ZAKAZ"), std::to_string(a.order));
        a.r.db.exec("EXECUTE PROCEDURE CLOSE_SMENA((SELECT KOD FROM SMENA WHERE STATUS < 10))");

        load::Process back = a.r.Start("printserver", 0, 0);
        EXPECT_EQ(load::Wait(back), 0) << back.out;
        EXPECT_EQ(a.Receipts(back), std::vector<std::string>{});
        EXPECT_EQ(a.r.db.rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), (test::Rows{{"0"}}));
        EXPECT_EQ(a.Log(printing::printserver::ClosedShiftJobText(20, a.order, a.number, maybe)), "1");
        EXPECT_EQ(a.Log(printing::printserver::RepeatJobText(20, a.number)), "0");
    }
}

// Two machines made from one disk image: the same computer name and program
// folder, machine ids of their own. The second never carries out the job the
// first was killed in; the first, renamed since, carries it out once.
TEST(PrintServerProcesses, AServerCarriesOutOnlyItsOwnTakenJobsByItsMachineIdAlsoWhenRenamed) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::string ids = TempRoot();
    ASSERT_FALSE(ids.empty());
    const std::string first = ids + "/first", second = ids + "/second";
    std::ofstream(first) << "0123456789abcdef0123456789abcdef\n";
    std::ofstream(second) << "fedcba9876543210fedcba9876543210\n";
    ::setenv("VORLANTO_MACHINE_ID_FILE", first.c_str(), 1);
    {
        Abandoned a;
        ASSERT_FALSE(a.r.root.empty());
        const std::string folder = Folder(a.old);
        EXPECT_EQ(a.Taken("PRINT_SERVER"), "0123456789abcdef0123456789abcdef " + folder);

        ::setenv("VORLANTO_MACHINE_ID_FILE", second.c_str(), 1);
        load::Process clone = a.r.Start("printserver", 0, 0);
        EXPECT_EQ(load::Wait(clone), 0) << clone.out;
        const auto later = ClosedOrders(a.later.out);
        ASSERT_EQ(later.size(), 1u);
        // One folder, one register journal: the clone's receipt only.
        EXPECT_EQ(a.Receipts(clone), std::vector<std::string>{later.begin()->second});
        EXPECT_EQ(a.Taken("KOD_ZAKAZ"), std::to_string(a.order));

        ::setenv("VORLANTO_MACHINE_ID_FILE", first.c_str(), 1);
        ::setenv("VORLANTO_PS_HOSTNAME", "renamed-till", 1);
        load::Process renamed = a.r.Start("printserver", 0, 0);
        const int exit = load::Wait(renamed);
        ::unsetenv("VORLANTO_PS_HOSTNAME");
        if (exit == 6) {
            ::unsetenv("VORLANTO_MACHINE_ID_FILE");
            GTEST_SKIP() << "this machine lets no process rename itself (no UTS namespace)";
        }
        EXPECT_EQ(exit, 0) << renamed.out;
        EXPECT_EQ(a.Receipts(renamed), (std::vector<std::string>{later.begin()->second, a.total}));
        EXPECT_EQ(a.r.db.rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), (test::Rows{{"0"}}));
        EXPECT_EQ(a.Log(printing::printserver::RepeatJobText(20, a.number)), "1");
    }
    ::unsetenv("VORLANTO_MACHINE_ID_FILE");
    fs::remove_all(ids);
}

// ------------------------------------------------------------------ any name

// Every box a process's user saw (the host writes each one).
std::vector<std::string> Boxes(const load::Process& p) { return load::Read(p.out).messages; }

// A program folder of a role in a folder named with letters CP1251 lacks and
// a line break, on a computer so named.
load::StartOptions NamedWithAnyLetter(const TwoWorkstations& r, const std::string& role) {
    return {r.root + "/" + role + " " + test::kAnyFolderName + "/", {{"VORLANTO_HOST_NAME", test::kAnyHostName}}};
}

// A print server and a client whose computer names and program folders hold
// letters CP1251 lacks and a line break: every receipt is registered once
// on the server's register, every bill printed on its serial printer, no
// box shown to either, and no audit line holds a line break.
TEST(PrintServerProcesses, AServerAndAClientNamedWithAnyLetterServeReceiptsAndBills) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    TwoWorkstations r;
    ASSERT_FALSE(r.root.empty());
    SerialPrinter kitchen, bills;
    ::setenv("VORLANTO_PS_KITCHEN_PORT", kitchen.port().c_str(), 1);
    ::setenv("VORLANTO_PS_BILL_PORT", bills.port().c_str(), 1);
    ::setenv("VORLANTO_PS_ALL_JOBS", "1", 1);
    load::Process server = r.Start("printserver", 0, 0, NamedWithAnyLetter(r, "server"));
    load::Process client = r.Start("printclient", 5, 0, NamedWithAnyLetter(r, "client"));
    EXPECT_EQ(load::Wait(client), 0) << client.out;
    std::ofstream(r.stop) << "stop";
    EXPECT_EQ(load::Wait(server), 0) << server.out;
    for (const char* v : {"VORLANTO_PS_KITCHEN_PORT", "VORLANTO_PS_BILL_PORT", "VORLANTO_PS_ALL_JOBS"}) ::unsetenv(v);

    const auto closed = ClosedOrders(client.out);
    EXPECT_EQ(closed.size(), 5u);
    std::map<std::string, int> expected;
    for (const auto& [kod, total] : closed) ++expected[total];
    EXPECT_EQ(r.Receipts(server), expected);
    const std::map<std::string, int> billed = bills.Numbers(std::regex(", N(\\d+)"));
    for (const auto& [kod, total] : closed) EXPECT_TRUE(billed.count(r.Number(kod))) << kod;
    EXPECT_EQ(Boxes(server), std::vector<std::string>{});
    EXPECT_EQ(Boxes(client), std::vector<std::string>{});
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND (TEXT STARTING WITH 'Не выполнена' "
                        "OR TEXT STARTING WITH 'Сервер печати')"),
              (test::Rows{{"0"}}));
    EXPECT_EQ(r.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE POSITION(ASCII_CHAR(10) IN TEXT) > 0 OR "
                        "POSITION(ASCII_CHAR(13) IN TEXT) > 0"),
              (test::Rows{{"0"}}));
    EXPECT_EQ(r.db.rows("SELECT (SELECT COUNT(*) FROM ACTIONS_TURN) + (SELECT COUNT(*) FROM ACTIONS_TAKEN) FROM RDB$DATABASE"),
              (test::Rows{{"0"}}));
    EXPECT_FALSE(load::ReceiptOpen(server.home));
    if (!::testing::Test::HasFailure()) fs::remove_all(r.root);
}

// A server so named killed in a receipt job: the viewer lists the job with
// the server's name as it can be shown and settles it with one audit line.
TEST(PrintServerProcesses, AServerNamedWithAnyLetterIsListedAndSettledOnOneLine) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::string elsewhere = TempRoot();
    ASSERT_FALSE(elsewhere.empty());
    const load::StartOptions named = {elsewhere + "/" + test::kAnyFolderName + "/",
                                      {{"VORLANTO_HOST_NAME", test::kAnyHostName}}};
    Abandoned a("taken:1", named);
    ASSERT_FALSE(a.r.root.empty());
    const std::string shown = test::kAnyHostShown + " " + elsewhere + "/" + test::kAnyFolderShown + "/";
    EXPECT_EQ(a.Taken("SERVER_NAME"), shown);

    ASSERT_TRUE(a.OldStopped());
    load::Process viewer = a.r.Start("printviewer", 0, 0);
    EXPECT_EQ(load::Wait(viewer), 0) << viewer.out;
    std::vector<std::string> rows;
    std::ifstream in(viewer.out);
    for (std::string l; std::getline(in, l);)
        if (l.starts_with("row ")) rows.push_back(l.substr(4));
    // The job it took, and after it in the queue the next order's receipt, which no server has taken.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [&](const std::string& row) { return row.find("|Кассовый чек||" + shown + "|") != std::string::npos; }),
              1)
        << rows[0] << "\n" << rows[1];
    EXPECT_EQ(Boxes(viewer), std::vector<std::string>{"Вы действительно хотите удалить это задание из очереди ?"});
    EXPECT_EQ(a.Log(text::utf8_prefix("Снято вручную задание, не выполненное сервером печати: печать чека заказа № " +
                                          a.number + " (код заказа " + std::to_string(a.order) +
                                          "). Чек мог быть пробит: прежде чем пробивать его вручную, сверьте с "
                                          "журналом кассы сервера печати " + shown,
                                      kLogTextWidth)),
              "1");
    EXPECT_EQ(a.r.db.rows("SELECT COUNT(*) FROM ACTIONS_TAKEN"), (test::Rows{{"0"}}));
    if (!::testing::Test::HasFailure()) fs::remove_all(elsewhere);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return RunRole();
    test::UseTestFirebirdLockDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
