#pragma once
// The program folder of a start-up bench: its own settings, session and lock
// folders, and an embedded database holding one open shift with 1000 orders.
// The environment of this process (and so of its children) points there.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/bench_database.h"
#include "bench/support/child_process.h"
#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "platform/shell/files.h"

namespace bench {

namespace fs = std::filesystem;

struct ProgramHome {
    fs::path dir;
    ProgramHome() {
        dir = bench::ProgramFolder("startup-bench");

        const fs::path file = dir / "morvada.fdb";
        const auto attached = bench::CreateBenchDatabase(file);
        db::Database& database = *attached;
        db::Transaction tr(database);
        db::Query q(database, tr);
        q.SQL = {"INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (1, 'Кассир', 'k', 2)"};
        q.ExecSQL();
        q.SQL = {"INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS,",
                 " SEND_TO_LS, NUMBER_ZAKAZ) VALUES (1, 1, CURRENT_DATE, CURRENT_TIME, 1, 0, 0, 0, 1000)"};
        q.ExecSQL();
        q.SQL = {"INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN,",
                 " SUMMA, NEW_SUMMA) VALUES (:K, 1, 1, 3, :N, :I, CURRENT_DATE, CURRENT_TIME, 100, 100)"};
        for (int i = 1; i <= 1000; ++i) {
            q.ParamByName("K").AsInt64(100 + i);
            q.ParamByName("N").AsInt64(i);
            q.ParamByName("I").AsString("Стол " + std::to_string(i % 30));
            q.ExecSQL();
        }
        tr.Commit();
        database.Close();
        shell::write_text_lines(dir / "Net.txt", {"Local", file.string()});
    }
    ~ProgramHome() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace bench
