/*
 * Runs tree, key and batch operations against a real file in a private folder, and checks both
 * what the interface returns and what is on disk. Each test gets its own empty tree from the
 * fixture, so none depends on another's keys. The sharing tests fork children or start threads
 * that open a tree of their own through current_user(); they reach the same file because they have
 * the same environment. Children report back only by exit status, since a failed expectation
 * inside them would not reach the parent's results.
 */
#include "platform/registry/registry.h"
#include "tests/platform/registry/scoped_config_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

using registry::Kind;
using registry::Value;

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The order of the members matters: home must set the environment before current_user() runs to
// initialise tree, and members are built in the order of declaration.
class RegistryTest : public ::testing::Test {
protected:
    vorlanto_test::ScopedConfigHome home;
    registry::Tree tree = registry::current_user();
};

TEST_F(RegistryTest, LivesUnderXdgConfigHome) {
    EXPECT_EQ(tree.file(), home.dir() / "vorlanto-registry" / "HKCU.reg");
    EXPECT_FALSE(tree.exists("Software"));
    tree.create("Software\\Pelgor\\Font");
    EXPECT_TRUE(std::filesystem::exists(tree.file()));
    // Masking with perms::all and comparing for equality demands exactly 0700: any group or other
    // bit fails the test, not just a missing owner bit.
    EXPECT_EQ(std::filesystem::status(tree.file().parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(RegistryTest, ValuesSurviveTheFileUnchanged) {
    struct Case { const char* name; Value value; };
    std::vector<std::uint8_t> all_bytes;
    // The blob holds each byte from 0 to 255 once, so quotes, line ends, nulls and high bytes all
    // pass through the binary form.
    for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<std::uint8_t>(i));
    const std::vector<Case> cases = {
        {"FontName", Value::string("MS Sans Serif")},
        {"", Value::string("значение по умолчанию")},
        {"Кавычки", Value::string("a\"b\\c\nd\re\tf\x01g\x7f")},
        {"Empty", Value::string("")},
        {"Zero", Value::dword_value(0)},
        {"Max", Value::dword_value(0xFFFFFFFFu)},
        {"Blob", Value::binary(all_bytes)},
        {"NoBytes", Value::binary({})},
        {"name with \"quote\" and \\", Value::dword_value(7)},
    };
    auto key = tree.create("Software\\Pelgor\\Drivers\\5.0\\Scaner");
    for (const auto& c : cases) key.write(c.name, c.value);

    // A copy of the file opened as a tree of its own must read the same.
    auto copy_dir = home.dir() / "copy";
    std::filesystem::create_directories(copy_dir);
    std::filesystem::copy_file(tree.file(), copy_dir / "HKCU.reg");
    registry::Tree fresh(copy_dir);
    // The path is in lower case on purpose: the lookup must ignore case in a tree freshly read
    // from disk too, not only in the one that created the key.
    auto read = fresh.open("software\\pelgor\\drivers\\5.0\\scaner");
    ASSERT_TRUE(read);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = read->value(c.name);
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, c.value);
    }
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    // Names must come back in the order they were written, the empty name included, so the file
    // keeps order as well as content.
    EXPECT_EQ(read->value_names(), names);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
    auto key = tree.create("Software\\Pelgor\\Шрифт");
    key.write_int("FontSize", 8);
    key.write_int("FONTSIZE", 10);    // same value
    tree.create("SOFTWARE\\pelgor\\ШРИФТ\\Sub");
    // Creating the path again in other letter cases adds Sub to the existing key. There is still
    // one subkey, spelled as at its first creation, and the Cyrillic letters are matched without
    // case too.
    EXPECT_EQ(tree.open("software\\PELGOR")->subkeys(), std::vector<std::string>{"Шрифт"});
    EXPECT_EQ(key.value_names(), std::vector<std::string>{"FontSize"});
    // One leading and one trailing backslash are accepted here. The result is 10 because the
    // second write replaced the 8 under the first spelling.
    EXPECT_EQ(tree.open("\\Software\\Pelgor\\шрифт\\")->read_int("fontsize"), 10);
}

TEST_F(RegistryTest, ReadsGiveDefaultsAndRefuseAnotherKind) {
    auto key = tree.create("Software\\Pelgor\\Font");
    EXPECT_EQ(key.read_string("FontName", "MS Sans Serif"), "MS Sans Serif");
    EXPECT_EQ(key.read_int("FontSize", 8), 8);
    EXPECT_FALSE(key.read_bool("FontIsBold"));
    // One stored value is read in three ways: -1 as a signed number, the same 32 bits as
    // 0xFFFFFFFF unsigned, and true as a flag because it is not zero.
    key.write_int("FontColor", -1);
    EXPECT_EQ(key.read_int("FontColor"), -1);
    EXPECT_EQ(key.read_dword("FontColor"), 0xFFFFFFFFu);
    EXPECT_TRUE(key.read_bool("FontColor"));
    key.write_string("FontSize", "8");
    // A default stands in for a missing value only. The text "8" is present but of another kind,
    // so it is neither converted to a number nor replaced by the default.
    EXPECT_THROW(key.read_int("FontSize"), registry::Error);
    EXPECT_THROW(key.read_binary("FontSize"), registry::Error);
}

