#include "platform/shell/files.h"

#include "platform/text/codepage.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
    throw FileError(path.string() + ": " + what);
}

[[noreturn]] void fail_errno(const std::filesystem::path& path, const char* action,
                             FileError::Doing doing = FileError::Doing::Writing) {
    const int error = errno;
    throw FileError(path, doing, error, path.string() + ": " + action + ": " + std::strerror(error));
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_errno(path, "write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void replace_file(const std::filesystem::path& path, std::string_view bytes, int new_file_mode, bool force_mode);

}  // namespace

std::string read_file(const std::filesystem::path& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) fail_errno(path, "open", FileError::Doing::Reading);
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_errno(path, "read", FileError::Doing::Reading);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, int new_file_mode) {
    replace_file(path, bytes, new_file_mode, false);
}

void write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    replace_file(path, bytes, 0600, true);
}

namespace {

void replace_file(const std::filesystem::path& path, std::string_view bytes, int new_file_mode, bool force_mode) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    struct stat old{};
    const bool exists = !force_mode && ::stat(path.c_str(), &old) == 0;

    // A name of our own in the same folder (rename works only within one
    // file system); O_EXCL so that nothing planted there is written through.
    std::random_device rd;
    std::filesystem::path tmp;
    Fd f;
    for (int attempt = 0; f.fd < 0; ++attempt) {
        tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                     std::to_string(rd() % 1000000));
        const mode_t mode = new_file_mode >= 0 && !exists ? static_cast<mode_t>(new_file_mode) : 0666;
        f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (f.fd < 0 && (errno != EEXIST || attempt > 100)) fail_errno(path, "create temporary file");
    }
    try {
        if (exists && ::fchmod(f.fd, old.st_mode & 07777) != 0) fail_errno(path, "chmod");
        write_all(f.fd, bytes, path);
        if (::fsync(f.fd) != 0) fail_errno(path, "fsync");
        if (::close(f.fd) != 0) {
            f.fd = -1;
            fail_errno(path, "close");
        }
        f.fd = -1;
        if (::rename(tmp.c_str(), path.c_str()) != 0) fail_errno(path, "rename");
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    // The rename itself must reach the disk too.
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
}

}  // namespace

void ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail_errno(dir, "create folder", FileError::Doing::MakingFolder);
    // Checked through one descriptor, so the name cannot be swapped in
    // between. A folder that was there already is never changed: it may be
    // shared on purpose (/tmp, a home folder), and tightening it would lock
    // out everyone else who works in it. One that others may write into is
    // refused instead, since they could replace what we put there.
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (d.fd < 0) fail_errno(dir, "not a folder of this user", FileError::Doing::MakingFolder);
    struct stat st{};
    if (::fstat(d.fd, &st) != 0) fail_errno(dir, "stat", FileError::Doing::MakingFolder);
    if (st.st_uid != ::geteuid()) fail(dir, "the folder belongs to another user");
    if ((st.st_mode & 022) != 0) fail(dir, "other users may write into the folder");
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::vector<std::string> read_text_lines(const std::filesystem::path& path) {
    std::string bytes = read_file(path);
    try {
        return split_lines(text::from_cp1251(bytes));
    } catch (const text::EncodingError& e) {
        fail(path, e.what());
    }
}

void write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines, int new_file_mode) {
    std::string bytes;
    try {
        for (const auto& line : lines) {
            bytes += text::to_cp1251(line);
            bytes += "\r\n";
        }
    } catch (const text::EncodingError& e) {
        fail(path, e.what());
    }
    write_file_atomic(path, bytes, new_file_mode);
}

}  // namespace shell
