// scripts/fbserver, the tests' own Firebird server: started beside any other
// server (the shared one or Debian's on 3050 is left alone), on a port of its
// own that the variables file names, it answers with the password the file
// gives and keeps its databases in the folder the file names; stopped, it no
// longer listens. Root only: the server runs as the user firebird.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/command.h"
#include "tests/support/test_tmp.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Variables(const fs::path& file) {
    std::map<std::string, std::string> v;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
    return v;
}

test::CommandRun Fbserver(const std::string& what, const fs::path& state) {
    return test::RunCommand("bash " VORLANTO_SCRIPTS_DIR "/fbserver " + what + " '" + state.string() +
                            "' </dev/null 2>&1");
}

// What isql-fb says to `sql` as SYSDBA (`database`: its arguments after the user's).
test::CommandRun Isql(const std::string& password, const std::string& sql, const std::string& database = "") {
    return test::RunCommand("printf '%s\\n' \"" + sql + "\" | isql-fb -q -user SYSDBA -password '" + password + "' " +
                            database + " 2>&1");
}

TEST(TheTestsServer, RunsOnAPortOfItsOwnBesideAnyOtherAndIsGoneOnceStopped) {
    if (::geteuid() != 0) GTEST_SKIP() << "the tests' server runs as the user firebird: root only";
    if (!fs::exists("/usr/sbin/firebird")) GTEST_SKIP() << "Debian's Firebird server is not installed";
    const test::RemovedAtEnd state(test::TestTmp() / ("fbserver-" + std::to_string(::getpid())));
    struct Stopped {
        const fs::path& state;
        ~Stopped() { Fbserver("stop", state); }
    } stopped{state.path()};

    const test::CommandRun start = Fbserver("start", state.path());
    ASSERT_EQ(start.status, 0) << start.output;
    EXPECT_EQ(start.output, "");
    auto v = Variables(state.path() / "fbserver.env");
    const std::string server = v["VORLANTO_TEST_SERVER"], dir = v["VORLANTO_TEST_SERVER_DIR"];
    ASSERT_EQ(server.rfind("127.0.0.1/", 0), 0u) << server;
    const std::string port = server.substr(server.find('/') + 1);
    EXPECT_NE(port, "3050");
    ASSERT_FALSE(dir.empty());

    // Through the server (host/port:path), with the file's password; a wrong one is refused.
    const std::string name = server + ":" + dir + "/fbserver-check.fdb";
    const test::CommandRun made =
        Isql(v["VORLANTO_TEST_SERVER_PASSWORD"], "create database '" + name +
                                                     "'; select mon\\$remote_protocol from mon\\$attachments where "
                                                     "mon\\$attachment_id = current_connection; drop database;");
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("TCPv4"), std::string::npos) << made.output;
    const test::CommandRun refused =
        Isql("not-the-password", "select 1 from rdb\\$database;", "'" + server + ":" + dir + "/none.fdb'");
    EXPECT_NE(refused.output.find("password"), std::string::npos) << refused.output;

    const test::CommandRun stop = Fbserver("stop", state.path());
    EXPECT_EQ(stop.status, 0) << stop.output;
    const test::CommandRun gone = test::RunCommand("bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + port + "' 2>&1");
    EXPECT_NE(gone.status, 0) << "still listening on " << port;
}

}  // namespace
