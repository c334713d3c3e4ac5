#include "tests/orders/workstations/workstation_load.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "accounts/Unit_LSSmena.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/WorkstationRun.h"
#include "core/Unit_NewSmena.h"
#include "orders/OrderData.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "platform/shell/files.h"
#include "platform/ui/headless.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/workstations/staff_ways.h"
#include "tests/orders/workstations/waiter_ways.h"
#include "tests/support/firebird_env.h"
#include "tests/support/fiscal_journal.h"
#include "tests/support/tcp_relay.h"

extern char** environ;

namespace load {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string S(std::int64_t v) { return std::to_string(v); }
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::int64_t One(test::TempDatabase& db, const std::string& sql) { return std::stoll(db.rows(sql).at(0).at(0)); }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A racing chief's refusals in a row before it asks the waiters to pause.
constexpr int kRefusalsBeforePause = 8;
// The closes a racing chief makes at the least, past its time if need be,
// and how long past it at most (its waiters go on with it).
constexpr int kChiefLeastCloses = 2;
constexpr auto kChiefOvertime = std::chrono::minutes(2);

// Waits until the file exists, two minutes at most; false when it never came.
bool WaitForFile(const std::string& path) {
    for (const auto until = Clock::now() + std::chrono::minutes(2); !fs::exists(path); Sleep(20))
        if (Clock::now() >= until) return false;
    return true;
}

void Touch(const std::string& path) { std::ofstream(path) << "1\n"; }

// The boot clock of a computer that slept (VORLANTO_WS_SLEPT_MS): ahead of
// the kernel's by the time slept, while its steady clock stood still.
std::atomic<long long> g_sleptMs{0};
long long SleptBootMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + g_sleptMs.load();
}

}  // namespace

Setup Prepare(test::TempDatabase& db, int waiters) {
    Setup s;
    db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Начальник', 'chief', 0)");
    const std::int64_t admin = One(db, "SELECT MAX(KOD) FROM PERSON");
    db.exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), 77, "
            "'Обед', CURRENT_DATE, 1)");
    s.menu = One(db, "SELECT MAX(KOD) FROM SPISOK_MENU");
    db.exec("INSERT INTO MENU_GROUP (KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, STATUS) VALUES (" +
            S(s.menu) + ", 'Горячее', 1, 0, '1')");
    s.group = One(db, "SELECT MAX(KOD) FROM MENU_GROUP");
    const char* names[] = {"Борщ", "Плов", "Компот", "Чай", "Хлеб", "Салат"};
    for (int i = 0; i < 6; ++i) {
        const std::string limit = i < kLimitedDishes ? std::to_string(kStartLimit) : "NULL";
        db.exec("INSERT INTO MENU_STR (KOD, KOD_MENU_GROUP, NAME, CENA, MAX_PERCENT, LIMIT, STATUS, S_KOD, SECTION, "
                "MY_TIME) VALUES (GEN_ID(MY_GEN, 1), " + S(s.group) + ", '" + names[i] + "', " + S(10 * (i + 3)) +
                ", 0, " + limit + ", '1', '" + S(11 * (i + 1)) + "', 1, 15)");
        s.dishes.push_back(One(db, "SELECT MAX(KOD) FROM MENU_STR"));
    }
    db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV,"
            " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), 1, "
            "CURRENT_DATE, CURRENT_TIME, " + S(admin) + ", " + S(s.menu) + ", 77, 0, 0, 0, 0, 0, 0)");
    const std::int64_t shift = One(db, "SELECT MAX(KOD) FROM SMENA");
    db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
            " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), " + S(shift) + ", " + S(s.menu) + ", " + S(admin) +
            ", 0, 0, 'Корзина', CURRENT_DATE, CURRENT_TIME)");
    for (int i = 0; i < waiters; ++i) {
        db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Официант " + S(i + 1) + "', 'w" + S(i + 1) +
                "', 0)");
        s.waiters.push_back(One(db, "SELECT MAX(KOD) FROM PERSON"));
    }
    s.waiters.push_back(admin);  // the shift chief
    return s;
}

Process Start(const std::string& self, const std::string& filter, const std::string& root, const std::string& role,
              int index, std::int64_t person, const std::string& database, int seconds, const StartOptions& more) {
    Process p;
    const fs::path base = fs::path(root) / (role + S(index));
    p.home = more.home.empty() ? (base / "home").string() + "/" : more.home;
    p.out = (base / "out.txt").string();
    for (const char* d : {"config", "run", "lock"}) fs::create_directories(base / d);
    fs::create_directories(p.home);
    ::chmod((base / "run").c_str(), 0700);
    shell::write_text_lines(fs::path(p.home) / "Net.txt", {"Net-IP", database});

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    const std::pair<std::string, std::string> vars[] = {
        {"VORLANTO_WS_ROLE", role},          {"VORLANTO_WS_PERSON", S(person)},
        {"VORLANTO_WS_SECONDS", S(seconds)}, {"VORLANTO_WS_OUT", p.out},
        {"VORLANTO_WS_PAUSE", (fs::path(root) / "pause").string()},
        {"VORLANTO_HOME", p.home},           {"XDG_CONFIG_HOME", (base / "config").string()},
        {"XDG_RUNTIME_DIR", (base / "run").string()},
        {"FIREBIRD_LOCK", (base / "lock").string()},
        {"VORLANTO_FISCAL_JOURNAL", p.home + "journal.txt"},
    };
    auto put = [&](const std::string& name, const std::string& value) {
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        env.push_back(name + "=" + value);
    };
    for (const auto& [name, value] : vars) put(name, value);
    for (const auto& [name, value] : more.env) {
        if (name.empty() || name[0] != '-') {
            put(name, value);
            continue;
        }
        const bool prefix = name.back() == '*';
        const std::string head = prefix ? name.substr(1, name.size() - 2) : name.substr(1) + "=";
        std::erase_if(env, [&](const std::string& e) { return e.rfind(head, 0) == 0; });
    }
    std::vector<char*> envp, argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A process group of its own: a workstation a test stops (SIGSTOP, a
    // computer asleep) is never sent the hang-up the kernel sends a stopped
    // group that its shell left behind (a test run started in the background).
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attr, 0);
    if (::posix_spawn(&p.pid, self.c_str(), nullptr, &attr, argv.data(), envp.data()) != 0) p.pid = 0;
    ::posix_spawnattr_destroy(&attr);
    return p;
}

