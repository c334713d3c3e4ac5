// An embedded attachment ends whatever the last system call of the thread
// left in errno: a stop signal that interrupted the event loop's poll
// leaves EINTR there, and the engine's own retry loops read it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/db/database.h"
#include "platform/db/shutdown.h"

namespace {

namespace fs = std::filesystem;

enum class End { Close, Drop, Shutdown };

// Runs `end` in a child process with a fresh engine (none is loaded in this
// process yet); true when the child finished it and exited 0. A child still
// busy after 10 s is stuck in the engine and killed.
bool EndsWithInterruptedErrno(End end, const fs::path& file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            db::CreateOptions o;
            o.forcedWrites = false;
            db::Database::Create(file.string(), "SYSDBA", "", o);
            db::Database d(file.string());
            d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
            d.Open();
            errno = EINTR;
            if (end == End::Close) d.Close();
            if (end == End::Drop) d.Drop();
            if (end == End::Shutdown) ::_exit(db::ShutdownClient(5000) ? 0 : 3);
            errno = EINTR;
            ::_exit(db::ShutdownClient(5000) ? 0 : 4);
        } catch (...) {
            ::_exit(2);
        }
    }
    if (pid < 0) return false;
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

TEST(DetachAfterAnInterruptedCall, EveryWayOfEndingAnAttachmentFinishes) {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    const fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path()) /
                         ("db-detach-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const struct {
        const char* name;
        End end;
    } cases[] = {{"close", End::Close}, {"drop", End::Drop}, {"library shutdown", End::Shutdown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(EndsWithInterruptedErrno(c.end, dir / (std::string(c.name) + ".fdb")))
            << "the engine did not finish with errno holding EINTR";
    }
    fs::remove_all(dir);
}

}  // namespace
