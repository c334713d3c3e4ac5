#pragma once
// Test helpers for the office layer: a temporary folder, file URLs, the
// text of a PDF file, and the LibreOffice shared by the tests of one test
// program (its own profile and pipe, so test programs running side by side
// never meet; ended at the end of the program, and by the guard process
// when the program dies).

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace office_test {

// A new folder under $VORLANTO_TEST_TMP (or /tmp), removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string file_url(const std::string& path);
// The text of a PDF file through pdftotext (layout kept); "" when it fails.
std::string pdf_text(const std::string& path);
bool file_exists(const std::string& path);

// Starts soffice before the first test (a failure to start fails the
// program clearly) and ends it after the last.
class LibreOfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    TempDir* dir_ = nullptr;
};


// An office ended by a signal leaves its sockets in /tmp (its connection
// pipe and its single-instance pipe, whose name is a hash of its profile):
// a test that kills one takes note of this user's sockets first and removes
// the new ones once nobody listens on them.
inline std::set<std::string> OfficeSockets() {
    std::set<std::string> out;
    const std::string prefix = "OSL_PIPE_" + std::to_string(::getuid()) + "_";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/tmp", ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.insert(e.path().string());
    return out;
}

inline bool NobodyListens(const std::string& socket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socket.size() >= sizeof addr.sun_path) return false;
    std::strcpy(addr.sun_path, socket.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

inline void RemoveDeadOfficeSockets(const std::set<std::string>& before) {
    // Another test's office may be running beside this one: its sockets are
    // listened on and stay. A killed office's go dead within moments.
    std::set<std::string> dead;
    for (int i = 0; i < 30; ++i) {
        bool pending = false;
        for (const std::string& socket : OfficeSockets()) {
            if (before.count(socket) || dead.count(socket)) continue;
            if (NobodyListens(socket)) dead.insert(socket);
            else pending = true;
        }
        if (!pending) break;
        ::usleep(100000);
    }
    ::usleep(100000);
    for (const std::string& socket : dead)
        if (NobodyListens(socket)) ::unlink(socket.c_str());
}

}  // namespace office_test