int Wait(Process& p) {
    if (!p.pid) return -1;
    int status = 0;
    while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    p.pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

namespace {

// One line of the output a message, whatever lines it has (Read restores them).
void Say(std::ostream& out, const std::string& text) {
    std::string line;
    for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    out << "msg " << line << std::endl;
}

}  // namespace

int AnsweringHost::messageBox(const std::string& text, const std::string&, unsigned) {
    Say(out_, text);
    if (onBox) onBox(text);
    return ui::IDOK;
}

std::string Output(const Process& p) {
    std::ifstream in(p.out);
    return p.out + ":\n" + std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsWorkstationProcess() { return !Env("VORLANTO_WS_ROLE").empty(); }

namespace {

// The register driver of a workstation that dies the moment one of the
// driver's members has returned ($VORLANTO_WS_KILL_AFTER names it), or the
// moment it is about to be asked ($VORLANTO_WS_KILL_BEFORE).
class DyingDriver : public automation::Object {
public:
    DyingDriver(automation::ObjectPtr inner, std::string member, bool before)
        : inner_(std::move(inner)), member_(std::move(member)), before_(before) {}

protected:
    automation::DispId do_id_of_name(std::string_view name) override { return inner_->id_of_name(name); }
    automation::Variant do_invoke(automation::DispId id, unsigned flags, automation::Args& args) override {
        const bool named = id == inner_->id_of_name(member_);
        if (named && before_) ::raise(SIGKILL);
        automation::Variant result = inner_->invoke(id, flags, args.span());
        if (named) ::raise(SIGKILL);
        return result;
    }

private:
    automation::ObjectPtr inner_;
    std::string member_;
    bool before_;
};

// The register driver of a workstation held after one of the driver's
// members has returned ($VORLANTO_WS_HOLD_AFTER is "<member>:<file>"), or in
// its call before the register is asked ($VORLANTO_WS_HOLD_BEFORE): it makes
// "<file>.held" and goes on once the test has made "<file>".
class HeldDriver : public automation::Object {
public:
    HeldDriver(automation::ObjectPtr inner, std::string member, std::string file, bool before)
        : inner_(std::move(inner)), member_(std::move(member)), file_(std::move(file)), before_(before) {}

protected:
    automation::DispId do_id_of_name(std::string_view name) override { return inner_->id_of_name(name); }
    automation::Variant do_invoke(automation::DispId id, unsigned flags, automation::Args& args) override {
        const bool named = id == inner_->id_of_name(member_);
        if (named && before_) Hold();
        automation::Variant result = inner_->invoke(id, flags, args.span());
        if (named && !before_) Hold();
        return result;
    }

private:
    void Hold() {
        Touch(file_ + ".held");
        WaitForFile(file_);
    }
    automation::ObjectPtr inner_;
    std::string member_, file_;
    bool before_;
};

// A dish's row by its key, as the dish list hands it to the line's write.
class DishRow {
public:
    DishRow() : q_(Form_Base->MyDB, Form_Base->TransactionRead) { q_.SQL = {"SELECT * FROM MENU_STR WHERE KOD = :K"}; }
    db::Query& at(std::int64_t kod) {
        if (q_.Active()) q_.Close();
        q_.ParamByName("K").AsInt64(kod);
        q_.Open();
        return q_;
    }

private:
    db::Query q_;
};

struct Workstation {
    std::ofstream out;
    std::int64_t person = 0;
    Clock::time_point deadline;
    std::string pause;
    // Made by a racing chief once it is done; its waiters go on till then.
    std::string chiefDone;
    int idleMs = 30;  // a waiter's pause between two orders is below this
    std::mt19937 rnd{std::random_device{}()};

    // Closes the order that is the current row of the order list, through the window's button.
    void CloseCurrent(TForm_Zakaz& z) {
        const std::int64_t kod = Form_Base->QZakaz.FieldByName("KOD").AsInt64();
        // Marks where the close begins for a trace of the process (strace).
        out << "to-close " << kod << std::endl;
        const auto t0 = Clock::now();
        z.BtnCloseClick(z);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        db::Query& q = orders::ReadStatement({"SELECT STATUS FROM ZAKAZ WHERE KOD = :K"},
                                             [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
        const bool closed = !q.IsEmpty() && q.FieldByName("STATUS").AsInteger() == 3;
        q.Close();
        if (closed) out << "closed " << kod << " " << ms << std::endl;
    }

    // What a waiter does with the order the window shows.
    void TakeOrder(TForm_Zakaz& z, const std::vector<std::int64_t>& dishes) {
        DishRow dish;
        auto at = [&](std::int64_t kod) -> db::Query& { return dish.at(kod); };
        std::vector<std::pair<std::int64_t, std::int64_t>> lines;  // line, dish
        const int n = 1 + static_cast<int>(rnd() % 3);
        for (int i = 0; i < n; ++i) {
            const std::int64_t d = dishes[rnd() % dishes.size()];
            std::int64_t key = 0;
            if (Form_Vibor->SetZakazStr(at(d), key, 1.0 + static_cast<double>(rnd() % 2))) {
                out << "line " << key << std::endl;
                lines.emplace_back(key, d);
            }
            z.ShowSumma();
        }
        if (lines.size() >= 2) {
            std::int64_t key = lines.back().first;
            Form_Vibor->SetZakazStr(at(lines.back().second), key, 3.0);
            z.ShowSumma();
        }
        // Some lines are deleted, now and then every one (an order with nothing sold).
        const bool all = rnd() % 6 == 0;
        for (std::size_t i = 0; i < lines.size() && (i == 0 || all); ++i) {
            if (!all && rnd() % 2) break;
            db::Query& l = Form_Base->QZakazStr;
            if (!orders::LocateKod(l, lines[i].first)) continue;
            Form_Vibor->BtnDeleteClick(*Form_Vibor);
            db::Query& q = orders::ReadStatement({"SELECT Z.NUMBER_ZAKAZ FROM ZAKAZ_STR S JOIN ZAKAZ Z ON Z.KOD = "
                                                  "S.KOD_ZAKAZ WHERE S.KOD = :K"},
                                                 [&](db::Query& r) { r.ParamByName("K").AsInt64(lines[i].first); });
            if (!q.IsEmpty() && q.FieldByName("NUMBER_ZAKAZ").AsInt64() == 0) out << "moved " << lines[i].first << std::endl;
            q.Close();
        }
        CloseCurrent(z);
        if (z.ModalResult() == ui::mrNone) z.ModalResult(ui::mrOk);
    }

    // The order as its opener loads it into the order window, editable.
    bool OpenOrder(std::int64_t kod) {
        Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
        if (!orders::LocateKod(Form_Base->QZakaz, kod)) return false;
        db::Query& l = Form_Base->QZakazStr;
        l.Close();
        l.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
        l.ParamByName("KZ").AsInt64(kod);
        l.Open();
        Form_Zakaz->CanEdit = true;
        Form_Zakaz->FormShow(*Form_Zakaz);
        return true;
    }

    // The print server's ticks until `done` says so and no job is left,
    // queued or taken (at most a minute).
    void Serve(ui::HeadlessHost& host, const std::function<bool()>& done) {
        DataReady = false;
        Form_VariantsPrint->RG_KS.ItemIndex(2);
        DataReady = true;
        Form_Base->ArmPrintServer(true);
        out << "serving" << std::endl;
        const auto from = Clock::now();
        for (const auto until = from + std::chrono::seconds(60); Clock::now() < until;) {
            host.advance(2000);
            WaitForPrintWorkers();
            host.advance(0);
            if (done()) {
                db::Query& q = orders::ReadStatement({"SELECT (SELECT COUNT(*) FROM ACTIONS_TURN) + (SELECT COUNT(*) "
                                                      "FROM ACTIONS_TAKEN) FROM RDB$DATABASE"});
                const bool empty = q.Fields(0).AsInteger() == 0;
                q.Close();
                if (empty) {
                    out << "served " << std::chrono::duration<double, std::milli>(Clock::now() - from).count()
                        << std::endl;
                    return;
                }
            }
            Sleep(20);
        }
        out << "msg the queue was not served" << std::endl;
    }

    // One thing done to the order, as VORLANTO_WS_TASK says.
    void Task(ui::HeadlessHost& host) {
        const std::string task = Env("VORLANTO_WS_TASK");
        const std::int64_t kod = std::stoll(Env("VORLANTO_WS_ORDER"));
        const int mode = std::stoi(Env("VORLANTO_WS_PRINT_MODE"));
        host.onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
        // Started, and then held until the test lets the task go.
        if (const std::string before = Env("VORLANTO_WS_BEFORE"); !before.empty()) {
            // What judging other runs cost the server so far.
            out << "status-reads " << core::run::StatusReads() << std::endl;
            out << "ready" << std::endl;
            if (!WaitForFile(before)) out << "msg the test did not go on" << std::endl;
        }
        if (StaffTask(task, host, out)) return;
        if (task == "serve") return Serve(host, [&] { return fs::exists(pause); });
        auto settle = [&] {
            host.onModal<TForm_LSSmena>([&](TForm_LSSmena& f) {
                if (f.QOpenLS.Locate("KOD1", db::Value(static_cast<long long>(kod)))) f.BtnCloseClick(f);
                f.ModalResult(ui::mrCancel);
            });
            Form_Main->Btn_LSClick(*Form_Main);
        };
        // Once more when $VORLANTO_WS_AGAIN names a file: after "waiting", once it exists.
        auto again = [&](const std::function<void()>& what) {
            const std::string file = Env("VORLANTO_WS_AGAIN");
            if (file.empty()) return what();
            // A user's first try, as the host runs a click: what escapes it
            // is shown in the error box, and the user tries again.
            ui::Application::instance().guarded(what);
            out << "waiting" << std::endl;
            if (!WaitForFile(file)) out << "msg the test did not go on" << std::endl;
            what();
        };
        if (task == "settle") return again(settle);
        if (task == "hold") {
            // A program that runs, doing nothing, until the test lets it end.
            out << "running" << std::endl;
            if (!WaitForFile(Env("VORLANTO_WS_GO"))) out << "msg the test did not go on" << std::endl;
            return;
        }
        if (task == "way-out") return WayOut(host, kod);
        if (task == "new-order") {
            // The shift sheet's "Новый", its order window closed as it opens.
            host.onModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
                out << "new-order " << Form_Base->QZakaz.FieldByName("NUMBER_ZAKAZ").AsInt64() << std::endl;
                z.ModalResult(ui::mrOk);
            });
            Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
            Form_Main->Btn_NewZakClick(*Form_Main);
            return;
        }
        // The program's loop at its first turn: what start-up left for it.
        if (task == "start") return host.processMessages();
        if (task == "close-shift") {
            CloseOpenShift();
            out << "shift " << (ShiftOpen() ? "open" : "closed") << std::endl;
            return;
        }
        if (task == "close") {
            return again([&] {
                if (!OpenOrder(kod)) {
                    out << "msg the order is not in the list" << std::endl;
                    return;
                }
                // The computer slept with the order window open; the close is
                // pressed the moment it wakes.
                if (const std::string slept = Env("VORLANTO_WS_SLEPT_MS"); !slept.empty() && g_sleptMs == 0) {
                    g_sleptMs = std::stoll(slept);
                    core::run::UseBootClock(&SleptBootMs);
                }
                CloseCurrent(*Form_Zakaz);
                if (mode == 2) Serve(host, [] { return true; });
            });
        }
        if (task == "steps") {
            std::istringstream steps(Env("VORLANTO_WS_STEPS"));
            int n = 0;
            for (std::string step; std::getline(steps, step, ',');) {
                const std::size_t colon = step.find(':');
                const bool serve = step.substr(0, colon) == "serve";
                DataReady = false;
                Form_VariantsPrint->RG_KS.ItemIndex(serve ? 2 : 0);
                DataReady = true;
                if (!OpenOrder(std::stoll(step.substr(colon + 1)))) {
                    out << "msg the order is not in the list" << std::endl;
                    return;
                }
                CloseCurrent(*Form_Zakaz);
                if (serve) Serve(host, [] { return true; });
                out << "step " << ++n << std::endl;
            }
            return;
        }
        if (!OpenOrder(kod)) {
            out << "msg the order is not in the list" << std::endl;
            return;
        }
        if (task == "idle") {
            // A user who leaves the order window open: the program's loop
            // turns and its timers run, until the test lets it end.
            out << "idle" << std::endl;
            for (const auto until = Clock::now() + std::chrono::minutes(2);
                 !fs::exists(Env("VORLANTO_WS_GO")) && Clock::now() < until; Sleep(250))
                host.advance(250);
            return;
        }
        // The order window open, and then held until the test lets the task go.
        if (const std::string opened = Env("VORLANTO_WS_OPENED"); !opened.empty()) {
            out << "opened" << std::endl;
            if (!WaitForFile(opened)) out << "msg the test did not go on" << std::endl;
        }
        TForm_Zakaz& z = *Form_Zakaz;
        if (task == "defer" || task == "defer-settle") {
            z.BtnOtlogClick(z);
            if (task == "defer-settle") settle();
        } else if (task == "line") {
            again([&] {
                db::Query dish(Form_Base->MyDB, Form_Base->TransactionRead);
                dish.SQL = {"SELECT * FROM MENU_STR WHERE LIMIT IS NULL ORDER BY KOD"};
                dish.Open();
                std::int64_t key = 0;
                const auto shows = [&] {
                    // What the order window's lines show then.
                    db::Query& lines = Form_Base->QZakazStr;
                    int n = 0;
                    if (lines.Active())
                        for (lines.First(); !lines.Eof(); lines.Next()) ++n;
                    out << "shows " << n << std::endl;
                };
                try {
                    if (Form_Vibor->SetZakazStr(dish, key, 1.0)) out << "line " << key << std::endl;
                } catch (...) {
                    shows();
                    throw;
                }
                shows();
                dish.Close();
            });
        } else if (task == "markup") {
            host.onModal<TForm_Nacenka>([](TForm_Nacenka& n) {
                n.Q.Last();
                n.ModalResult(ui::mrOk);
            });
            z.Btn_NacenkaClick(z);
        } else if (task == "quantity") {
            Form_Base->QZakazStr.First();
            Form_Kolvo->E_Kolvo.Text("3");
            Form_Vibor->ApplyKolvo();
        } else if (task == "line-delete") {
            Form_Base->QZakazStr.First();
            Form_Vibor->BtnDeleteClick(*Form_Vibor);
        } else if (task == "discount") {
            host.onModal<TForm_Nacenka>([](TForm_Nacenka& n) {
                n.Q1.Last();
                n.ModalResult(ui::mrOk);
            });
            z.Btn_SkidSummClick(z);
        } else if (task == "release") {
            // A shift chief allowed to release an order from its account.
            Form_Main->CB_ClearLS.Checked(true);
            z.FormShow(z);
            z.BtnLSClick(z);
        } else if (task == "delete") {
            Form_Main->Btn_DeleteZakazClick(*Form_Main);
        } else {
            out << "msg no such task: " << task << std::endl;
        }
    }

    // A shift chief or an administrator settles the order's unfinished
    // receipt: the way out's window answered "Чек пробит"
    // ($VORLANTO_WS_ANSWER "done") or "Чек не пробит" ("not-done"). With
    // $VORLANTO_WS_GO the window, once shown, makes "<go>.shown" and is
    // answered once the test has made "<go>". The outcome's number follows.
    void WayOut(ui::HeadlessHost& host, std::int64_t kod) {
        const std::string go = Env("VORLANTO_WS_GO");
        host.onModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& f) {
            out << "shown" << std::endl;
            if (!go.empty()) {
                Touch(go + ".shown");
                if (!WaitForFile(go)) out << "msg the test did not go on" << std::endl;
            }
            (Env("VORLANTO_WS_ANSWER") == "done" ? f.Btn_Done : f.Btn_NotDone).Click();
            if (f.ModalResult() == ui::mrNone) f.ModalResult(ui::mrCancel);
        });
        // With $VORLANTO_WS_TRIES the chief tries again every half second
        // while he is refused, that many times in all.
        const int tries = Env("VORLANTO_WS_TRIES").empty() ? 1 : std::stoi(Env("VORLANTO_WS_TRIES"));
        TForm_ReceiptMark::Outcome outcome = TForm_ReceiptMark::Outcome::Refused;
        for (int i = 0; i < tries && outcome == TForm_ReceiptMark::Outcome::Refused; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            outcome = Form_ReceiptMark->Settle(kod);
        }
        out << "outcome " << static_cast<int>(outcome) << std::endl;
    }

    // Between "begin NAME" and "end NAME" in the output, so that a trace of
    // the process (bench/workstations/trace) counts what the path sends.
    void Path(const char* name, const std::function<void()>& what) {
        out << "begin " << name << std::endl;
        what();
        out << "end " << name << std::endl;
    }

    // The print server's tick, and the worker it starts run to its end.
    void Tick(ui::HeadlessHost& host) {
        host.advance(2000);
        WaitForPrintWorkers();
        host.advance(0);
    }

    // The routine paths other than the close, each once a round until the
    // deadline: the shift sheet's refresh; on a new order two lines added,
    // the second one's quantity changed and the first deleted; the order
    // closed in server print mode and the print server's tick with its
    // receipt job, and with nothing queued; a second order deferred on an
    // account and the deferral settled with its receipt.
    void Paths(ui::HeadlessHost& host) {
        host.onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
        std::vector<std::int64_t> dishes;
        db::Query& q = orders::ReadStatement({"SELECT KOD FROM MENU_STR WHERE LIMIT IS NULL ORDER BY KOD"});
        for (q.First(); !q.Eof(); q.Next()) dishes.push_back(q.FieldByName("KOD").AsInt64());
        q.Close();
        orders::WriteUnit([] {
            orders::WriteStatement({"INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP) VALUES (GEN_ID(MY_GEN, 1), "
                                    "'Иванов', 0, '1', 0, 1)"})
                .ExecSQL();
            Form_Base->TransactionWrite.Commit();
        });
        DishRow dish;
        auto at = [&](std::int64_t kod) -> db::Query& { return dish.at(kod); };
        auto printMode = [](int mode) {
            DataReady = false;
            Form_VariantsPrint->RG_KS.ItemIndex(mode);
            DataReady = true;
        };
        bool defer = false;
        host.onModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
            const std::int64_t kod = Form_Base->QZakaz.FieldByName("KOD").AsInt64();
            std::int64_t first = 0, second = 0;
            Path("line-add", [&] {
                Form_Vibor->SetZakazStr(at(dishes[0]), first, 1.0);
                z.ShowSumma();
            });
            Path("line-add", [&] {
                Form_Vibor->SetZakazStr(at(dishes[1]), second, 1.0);
                z.ShowSumma();
            });
            Path("line-change", [&] {
                Form_Vibor->SetZakazStr(at(dishes[1]), second, 3.0);
                z.ShowSumma();
            });
            Path("line-delete", [&] {
                if (orders::LocateKod(Form_Base->QZakazStr, first)) Form_Vibor->BtnDeleteClick(*Form_Vibor);
            });
            if (defer) {
                orders::WriteUnit([&] {
                    db::Query& w = orders::WriteStatement(
                        {"UPDATE ZAKAZ SET KOD_LS = (SELECT MAX(KOD) FROM LS), TIP_LS = 1 WHERE KOD = :K"});
                    w.ParamByName("K").AsInt64(kod);
                    w.ExecSQL();
                    Form_Base->TransactionWrite.Commit();
                });
                z.BtnOtlogClick(z);
            } else {
                CloseCurrent(z);
            }
            if (z.ModalResult() == ui::mrNone) z.ModalResult(ui::mrOk);
        });
        host.onModal<TForm_LSSmena>([&](TForm_LSSmena& f) {
            if (!f.QOpenLS.IsEmpty()) {
                f.QOpenLS.First();
                Path("settlement", [&] { f.BtnCloseClick(f); });
            }
            f.ModalResult(ui::mrCancel);
        });
        Form_Base->ArmPrintServer(true);
        while (Clock::now() < deadline) {
            Path("refresh", [&] { Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena); });
            printMode(2);
            defer = false;
            Form_Main->Btn_NewZakClick(*Form_Main);
            Path("tick-receipt", [&] { Tick(host); });
            Path("tick-idle", [&] { Tick(host); });
            printMode(0);
            defer = true;
            Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
            Form_Main->Btn_NewZakClick(*Form_Main);
            Form_Main->Btn_LSClick(*Form_Main);
        }
    }

    // Orders of this waiter left open by an earlier life of the process.
    void FinishLeftovers() {
        std::vector<std::int64_t> open;
        db::Query& q = orders::ReadStatement({"SELECT KOD FROM ZAKAZ WHERE KOD_PERSON = :P AND STATUS = 1"},
                                             [&](db::Query& r) { r.ParamByName("P").AsInt64(person); });
        for (q.First(); !q.Eof(); q.Next()) open.push_back(q.FieldByName("KOD").AsInt64());
        q.Close();
        for (std::int64_t kod : open)
            if (OpenOrder(kod)) CloseCurrent(*Form_Zakaz);
    }

    // The waiter's time: until its deadline and, racing a chief, for as
    // long as the chief goes on (kChiefOvertime more at most).
    bool TimeLeft() const {
        const auto now = Clock::now();
        if (now < deadline) return true;
        return !chiefDone.empty() && !fs::exists(chiefDone) && now < deadline + kChiefOvertime;
    }

    // Whether another order is begun: the time is not up; waits out the chief's pause.
    bool Working() {
        while (fs::exists(pause) && TimeLeft()) Sleep(20);
        return TimeLeft();
    }

    void Waiter(ui::HeadlessHost& host) {
        std::vector<std::int64_t> dishes;
        db::Query& q = orders::ReadStatement({"SELECT KOD FROM MENU_STR ORDER BY KOD"});
        for (q.First(); !q.Eof(); q.Next()) dishes.push_back(q.FieldByName("KOD").AsInt64());
        q.Close();
        host.onModal<TForm_Zakaz>([&](TForm_Zakaz& z) { TakeOrder(z, dishes); });
        FinishLeftovers();
        if (const std::string way = Env("VORLANTO_WS_WAY"); !way.empty()) {
            const WaiterLife life{out, rnd, [&] { return Working(); },
                                  [&] { Sleep(static_cast<int>(rnd() % static_cast<unsigned>(idleMs))); },
                                  [&](TForm_Zakaz& z) { TakeOrder(z, dishes); }};
            if (!TakeOrdersBy(way, host, life)) out << "msg no such way: " << way << std::endl;
            return;
        }
        while (TimeLeft()) {
            if (fs::exists(pause)) {
                Sleep(20);
                continue;
            }
            // The shift sheet as the waiter sees it, then its "Новый" button.
            Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
            Form_Main->Btn_NewZakClick(*Form_Main);
            Sleep(static_cast<int>(rnd() % static_cast<unsigned>(idleMs)));
        }
    }

    // "Начальник смены" → "Закрыть" on the open shift, its questions answered yes.
    void CloseOpenShift() {
        db::Query& shifts = Form_Base->QSmena;
        orders::Reopen(shifts);
        db::Query& q = orders::ReadStatement({"SELECT KOD FROM SMENA WHERE STATUS < 10"});
        const std::int64_t kod = q.IsEmpty() ? 0 : q.FieldByName("KOD").AsInt64();
        q.Close();
        if (orders::LocateKod(shifts, kod)) Form_Main->BtnCloseSClick(*Form_Main);
    }

    bool ShiftOpen() {
        db::Query& q = orders::ReadStatement({"SELECT KOD FROM SMENA WHERE STATUS < 10"});
        const bool open = !q.IsEmpty();
        q.Close();
        return open;
    }

    // The shift closed and opened again at random moments of the waiters'
    // work, without waiting for them: a close goes through whenever no order
    // happens to be open. Several cashiers at the touch panel nearly always
    // have one open, so after kRefusalsBeforePause refusals in a row the
    // chief asks the waiters to pause after the orders they have; the pause
    // ends the moment a close, having found none open, asks its question,
    // so that new orders race the close's own check behind the shift's lock.
    // The chief goes on until its time is up and kChiefLeastCloses closes
    // went through (kChiefOvertime more at most), then makes `chiefDone`.
    // Each close that went through is written with what the shift held right
    // after it ("closed-shift KOD SUMMA COUNTER").
    void RacingChief(AnsweringHost& host, int fromMs, int toMs) {
        struct Done {
            Workstation& w;
            AnsweringHost& host;
            ~Done() {
                host.onBox = nullptr;
                std::error_code ec;
                fs::remove(w.pause, ec);
                if (!w.chiefDone.empty()) Touch(w.chiefDone);
            }
        } done{*this, host};
        host.onBox = [&](const std::string& text) {
            std::error_code ec;
            if (text.find("Подтвердите закрытие смены !") != std::string::npos) fs::remove(pause, ec);
        };
        auto pace = [&] { Sleep(fromMs + static_cast<int>(rnd() % static_cast<unsigned>(toMs - fromMs + 1))); };
        int closes = 0, refusals = 0;
        auto going = [&] {
            const auto soon = Clock::now() + std::chrono::seconds(2);
            return soon < deadline || (closes < kChiefLeastCloses && soon < deadline + kChiefOvertime);
        };
        while (going()) {
            pace();
            db::Query& q = orders::ReadStatement({"SELECT KOD FROM SMENA WHERE STATUS < 10"});
            const std::int64_t kod = q.IsEmpty() ? 0 : q.FieldByName("KOD").AsInt64();
            q.Close();
            if (kod != 0) {
                if (refusals >= kRefusalsBeforePause) shell::write_text_lines(pause, {"pause"});
                CloseOpenShift();
                db::Query& after = orders::ReadStatement(
                    {"SELECT STATUS, SUMMA_ZAKAZOV, NUMBER_ZAKAZ FROM SMENA WHERE KOD = :K"},
                    [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
                if (after.FieldByName("STATUS").AsInteger() >= 10) {
                    out << "closed-shift " << kod << " " << std::fixed << std::setprecision(2)
                        << after.FieldByName("SUMMA_ZAKAZOV").AsFloat() << " "
                        << after.FieldByName("NUMBER_ZAKAZ").AsInt64() << std::endl;
                    ++closes;
                    refusals = 0;
                }
                after.Close();
                if (ShiftOpen()) {
                    ++refusals;
                    continue;
                }
                pace();
            }
            host.expectModal<TForm_NewSmena>([](TForm_NewSmena& f) { f.BitBtn1.Click(); });
            Form_Main->BtnNewS.Click();
        }
    }

    void Chief(AnsweringHost& host) {
        if (const std::string pace = Env("VORLANTO_WS_CHIEF_PACE"); !pace.empty()) {
            const std::size_t dash = pace.find('-');
            return RacingChief(host, std::stoi(pace.substr(0, dash)), std::stoi(pace.substr(dash + 1)));
        }
        const auto total = deadline - Clock::now();
        const auto cycle = std::clamp<Clock::duration>(total / 5, std::chrono::seconds(2), std::chrono::seconds(10));
        while (Clock::now() + cycle + std::chrono::seconds(3) < deadline) {
            std::this_thread::sleep_for(cycle);
            shell::write_text_lines(pause, {"pause"});
            // The waiters finish the orders they have; meanwhile the close is refused.
            for (const auto until = Clock::now() + std::chrono::seconds(20); ShiftOpen() && Clock::now() < until;) {
                CloseOpenShift();
                if (ShiftOpen()) Sleep(30);
            }
            host.expectModal<TForm_NewSmena>([](TForm_NewSmena& f) { f.BitBtn1.Click(); });
            Form_Main->BtnNewS.Click();
            out << "shift " << (ShiftOpen() ? "opened" : "not opened") << std::endl;
            std::error_code ec;
            fs::remove(pause, ec);
        }
    }
};

}  // namespace

