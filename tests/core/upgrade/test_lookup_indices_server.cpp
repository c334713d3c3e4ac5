// Two workstations and the lookup indices: one that finds a table in use
// neither waits nor stops its start-up, and two starting together make each
// index once; and the program's own tables, made once by two starting
// together, also beside the previous program's print server table; and
// eight workstations upgrading an older database at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/RecordWriter.h"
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

// The print server's table as the program before this one made it.
const char* const kPreviousTakenTable =
    "CREATE TABLE ACTIONS_TAKEN (KOD BIGINT NOT NULL, KOD_ACTION INTEGER NOT NULL, KOD_ZAKAZ BIGINT NOT NULL, "
    "KOD_PERSON BIGINT NOT NULL, PRINT_SERVER VARCHAR(250) NOT NULL, TRIES INTEGER DEFAULT 0 NOT NULL, "
    "CONSTRAINT PK_ACTIONS_TAKEN PRIMARY KEY (KOD))";

// The program's own tables and their columns, in order, as every start
// leaves them.
const Rows kServerColumns = {
    {"ACTIONS_TAKEN", "KOD"},           {"ACTIONS_TAKEN", "KOD_ACTION"},       {"ACTIONS_TAKEN", "KOD_ZAKAZ"},
    {"ACTIONS_TAKEN", "KOD_PERSON"},    {"ACTIONS_TAKEN", "PRINT_SERVER"},     {"ACTIONS_TAKEN", "TRIES"},
    {"ACTIONS_TAKEN", "SERVER_NAME"},   {"ACTIONS_TAKEN", "TAKEN_TIME"},       {"KITCHEN_DUE", "KOD_ZAKAZ"},
    {"KITCHEN_DUE", "ATTACHMENT_ID"},   {"KITCHEN_DUE", "DUE_TIME"},           {"KITCHEN_DUE", "RUN_ID"},
    {"NEW_ORDER_TURN", "KOD"},
    {"RECEIPT_MARK", "KOD_ZAKAZ"},
    {"RECEIPT_MARK", "WORKSTATION_ID"}, {"RECEIPT_MARK", "WORKSTATION_NAME"},  {"RECEIPT_MARK", "KOD_PERSON"},
    {"RECEIPT_MARK", "START_TIME"},     {"RECEIPT_MARK", "ATTACHMENT_ID"},     {"RECEIPT_MARK", "RUN_ID"},
    {"RECEIPT_MARK", "NOTES_TOKEN"},
    {"WORKSTATION_IDENTITY", "WORKSTATION_ID"}, {"WORKSTATION_IDENTITY", "ATTACHMENT_ID"},
    {"WORKSTATION_IDENTITY", "WORKSTATION_NAME"}, {"WORKSTATION_IDENTITY", "TAKEN_TIME"},
    {"WORKSTATION_IDENTITY", "RUN_ID"},  {"WORKSTATION_RUNS", "RUN_ID"},        {"WORKSTATION_RUNS", "WORKSTATION_ID"},
    {"WORKSTATION_RUNS", "WORKSTATION_NAME"}, {"WORKSTATION_RUNS", "ATTACHMENT_ID"}, {"WORKSTATION_RUNS", "STARTED"},
    {"WORKSTATION_RUNS", "RENEWED"},   {"WORKSTATION_RUNS", "RENEWALS"},
    {"WORKSTATION_RUNS", "RENEW_MS"},  {"WORKSTATION_RUNS", "FRESH_MS"},        {"WORKSTATION_RUNS", "FENCE_MS"},
    {"WORKSTATION_RUNS", "RECEIPT_MS"},
};
Rows ServerColumnsOf(db::Database& database) {
    return test::TempDatabase::rows(database,
                                    "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME IN ('ACTIONS_TAKEN', 'KITCHEN_DUE', 'NEW_ORDER_TURN', 'RECEIPT_MARK', "
                                    "'WORKSTATION_IDENTITY', 'WORKSTATION_RUNS') "
                                    "ORDER BY 1, RDB$FIELD_POSITION");
}

