// An order line added and committed by the program's own line writer, on
// databases of 1 000, 20 000 and 100 000 orders (four lines each), forced
// writes on and off, with the lookup indices and without them (the schema
// of earlier programs); beside it, in the same process on the same
// database, the raw C API doing one INSERT, one UPDATE and a COMMIT, and the
// writer's own statements each prepared once and run as it runs them. Also
// the shift order list of the open shift (500 orders) opened through the
// shift sheet, and an order closed through the order window in a shift of
// 300 and of 2 000 orders, beside the shift totals' procedure that the
// close runs, timed alone on the same shift.
//
// Each variant runs in a child process of its own (the program's windows
// exist once per process) over a copy of one database built per size;
// medians over the adds of one child are reported in milliseconds.

#include <benchmark/benchmark.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_database.h"
#include "bench/support/child_process.h"
#include "core/Globals.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/schema/schema.h"
#include "orders/OrderData.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/db/db.h"
#include "platform/shell/files.h"
#include "platform/ui/headless.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kChildFlag = "--order-child";
constexpr int kOrdersPerShift = 500;
constexpr int kOpenOrders = 50;    // the adds go round these, so no order grows long
constexpr int kAdds = 60;
constexpr int kListOpens = 15;
constexpr int kCloses = 30;  // of the open orders of the shift
constexpr const char* kCloseChildFlag = "--close-child";
constexpr std::int64_t kPerson = 10, kMenu = 20, kGroup = 21, kDish = 22;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
double TimedMs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Check(const ISC_STATUS* st) {
    if (st[0] == 1 && st[1]) {
        char buf[512];
        const ISC_STATUS* p = st;
        fb_interpret(buf, sizeof buf, &p);
        std::fprintf(stderr, "%s\n", buf);
        std::exit(5);
    }
}

// --- the databases ---------------------------------------------------------------------

// A database of `orders` orders in shifts of 500, all closed but the last;
// the open shift holds the open orders the adds go to. Built with forced
// writes off; the variants set it as they need.
void BuildDatabase(const fs::path& file, int orders, int perShift = kOrdersPerShift) {
    const auto attached = bench::CreateBenchDatabase(file);
    db::Database& database = *attached;
    db::Transaction tr(database);
    db::Query q(database, tr);
    q.ParamCheck = false;
    auto exec = [&](const std::string& sql) {
        q.SQL.SetText(sql);
        q.ExecSQL();
    };
    tr.StartTransaction();
    bench::InsertAdministratorAndMenu(q, kPerson, kMenu);
    exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS) VALUES (" +
         std::to_string(kGroup) + ", " + std::to_string(kMenu) + ", 'Супы', 1, '1')");
    exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, MAX_PERCENT, "
         "STATUS, SECTION, MY_TIME, MY_ALARM) VALUES (" +
         std::to_string(kDish) + ", " + std::to_string(kMenu) + ", " + std::to_string(kGroup) +
         ", 900, 'Борщ', 120, 100, '1', 1, 15, 3)");
    tr.Commit();
    const int shifts = (orders + perShift - 1) / perShift;
    // One block a shift: the shift, its orders and four lines each.
    for (int s = 1; s <= shifts; ++s) {
        const bool open = s == shifts;
        const int first = (s - 1) * perShift;
        const int count = std::min(perShift, orders - first);
        tr.StartTransaction();
        exec("EXECUTE BLOCK AS\n"
             "DECLARE I INTEGER = 0; DECLARE SM BIGINT; DECLARE Z BIGINT; DECLARE L INTEGER;\n"
             "BEGIN\n"
             "  SM = GEN_ID(MY_GEN, 1);\n"
             "  INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOLVO_ZAKAZOV,"
             " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (:SM, " +
             std::string(open ? "1" : "11") + ", DATEADD(" + std::to_string(s - shifts) +
             " DAY TO CURRENT_DATE), '09:00', " + std::to_string(kPerson) + ", " + std::to_string(kMenu) +
             ", 0, 0, 0, 0, 0, " + std::to_string(count) +
             ");\n"
             "  WHILE (I < " +
             std::to_string(count) +
             ") DO BEGIN\n"
             "    I = I + 1; Z = GEN_ID(MY_GEN, 1);\n"
             "    INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ,"
             " INFO_ZAKAZ, DATE_OPEN, TIME_OPEN, SUMMA, NEW_SUMMA) VALUES (:Z, :SM, " +
             std::string(open ? "NULL" : ":SM") + ", " + std::to_string(kMenu) + ", " + std::to_string(kPerson) +
             ", " + std::string(open ? "IIF(:I <= " + std::to_string(kOpenOrders) + ", 1, 3)" : "3") +
             ", :I, 'Стол', DATEADD(" + std::to_string(s - shifts) +
             " DAY TO CURRENT_DATE), DATEADD(:I SECOND TO TIME '10:00'), 480, 480);\n"
             "    L = 0;\n"
             "    WHILE (L < 4) DO BEGIN\n"
             "      L = L + 1;\n"
             "      INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, KOD_BLUDO_MEROV, NAME_BLUDO, KOD_GROUP, NAME_GROUP,"
             " PERCENT, ENABLE_PERCENT, CENA, KOLVO, STATUS, SECTION) VALUES (:Z, " +
             std::to_string(kDish) + ", 900, 'Борщ', " + std::to_string(kGroup) +
             ", 'Супы', 0, 0, 120, 1, 1, 1);\n"
             "    END\n"
             "  END\n"
             "END");
        tr.Commit();
    }
    database.Close();
}