TEST_F(RegistryTest, EnumerateAndDelete) {
    tree.create("Software\\Pelgor\\Drivers\\5.0\\Scaner\\Device2");
    tree.create("Software\\Pelgor\\Drivers\\5.0\\Scaner\\device1").write_dword("Port", 1);
    tree.create("Software\\Pelgor\\Drivers\\4.5");
    auto scaner = tree.open("Software\\Pelgor\\Drivers\\5.0\\Scaner");
    ASSERT_TRUE(scaner);
    // Subkeys are listed in an order that ignores case, not by creation or by byte value. Device2
    // was created first and 'D' sorts before 'd' as a byte, yet device1 comes first.
    EXPECT_EQ(scaner->subkeys(), (std::vector<std::string>{"device1", "Device2"}));

    // Deleting a key takes its whole subtree along, and the second call returns false because
    // nothing is left to delete. The sibling 4.5 must stay.
    EXPECT_TRUE(tree.delete_key("Software\\Pelgor\\Drivers\\5.0"));
    EXPECT_FALSE(tree.delete_key("Software\\Pelgor\\Drivers\\5.0"));
    EXPECT_FALSE(tree.exists("Software\\Pelgor\\Drivers\\5.0\\Scaner\\device1"));
    EXPECT_EQ(tree.open("Software\\Pelgor\\Drivers")->subkeys(), std::vector<std::string>{"4.5"});
    // The handle of a deleted key reads defaults and refuses writes.
    EXPECT_FALSE(scaner->exists());
    EXPECT_EQ(scaner->read_int("Port", 5), 5);
    EXPECT_THROW(scaner->write_int("Port", 2), registry::Error);

    auto k = tree.create("Software\\X");
    k.write_int("A", 1);
    EXPECT_TRUE(k.delete_value("a"));
    EXPECT_FALSE(k.delete_value("a"));
    EXPECT_FALSE(k.has_value("A"));
}

TEST_F(RegistryTest, BadKeyNamesAreRefused) {
    // The three names have an empty part between two backslashes, a control character, and a
    // single part of 256 characters.
    for (const std::string& bad : {std::string("Software\\\\Pelgor"), std::string("Soft\x01ware"), std::string(256, 'x')}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(tree.create(bad), registry::Error);
    }
    EXPECT_THROW(tree.delete_key(""), registry::Error);
}

TEST_F(RegistryTest, DamagedFileIsReportedAndKept) {
    tree.create("Software\\Pelgor\\Font").write_string("FontName", "Arial");
    // In order: a wrong header, a string without its closing quote, a value before any key line,
    // nine hex digits where a dword has at most eight, a character that is not a hex digit, and
    // two names that differ only in case.
    const std::vector<std::string> damaged = {
        "garbage\n",
        "VORLANTO-REGISTRY 1\n[Software\\Pelgor\\Font]\n\"FontName\"=str:\"Arial\n",
        "VORLANTO-REGISTRY 1\n\"FontName\"=str:\"Arial\"\n",
        "VORLANTO-REGISTRY 1\n[Software]\n\"A\"=dword:123456789\n",
        "VORLANTO-REGISTRY 1\n[Software]\n\"A\"=hex:0g\n",
        "VORLANTO-REGISTRY 1\n[Software]\n\"A\"=dword:1\n\"a\"=dword:2\n",
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        { std::ofstream(tree.file(), std::ios::binary | std::ios::trunc) << text; }
        // A plain try block is used because the message matters as well as the type: it must give
        // the file's path and the word for "line".
        try {
            tree.open("Software");
            ADD_FAILURE() << "no error";
        } catch (const registry::Error& e) {
            EXPECT_NE(std::string(e.what()).find(tree.file().string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("строка"), std::string::npos) << e.what();
        }
        // A write must fail as well. If create() started from an empty tree instead, it would save
        // over the damaged text, which the next check compares byte for byte.
        EXPECT_THROW(tree.create("Software\\New"), registry::Error);
        EXPECT_EQ(slurp(tree.file()), text);
    }
}

TEST_F(RegistryTest, SeesChangesOfAnotherProcess) {
    auto key = tree.create("Software\\Shared");
    key.write_int("N", 1);
    EXPECT_EQ(key.read_int("N"), 1);
    pid_t pid = fork();
    if (pid == 0) {
        try {
            registry::current_user().open("Software\\Shared")->write_int("N", 2);
        } catch (...) { _exit(1); }
        // _exit skips destructors. A normal return would run the fixture's cleanup in the child
        // and delete the folder that the parent is still using.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent already read 1 through this same handle, so getting 2 shows that a read notices
    // the newer file and does not answer from an old copy.
    EXPECT_EQ(key.read_int("N"), 2);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kProcesses = 4, kThreads = 2, kWrites = 25;
    tree.create("Software\\Race");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < kWrites; ++i) {
                        try {
                            // Each write goes to a name of its own, such as p3t1i24, so a write
                            // lost to another writer shows up as a missing name in the final
                            // count.
                            registry::current_user().open("Software\\Race")->write_int(
                                "p" + std::to_string(p) + "t" + std::to_string(t) + "i" + std::to_string(i), i);
                        } catch (...) { ++failures; }
                    }
                });
            for (auto& th : threads) th.join();
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children must have ended before the values are counted and the folder is listed; a
    // running writer would make both checks unreliable.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 4 processes, 2 threads in each and 25 writes per thread make 200 names.
    EXPECT_EQ(tree.open("Software\\Race")->value_names().size(), std::size_t{kProcesses * kThreads * kWrites});
    // Only the file and its lock remain: no temporary file is left behind.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(tree.file().parent_path()))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"HKCU.lock", "HKCU.reg"}));
}

