// The reports after a year of trade: 365 shifts of 301 orders with four
// lines each (about 110 000 orders, 440 000 lines), the last shift open
// today. The database is built once by the schema code and a bulk insert
// and kept in the bench cache folder; its index statistics are those the
// schema left (as an installation that never measured them has them). A
// copy with freshly measured statistics and a database of one shift alone
// stand beside it. Every report runs through the report dialog's OK on the
// headless program; its anchor is a hand-written query of the same result
// on the fresh copy, in the same run. The shift close through the chief's
// button after the year and after three days of trade, beside the
// statistics refresh it leaves running aside. Also: a 30-line page on the
// direct printer beside a bare QPdfWriter page of the same lines.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_StatisticB.h"
#include "bench/support/bench_database.h"
#include "bench/reports/report_program.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Main.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/schema/schema.h"
#include <vector>
#include "platform/office/classes.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/shell/files.h"
#include "platform/text/datetime.h"
#include "platform/ui/headless.h"
#include "printing/Unit_VariantsPrint.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDays = 365, kOrdersPerShift = 301, kLinesPerOrder = 4, kDishes = 60, kWaiters = 5;
constexpr std::int64_t kPerson = 10, kMenu = 20;
constexpr std::int64_t kDish = 900 + 7;  // a dish of the costing program sold every day

// Shifts [first, first + count) of the year; shift kDays - 1 is today's,
// open. One transaction.
void BuildDatabase(const fs::path& file, int first, int count) {
    bench::Filler f(file);
    f.tr.StartTransaction();
    bench::InsertAdministratorAndMenu(f.q, kPerson, kMenu);
    for (int w = 1; w <= kWaiters; ++w)
        f.exec("INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (" + std::to_string(kPerson + w) +
               ", 'Официант " + std::to_string(w) + "', 'w" + std::to_string(w) + "', 3)");
    bench::InsertDishes(f, kMenu, kDishes);
    for (int s = first; s < first + count; ++s)
        bench::InsertTradeDay(f, {.dayOffset = s - (kDays - 1), .open = s == kDays - 1, .orders = kOrdersPerShift,
                                  .lines = kLinesPerOrder, .dishes = kDishes, .waiters = kWaiters, .chief = kPerson,
                                  .firstWaiter = kPerson + 1, .menu = kMenu});
    f.tr.Commit();
    f.database->Close();
}

// The cache folder keeps the databases across runs, named by the schema
// texts they were built from.
fs::path Cached(const std::string& what, int first, int count) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::string_view text : {core::schema::SchemaSql(), core::schema::IndexSql(), core::schema::SeedSql()})
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    const char* env = std::getenv("VORLANTO_BENCH_CACHE");
    const fs::path dir = env && *env ? fs::path(env) : fs::path(VORLANTO_BENCH_CACHE_DIR);
    fs::create_directories(dir);
    char name[96];
    std::snprintf(name, sizeof name, "year-%s-%016llx.fdb", what.c_str(), static_cast<unsigned long long>(h));
    const fs::path path = dir / name;
    if (fs::exists(path)) return path;
    const fs::path tmp = path.string() + ".tmp";
    fs::remove(tmp);
    BuildDatabase(tmp, first, count);
    if (what == "fresh") {
        // Every index measured, as a freshly analysed database has them.
        db::Database d(tmp.string());
        d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        d.Open();
        db::Transaction tr(d);
        db::Query q(d, tr);
        q.SQL = {"SELECT TRIM(RDB$INDEX_NAME) AS N FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"};
        q.Open();
        std::vector<std::string> names;
        for (; !q.Eof(); q.Next()) names.push_back(q.FieldByName("N").AsString());
        q.Close();
        for (const std::string& n : names) {
            q.SQL = {"SET STATISTICS INDEX " + n};
            q.ExecSQL();
        }
        tr.Commit();
        d.Close();
    }
    fs::rename(tmp, path);
    return path;
}

enum Db { kStale, kFresh, kOneShift, kThreeDays, kDbs };

struct Program : bench::ReportProgram {
    fs::path files[kDbs];
    int current = kStale;

    static fs::path File(const fs::path& dir, int which) { return dir / ("db" + std::to_string(which) + ".fdb"); }

