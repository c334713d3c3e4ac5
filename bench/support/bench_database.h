#pragma once
// A new database of the program's schema for a bench, forced writes off,
// attached as SYSDBA through the embedded engine.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/schema/schema.h"
#include "platform/db/db.h"

namespace bench {

inline std::unique_ptr<db::Database> CreateBenchDatabase(const std::filesystem::path& file) {
    core::schema::CreateOptions o;
    o.forcedWrites = false;
    core::schema::CreateDatabase(file, o);
    auto database = std::make_unique<db::Database>(file.string());
    database->Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
    database->Open();
    return database;
}

// The administrator and one open menu, which the order and report benches
// build their rows on; runs in the caller's transaction.
inline void InsertAdministratorAndMenu(db::Query& q, std::int64_t person, std::int64_t menu) {
    q.SQL.SetText("INSERT INTO PERSON (KOD, FIO, LOGIN, STATUS_PERSON) VALUES (" + std::to_string(person) +
                  ", 'Администратор', 'admin', 0)");
    q.ExecSQL();
    q.SQL.SetText("INSERT INTO SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES (" + std::to_string(menu) +
                  ", 'Обед', CURRENT_DATE, 1)");
    q.ExecSQL();
}

}  // namespace bench
