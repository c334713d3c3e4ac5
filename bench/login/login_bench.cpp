// Password-only login: the login window's check with 1, 10 and 50 staff,
// for the password of the first user in login order, of the last, and a
// password nobody has. The staff are stored as the staff editor stores them
// (new hashes), on the headless program over an embedded database.
// With `old` the hashes are those of earlier programs (64 MiB), which keep
// verifying with the parameters stored in them.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Globals.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "core/Unit_Vhod.h"
#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    fs::path file;
    std::unique_ptr<test::ProgramHome> home;
    std::unique_ptr<test::HeadlessProgram> program;
    std::unique_ptr<db::Database> database;
    int staff = -1;
    bool oldHashes = false;

    Program() {
        home = std::make_unique<test::ProgramHome>();
        ::setenv("FIREBIRD_LOCK", (home->Path() / "lock").c_str(), 1);
        fs::create_directories(home->Path() / "lock");
        file = home->File("morvada.fdb");
        core::schema::CreateOptions o;
        o.forcedWrites = false;
        core::schema::CreateDatabase(file, o);
        home->WriteNetFile(file.string());
        program = std::make_unique<test::HeadlessProgram>();
        if (program->Start() != core::startup::Start::Started || !DataReady) throw std::runtime_error("no start");
        database = std::make_unique<db::Database>(file.string());
        database->Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        database->Open();
        Form_Main->CB_PasswordOnly.Checked(true);
    }

    static std::string Login(int i) {
        char b[16];
        std::snprintf(b, sizeof b, "u%03d", i);
        return b;
    }

    // `n` staff, the passwords "p0".."p<n-1>" in login order.
    void Staff(int n, bool old) {
        if (n == staff && old == oldHashes) return;
        db::Transaction tr(*database);
        db::Query q(*database, tr);
        q.SQL = {"DELETE FROM PERSON"};
        q.ExecSQL();
        q.SQL = {"INSERT INTO PERSON (FIO, LOGIN, PASSW, STATUS_PERSON, F, TIP) VALUES (:FIO, :L, :P, 3, :F, 0)"};
        for (int i = 0; i < n; ++i) {
            const std::string pw = "p" + std::to_string(i);
            std::string stored;
            if (old) {
                char out[crypto_pwhash_STRBYTES];
                if (crypto_pwhash_str_alg(out, pw.data(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
                    throw std::runtime_error("hash");
                stored = out;
            } else {
                stored = core::staff_password::Store(*Form_Util, core::staff_password::kTipProgram, pw);
            }
            q.ParamByName("FIO").AsString("Сотрудник " + std::to_string(i));
            q.ParamByName("L").AsString(Login(i));
            q.ParamByName("P").AsBytes(stored);
            q.ParamByName("F").AsBytes(Form_Util->Encode1("3" + Login(i)));
            q.ExecSQL();
        }
        tr.Commit();
        // The login list, as the login button opens it.
        db::Query& list = Form_Base->QRead1;
        if (list.Active()) list.Close();
        list.SQL = {"Select * from PERSON WHERE STATUS_PERSON < 4 Order By Login"};
        list.Open();
        list.Last();
        staff = n;
        oldHashes = old;
    }
};

Program& TheProgram() {
    static Program p;
    return p;
}

enum Which { kFirst, kLast, kWrong };

void BM_PasswordOnlyLogin(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto which = static_cast<Which>(state.range(1));
    const bool old = state.range(2) != 0;
    Program& p = TheProgram();
    p.Staff(n, old);
    const std::string password = which == kFirst ? "p0" : which == kLast ? "p" + std::to_string(n - 1) : "nobody's";
    const std::string expected = which == kWrong ? "" : "Сотрудник " + std::to_string(which == kFirst ? 0 : n - 1);
    for (auto _ : state) {
        Form_Vhod->ModalResult(ui::mrNone);
        Form_Vhod->TypedLogin.clear();
        Form_Vhod->TypedPassword = password;
        Form_Vhod->CheckLogin();
        const bool in = Form_Vhod->ModalResult() == ui::mrOk;
        if (in != !expected.empty() ||
            (in && Form_Base->QRead1.FieldByName("FIO").AsString() != expected)) {
            state.SkipWithError("the check chose another user");
            break;
        }
    }
    state.counters["threads"] = core::staff_password::CheckThreads();
}

// staff, which password (0 first, 1 last, 2 wrong), old hashes
BENCHMARK(BM_PasswordOnlyLogin)
    ->ArgNames({"staff", "which", "old"})
    ->ArgsProduct({{1, 10, 50}, {kFirst, kLast, kWrong}, {0}})
    ->Args({50, kWrong, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Password-only login on old hashes once every user has logged in once
// (each login writes its user's hash anew): the figure beside the login on
// new hashes above (staff:50/which:1/old:0).
void BM_SecondLoginOnOldHashes(benchmark::State& state) {
    Program& p = TheProgram();
    const int n = 50;
    p.Staff(n, true);
    for (int i = 0; i < n; ++i) {
        Form_Vhod->ModalResult(ui::mrNone);
        Form_Vhod->TypedLogin.clear();
        Form_Vhod->TypedPassword = "p" + std::to_string(i);
        Form_Vhod->CheckLogin();
    }
    // The login list read again, as the login button does for every login.
    db::Query& list = Form_Base->QRead1;
    list.Close();
    list.Open();
    list.Last();
    p.staff = -1;
    const std::string password = "p" + std::to_string(n - 1);
    for (auto _ : state) {
        Form_Vhod->ModalResult(ui::mrNone);
        Form_Vhod->TypedLogin.clear();
        Form_Vhod->TypedPassword = password;
        Form_Vhod->CheckLogin();
        if (Form_Vhod->ModalResult() != ui::mrOk) {
            state.SkipWithError("the user was refused");
            break;
        }
    }
}
BENCHMARK(BM_SecondLoginOnOldHashes)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