    Program()
        : ReportProgram("year-bench", [](const fs::path& dir) {
              // Each run works on copies: the program may change what it opens.
              const fs::path cached[kDbs] = {Cached("stale", 0, kDays), Cached("fresh", 0, kDays),
                                             Cached("one-shift", kDays - 2, 1), Cached("three-days", kDays - 3, 3)};
              for (int i = 0; i < kDbs; ++i) fs::copy_file(cached[i], File(dir, i));
              return File(dir, kStale);
          }) {
        for (int i = 0; i < kDbs; ++i) files[i] = File(dir, i);
    }

    // The program's attachment moved to another of the databases.
    void Use(int which) {
        if (which == current) return;
        db::Database& d = Form_Base->MyDB;
        d.Close();
        d.DatabaseName = files[which].string();
        d.Open();
        Form_Base->TransactionRead.StartTransaction();
        current = which;
    }
    // The report dialog on the last closed shift (yesterday's), or on the
    // last `days` days.
    void Select(int days) {
        TForm_ItogiPrint& d = *Form_ItogiPrint;
        if (days == 0) {
            db::Query& s = Form_Itogi->QSmenaI;
            s.Close();
            s.SQL = {"select Smena.*, Person.Fio From Smena", "Left outer Join Person On Smena.Kod_Person = Person.Kod",
                     "WHERE SMENA.STATUS > 10 order by DATE_OPEN DESC ROWS 1"};
            s.Open();
            d.RadioGroup1.ItemIndex(0);
        } else {
            d.RadioGroup1.ItemIndex(1);
            d.Start_Date.DateTime(text::DateTime{today.days - (days - 1)});
            d.End_Date.DateTime(today);
        }
    }
};

Program& TheProgram() {
    static Program p;
    return p;
}

// One report through the dialog: 0 shift totals and 1 sales by waiter on the
// printer (a PDF file, or with `recording` a printer that only records the
// calls: the report without the device), 2 the statistics of one dish on the
// office fake.
void RunReport(benchmark::State& state, Program& p, int type, bool recording) {
    const fs::path pdf = p.dir / "report.pdf";
    Form_VariantsPrint->RadioGroup1.ItemIndex(type == 2 ? 0 : 1);
    Form_ItogiPrint->RadioGroup2.ItemIndex(type);
    office::FakeOffice fake;
    if (type == 2)
        p.host.onModal<TForm_StatisticB>([&p](TForm_StatisticB& s) {
            s.Qg.SetRecNo(2);  // the second group: dishes 906..911
            p.host.advance(250);
            s.Qb.SetRecNo(2);
            s.BtnAdd.Click();
            s.BtnOk.Click();
            if (s.ModalResult() == ui::mrNone) s.BtnCancel.Click();
        });
    print::RecordingPrinter* recorder = nullptr;
    if (recording) {
        auto r = std::make_unique<print::RecordingPrinter>();
        recorder = r.get();
        print::set_printer(std::move(r));
    }
    for (auto _ : state) {
        fs::remove(pdf);
        fake.clear_journal();
        if (recorder) recorder->clear();
        Form_ItogiPrint->BtnOK.Click();
        const bool made = type == 2 ? !fake.journal().empty() : recorder ? !recorder->ops().empty() : fs::exists(pdf);
        if (!made) {
            state.SkipWithError("no document");
            break;
        }
    }
    if (recording) print::select_printer("Отчёты");
    p.host.clearModalScripts();
}

