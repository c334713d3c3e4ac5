// A server that goes silent without closing the connection (a cable pulled,
// its computer cut off): the attachment's statement fails as a broken
// connection within the silence limit, whether its request was not
// acknowledged or only the answer is missing; a server that is slow but
// there (a lock wait longer than the limit) is waited for; with the link
// back the next statement attaches again. So whatever form the server's name
// takes (a port by number or by service name or none, an IPv6 address), and
// only the attach's own socket is bounded. The client's side runs in a
// network namespace of the test's own, whose link the test takes down.

#include <gtest/gtest.h>
#include <ibase.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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

// How the server is named: where the link's relay listens in its namespace
// (port 0: any), and the name that reaches it there.
struct Naming {
    const char* name;
    int family, port;
    std::string (*to)(const test::SilentLink& link, const std::string& database);
};

void PrintTo(const Silence& s, std::ostream* os) { *os << s.name; }
void PrintTo(const Naming& n, std::ostream* os) { *os << n.name; }

std::string PathOf(const std::string& database) { return database.substr(database.find(':') + 1); }

const Naming kNamings[] = {
    {"PortByNumber", AF_INET, 0, [](const test::SilentLink& l, const std::string& d) { return l.To(d); }},
    {"Ipv6Address", AF_INET6, 0, [](const test::SilentLink& l, const std::string& d) { return l.To(d); }},
    {"PortByServiceName", AF_INET, 3050,
     [](const test::SilentLink&, const std::string& d) { return "127.0.0.1/gds_db:" + PathOf(d); }},
    {"NoPort", AF_INET, 3050, [](const test::SilentLink&, const std::string& d) { return "127.0.0.1:" + PathOf(d); }},
};

// The server and the link for one naming, the limit short.
class Linked {
protected:
    bool Link(const Naming& n) {
        link_ = std::make_unique<test::SilentLink>(n.family, n.port);
        db::SetSilenceLimit(kLimit);
        return link_->Failure().empty();
    }
    ~Linked() { db::SetSilenceLimit(20s); }
    std::unique_ptr<test::SilentLink> link_;
};

class ASilentServer : public ::testing::TestWithParam<std::tuple<Silence, Naming>>, protected Linked {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        if (!Link(std::get<1>(GetParam()))) GTEST_SKIP() << link_->Failure();
    }
};

TEST_P(ASilentServer, FailsTheStatementWithinTheLimitAsABrokenConnectionAndIsAttachedAgainAfter) {
    const Silence& s = std::get<0>(GetParam());
    test::SilentLink& link = *link_;
    Table table;
    test::TempDatabase& t = table.t;
    db::Transaction& held = table.held;
    db::Database d(std::get<1>(GetParam()).to(link, t.connectionString()));
    d.Params = t.params();
    {
        test::SilentLink::Inside inside(link);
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
    link.Down();
    const auto down = Clock::now();
    if (s.answerMissing)
        held.Rollback();  // the server answers now, into the silence
    else
        statement = std::async(std::launch::async, [&] { return Write(d, "UPDATE L SET N = N + 100 WHERE KOD = 1"); });
    // Without the limit it would wait for minutes (hours for a missing
    // answer); the link comes back then, and the statement ends.
    const bool ended = statement.wait_for(kLimit + 8s) == std::future_status::ready;
    link.Up();
    const Outcome o = statement.get();
    ASSERT_TRUE(ended) << "still waiting " << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - down).count()
                       << " s after the link went down";
    EXPECT_TRUE(o.lost) << o.error;
    EXPECT_EQ(o.error.rfind(db::Database::ConnectionLostText, 0), 0u) << o.error;
    EXPECT_LT(Clock::now() - down, kLimit + 8s);
    if (held.InTransaction()) held.Rollback();

    // The link back: the next statement attaches again and goes through.
    test::SilentLink::Inside inside(link);
    EXPECT_EQ(Write(d, "UPDATE L SET N = N + 1000 WHERE KOD = 1").error, "");
    EXPECT_EQ(t.rows("SELECT N FROM L"), (test::Rows{{"1001"}}));
}

INSTANTIATE_TEST_SUITE_P(Moments, ASilentServer,
                         ::testing::Combine(::testing::Values(Silence{"RequestUnanswered", false},
                                                              Silence{"AnswerMissing", true}),
                                            ::testing::ValuesIn(kNamings)),
                         [](const ::testing::TestParamInfo<std::tuple<Silence, Naming>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// A TCP socket of this process, with its ends.
struct Connection {
    int fd;
    sockaddr_storage local, peer;
};

int PortOf(const sockaddr_storage& a) {
    return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(a).sin6_port
                                         : reinterpret_cast<const sockaddr_in&>(a).sin_port);
}

std::vector<Connection> Connections() {
    std::vector<Connection> out;
    for (int fd = 0; fd < 1024; ++fd) {
        Connection c{fd, {}, {}};
        socklen_t a = sizeof c.local, b = sizeof c.peer;
        int type = 0;
        socklen_t len = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&c.local), &a) == 0 &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&c.peer), &b) == 0 &&
            (c.local.ss_family == AF_INET || c.local.ss_family == AF_INET6))
            out.push_back(c);
    }
    return out;
}

