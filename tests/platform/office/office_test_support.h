#pragma once
// Test helpers for the office layer: a temporary folder, file URLs, the
// text of a PDF file, and the LibreOffice shared by the tests of one test
// program (its own profile and pipe, so test programs running side by side
// never meet; ended at the end of the program, and by the guard process
// when the program dies).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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


// The sockets of soffice's pipes (OSL_PIPE_<uid>_... in the system's folders
// of pipes) that these processes hold open: an office's own, its bridge pipe
// and its profile's single-instance pipe. A test looks at these only, never
// at every socket of the user, whose other offices come and go meanwhile.
inline std::set<std::string> OfficeSocketsOf(const std::vector<pid_t>& pids) {
    std::set<std::string> inodes;
    std::error_code ec;
    // A process that ends meanwhile ends its list: no throwing increment.
    for (const pid_t pid : pids)
        for (std::filesystem::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", ec), end;
             !ec && fd != end; fd.increment(ec)) {
            std::error_code link_ec;
            const std::string target = std::filesystem::read_symlink(fd->path(), link_ec).string();
            if (!link_ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
        }
    // Num RefCount Protocol Flags Type St Inode Path
    std::set<std::string> out;
    const std::string prefix = "OSL_PIPE_" + std::to_string(::getuid()) + "_";
    std::ifstream unix_sockets("/proc/net/unix");
    std::string line;
    std::getline(unix_sockets, line);
    while (std::getline(unix_sockets, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path)) continue;
        if (inodes.count(inode) && std::filesystem::path(path).filename().string().rfind(prefix, 0) == 0)
            out.insert(path);
    }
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

// The whole of a file of /proc ("" when it cannot be read): a process may
// end between the open and the read, which then fails (ESRCH); a stream
// would throw there.
inline std::string ProcFile(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// The soffice processes that run with the given profile folder.
inline std::vector<pid_t> SofficeWith(const std::string& profile) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator e("/proc", ec), end; !ec && e != end; e.increment(ec)) {
        const std::string name = e->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmd = ProcFile("/proc/" + name + "/cmdline");
        if (cmd.find("soffice.bin") != std::string::npos && cmd.find(profile) != std::string::npos)
            out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// An office ended by a signal leaves its sockets behind: a test that kills
// one takes its sockets first (OfficeSocketsOf) and removes them once
// nobody listens on them any more (within a few seconds).
inline void RemoveDeadOfficeSockets(const std::set<std::string>& own) {
    std::set<std::string> left = own;
    for (int i = 0; i < 50 && !left.empty(); ++i) {
        for (auto it = left.begin(); it != left.end();) {
            std::error_code ec;
            if (!std::filesystem::exists(*it, ec)) {
                it = left.erase(it);
            } else if (NobodyListens(*it)) {
                ::unlink(it->c_str());
                it = left.erase(it);
            } else {
                ++it;
            }
        }
        if (!left.empty()) ::usleep(100000);
    }
}

}  // namespace office_test