// A program that has run for a while has watched every lease by its own
// clock for longer than a receipt takes; one just started counts a run whose
// lease the server's clock calls long stopped as stopping until its own
// clock has seen no renewal for that long (core/WorkstationRun.h). The
// workstations of the tests are such programs: they wait for that first.
void WatchLeases() {
    const core::run::Timing t = core::run::Times();
    const std::int64_t settled = static_cast<std::int64_t>(t.fresh) + t.receipt;
    // Only the runs whose work this program may act on: a receipt's mark,
    // owed kitchen tickets, a print job its workstation took. A lease left
    // alone (a restored copy's, a run that ended mid-start) is no business
    // of a test's program, which starts as a shop's would.
    std::vector<std::int64_t> runs;
    {
        db::Query& q = orders::ReadStatement(
            {"SELECT R.RUN_ID FROM WORKSTATION_RUNS R WHERE R.RUN_ID <> :R AND (",
             "EXISTS (SELECT 1 FROM RECEIPT_MARK M WHERE M.RUN_ID = R.RUN_ID) OR",
             "EXISTS (SELECT 1 FROM KITCHEN_DUE K WHERE K.RUN_ID = R.RUN_ID) OR",
             "EXISTS (SELECT 1 FROM ACTIONS_TAKEN J WHERE J.PRINT_SERVER = R.WORKSTATION_ID))"},
            [](db::Query& r) { r.ParamByName("R").AsInt64(core::run::Current()); });
        for (q.First(); !q.Eof(); q.Next()) runs.push_back(q.Fields(0).AsInt64());
        q.Close();
    }
    // Each seen once: this program's clock counts from that sight, so one
    // wait for the longest of them does the rest.
    std::int64_t wait = 0;
    for (const std::int64_t run : runs) {
        const core::run::Standing s = core::run::StandOf(Form_Base->MyDB, run, std::nullopt);
        if (s.stand == core::run::Stand::Stopping && s.silentMs >= settled)
            wait = std::max(wait, settled - s.observedMs + 100);
    }
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(wait, settled + 1000)));
}

