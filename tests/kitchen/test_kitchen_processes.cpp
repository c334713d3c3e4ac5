// Two program processes on one database of the Firebird server: a
// workstation in client print mode and the print server itself (mode 2)
// each queue the kitchen tickets of an order from the kitchen dialog; the
// server prints each job once on its serial section printer (a
// pseudo-terminal held by the test). A line taken while a job's worker ran
// stays unsent: the server marks only the lines its worker printed, and
// those of a section that prints nowhere on it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "platform/registry/registry.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/ui/headless.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/workstations/workstation_load.h"
#include "tests/platform/serial/test_support.h"
#include "tests/support/firebird_env.h"
#include "tests/support/temp_database.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }
const char* const kChild = "--kitchen-workstation";

// ------------------------------------------------------------------ the processes

class QuietHost : public ui::HeadlessHost {
public:
    explicit QuietHost(std::ofstream& out) : out_(out) {}
    int messageBox(const std::string& text, const std::string&, unsigned) override {
        out_ << "msg " << text << std::endl;
        return ui::IDOK;
    }

private:
    std::ofstream& out_;
};

// The kitchen dialog's OK for the order, as after the "Секции" button.
void QueueTickets(std::int64_t order) {
    db::Query& z = Form_Base->QZakaz;
    z.Close();
    z.SQL = {"SELECT ZAKAZ.*, PERSON.FIO FROM ZAKAZ JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON",
             "WHERE ZAKAZ.KOD = :K"};
    z.ParamByName("K").AsInt64(order);
    z.Open();
    Form_Section->PrepareSections();
    Form_Section->BtnOk.Click();
}