// Two workstations starting together on a database without the tables, and
// on one with the print server's table of the previous program (a job taken
// by it in it): each start, once it has returned, finds every table and
// column there (made by it or by the other, each once), and the rows stay.
TEST(ServerTablesOnServer, TwoWorkstationsStartingTogetherMakeEachDefinitionOnceAndNeitherFails) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    for (const bool previous : {false, true}) {
        SCOPED_TRACE(previous ? "the previous program's table" : "no table");
        test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema(test::OldSchema(59)));
        ASSERT_EQ(ServerColumnsOf(t.db()), Rows{});
        if (previous) {
            t.exec(kPreviousTakenTable);
            t.exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER) "
                   "VALUES (1, 20, 2, 3, 'касса:/opt/vorlanto/')");
        }
        std::unique_ptr<db::Database> other = t.attach();
        // What each start leaves, read on its own attachment as it returns,
        // while the other may still be at work.
        Rows leftBySecond;
        std::thread second([&] {
            core::schema::EnsureServerTables(*other);
            leftBySecond = ServerColumnsOf(*other);
        });
        core::schema::EnsureServerTables(t.db());
        const Rows leftByFirst = ServerColumnsOf(t.db());
        second.join();
        EXPECT_EQ(leftByFirst, kServerColumns) << "the first start";
        EXPECT_EQ(leftBySecond, kServerColumns) << "the second start";
        // The new orders' turn: one row, made by one of the two.
        EXPECT_EQ(t.rows("SELECT KOD FROM NEW_ORDER_TURN"), (Rows{{"1"}}));

        if (!previous)
            t.exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER) "
                   "VALUES (1, 20, 2, 3, 'касса:/opt/vorlanto/')");
        // A later start on the whole tables changes nothing.
        core::schema::EnsureServerTables(*other);
        EXPECT_EQ(ServerColumnsOf(t.db()), kServerColumns);
        EXPECT_EQ(t.rows("SELECT KOD FROM NEW_ORDER_TURN"), (Rows{{"1"}}));
        EXPECT_EQ(t.rows("SELECT KOD, TRIES, PRINT_SERVER, COALESCE(SERVER_NAME, '-'), COALESCE(TAKEN_TIME, '-') "
                         "FROM ACTIONS_TAKEN"),
                  (Rows{{"1", "0", "касса:/opt/vorlanto/", "-", "-"}}));
    }
}

}  // namespace

namespace {

// Eight workstations started together on a database of an older version,
// each user saying yes to the upgrade: the database ends at the current
// version with the server tables, and no start is told of a failure.
TEST(UpgradeOnServer, EightWorkstationsStartingTogetherEachEndAtTheCurrentVersionWithoutAnError) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    for (const int from : {45, 58}) {
        SCOPED_TRACE("from version " + std::to_string(from));
        test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema(test::OldSchema(from)));
        constexpr int kStarts = 8;
        std::vector<std::unique_ptr<db::Database>> conns;
        for (int i = 0; i < kStarts; ++i) conns.push_back(t.attach());
        std::vector<core::schema::upgrade::Result> results(kStarts);
        std::vector<std::vector<std::string>> errors(kStarts);
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.emplace_back([&, i] {
                test::TempFolder folder;
                test::DataModule dm(*conns[i]);
                // The write transaction as the program's data module has it.
                dm.TransactionWrite.Params = core::writer::WriteTransactionParams();
                test::RecordingHost host;
                const int v = dm.Version();
                if (core::schema::upgrade::BelowCurrentVersion(v))
                    results[i] = core::schema::upgrade::Upgrade(dm.Context(folder.path()), host, v);
                errors[i] = host.errors;
            });
        for (std::thread& s : starts) s.join();
        for (int i = 0; i < kStarts; ++i) {
            EXPECT_EQ(results[i].outcome, core::schema::upgrade::Outcome::Done) << i << ": " << results[i].error;
            EXPECT_EQ(errors[i], std::vector<std::string>{}) << i;
        }
        test::DataModule dm(t.db());
        EXPECT_EQ(dm.Version(), 59);
        EXPECT_EQ(ServerColumnsOf(t.db()), kServerColumns);
    }
}

}  // namespace
