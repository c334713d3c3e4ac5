#pragma once
// A new database of the program's schema for a bench, forced writes off,
// attached as SYSDBA through the embedded engine.

#include <filesystem>
#include <memory>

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

}  // namespace bench