// The client sockets connected to the relay listening at `port`: the other
// end of one the relay accepted (its local port is `port`).
std::vector<int> ClientsOfRelay(int port) {
    const std::vector<Connection> all = Connections();
    std::vector<int> out;
    for (const Connection& c : all)
        for (const Connection& accepted : all)
            if (&c != &accepted && PortOf(accepted.local) == port && PortOf(c.peer) == port &&
                PortOf(accepted.peer) == PortOf(c.local))
                out.push_back(c.fd);
    return out;
}

unsigned UserTimeout(int fd) {
    unsigned ms = 0;
    socklen_t len = sizeof ms;
    ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, &len);
    return ms;
}

int KeepAlive(int fd) {
    int on = -1;
    socklen_t len = sizeof on;
    ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &len);
    return on;
}

// Another connection of the process to the same address and port, made
// before the attach (by anything but an attach): the attach leaves its
// options as they were, and bounds its own.
class AConnectionTheAttachDidNotMake : public ::testing::TestWithParam<Naming>, protected Linked {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        if (!Link(GetParam())) GTEST_SKIP() << link_->Failure();
    }
};

TEST_P(AConnectionTheAttachDidNotMake, KeepsItsOptions) {
    const Naming& n = GetParam();
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    db::Database d(n.to(*link_, t.connectionString()));
    d.Params = t.params();
    int other = -1;
    {
        test::SilentLink::Inside inside(*link_);
        other = ::socket(n.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(other, 0);
        sockaddr_storage to{};
        if (n.family == AF_INET6) {
            auto& a = reinterpret_cast<sockaddr_in6&>(to);
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(static_cast<uint16_t>(link_->Port()));
            a.sin6_addr = in6addr_loopback;
        } else {
            auto& a = reinterpret_cast<sockaddr_in&>(to);
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(link_->Port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }
        ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << std::strerror(errno);
        d.Open();
    }
    EXPECT_EQ(UserTimeout(other), 0u);
    EXPECT_EQ(KeepAlive(other), 0);
    std::vector<int> own = ClientsOfRelay(link_->Port());
    own.erase(std::remove(own.begin(), own.end(), other), own.end());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(UserTimeout(own[0]), static_cast<unsigned>(kLimit.count()));
    EXPECT_EQ(KeepAlive(own[0]), 1);
    d.Close();
    ::close(other);
}

INSTANTIATE_TEST_SUITE_P(Namings, AConnectionTheAttachDidNotMake, ::testing::ValuesIn(kNamings),
                         [](const ::testing::TestParamInfo<Naming>& i) { return std::string(i.param.name); });

// A port set only in the client's configuration (RemoteServicePort, of
// firebird.conf or, as here, of the attach's own parameters): the name
// "127.0.0.1:path" says nothing of it, and the socket the attach made is
// bounded all the same.
class APortSetOnlyInTheConfiguration : public ::testing::Test, protected Linked {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        if (!Link(kNamings[0])) GTEST_SKIP() << link_->Failure();
    }
};

TEST_F(APortSetOnlyInTheConfiguration, LeavesNoAttachmentUnbounded) {
    test::TempDatabase t(test::TempDatabaseOptions::Server().WithSchema({}));
    const std::string name = "127.0.0.1:" + PathOf(t.connectionString());
    std::vector<char> dpb{isc_dpb_version1};
    auto put = [&](char tag, const std::string& value) {
        dpb.insert(dpb.end(), {tag, static_cast<char>(value.size())});
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    put(isc_dpb_user_name, "SYSDBA");
    put(isc_dpb_password, std::getenv("VORLANTO_TEST_SERVER_PASSWORD"));
    put(isc_dpb_config, "Providers=Remote\nRemoteServicePort=" + std::to_string(link_->Port()));
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    {
        test::SilentLink::Inside inside(*link_);
        db::SilenceBound bound(name);
        isc_attach_database(st, 0, name.c_str(), &h, static_cast<short>(dpb.size()), dpb.data());
        ASSERT_NE(h, 0u);
        EXPECT_GE(bound.Apply(), 1);
    }
    const std::vector<int> own = ClientsOfRelay(link_->Port());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(UserTimeout(own[0]), static_cast<unsigned>(kLimit.count()));
    EXPECT_EQ(KeepAlive(own[0]), 1);
    isc_detach_database(st, &h);
}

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
