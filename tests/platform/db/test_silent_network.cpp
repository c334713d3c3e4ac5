// A server that goes silent without closing the connection (a cable pulled,
// its computer cut off): the attachment's statement fails as a broken
// connection within the silence limit, whether its request was not
// acknowledged or only the answer is missing; a server that is slow but
// there (a lock wait longer than the limit) is waited for; with the link
// back the next statement attaches again. The client's side runs in a
// network namespace of the test's own, whose link the test takes down.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/temp_database.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kLimit = 2000ms;

// What a statement came to.
struct Outcome {
    std::string error;  // empty: it went through
    bool lost = false;
};

Outcome Write(db::Database& d, const std::string& sql) {
    Outcome o;
    try {
        db::Transaction t(d);
        t.Params = {"write", "read_committed", "rec_version", "wait"};
        t.StartTransaction();
        db::Query q(d, t);
        q.SQL.SetText(sql);
        q.ExecSQL();
        t.Commit();
    } catch (const db::Error& e) {
        o.error = e.what();
        o.lost = e.ConnectionLost();
    }
    return o;
}

// Table L with its row 1, and another attachment that can hold that row.
struct Table {
    test::TempDatabase t{test::TempDatabaseOptions::Server().WithSchema({})};
    std::unique_ptr<db::Database> holder;
    db::Transaction held;
    Table() {
        t.exec("CREATE TABLE L (KOD INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
        t.exec("INSERT INTO L (KOD, N) VALUES (1, 0)");
        holder = t.attach();
        held.SetDatabase(*holder);
    }
    // The silent attachments the server still keeps (their relay may hold
    // them open) are ended, so that the database can be dropped.
    ~Table() {
        if (held.InTransaction()) held.Rollback();
        holder->Close();
        t.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    }
    void Hold() {
        held.StartTransaction();
        db::Query lock(*holder, held);
        lock.SQL.SetText("UPDATE L SET N = N + 10 WHERE KOD = 1");
        lock.ExecSQL();
    }
};

struct Silence {
    const char* name;
    bool answerMissing;  // the request reached the server, which answers into the silence
};

void PrintTo(const Silence& s, std::ostream* os) { *os << s.name; }

class ASilentServer : public ::testing::TestWithParam<Silence> {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        if (!link_.Failure().empty()) GTEST_SKIP() << link_.Failure();
        db::SetSilenceLimit(kLimit);
    }
    void TearDown() override { db::SetSilenceLimit(20s); }
    test::SilentLink link_;
};

TEST_P(ASilentServer, FailsTheStatementWithinTheLimitAsABrokenConnectionAndIsAttachedAgainAfter) {
    const Silence& s = GetParam();
    Table table;
    test::TempDatabase& t = table.t;
    db::Transaction& held = table.held;
    db::Database d(link_.To(t.connectionString()));
    d.Params = t.params();
    {
        test::SilentLink::Inside inside(link_);
        d.Open();
    }
    ASSERT_EQ(Write(d, "UPDATE L SET N = N + 1 WHERE KOD = 1").error, "");

    // Another attachment holds the row: the statement waits at the server.
    if (s.answerMissing) table.Hold();

    std::future<Outcome> statement;
    if (s.answerMissing) {
        statement = std::async(std::launch::async, [&] { return Write(d, "UPDATE L SET N = N + 100 WHERE KOD = 1"); });
        ASSERT_EQ(statement.wait_for(500ms), std::future_status::timeout);
    }
    link_.Down();
    const auto down = Clock::now();
    if (s.answerMissing)
        held.Rollback();  // the server answers now, into the silence
    else
        statement = std::async(std::launch::async, [&] { return Write(d, "UPDATE L SET N = N + 100 WHERE KOD = 1"); });
    // Without the limit it would wait for minutes (hours for a missing
    // answer); the link comes back then, and the statement ends.
    const bool ended = statement.wait_for(kLimit + 8s) == std::future_status::ready;
    link_.Up();
    const Outcome o = statement.get();
    ASSERT_TRUE(ended) << "still waiting " << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - down).count()
                       << " s after the link went down";
    EXPECT_TRUE(o.lost) << o.error;
    EXPECT_EQ(o.error.rfind(db::Database::ConnectionLostText, 0), 0u) << o.error;
    EXPECT_LT(Clock::now() - down, kLimit + 8s);
    if (held.InTransaction()) held.Rollback();

    // The link back: the next statement attaches again and goes through.
    test::SilentLink::Inside inside(link_);
    EXPECT_EQ(Write(d, "UPDATE L SET N = N + 1000 WHERE KOD = 1").error, "");
    EXPECT_EQ(t.rows("SELECT N FROM L"), (test::Rows{{"1001"}}));
}

INSTANTIATE_TEST_SUITE_P(Moments, ASilentServer,
                         ::testing::Values(Silence{"RequestUnanswered", false}, Silence{"AnswerMissing", true}),
                         [](const ::testing::TestParamInfo<Silence>& i) { return std::string(i.param.name); });

// A lock wait three times the limit on a healthy link is waited for.
TEST(ASlowServer, IsWaitedForLongerThanTheSilenceLimit) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::SilentLink link;
    if (!link.Failure().empty()) GTEST_SKIP() << link.Failure();
    db::SetSilenceLimit(kLimit);
    Table table;
    test::TempDatabase& t = table.t;
    std::unique_ptr<db::Database> d;
    {
        test::SilentLink::Inside inside(link);
        d = std::make_unique<db::Database>(link.To(t.connectionString()));
        d->Params = t.params();
        d->Open();
    }
    table.Hold();
    const auto from = Clock::now();
    auto statement = std::async(std::launch::async, [&] { return Write(*d, "UPDATE L SET N = N + 100 WHERE KOD = 1"); });
    std::this_thread::sleep_for(3 * kLimit);
    table.held.Rollback();
    const Outcome o = statement.get();
    db::SetSilenceLimit(20s);
    EXPECT_EQ(o.error, "");
    EXPECT_GE(Clock::now() - from, 3 * kLimit);
    EXPECT_EQ(t.rows("SELECT N FROM L"), (test::Rows{{"100"}}));
}

// A commit that reaches the server, whose answer is lost with the
// connection (cut the moment the commit shows on the server): the caller is
// told it may have gone through, not that it failed; and it did.
TEST(ACommitWhoseAnswerIsLost, IsToldItMayHaveGoneThrough) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    Table table;
    test::TempDatabase& t = table.t;
    test::Relay relay;
    db::Database d(relay.To(t.connectionString()));
    d.Params = t.params();
    d.Open();
    relay.CutWhen([&] { return t.rows("SELECT N FROM L") == test::Rows{{"100"}}; });
    const Outcome o = Write(d, "UPDATE L SET N = N + 100 WHERE KOD = 1");
    EXPECT_EQ(relay.Cuts(), 1);
    EXPECT_TRUE(o.lost) << o.error;
    EXPECT_EQ(o.error.rfind(db::Database::CommitUnknownText, 0), 0u) << o.error;
    EXPECT_EQ(t.rows("SELECT N FROM L"), (test::Rows{{"100"}}));
    // The next statement attaches again.
    EXPECT_EQ(Write(d, "UPDATE L SET N = N + 1 WHERE KOD = 1").error, "");
    EXPECT_EQ(t.rows("SELECT N FROM L"), (test::Rows{{"101"}}));
}

}  // namespace