void BM_Report(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    p.Use(static_cast<int>(state.range(0)));
    p.Select(static_cast<int>(state.range(2)));
    RunReport(state, p, static_cast<int>(state.range(1)), state.range(3) != 0);
}
// db (0 stale, 1 fresh, 2 one shift), report (0 shift totals, 1 waiters, 2 one dish), days (0: one shift),
// recording (the direct reports on a printer that only records)
BENCHMARK(BM_Report)
    ->ArgNames({"db", "report", "days", "recording"})
    ->ArgsProduct({{kStale, kFresh}, {0, 1, 2}, {0, 1, 30, 365}, {0}})
    ->ArgsProduct({{kStale, kFresh}, {0, 1}, {0, 1}, {1}})
    ->Args({kOneShift, 0, 0, 0})
    ->Args({kOneShift, 1, 0, 0})
    ->Args({kOneShift, 2, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The open shift closed through the chief's button, as many times as the
// bench asks: each time opened again by hand outside the timing, once the
// statistics refresh the close left running aside has ended (a close comes
// once a day). The refresh's own time, from the click to its end, beside.
void BM_ShiftClose(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    p.Use(static_cast<int>(state.range(0)));
    CurrentUserKod = kPerson;
    CurrentUserStatus = 0;
    CurrentUserFio = "Администратор";
    db::Query& shifts = Form_Base->QSmena;
    db::Query& read = Form_Base->QRead1;
    read.Close();
    read.SQL = {"SELECT KOD FROM SMENA WHERE STATUS < 3"};
    read.Open();
    const std::int64_t open = read.IsEmpty() ? 0 : read.FieldByName("KOD").AsInt64();
    read.Close();
    if (!open) {
        state.SkipWithError("no open shift");
        return;
    }
    std::vector<double> refresh;
    for (auto _ : state) {
        shifts.Close();
        shifts.Open();
        if (!shifts.Locate("KOD", db::Value(static_cast<long long>(open)))) {
            state.SkipWithError("the open shift is not in the list");
            break;
        }
        p.host.answerMessageBox(ui::IDOK, "Подтвердите закрытие смены !");
        const auto t0 = std::chrono::steady_clock::now();
        Form_Main->BtnCloseS.Click();
        const auto t1 = std::chrono::steady_clock::now();
        const auto outcome = core::schema::WaitForIndexStatistics(std::chrono::seconds(60));
        const auto t2 = std::chrono::steady_clock::now();
        if (!ShiftCloseDone || !outcome || !outcome->failed.empty()) {
            state.SkipWithError("the shift was not closed, or its statistics not measured");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        refresh.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            db::Query& w = core::writer::Statement(Form_Main->Writer,
                                                   {"UPDATE SMENA SET STATUS = STATUS - 10, DATE_CLOSE = NULL, "
                                                    "TIME_CLOSE = NULL WHERE KOD = " + std::to_string(open)});
            w.ExecSQL();
            Form_Base->TransactionWrite.Commit();
        });
    }
    std::sort(refresh.begin(), refresh.end());
    if (!refresh.empty()) state.counters["refresh_aside_ms"] = refresh[refresh.size() / 2];
}
// db (0 a year, 3 three days)
BENCHMARK(BM_ShiftClose)
    ->ArgNames({"db"})
    ->Arg(kStale)
    ->Arg(kThreeDays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// The hand-written queries of the same results, on the fresh statistics.
void BM_HandWritten(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    p.Use(kFresh);
    const int type = static_cast<int>(state.range(0)), days = static_cast<int>(state.range(1));
    p.Select(days);
    const std::string shifts = days == 0 ? "SMENA.KOD = :KS" : "SMENA.DATE_OPEN BETWEEN :DS AND :DE";
    const std::string orders = "FROM SMENA JOIN ZAKAZ ON ZAKAZ.KOD_SMENA_CLOSE = SMENA.KOD";
    std::vector<db::StringList> sql;
    if (type == 0) {
        sql.push_back({"SELECT ZAKAZ_STR.NAME_PARTNER, ZAKAZ_STR.NAME_GROUP, ZAKAZ_STR.NAME_BLUDO, SUM(ZAKAZ_STR.KOLVO),"
                       " SUM(ZAKAZ_STR.SUMMA), SUM(ZAKAZ_STR.MY_SUMMA), SUM(ZAKAZ_STR.SKIDKA) " + orders +
                       " JOIN ZAKAZ_STR ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD WHERE " + shifts +
                       " AND ZAKAZ.STATUS > 2 GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"});
        sql.push_back({"SELECT SUM(IIF(ZAKAZ.STATUS > 2, 1, 0)), SUM(ZAKAZ.SUMMA_NACENKA), SUM(ZAKAZ.KASSA_SUMMA),"
                       " SUM(IIF(ZAKAZ.SUMMA > 0 AND ZAKAZ.KASSA_SUMMA > 0, 1, 0)),"
                       " SUM(IIF(ZAKAZ.SUMMA > 0 AND ZAKAZ.KASSA_SUMMA > 0, ZAKAZ.SUMMA, 0)),"
                       " SUM(IIF(ZAKAZ.SUMMA > 0 AND ZAKAZ.KASSA_SUMMA > 0, ZAKAZ.SKIDKA, 0)),"
                       " SUM(IIF(ZAKAZ.KASSA_SUMMA < 0, 1, 0)),"
                       " SUM(IIF(ZAKAZ.KASSA_SUMMA < 0, ZAKAZ.KASSA_SUMMA, 0)) " + orders + " WHERE " + shifts});
    } else if (type == 1) {
        sql.push_back({"SELECT COUNT(ZAKAZ.KOD), SUM(ZAKAZ.SUMMA), SUM(ZAKAZ.SKIDKA), SUM(ZAKAZ.SUMMA_NACENKA),"
                       " SUM(ZAKAZ.KASSA), PERSON.LOGIN, PERSON.FIO " + orders + " JOIN PERSON ON PERSON.KOD ="
                       " ZAKAZ.KOD_PERSON WHERE " + shifts +
                       " AND ZAKAZ.STATUS > 2 GROUP BY PERSON.LOGIN, PERSON.FIO ORDER BY PERSON.LOGIN, PERSON.FIO"});
    } else {
        sql.push_back({"SELECT ZAKAZ.DATE_CLOSE, ZAKAZ_STR.MY_CENA, SUM(ZAKAZ_STR.KOLVO), SUM(ZAKAZ_STR.MY_SUMMA)"
                       " FROM ZAKAZ JOIN ZAKAZ_STR ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD AND ZAKAZ_STR.KOD_BLUDO_MEROV = :KB"
                       " WHERE " + std::string(days == 0 ? "ZAKAZ.KOD_SMENA = :KS" : "ZAKAZ.DATE_CLOSE BETWEEN :DS AND :DE") +
                       " GROUP BY 1, 2 ORDER BY 1, 2"});
    }
    db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
    for (auto _ : state) {
        int rows = 0;
        for (const db::StringList& s : sql) {
            q.SQL = s;
            if (days == 0)
                q.ParamByName("KS").AsInt64(Form_Itogi->QSmenaI.FieldByName("KOD").AsInt64());
            else {
                q.ParamByName("DS").AsDateTime(text::DateTime{p.today.days - (days - 1)});
                q.ParamByName("DE").AsDateTime(p.today);
            }
            if (type == 2) q.ParamByName("KB").AsInt64(kDish);
            q.Open();
            rows += q.RecordCount();
            q.Close();
        }
        if (rows == 0) {
            state.SkipWithError("no rows");
            break;
        }
    }
}
BENCHMARK(BM_HandWritten)
    ->ArgNames({"report", "days"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 30, 365}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// 30 bill lines on the direct printer (a PDF file): each line measured and
// drawn as a bill draws it, beside a bare QPdfWriter page of the same lines.
std::string BillLine(int i) { return "Блюдо номер " + std::to_string(i) + " ............ 2 x 150.00 = 300.00"; }

void BM_DirectBill30(benchmark::State& state) {
    Program& p = TheProgram();
    print::add_pdf_printer("Чек", p.dir / "bill.pdf");
    for (auto _ : state) {
        auto printer = print::open_printer("Чек");
        printer->begin_doc("Чек");
        print::Canvas& c = printer->canvas();
        c.font.name = "DejaVu Sans Mono";
        c.font.size = 9;
        int y = 0;
        for (int i = 0; i < 30; ++i) {
            const std::string line = BillLine(i);
            c.font.style = i == 0 ? static_cast<unsigned>(print::Bold) : 0u;
            const int w = c.text_width(line);
            c.text_out(std::max(0, printer->page_width() - w), y, line);
            y += c.text_height(line);
        }
        printer->end_doc();
    }
    print::remove_pdf_printer("Чек");
}
BENCHMARK(BM_DirectBill30)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareQPdfWriter30(benchmark::State& state) {
    Program& p = TheProgram();
    const QString file = QString::fromStdString((p.dir / "bare.pdf").string());
    for (auto _ : state) {
        QPdfWriter w(file);
        w.setResolution(600);
        QPainter painter(&w);
        QFont f("DejaVu Sans Mono");
        f.setPointSizeF(9);
        QFont bold = f;
        bold.setBold(true);
        int y = 0;
        for (int i = 0; i < 30; ++i) {
            painter.setFont(i == 0 ? bold : f);
            QFontMetrics fm(painter.font(), &w);
            painter.drawText(0, y + fm.ascent(), QString::fromStdString(BillLine(i)));
            y += fm.height();
        }
        painter.end();
    }
}
BENCHMARK(BM_BareQPdfWriter30)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