// The copy a variant runs on, with forced writes as asked.
void PrepareVariant(const fs::path& from, const fs::path& to, bool forcedWrites) {
    fs::remove(to);
    fs::copy_file(from, to);
    // Forced writes are a property of the file, set by its owner's attachment.
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    std::vector<char> dpb = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A',
                             isc_dpb_force_write, 1, static_cast<char>(forcedWrites ? 1 : 0)};
    isc_attach_database(st, 0, to.c_str(), &h, static_cast<short>(dpb.size()), dpb.data());
    Check(st);
    isc_detach_database(st, &h);
    Check(st);
}

// --- the child: the program over one database ---------------------------------------------

// Prints "<writer ms> <raw ms> <list ms>", medians. Without `indices` the
// lookup indices that the start-up made are dropped again: the schema of
// earlier programs.
int Child(bool indices) {
    ui::HeadlessHost host;
    ui::Application app(host);
    if (core::startup::StartProgram(app) != core::startup::Start::Started || !DataReady) return 2;
    if (!indices) {
        db::Transaction tr(Form_Base->MyDB);
        db::Query q(Form_Base->MyDB, tr);
        for (const core::schema::LookupIndex& ix : core::schema::LookupIndices()) {
            // The open shift's: in use by the program's open-shift list (the
            // engine refuses), and no line or order read takes it.
            if (ix.name == "SMENA_STATUS") continue;
            tr.StartTransaction();
            q.SQL = {"DROP INDEX " + ix.name};
            q.ExecSQL();
            tr.Commit();
        }
    }
    CurrentUserKod = kPerson;
    CurrentUserStatus = 0;
    CurrentUserFio = "Администратор";

    // The dish as the dish-choice window holds it.
    db::Query& dish = Form_Vibor->QStr;
    dish.SQL = {"Select MENU_STR.*, MENU_GROUP.NAME_PARTNER_MEROV_PROGRAM from MENU_STR",
                "LEFT OUTER JOIN MENU_GROUP ON MENU_GROUP.KOD = MENU_STR.KOD_MENU_GROUP WHERE MENU_STR.KOD = :K"};
    dish.ParamByName("K").AsInt64(kDish);
    dish.Open();

    // The shift sheet's order list, as a waiter opens it.
    std::vector<double> list;
    for (int i = 0; i < kListOpens; ++i)
        list.push_back(TimedMs([] { Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena); }));
    db::Query& orders = Form_Base->QZakaz;
    if (orders.RecordCount() != kOrdersPerShift) return 3;

    std::vector<double> writer;
    db::Query& lines = Form_Base->QZakazStr;
    for (int i = 0; i < kAdds; ++i) {
        orders.SetRecNo(1 + i % kOpenOrders);
        if (orders.FieldByName("STATUS").AsInteger() != 1) return 4;
        if (lines.Active()) lines.Close();
        lines.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
        lines.ParamByName("KZ").AsInt64(orders.FieldByName("KOD").AsInt64());
        lines.Open();
        std::int64_t key = 0;
        bool done = false;
        writer.push_back(TimedMs([&] { done = Form_Vibor->SetZakazStr(dish, key, 1.0); }));
        if (!done || key == 0) return 6;
    }

    // The statements of one add as the writer runs them, each on a query of
    // its own prepared once: what the writer costs beyond its statements.
    std::vector<double> once;
    {
        db::Database& d = Form_Base->MyDB;
        db::Transaction write(d);
        write.Params = core::writer::WriteTransactionParams();
        db::Transaction& read = Form_Base->TransactionRead;
        db::Query group(d, read), gen(d, read), ins(d, write), proc(d, write), log(d, write), list(d, read);
        group.SQL = {"SELECT * FROM MENU_GROUP WHERE KOD = :G"};
        gen.SQL = {"SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE"};
        const R_Record rec = SharedRecord;
        for (const std::string& line : InsertRecordSQL(rec)) ins.SQL.Add(line);
        proc.SQL = {"EXECUTE PROCEDURE BLUDO_START_TIME :K"};
        log.SQL = {kWriteLogLine1, kWriteLogLine2};
        list.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
        for (db::Query* q : {&group, &gen, &ins, &proc, &log, &list}) q->Prepare();
        if (write.InTransaction()) write.Commit();  // preparing started it
        for (int i = 0; i < kAdds; ++i) {
            // Round the same open orders as the writer, so that no order grows long.
            orders.SetRecNo(1 + i % kOpenOrders);
            const std::int64_t order = orders.FieldByName("KOD").AsInt64();
            once.push_back(TimedMs([&] {
                group.ParamByName("G").AsInt64(kGroup);
                group.Open();
                group.Close();
                write.StartTransaction();
                gen.Open();
                const std::int64_t key = gen.FieldByName("GEN_ID").AsInt64();
                gen.Close();
                ins.ParamByName("PKOD").AsInt64(key);
                for (std::int32_t f = 0; f < rec.Count; ++f) {
                    const R_Field& v = rec.Fields[f];
                    db::Param& p = ins.ParamByName("P" + v.Name);
                    if (v.FieldType == kFieldString) p.AsString(v.StrValue);
                    else if (v.FieldType == kFieldInteger) p.AsInt64(v.IntValue);
                    else if (v.FieldType == kFieldFloat) p.AsFloat(v.FloatValue);
                }
                ins.ParamByName("PKOD_ZAKAZ").AsInt64(order);
                ins.ExecSQL();
                proc.ParamByName("K").AsInt64(key);
                proc.ExecSQL();
                log.ParamByName("KL").AsString(std::to_string(kPerson));
                log.ParamByName("NP").AsString("Администратор");
                log.ParamByName("AR").AsString("Заказы");
                log.ParamByName("TX").AsString("Добавлена строка: < Борщ > Количество = 1");
                log.ExecSQL();
                write.Commit();
                list.ParamByName("KZ").AsInt64(order);
                list.Open();
                list.Close();
            }));
        }
    }

    // The same work without the program: one INSERT, one UPDATE, a COMMIT.
    ISC_STATUS_ARRAY st;
    isc_db_handle* dbh = Form_Base->MyDB.NativeHandle();
    isc_stmt_handle ins = 0, upd = 0;
    isc_dsql_allocate_statement(st, dbh, &ins);
    Check(st);
    isc_dsql_allocate_statement(st, dbh, &upd);
    Check(st);
    std::vector<double> raw;
    const std::int64_t order = orders.FieldByName("KOD").AsInt64();
    for (int i = 0; i < kAdds; ++i) {
        raw.push_back(TimedMs([&] {
            isc_tr_handle tr = 0;
            isc_start_transaction(st, &tr, 1, dbh, 0, nullptr);
            Check(st);
            const std::string key = std::to_string(9'000'000'000LL + i);
            const std::string insert =
                "INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, CENA, KOLVO) VALUES (" + key + ", " +
                std::to_string(order) + ", " + std::to_string(kDish) + ", 'Borsch', 120, 1)";
            isc_dsql_exec_immed2(st, dbh, &tr, 0, insert.c_str(), 3, nullptr, nullptr);
            Check(st);
            const std::string update = "UPDATE ZAKAZ_STR SET START_TIME = CURRENT_TIMESTAMP WHERE KOD = " + key;
            isc_dsql_exec_immed2(st, dbh, &tr, 0, update.c_str(), 3, nullptr, nullptr);
            Check(st);
            isc_commit_transaction(st, &tr);
            Check(st);
        }));
    }
    isc_dsql_free_statement(st, &ins, DSQL_drop);
    isc_dsql_free_statement(st, &upd, DSQL_drop);
    std::printf("%.4f %.4f %.4f %.4f\n", Median(writer), Median(raw), Median(list), Median(once));
    std::fflush(stdout);
    return 0;
}

