// A new local database file: never readable by others, not even while the
// engine is still creating it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/database.h"
#include "platform/db/error.h"

namespace {

namespace fs = std::filesystem;

// Creates a database once per mode while a second thread watches the folder, then checks both the
// first mode seen and the final one.
TEST(CreateDatabase, TheFileIsNeverWiderThanOwnerAndGroup) {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    const fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path()) /
                         ("db-create-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* name;
        unsigned fileMode;
        unsigned expected;
    };
    const Case cases[] = {{"the default", 0660, 0660}, {"owner only", 0600, 0600}, {"asked for 0666", 0666, 0660}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode goes into the name in decimal: 0660 gives new-432.fdb.
        const fs::path file = dir / (std::string("new-") + std::to_string(c.fileMode) + ".fdb");
        // The first mode the file is seen with, by a watcher on the folder.
        const int in = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(in, 0);
        // The watch is set on the folder before Create, as the file does not exist yet and its
        // creation must not be missed.
        ASSERT_GE(::inotify_add_watch(in, dir.c_str(), IN_CREATE), 0);
        std::atomic<int> firstMode{-1};
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            while (!done) {
                pollfd p{in, POLLIN, 0};
                // The 20 ms limit lets the loop notice done even when no event comes.
                if (::poll(&p, 1, 20) <= 0) continue;
                alignas(inotify_event) char buf[4096];
                if (::read(in, buf, sizeof buf) <= 0) continue;
                struct stat st{};
                if (firstMode < 0 && ::stat(file.c_str(), &st) == 0) firstMode = static_cast<int>(st.st_mode & 0777);
            }
        });
        // With a zero umask the system strips no bits, so the narrow mode has to come from Create.
        const mode_t old = ::umask(0);  // as lax as a user's umask can be
        db::CreateOptions o;
        o.forcedWrites = false;
        o.fileMode = c.fileMode;
        EXPECT_NO_THROW(db::Database::Create(file.string(), "SYSDBA", "", o));
        ::umask(old);
        // Set before the join, or the watcher would loop on; the descriptor is closed after it has
        // stopped reading.
        done = true;
        watcher.join();
        ::close(in);
        struct stat st{};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected);
        // Still -1 if the watcher caught nothing; the final mode is checked regardless.
        if (firstMode >= 0) { EXPECT_EQ(firstMode & 0007, 0) << std::oct << firstMode; }
    }
    fs::remove_all(dir);
}

}  // namespace