// Serves until the stop file is there and nothing is left to do. After each
// kitchen job it reports the order and waits for the test's go-ahead before
// the next tick, which marks the job's lines.
int Server(QuietHost& host, std::ofstream& out) {
    const std::string stop = Env("VORLANTO_WS_PAUSE");
    const auto until = Clock::now() + std::chrono::seconds(std::stoi(Env("VORLANTO_WS_SECONDS")));
    Form_Base->ArmPrintServer(true);
    QueueTickets(std::stoll(Env("VORLANTO_KT_OWN_ORDER")));
    out << "serving" << std::endl;
    while (Clock::now() < until) {
        host.advance(2000);
        WaitForPrintWorkers();
        host.advance(0);
        if (const std::int64_t order = Form_Base->PendingKitchenOrder; order > 0) {
            out << "printed " << order << std::endl;
            const fs::path go = fs::path(stop).parent_path() / ("go-" + std::to_string(order));
            while (!fs::exists(go) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (fs::exists(stop)) {
            db::Query& q = Form_Base->QRead1;
            q.Close();
            q.SQL = {"SELECT COUNT(*) FROM ACTIONS_TURN"};
            q.Open();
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
    QuietHost host(out);
    ui::Application app(host);
    core::startup::StartProgram(app);
    if (!DataReady) {
        out << "msg not connected" << std::endl;
        return 3;
    }
    CurrentUserKod = std::stoll(Env("VORLANTO_WS_PERSON"));
    CurrentUserStatus = 3;
    host.onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
    const bool server = Env("VORLANTO_WS_ROLE") == "kitchenserver";
    DataReady = false;  // as the settings load sets them: nothing written back
    Form_VariantsPrint->RG_KS.ItemIndex(server ? 2 : 1);
    Form_MyPrint->RGS1.ItemIndex(2);
    Form_MyPrint->Slot(1).port = Env("VORLANTO_KT_PORT");
    DataReady = true;
    try {
        if (server) return Server(host, out);
        QueueTickets(std::stoll(Env("VORLANTO_KT_ORDER")));
        return 0;
    } catch (const std::exception& e) {
        out << "msg failed: " << e.what() << std::endl;
        return 4;
    }
}

// ------------------------------------------------------------------ the test side

std::string TempRoot() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/kitchen-XXXXXX";
    fs::create_directories(fs::path(templ).parent_path());
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

bool Printed(const std::string& out, std::int64_t order) {
    std::ifstream in(out);
    const std::string want = "printed " + std::to_string(order);
    for (std::string l; std::getline(in, l);)
        if (l == want) return true;
    return false;
}

TEST(KitchenProcesses, EachQueuedJobPrintsOnceAndALineTakenMeanwhileStaysUnsent) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase db{test::TempDatabaseOptions::Server()};
    const load::Setup setup = load::Prepare(db, 1);
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    const std::string waiter = std::to_string(setup.waiters[0]);
    const std::string shift = db.rows("SELECT MAX(KOD) FROM SMENA").at(0).at(0);
    auto order = [&](int number, const char* dish) {
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
                "TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " + shift + ", 0, " + waiter + ", 1, " +
                std::to_string(number) + ", 'Стол', '2024-03-10', '12:00:00', 0)");
        const std::string kod = db.rows("SELECT MAX(KOD) FROM ZAKAZ").at(0).at(0);
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, KOD_GROUP, CENA, KOLVO, STATUS, SECTION, "
                "PRINT_SECTION) VALUES (" + kod + ", 1, '" + dish + "', 1, 10, 1, 1, 1, 0)");
        // Section 2 prints nowhere on the server: the job settles its line.
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, KOD_GROUP, CENA, KOLVO, STATUS, SECTION, "
                "PRINT_SECTION) VALUES (" + kod + ", 1, 'Компот', 1, 10, 1, 1, 2, 0)");
        return std::stoll(kod);
    };
    const std::int64_t fromClient = order(501, "Борщ"), fromServer = order(502, "Чай");

    PtyPair pty;
    ::setenv("VORLANTO_KT_PORT", pty.slave().c_str(), 1);
    ::setenv("VORLANTO_KT_ORDER", std::to_string(fromClient).c_str(), 1);
    ::setenv("VORLANTO_KT_OWN_ORDER", std::to_string(fromServer).c_str(), 1);
    load::Process client =
        load::Start(Self(), kChild, root, "kitchenclient", 0, setup.waiters[0], db.connectionString(), 120);
    EXPECT_EQ(load::Wait(client), 0) << client.out;
    load::Process server =
        load::Start(Self(), kChild, root, "kitchenserver", 0, setup.waiters[0], db.connectionString(), 120);

    // Each job: once its worker has printed, a line comes to the order
    // before the server's next tick marks what the worker sent.
    std::string late[2];
    const std::int64_t orders[2] = {fromClient, fromServer};
    for (int i = 0; i < 2; ++i) {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!Printed(server.out, orders[i]) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(Printed(server.out, orders[i])) << server.out;
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, KOD_GROUP, CENA, KOLVO, STATUS, SECTION, "
                "PRINT_SECTION) VALUES (" + std::to_string(orders[i]) + ", 1, 'Хлеб', 1, 5, 1, 1, 1, 0)");
        late[i] = db.rows("SELECT MAX(KOD) FROM ZAKAZ_STR").at(0).at(0);
        std::ofstream(root + "/go-" + std::to_string(orders[i])) << "go";
    }
    std::ofstream(root + "/pause") << "stop";
    EXPECT_EQ(load::Wait(server), 0) << server.out;

    // One ticket per job, in the order queued.
    std::string bytes;
    for (std::string part; !(part = pty.read(4096, std::chrono::milliseconds(200))).empty();) bytes += part;
    auto count = [&](const std::string& s) {
        int n = 0;
        for (auto at = bytes.find(s); at != std::string::npos; at = bytes.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("N501 "), 1) << bytes;
    EXPECT_EQ(count("N502 "), 1) << bytes;
    EXPECT_LT(bytes.find("N501 "), bytes.find("N502 "));
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"0"}}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(db.rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(orders[i]) +
                          " ORDER BY KOD"),
                  (test::Rows{{"1"}, {"1"}, {"0"}}));
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return RunRole();
    test::UseTestFirebirdLockDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