// Prints the median of closes of open orders through the order window's
// button, each order opened from the shift sheet's list as a waiter opens it,
// and the median of the shift's totals recomputed alone.
int CloseChild() {
    ui::HeadlessHost host;
    host.autoAnswerOk(true);
    ui::Application app(host);
    if (core::startup::StartProgram(app) != core::startup::Start::Started || !DataReady) return 2;
    CurrentUserKod = kPerson;
    CurrentUserStatus = 0;
    CurrentUserFio = "Администратор";
    std::vector<double> closes;
    std::int64_t kod = 0;
    host.onModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        closes.push_back(TimedMs([&] { z.BtnCloseClick(z); }));
        if (z.ModalResult() == ui::mrNone) z.ModalResult(ui::mrOk);
    });
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    db::Query& orders = Form_Base->QZakaz;
    for (int i = 0; i < kCloses; ++i) {
        if (!orders.Locate("STATUS", db::Value(1LL))) return 3;
        kod = orders.FieldByName("KOD").AsInt64();
        host.answerMessageBox(ui::IDOK);  // "После закрытия заказа ... Продолжить?"
        Form_Main->Btn_OpenZakazClick(*Form_Main);
        db::Query& q = orders::ReadStatement({"SELECT STATUS FROM ZAKAZ WHERE KOD = :K"},
                                             [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
        const bool closed = !q.IsEmpty() && q.FieldByName("STATUS").AsInteger() == 3;
        q.Close();
        if (!closed) return 4;
    }
    // The shift's totals recomputed alone, as each close recomputes them:
    // sums over every order of the shift, so the part of a close that grows
    // with it. Their result does not change, so running them again is safe.
    const std::int64_t shift = Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64();
    std::vector<double> totals;
    for (int i = 0; i < kCloses; ++i) {
        totals.push_back(TimedMs([&] {
            orders::WriteUnit([&] {
                db::StoredProc& p = Form_Base->MyStoredProc;
                p.StoredProcName = "UPDATE_ACTIVE_SMENA";
                p.ParamByName("KOD_SMENA").AsInt64(shift);
                p.ExecProc();
                Form_Base->TransactionWrite.Commit();
            });
        }));
    }
    std::printf("%.4f %.4f\n", Median(closes), Median(totals));
    std::fflush(stdout);
    return 0;
}

// --- the parent -------------------------------------------------------------------------

struct Bench {
    fs::path dir;
    std::map<int, fs::path> built;  // by size
    Bench() {
        dir = bench::ProgramFolder("order-bench");
    }
    ~Bench() {
        // Kept on request, to look at a variant again (the child alone).
        if (std::getenv("VORLANTO_BENCH_KEEP")) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    const fs::path& Built(int orders) {
        auto it = built.find(orders);
        if (it != built.end()) return it->second;
        const fs::path file = dir / ("orders-" + std::to_string(orders) + ".fdb");
        BuildDatabase(file, orders);
        return built[orders] = file;
    }
};

Bench& TheBench() {
    static Bench b;
    return b;
}

void BM_AddOrderLine(benchmark::State& state) {
    const int orders = static_cast<int>(state.range(0));
    const bool forced = state.range(1) != 0, indices = state.range(2) != 0;
    Bench& b = TheBench();
    const fs::path run = b.dir / "morvada.fdb";
    PrepareVariant(b.Built(orders), run, forced);
    shell::write_text_lines(b.dir / "Net.txt", {"Local", run.string()});
    for (auto _ : state) {
        const bench::ChildRun c = bench::RunChild({kChildFlag, indices ? "1" : "0"});
        double writer = 0, raw = 0, list = 0, once = 0;
        if (!c.exitedZero || std::sscanf(c.output.c_str(), "%lf %lf %lf %lf", &writer, &raw, &list, &once) != 4) {
            state.SkipWithError(("the program failed, exit code " + std::to_string(c.exitCode)).c_str());
            break;
        }
        state.SetIterationTime(writer / 1e3);
        state.counters["writer_ms"] = writer;
        state.counters["raw_ms"] = raw;
        state.counters["writer_per_raw"] = raw > 0 ? writer / raw : 0;
        state.counters["prepared_once_ms"] = once;
        state.counters["writer_per_prepared_once"] = once > 0 ? writer / once : 0;
        state.counters["shift_list_ms"] = list;
    }
}

// orders, forced writes, lookup indices
BENCHMARK(BM_AddOrderLine)
    ->ArgNames({"orders", "forced", "indices"})
    ->ArgsProduct({{1000, 20000, 100000}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// An order closed in a shift of 300 and of 2 000 orders (50 of them open),
// forced writes off: the close should not grow with the shift.
void BM_OrderClose(benchmark::State& state) {
    const int orders = static_cast<int>(state.range(0));
    Bench& b = TheBench();
    const fs::path built = b.dir / ("shift-" + std::to_string(orders) + ".fdb");
    if (!fs::exists(built)) BuildDatabase(built, orders, orders);
    const fs::path run = b.dir / "morvada.fdb";
    PrepareVariant(built, run, false);
    shell::write_text_lines(b.dir / "Net.txt", {"Local", run.string()});
    for (auto _ : state) {
        const bench::ChildRun c = bench::RunChild({kCloseChildFlag});
        double close = 0, totals = 0;
        if (!c.exitedZero || std::sscanf(c.output.c_str(), "%lf %lf", &close, &totals) != 2) {
            state.SkipWithError(("the program failed, exit code " + std::to_string(c.exitCode)).c_str());
            break;
        }
        state.SetIterationTime(close / 1e3);
        state.counters["close_ms"] = close;
        state.counters["shift_totals_ms"] = totals;
        state.counters["close_less_totals_ms"] = close - totals;
    }
}
BENCHMARK(BM_OrderClose)
    ->ArgNames({"orders"})
    ->Arg(300)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == kChildFlag) return Child(std::string(argv[2]) == "1");
    if (argc > 1 && std::string(argv[1]) == kCloseChildFlag) return CloseChild();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
