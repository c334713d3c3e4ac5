// scripts/fbserver, the tests' own Firebird server: started beside any other
// server (the shared one or Debian's on 3050 is left alone), on a port of its
// own that the variables file names, it answers with the password the file
// gives and keeps its databases in the folder the file names; stopped, it no
// longer listens and its folder is gone. The folders above its state keep
// their modes, however closed (a home folder of 0700), and it makes no folder
// that anyone may write. Root only: the server runs as the user firebird.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

int Mode(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : 0;
}

// Folders under `top` (itself too) that anyone may write into.
std::vector<std::string> WorldWritable(const fs::path& top) {
    std::vector<std::string> found;
    std::error_code ec;
    if (Mode(top) & 0002) found.push_back(top.string());
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec) && (Mode(it->path()) & 0002)) found.push_back(it->path().string());
    return found;
}

TEST(TheTestsServer, RunsOnAPortOfItsOwnBesideAnyOtherAndIsGoneOnceStopped) {
    if (::geteuid() != 0) GTEST_SKIP() << "the tests' server runs as the user firebird: root only";
    if (!fs::exists("/usr/sbin/firebird")) GTEST_SKIP() << "Debian's Firebird server is not installed";
    // The state below folders the server's user cannot pass through.
    const test::RemovedAtEnd top(test::TestTmp() / ("fbserver-" + std::to_string(::getpid())));
    const std::vector<std::pair<fs::path, int>> chain{
        {top.path(), 0700}, {top.path() / "home", 0700}, {top.path() / "home" / "clone", 0750}};
    for (const auto& [folder, mode] : chain) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), static_cast<mode_t>(mode));
    }
    const fs::path state = chain.back().first / "build" / "test-tmp";
    struct Stopped {
        const fs::path& state;
        ~Stopped() { Fbserver("stop", state); }
    } stopped{state};
    struct Folders {
        std::string server;
        std::vector<std::string> open;
    };
    const auto look = [&] {
        Folders f;
        f.server = Variables(state / "fbserver.env")["VORLANTO_TEST_SERVER_DIR"];
        for (const auto& [folder, mode] : chain)
            if (Mode(folder) != mode) {
                std::ostringstream m;
                m << folder.string() << " 0" << std::oct << Mode(folder);
                f.open.push_back(m.str());
            }
        for (const std::string& w : WorldWritable(top.path())) f.open.push_back(w + " world-writable");
        if (!f.server.empty())
            for (const std::string& w : WorldWritable(fs::path(f.server).parent_path())) f.open.push_back(w + " world-writable");
        return f;
    };

    const test::CommandRun start = Fbserver("start", state);
    ASSERT_EQ(start.status, 0) << start.output;
    EXPECT_EQ(start.output, "");
    const Folders started = look();
    EXPECT_EQ(started.open, std::vector<std::string>{});
    auto v = Variables(state / "fbserver.env");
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

    const test::CommandRun stop = Fbserver("stop", state);
    EXPECT_EQ(stop.status, 0) << stop.output;
    EXPECT_EQ(look().open, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path())) << "the server's folder is left: " << dir;
    const test::CommandRun gone = test::RunCommand("bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + port + "' 2>&1");
    EXPECT_NE(gone.status, 0) << "still listening on " << port;
}

}  // namespace
