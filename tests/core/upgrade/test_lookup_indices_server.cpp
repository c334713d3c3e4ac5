// Two workstations and the lookup indices: one that finds a table in use
// neither waits nor stops its start-up, and two starting together make each
// index once; and the print server's own table, made once by two starting
// together.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "core/schema/schema.h"
#include "tests/core/upgrade/lookup_indices.h"
#include "tests/core/upgrade/old_database.h"

namespace {

using test::Rows;
using test::kLookupIndices;
using test::LookupIndicesOf;

// --- two workstations --------------------------------------------------------------

TEST(LookupIndicesOnServer, AWorkstationThatFindsTheTableInUseNeitherWaitsNorStops) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema(test::OldSchema(59)));
    // Another workstation has written a line and not yet committed.
    std::unique_ptr<db::Database> other = t.attach();
    db::Transaction busy(*other);
    busy.Params = {"write", "consistency", "wait"};
    busy.StartTransaction();
    db::Query w(*other, busy);
    w.SQL = {"INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), 5)"};
    w.ExecSQL();

    const auto start = std::chrono::steady_clock::now();
    const core::schema::IndexReport r = core::schema::EnsureLookupIndices(t.db());
    // Far below the lock manager's deadlock scan of 10 s: nothing waited.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(r.created.size() + r.failed.size(), core::schema::LookupIndices().size());

    busy.Commit();
    // What was refused comes at the next start.
    const core::schema::IndexReport next = core::schema::EnsureLookupIndices(t.db());
    EXPECT_TRUE(next.failed.empty());
    EXPECT_EQ(next.created.size(), r.failed.size());
    EXPECT_EQ(LookupIndicesOf(t), kLookupIndices);
}

TEST(LookupIndicesOnServer, TwoWorkstationsStartingTogetherMakeEachIndexOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema(test::OldSchema(59)));
    std::unique_ptr<db::Database> other = t.attach();
    core::schema::IndexReport a, b;
    std::thread second([&] { b = core::schema::EnsureLookupIndices(*other); });
    a = core::schema::EnsureLookupIndices(t.db());
    second.join();
    // Each index is made by one of them; one that both had to leave is made
    // at the next start.
    const Rows present = LookupIndicesOf(t);
    for (const auto& row : kLookupIndices) {
        const bool made = std::find(present.begin(), present.end(), row) != present.end();
        auto left = [&](const core::schema::IndexReport& r) {
            return std::any_of(r.failed.begin(), r.failed.end(), [&](const auto& f) { return f.first == row[0]; });
        };
        EXPECT_TRUE(made || (left(a) && left(b))) << row[0];
    }
    EXPECT_TRUE(core::schema::EnsureLookupIndices(t.db()).failed.empty());
    EXPECT_EQ(LookupIndicesOf(t), kLookupIndices);
    const core::schema::IndexReport after = core::schema::EnsureLookupIndices(t.db());
    EXPECT_TRUE(after.created.empty());
    EXPECT_TRUE(after.failed.empty());
}

TEST(ServerTablesOnServer, TwoWorkstationsStartingTogetherMakeTheTableOnceAndNeitherFails) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema(test::OldSchema(59)));
    const std::string count = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ACTIONS_TAKEN'";
    ASSERT_EQ(t.rows(count), (Rows{{"0"}}));
    std::unique_ptr<db::Database> other = t.attach();
    std::thread second([&] { core::schema::EnsureServerTables(*other); });
    core::schema::EnsureServerTables(t.db());
    second.join();
    // One that both had to leave is made at the next start.
    core::schema::EnsureServerTables(t.db());
    EXPECT_EQ(t.rows(count), (Rows{{"1"}}));
    t.exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER) VALUES (1, 20, 2, 3, 'x')");
    core::schema::EnsureServerTables(*other);
    EXPECT_EQ(t.rows("SELECT KOD, TRIES FROM ACTIONS_TAKEN"), (Rows{{"1", "0"}}));
}

}  // namespace