TEST_F(RegistryTest, FileIsReadableText) {
    auto key = tree.create("Software\\Pelgor\\Font");
    key.write_string("FontName", "MS Sans Serif");
    key.write_int("FontSize", 8);
    key.write_binary("Data", {0x01, 0xFF});
    // Parent keys get lines of their own although only the deepest was asked for. Values follow in
    // the order written, with dwords as eight hex digits and bytes as pairs split by commas.
    EXPECT_EQ(slurp(tree.file()),
              "VORLANTO-REGISTRY 1\n"
              "[Software]\n"
              "[Software\\Pelgor]\n"
              "[Software\\Pelgor\\Font]\n"
              "\"FontName\"=str:\"MS Sans Serif\"\n"
              "\"FontSize\"=dword:00000008\n"
              "\"Data\"=hex:01,ff\n");
}

}  // namespace

// A batch writes the file once, at commit; until then other processes see
// the old tree; a batch dropped without commit leaves the file as it was.
TEST_F(RegistryTest, BatchWritesOnceAtCommitAndNothingWhenDropped) {
    auto key = tree.create("Software\\Batch");
    key.write_int("Old", 1);
    const std::string before = slurp(tree.file());
    // The inode tells whether the file was replaced by a new one, which a comparison of content
    // alone cannot show.
    auto inode = [&] { struct stat st {}; ::stat(tree.file().c_str(), &st); return st.st_ino; };
    const ino_t startInode = inode();
    {
        registry::Batch batch(tree);
        auto sub = tree.create("Software\\Batch\\Dev1");
        for (int i = 0; i < 20; ++i) sub.write_int("V" + std::to_string(i), i);
        key.delete_value("Old");
        EXPECT_EQ(sub.read_int("V19"), 19);  // the batch's own thread sees its writes
        EXPECT_EQ(slurp(tree.file()), before);
        EXPECT_EQ(inode(), startInode);
    }  // dropped
    EXPECT_EQ(slurp(tree.file()), before);
    EXPECT_FALSE(tree.exists("Software\\Batch\\Dev1"));
    // The deletion made inside the dropped batch is undone too, and the handle taken before the
    // batch still works.
    EXPECT_EQ(key.read_int("Old"), 1);
    {
        registry::Batch batch(tree);
        auto sub = tree.create("Software\\Batch\\Dev1");
        for (int i = 0; i < 20; ++i) sub.write_int("V" + std::to_string(i), i);
        key.delete_value("Old");
        batch.commit();
    }
    // A new inode means that commit put another file in place of the old one instead of rewriting
    // it.
    EXPECT_NE(inode(), startInode);
    // A separate process has only the file to go by, so this proves that the batch reached the
    // disk and not just this process's memory.
    pid_t pid = fork();
    if (pid == 0) {
        auto t = registry::current_user();
        auto d = t.open("Software\\Batch\\Dev1");
        _exit(d && d->read_int("V19") == 19 && !t.open("Software\\Batch")->has_value("Old") ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A writer in another thread waits for the batch and its write is kept.
TEST_F(RegistryTest, BatchHoldsOtherWritersOff) {
    auto key = tree.create("Software\\Batch");
    std::thread other;
    {
        registry::Batch batch(tree);
        key.write_int("A", 1);
        other = std::thread([] { registry::current_user().open("Software\\Batch")->write_int("B", 2); });
        // The pause gives the writer time to reach its wait. If the thread starts late, B is still
        // absent, so a slow machine cannot make the check fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(key.has_value("B"));
        batch.commit();
    }
    // Joined only after the batch has ended: the writer waits for the batch, so a join before
    // commit would never return.
    other.join();
    EXPECT_EQ(key.read_int("A"), 1);
    EXPECT_EQ(key.read_int("B"), 2);
}