namespace {
void SayStarted(std::ostream& out) {
    out << "started "
        << std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count() << std::endl;
}
}  // namespace

int RunWorkstationProcess() {
    InstallMomentHolds();
    Workstation w;
    w.out.open(Env("VORLANTO_WS_OUT"), std::ios::app);
    // A network of the test's own (tests/support/tcp_relay.h), whose link
    // the test takes down.
    if (const std::string path = Env("VORLANTO_WS_NETNS"); !path.empty() && !test::EnterNetwork(path)) {
        w.out << "msg the network was not entered" << std::endl;
        return 5;
    }
    // A computer of its own name (root only): the process in a UTS namespace
    // of its own, so the client library sends that name to the server.
    if (const std::string name = Env("VORLANTO_WS_COMPUTER_NAME"); !name.empty()) {
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(name.data(), name.size()) != 0) {
            w.out << "msg the computer name was not set" << std::endl;
            return 5;
        }
    }
    w.person = std::stoll(Env("VORLANTO_WS_PERSON"));
    w.deadline = Clock::now() + std::chrono::seconds(std::stoi(Env("VORLANTO_WS_SECONDS")));
    w.pause = Env("VORLANTO_WS_PAUSE");
    w.chiefDone = Env("VORLANTO_WS_CHIEF_DONE");
    if (const std::string idle = Env("VORLANTO_WS_IDLE_MS"); !idle.empty()) w.idleMs = std::max(1, std::stoi(idle));
    const bool chief = Env("VORLANTO_WS_ROLE") == "chief";
    const bool task = Env("VORLANTO_WS_ROLE") == "task";
    const bool paths = Env("VORLANTO_WS_ROLE") == "paths";
    registry::current_user()
        .create(core::connection::kDefaultPasswordKey)
        .write_string(core::connection::kDefaultPasswordValue, Env("VORLANTO_TEST_SERVER_PASSWORD"));
    fiscal_sim::register_builtin();

    AnsweringHost host(w.out);
    ui::Application app(host);
    core::startup::StartProgram(app);
    // When its windows were made and its data module had started (the
    // steady clock, which every process of this computer shares).
    SayStarted(w.out);
    if (!DataReady) {
        w.out << "msg not connected" << std::endl;
        return 3;
    }
    WatchLeases();
    db::Query& me = orders::ReadStatement({"SELECT FIO, STATUS_PERSON FROM PERSON WHERE KOD = :K"},
                                          [&](db::Query& r) { r.ParamByName("K").AsInt64(w.person); });
    CurrentUserKod = w.person;
    CurrentUserFio = me.FieldByName("FIO").AsString();
    CurrentUserStatus = me.FieldByName("STATUS_PERSON").AsInteger();
    me.Close();
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
    DataReady = false;  // as the settings load sets them: nothing written back
    Form_Main->CB_FastFood.Checked(true);
    if (!chief) Form_MyPrint->RG_FR.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(task ? std::stoi(Env("VORLANTO_WS_PRINT_MODE")) : 0);
    if (const std::string port = Env("VORLANTO_WS_KITCHEN_PORT"); !port.empty()) {
        Form_Section->CB_AutoPrint.Checked(true);
        Form_MyPrint->RGS1.ItemIndex(2);
        Form_MyPrint->Slot(1).port = port;
    }
    DataReady = true;
    if (!chief) {
        automation::ObjectPtr driver = automation::create_object("AddIn.FiscalPrinter");
        // Held first, then killed: a workstation held after CloseCheck may die there.
        for (const bool before : {false, true})
            if (const std::string hold = Env(before ? "VORLANTO_WS_HOLD_BEFORE" : "VORLANTO_WS_HOLD_AFTER");
                !hold.empty()) {
                const auto colon = hold.find(':');
                driver = automation::make_object<HeldDriver>(driver, hold.substr(0, colon), hold.substr(colon + 1),
                                                             before);
            }
        if (const std::string member = Env("VORLANTO_WS_KILL_AFTER"); !member.empty())
            driver = automation::make_object<DyingDriver>(driver, member, false);
        if (const std::string member = Env("VORLANTO_WS_KILL_BEFORE"); !member.empty())
            driver = automation::make_object<DyingDriver>(driver, member, true);
        FiscalDriver = automation::Variant(driver);
    }
    // What its units of work did, read from the program's own counts.
    auto units = [&] {
        auto line = [&](const core::writer::UnitCounts& c, const std::string& kind) {
            w.out << "units " << c.units << " " << c.retries << " " << c.busy << (kind.empty() ? "" : " ") << kind
                  << std::endl;
        };
        line(core::writer::CountedUnits(), "");
        for (const auto& [kind, c] : core::writer::CountedUnitsByKind()) line(c, kind);
    };
    try {
        if (task)
            w.Task(host);
        else if (paths)
            w.Paths(host);
        else
            chief ? w.Chief(host) : w.Waiter(host);
    } catch (const std::exception& e) {
        Say(w.out, std::string("failed: ") + e.what());
        units();
        return 4;
    }
    FiscalDriver = automation::Variant();
    units();
    w.out << "done" << std::endl;
    return 0;
}

