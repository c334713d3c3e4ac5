// The files beside the program that start-up reads and writes: Net.txt,
// the default password setting, and the workbook cache clean-up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/Connection.h"
#include "core/TemplateCache.h"
#include "platform/registry/registry.h"
#include "platform/shell/files.h"
#include "platform/text/codepage.h"
#include "tests/support/any_names.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the small start-up helpers against real files and fixed tables, with no program running
// and no database open. Tests that need files build a ScratchDir, put input into it, call the core
// function and compare the bytes, the folder listing or the returned value. The folder's name
// joins the process id and the test's name, so test processes running side by side do not meet in
// one folder, and the destructor removes it. The other tests pass tables of input and expected
// result through functions that need no folder.
struct ScratchDir {
    fs::path dir;
    ScratchDir() {
        dir = fs::path(::testing::TempDir()) / ("startup_files_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an ended process with the same id would bring old files into the test,
        // so it goes first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ScratchDir() { fs::remove_all(dir); }
    // The trailing slash matters: the expected default path is this string with the file name
    // simply appended.
    std::string str() const { return dir.string() + "/"; }
    void touch(const std::string& name, const std::string& content = "x") const {
        // Binary mode keeps CR LF and CP1251 bytes as given. The stream is a temporary, closed at
        // the end of the statement, so the content is on disk before the test reads it.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
};

TEST(NetFile, MissingFileIsWrittenWithTheLocalDefaults) {
    ScratchDir d;
    EXPECT_TRUE(core::connection::WriteDefaultNetFileIfMissing(d.str()));
    EXPECT_EQ(shell::read_file(d.dir / "Net.txt"), "Local\r\n" + d.str() + "morvada.fdb\r\n");
    const core::connection::NetFile net = core::connection::ReadNetFile(d.dir / "Net.txt");
    EXPECT_EQ(net.mode, "Local");
    EXPECT_EQ(net.path, d.str() + "morvada.fdb");

    // An existing file is the user's: never overwritten.
    shell::write_text_lines(d.dir / "Net.txt", {"Net-IP", "10.0.0.5:/srv/db/morvada.fdb"});
    EXPECT_FALSE(core::connection::WriteDefaultNetFileIfMissing(d.str()));
    EXPECT_EQ(core::connection::ReadNetFile(d.dir / "Net.txt").path, "10.0.0.5:/srv/db/morvada.fdb");
}

// A program folder a line of the file cannot hold (a letter CP1251 lacks, a
// line break): the default path is not written, and the start is told why.
TEST(NetFile, ADefaultPathTheFileCannotHoldIsNotWritten) {
    ScratchDir d;
    for (const test::AnyName& n : test::AnyFolderNames()) {
        SCOPED_TRACE(n.what);
        const fs::path folder = d.dir / n.name;
        fs::create_directories(folder);
        const std::string programDir = folder.string() + "/";
        try {
            core::connection::WriteDefaultNetFileIfMissing(programDir);
            // Reached when nothing was thrown. The failure is not fatal, so the remaining folder
            // names are still tried.
            ADD_FAILURE() << "written";
        } catch (const shell::FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "\"" + (folder / "Net.txt").string() + "\": путь к базе данных «" + text::printable(programDir) +
                          "morvada.fdb» нельзя записать в файл: в нём есть перевод строки или знак, которого нет в "
                          "кодировке CP1251. Укажите в файле базу данных в другой папке");
        }
        // A file left behind, even an empty one, would count as existing on the next start, and
        // the default would then never be written.
        EXPECT_FALSE(fs::exists(folder / "Net.txt"));
    }
}

TEST(NetFile, ReadsWhatTheFileHolds) {
    ScratchDir d;
    struct Case { const char* what; std::string bytes; std::string mode, path; };
    // The bytes E1 E0 E7 E0 in the last case are "база" in CP1251; the expected path is UTF-8, so
    // reading converts as well as splits. A missing second line gives an empty path, not an error.
    const std::vector<Case> cases = {
        {"LF line ends", "Local\n/data/morvada.fdb\n", "Local", "/data/morvada.fdb"},
        {"no line end after the path", "Local\r\n/data/morvada.fdb", "Local", "/data/morvada.fdb"},
        {"further lines are ignored", "Net-IP\r\n192.168.0.1:/db/morvada.fdb\r\nextra\r\n", "Net-IP",
         "192.168.0.1:/db/morvada.fdb"},
        {"only one line: no path", "Local\r\n", "Local", ""},
        {"a CP1251 path", std::string("Local\r\n/\xE1\xE0\xE7\xE0/morvada.fdb\r\n"), "Local", "/база/morvada.fdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d.touch("Net.txt", c.bytes);
        const auto net = core::connection::ReadNetFile(d.dir / "Net.txt");
        EXPECT_EQ(net.mode, c.mode);
        EXPECT_EQ(net.path, c.path);
    }
    // A file that is not there throws, which keeps it apart from a file that merely lacks a path.
    EXPECT_THROW(core::connection::ReadNetFile(d.dir / "missing.txt"), shell::FileError);
}

TEST(NetFile, NetworkModeIsAPathThatBeginsWithADigit) {
    // The first character decides: "9" alone is a network path, while "localhost:" is not,
    // although it names a host. The empty path has no first character and must give false.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"10.0.0.5:/srv/morvada.fdb", true}, {"0.0.0.0:x", true},        {"9", true},
        {"localhost:/srv/morvada.fdb", false}, {"/home/u/morvada.fdb", false}, {"C:\\db\\morvada.fdb", false},
        {"", false},
    };
    for (const auto& [path, network] : cases) EXPECT_EQ(core::connection::IsNetworkPath(path), network) << path;
}

TEST(ConnectionParams, ThreeLinesForTheServer) {
    EXPECT_EQ(core::connection::ConnectionParams("secret").Lines(),
              (std::vector<std::string>{"user_name=SYSDBA", "password=secret", "lc_ctype=WIN1251"}));
}

TEST(DefaultPassword, TheSettingOrTheDeliveredValue) {
    ScratchDir d;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned; afterwards the
    // pointer serves just to tell set from unset.
    const std::string saved = old ? old : "";
    // The settings live under this folder, so the fresh one holds none and the first read falls
    // back to the delivered value.
    setenv("XDG_CONFIG_HOME", d.dir.c_str(), 1);
    EXPECT_EQ(core::connection::DefaultSystemPassword(), "plumbfish");
    registry::current_user().create(core::connection::kDefaultPasswordKey).write_string("DefaultPassword", "masterkey");
    // The second read must see the setting just written, so the first answer may not be
    // remembered.
    EXPECT_EQ(core::connection::DefaultSystemPassword(), "masterkey");
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

TEST(TemplateCache, OnlyUnusedCacheFilesGo) {
    ScratchDir d;
    // Of these, 123.xls, 124.xls and -5.xls have the form of a cache name. The others miss it by
    // one trait each, such as upper case, a leading zero, or a number beyond 32 bits.
    for (const char* name : {"123.xls", "124.xls", "-5.xls", "123.XLS", "report.xls", "0123.xls", "99999999999.xls",
                             "7.xlsx", "8.xls.bak", "notes.txt"})
        d.touch(name);
    // The folder and the link below carry fitting names, yet both must stay: the name alone does
    // not make an entry removable.
    fs::create_directory(d.dir / "77.xls");
    fs::create_symlink(d.dir / "notes.txt", d.dir / "78.xls");

    const auto removed = core::template_cache::RemoveOrphans(d.dir, {"123.xls", core::template_cache::CachedTemplateName(11)});
    std::vector<std::string> names;
    for (const auto& p : removed) names.push_back(p.filename().string());
    // The order is checked too. It is name order, where "-" sorts before "1", and not the
    // unspecified order in which a folder is listed.
    EXPECT_EQ(names, (std::vector<std::string>{"-5.xls", "124.xls"}));

    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(d.dir)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"123.xls", "123.XLS", "report.xls", "0123.xls", "99999999999.xls",
                                           "7.xlsx", "8.xls.bak", "notes.txt", "77.xls", "78.xls"}));
}

