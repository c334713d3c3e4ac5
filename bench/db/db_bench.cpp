// The data layer against the same loops written directly on the C API, in
// one run, on one embedded database: prepared insert and select by key.
// Prints layer/raw time ratios at the end.

#include <benchmark/benchmark.h>
#include <ibase.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace {

// Keys 1 to kRows are filled in once, and the select loops cycle through exactly these.
constexpr std::int64_t kRows = 20000;

// Owns the temporary database shared by the four benchmarks: the constructor creates and fills it,
// the destructor drops it. The process id in the file name keeps simultaneous runs apart.
struct Env {
    std::string path;
    std::unique_ptr<db::Database> db;
    // Both insert benchmarks draw from this counter, so keys stay unique over all repetitions; it
    // starts far above kRows and so misses the filled rows.
    std::int64_t nextKey = 1'000'000;

    Env() {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/vorlanto-db-bench-" + std::to_string(::getpid()) + ".fdb";
        db::CreateOptions o;
        // Without forced writes the pages go to the system's cache, which keeps disk waits from
        // drowning the difference being measured.
        o.forcedWrites = false;
        db::Database::Create(path, "SYSDBA", "", o);
        db = std::make_unique<db::Database>(path);
        db->Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        db->Open();
        db::Transaction tr(*db);
        db::Script s(*db, tr);
        s.SQL.SetText("CREATE TABLE T (KOD BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(50), SUMMA DOUBLE PRECISION);");
        s.ExecuteScript();
        // Firebird lets a new table be used by other statements only once its creation is
        // committed, so this must precede the inserts.
        tr.Commit();
        db::Query q(*db, tr);
        q.SQL.Add("INSERT INTO T (KOD, NAME, SUMMA) VALUES (:K, :N, :S)");
        for (std::int64_t k = 1; k <= kRows; ++k) {
            q.ParamByName("K").AsInt64(k);
            q.ParamByName("N").AsString("Блюдо " + std::to_string(k));
            q.ParamByName("S").AsFloat(static_cast<double>(k) / 4);
            q.ExecSQL();
        }
        tr.Commit();
    }
    ~Env() {
        // An error must not leave the destructor; if the drop fails, the file is deleted directly.
        try { db->Drop(); } catch (const db::Error&) { std::remove(path.c_str()); }
    }
};

// Builds the database on the first call, which each benchmark makes before its timed loop, so the
// filling is not measured.
Env& env() {
    static Env e;
    return e;
}

// In a status vector, a leading 1 followed by a nonzero code means an error. The run then aborts,
// as timings after a failed call would mean nothing.
void check(const ISC_STATUS* st) {
    if (st[0] == 1 && st[1]) {
        char buf[512];
        const ISC_STATUS* p = st;
        fb_interpret(buf, sizeof buf, &p);
        std::fprintf(stderr, "%s\n", buf);
        std::abort();
    }
}

// --- insert -------------------------------------------------------------------

void BM_InsertLayer(benchmark::State& state) {
    // Preparation and commit stay outside the loop, so only setting the parameters and executing
    // are timed, as in BM_InsertRaw.
    Env& e = env();
    db::Transaction tr(*e.db);
    db::Query q(*e.db, tr);
    q.SQL.Add("INSERT INTO T (KOD, NAME, SUMMA) VALUES (:K, :N, :S)");
    q.Prepare();
    for (auto _ : state) {
        q.ParamByName("K").AsInt64(e.nextKey++);
        q.ParamByName("N").AsString("Блюдо дня");
        q.ParamByName("S").AsFloat(12.5);
        q.ExecSQL();
    }
    tr.Commit();
}

void BM_InsertRaw(benchmark::State& state) {
    Env& e = env();
    ISC_STATUS_ARRAY st;
    // The handle belongs to the layer's open connection; it is borrowed here and must not be
    // detached.
    isc_db_handle* dbh = e.db->NativeHandle();
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, dbh, 0, nullptr);
    check(st);
    isc_stmt_handle s = 0;
    isc_dsql_allocate_statement(st, dbh, &s);
    check(st);
    const char* sql = "INSERT INTO T (KOD, NAME, SUMMA) VALUES (?, ?, ?)";
    isc_dsql_prepare(st, &tr, &s, 0, sql, 3, nullptr);
    check(st);
    std::vector<char> buf(XSQLDA_LENGTH(3));
    auto* in = reinterpret_cast<XSQLDA*>(buf.data());
    in->version = SQLDA_VERSION1;
    // Tells the client library how many descriptors the buffer has room for; it must be set before
    // the describe call.
    in->sqln = 3;
    isc_dsql_describe_bind(st, &s, 1, in);
    check(st);
    ISC_INT64 key = 0;
    double sum = 0;
    // The connection uses WIN1251 and this path bypasses the layer, so the bytes must already be
    // in that encoding: 9 here, against 17 in UTF-8.
    std::string name = "\xc1\xeb\xfe\xe4\xee \xe4\xed\xff";  // the same text in CP1251
    short ind[3] = {0, 0, 0};
    // Replaces the described types with those of the local variables. The low bit of sqltype marks
    // a value as nullable, which makes the library read sqlind; 0 there means not null.
    in->sqlvar[0].sqltype = SQL_INT64 | 1; in->sqlvar[0].sqlscale = 0; in->sqlvar[0].sqllen = 8;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&key);
    in->sqlvar[1].sqltype = SQL_TEXT | 1; in->sqlvar[1].sqllen = static_cast<short>(name.size());
    in->sqlvar[1].sqldata = name.data();
    in->sqlvar[2].sqltype = SQL_DOUBLE | 1; in->sqlvar[2].sqllen = 8;
    in->sqlvar[2].sqldata = reinterpret_cast<char*>(&sum);
    for (int i = 0; i < 3; ++i) in->sqlvar[i].sqlind = &ind[i];
    for (auto _ : state) {
        // Execution reads the values through the sqldata pointers, so assigning the variables is
        // enough to bind the next row.
        key = e.nextKey++;
        sum = 12.5;
        isc_dsql_execute(st, &tr, &s, 3, in);
        check(st);
    }
    isc_dsql_free_statement(st, &s, DSQL_drop);
    isc_commit_transaction(st, &tr);
    check(st);
}