int TestMain(int argc, char** argv) {
    if (IsWorkstationProcess()) return RunWorkstationProcess();
    test::UseTestFirebirdLockDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

Seen Read(const std::string& outFile) {
    Seen s;
    std::ifstream in(outFile);
    for (std::string l; std::getline(in, l);) {
        std::istringstream is(l);
        std::string word;
        is >> word;
        if (word == "line" || word == "moved") {
            long long k = 0;
            is >> k;
            (word == "line" ? s.lines : s.moved).insert(k);
        } else if (word == "closed") {
            long long k = 0;
            double ms = 0;
            is >> k >> ms;
            s.closes.emplace_back(k, ms);
        } else if (word == "closed-shift") {
            Seen::ClosedShift c;
            is >> c.kod >> c.sum >> c.counter;
            s.closedShifts.push_back(c);
        } else if (word == "units") {
            core::writer::UnitCounts c;
            is >> c.units >> c.retries >> c.busy;
            std::string kind;
            std::getline(is >> std::ws, kind);
            s.units[kind] = c;
        } else if (word == "msg") {
            std::string m = l.substr(4);
            for (std::size_t at; (at = m.find("\\n")) != std::string::npos;) m.replace(at, 2, "\n");
            s.messages.push_back(m);
        }
    }
    return s;
}

int ClosedReceipts(const std::string& home) { return test::ClosedReceipts(home + "journal.txt"); }

bool ReceiptOpen(const std::string& home) {
    std::ifstream in(home + "journal.txt.state");
    for (std::string l; std::getline(in, l);)
        if (l == "receipt_open=1") return true;
    return false;
}

void SetLease(test::TempDatabase& db, const std::string& lease) {
    std::istringstream in(lease);
    int v[4] = {0, 0, 0, 0};
    char comma = 0;
    in >> v[0] >> comma >> v[1] >> comma >> v[2] >> comma >> v[3];
    db.exec("DELETE FROM WORKSTATION_LEASE");
    db.exec("INSERT INTO WORKSTATION_LEASE (RENEW_MS, FRESH_MS, FENCE_MS, RECEIPT_MS) VALUES (" + std::to_string(v[0]) +
            ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " + std::to_string(v[3]) + ")");
}

bool RunsStopped(test::TempDatabase& db, const std::string& runs) {
    const std::string sql = "SELECT COUNT(*) FROM WORKSTATION_RUNS WHERE RUN_ID IN (" + runs +
                            ") AND DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) <= " +
                            std::to_string(kQuickStoppedMs);
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);;) {
        if (db.rows(sql) == test::Rows{{"0"}}) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> Violations(test::TempDatabase& db, const Setup& setup) {
    std::vector<std::string> v;
    auto none = [&](const std::string& what, const std::string& sql) {
        const test::Rows r = db.rows(sql);
        if (!r.empty()) v.push_back(what + ": " + std::to_string(r.size()) + " rows, first " + r[0][0]);
    };
    none("number given twice in a shift",
         "SELECT KOD_SMENA, NUMBER_ZAKAZ FROM ZAKAZ WHERE NUMBER_ZAKAZ > 0 GROUP BY KOD_SMENA, NUMBER_ZAKAZ "
         "HAVING COUNT(*) > 1");
    none("order total unlike its lines",
         "SELECT Z.KOD FROM ZAKAZ Z WHERE ABS(COALESCE(Z.SUMMA, 0) - COALESCE((SELECT SUM(S.SUMMA) FROM ZAKAZ_STR S "
         "WHERE S.KOD_ZAKAZ = Z.KOD), 0)) > 0.005");
    none("open order in a closed shift",
         "SELECT Z.KOD FROM ZAKAZ Z JOIN SMENA S ON S.KOD = Z.KOD_SMENA WHERE S.STATUS >= 10 AND Z.STATUS = 1");
    none("order numbered beyond its shift's counter",
         "SELECT S.KOD FROM SMENA S WHERE COALESCE(S.NUMBER_ZAKAZ, 0) < (SELECT MAX(Z.NUMBER_ZAKAZ) FROM ZAKAZ Z "
         "WHERE Z.KOD_SMENA = S.KOD)");
    none("order closed into another shift than its own",
         "SELECT Z.KOD FROM ZAKAZ Z WHERE Z.STATUS = 3 AND Z.KOD_SMENA_CLOSE <> Z.KOD_SMENA");
    none("half-closed order", "SELECT KOD FROM ZAKAZ WHERE (STATUS = 3 AND (DATE_CLOSE IS NULL OR KOD_SMENA_CLOSE IS "
                              "NULL)) OR (STATUS = 1 AND DATE_CLOSE IS NOT NULL)");
    {
        // Matched here rather than by a subquery for each order, which grows
        // with the square of a long load's orders.
        std::set<std::string> logged;
        const std::string head = "Закрыт заказ № ";
        for (const auto& r : db.rows("SELECT TEXT FROM MY_LOG WHERE ARM = 'Заказ' AND TEXT STARTING WITH '" + head + "'"))
            logged.insert(r[0].substr(head.size(), r[0].find(',') - head.size()));
        const test::Rows closed = db.rows("SELECT KOD, NUMBER_ZAKAZ FROM ZAKAZ WHERE STATUS = 3 AND NUMBER_ZAKAZ > 0");
        std::size_t missing = 0;
        std::string first;
        for (const auto& r : closed)
            if (!logged.count(r[1]) && missing++ == 0) first = r[0];
        if (missing > 0)
            v.push_back("closed order without its audit line: " + std::to_string(missing) + " rows, first " + first);
    }
    for (int i = 0; i < kLimitedDishes; ++i) {
        const std::string d = S(setup.dishes[static_cast<std::size_t>(i)]);
        const test::Rows r = db.rows(
            "SELECT M.LIMIT, COALESCE((SELECT SUM(S.KOLVO) FROM ZAKAZ_STR S JOIN ZAKAZ Z ON Z.KOD = S.KOD_ZAKAZ WHERE "
            "S.KOD_BLUDO = M.KOD AND Z.NUMBER_ZAKAZ > 0), 0) FROM MENU_STR M WHERE M.KOD = " + d);
        const double left = std::stod(r.at(0).at(0)), sold = std::stod(r.at(0).at(1));
        if (left < -1e-9) v.push_back("limit below 0 for dish " + d + ": " + r[0][0]);
        if (std::abs(left - (kStartLimit - sold)) > 1e-6)
            v.push_back("limit of dish " + d + " is " + r[0][0] + ", start minus sold is " +
                        std::to_string(kStartLimit - sold));
    }
    return v;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(p * v.size())) - 1);
    return v[i];
}

}  // namespace load