TEST(TemplateCache, NamesAsTheCacheWritesThem) {
    // A name fits when it is exactly a signed 32-bit number as printed, plus ".xls". So 2147483647
    // passes and 2147483648 does not, and "-0" and "01" fail because no number prints that way.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1.xls", true},  {"2147483647.xls", true}, {"-2147483648.xls", true}, {"0.xls", true},
        {".xls", false},  {"-.xls", false},         {"-0.xls", false},         {"01.xls", false},
        {"2147483648.xls", false}, {"1.XLS", false}, {"1 .xls", false},        {"a1.xls", false},
    };
    for (const auto& [name, cached] : cases) EXPECT_EQ(core::template_cache::IsCachedTemplateName(name), cached) << name;
}

TEST(ConnectFailureReason, NamesTheCauseAndKeepsTheDatabasesOwnWords) {
    // The database's lines are joined with "; " after the leading "-" and outer spaces are
    // dropped. In "something new", "-", "  second line  " the middle line becomes empty and
    // vanishes. A known cause puts these words in brackets, an unknown one shows them bare.
    // "Permission denied" stands in both of the first two cases, so it cannot decide the cause
    // alone.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"I/O error during \"open\" operation for file \"/srv/morvada.fdb\"\n-Error while trying to open file\n"
         "-Permission denied",
         "Причина: нет прав доступа к файлу базы данных или к его папке (I/O error during \"open\" operation for file "
         "\"/srv/morvada.fdb\"; Error while trying to open file; Permission denied)."},
        {"Can not access lock files directory /tmp/firebird/\n-Permission denied",
         "Причина: нет доступа к папке блокировок Firebird (FIREBIRD_LOCK) (Can not access lock files directory "
         "/tmp/firebird/; Permission denied)."},
        {"Unable to complete network request to host \"10.0.0.5\".\n-Failed to establish a connection.",
         "Причина: сервер Firebird по этому адресу не отвечает (Unable to complete network request to host "
         "\"10.0.0.5\".; Failed to establish a connection.)."},
        {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         "Причина: неверный пароль для подключения к базе данных (Your user name and password are not defined. Ask "
         "your database administrator to set up a Firebird login.)."},
        {"something new\r\n-\r\n  second line  ", "Причина: something new; second line."},
        {"", "Причина: сервер базы данных не назвал причину."},
    };
    for (const auto& [error, shown] : cases) EXPECT_EQ(core::connection::ConnectFailureReason(error), shown) << error;
}

}  // namespace