// --- select by key ------------------------------------------------------------

void BM_SelectLayer(benchmark::State& state) {
    Env& e = env();
    db::Transaction tr(*e.db);
    // The same isolation and wait options as the tpb in BM_SelectRaw, so that both sides do equal
    // work.
    tr.Params = {"read_committed", "rec_version", "nowait"};
    db::Query q(*e.db, tr);
    q.SQL.Add("SELECT NAME, SUMMA FROM T WHERE KOD = :K");
    q.Prepare();
    std::int64_t k = 0;
    double total = 0;
    for (auto _ : state) {
        // Cycles through the filled keys: k = 0 gives 1, 19999 gives 20000, and 20000 gives 1
        // again.
        q.ParamByName("K").AsInt64(k++ % kRows + 1);
        q.Open();
        benchmark::DoNotOptimize(q.FieldByName("NAME").AsString());
        total += q.FieldByName("SUMMA").AsFloat();
        q.Close();
    }
    benchmark::DoNotOptimize(total);
    tr.Commit();
}

void BM_SelectRaw(benchmark::State& state) {
    Env& e = env();
    ISC_STATUS_ARRAY st;
    isc_db_handle* dbh = e.db->NativeHandle();
    isc_tr_handle tr = 0;
    char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    isc_start_transaction(st, &tr, 1, dbh, sizeof tpb, tpb);
    check(st);
    isc_stmt_handle s = 0;
    isc_dsql_allocate_statement(st, dbh, &s);
    check(st);
    std::vector<char> obuf(XSQLDA_LENGTH(2)), ibuf(XSQLDA_LENGTH(1));
    auto* out = reinterpret_cast<XSQLDA*>(obuf.data());
    auto* in = reinterpret_cast<XSQLDA*>(ibuf.data());
    out->version = in->version = SQLDA_VERSION1;
    out->sqln = 2;
    in->sqln = 1;
    // Passing `out` has the prepare call describe the result columns as well, so only the input
    // needs a describe of its own.
    isc_dsql_prepare(st, &tr, &s, 0, "SELECT NAME, SUMMA FROM T WHERE KOD = ?", 3, out);
    check(st);
    isc_dsql_describe_bind(st, &s, 1, in);
    check(st);
    ISC_INT64 key = 0;
    short ind = 0, oind[2];
    in->sqlvar[0].sqltype = SQL_INT64 | 1; in->sqlvar[0].sqlscale = 0; in->sqlvar[0].sqllen = 8;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&key);
    in->sqlvar[0].sqlind = &ind;
    // A VARCHAR arrives as a two-byte length followed by the text, so NAME needs at most 2 + 50
    // bytes.
    alignas(8) char name[64];
    double sum = 0;
    out->sqlvar[0].sqldata = name;
    out->sqlvar[1].sqldata = reinterpret_cast<char*>(&sum);
    out->sqlvar[0].sqlind = &oind[0];
    out->sqlvar[1].sqlind = &oind[1];
    std::int64_t k = 0;
    double total = 0;
    for (auto _ : state) {
        key = k++ % kRows + 1;
        isc_dsql_execute(st, &tr, &s, 3, in);
        check(st);
        // Fetch returns 0 for a row and 100 at the end; the key is unique, so the second fetch
        // ends the loop.
        while (isc_dsql_fetch(st, &s, 3, out) == 0) {
            short len;
            std::memcpy(&len, name, 2);
            std::string text(name + 2, static_cast<std::size_t>(len));
            benchmark::DoNotOptimize(text);
            total += sum;
        }
        // DSQL_close ends only the cursor and keeps the statement prepared for the next execution;
        // DSQL_drop below releases it.
        isc_dsql_free_statement(st, &s, DSQL_close);
    }
    benchmark::DoNotOptimize(total);
    isc_dsql_free_statement(st, &s, DSQL_drop);
    isc_commit_transaction(st, &tr);
    check(st);
}

// Short runs, repeated and interleaved, so that load from other processes
// falls on both sides alike; the ratio is taken of the medians.
BENCHMARK(BM_InsertLayer)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_InsertRaw)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SelectLayer)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SelectRaw)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);

// Prints as the console reporter does and also keeps each function's median, from which main
// computes the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;  // by function name
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.aggregate_name == "median") median[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value already set in the environment. This comes before env() first
    // touches Firebird.
    setenv("FIREBIRD_LOCK", "/tmp/firebird-bench-lock", 0);
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so the same flag given by the user comes later and
    // wins.
    args.insert(args.begin() + 1, interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    for (const char* what : {"Insert", "Select"}) {
        auto layer = rep.median.find(std::string("BM_") + what + "Layer");
        auto raw = rep.median.find(std::string("BM_") + what + "Raw");
        // A filter on the command line may leave out one side, and then no ratio is printed. A
        // ratio of 1.100 means the layer takes 10 % longer.
        if (layer != rep.median.end() && raw != rep.median.end())
            std::printf("%s: layer/raw = %.3f (medians %.0f ns / %.0f ns)\n", what, layer->second / raw->second,
                        layer->second, raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
