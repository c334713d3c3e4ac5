#include "platform/shell/files.h"

#include "platform/text/codepage.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
    throw FileError(FileSaid(path, what));
}

}  // namespace

std::string FileSaid(const std::filesystem::path& path, const std::string& what) {
    return "\"" + path.string() + "\": " + what;
}

// The system's own texts are English: the common causes in the user's
// words, the rest by their number.
std::string ErrnoReason(int err) {
    switch (err) {
        case ENOENT: return "файла или папки нет";
        case EACCES: case EPERM: return "нет прав доступа";
        case ENOSPC: return "на диске нет места";
        case EDQUOT: return "исчерпана квота диска";
        case EROFS: return "диск доступен только для чтения";
        case ENOTDIR: return "путь проходит не через папку";
        case EISDIR: return "это папка";
        case ELOOP: return "на этом месте ссылка";
        case EEXIST: return "файл уже есть";
        case EIO: return "ошибка ввода-вывода";
        default: return "ошибка системы " + std::to_string(err);
    }
}

namespace {

[[noreturn]] void fail_errno(const std::filesystem::path& path, const char* action,
                             FileError::Doing doing = FileError::Doing::Writing) {
    const int error = errno;
    throw FileError(path, doing, error, FileSaid(path, std::string(action) + ": " + ErrnoReason(error)));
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
            fail_errno(path, "не удалось записать");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void replace_file(const std::filesystem::path& path, std::string_view bytes, int new_file_mode, Sync sync);

}  // namespace

std::string read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer that never
    // comes; a device or a FIFO is refused below before anything is read.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) fail_errno(path, "не удалось открыть", FileError::Doing::Reading);
    struct stat st{};
    if (::fstat(f.fd, &st) != 0) fail_errno(path, "не удалось прочитать", FileError::Doing::Reading);
    if (!S_ISREG(st.st_mode)) fail(path, "это не обычный файл");
    auto too_large = [&] {
        fail(path, "файл больше " + std::to_string(max_bytes) + " байт: для такого файла это слишком много");
    };
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) too_large();
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_errno(path, "не удалось прочитать", FileError::Doing::Reading);
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (static_cast<std::size_t>(n) > max_bytes - out.size()) too_large();
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, int new_file_mode, Sync sync) {
    replace_file(path, bytes, new_file_mode, sync);
}

void write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    replace_file(path, bytes, 0600, Sync::Durable);
}

namespace {

void replace_file(const std::filesystem::path& path, std::string_view bytes, int new_file_mode, Sync sync) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // The program's own mode, whatever stands at the name now: nothing of
    // it is looked at, so a link planted there (to a file others may write,
    // say) lends the new file neither its target's mode nor its target. The
    // rename replaces the link itself; what it pointed to stays as it was.
    const mode_t mode = new_file_mode >= 0 ? static_cast<mode_t>(new_file_mode) : 0666;

    // A name of our own in the same folder (rename works only within one
    // file system); O_EXCL so that nothing planted there is written through.
    std::random_device rd;
    std::filesystem::path tmp;
    Fd f;
    for (int attempt = 0; f.fd < 0; ++attempt) {
        tmp = dir / ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                     std::to_string(rd() % 1000000));
        f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (f.fd < 0 && (errno != EEXIST || attempt > 100)) fail_errno(path, "не удалось создать временный файл");
    }
    try {
        write_all(f.fd, bytes, path);
        if (sync == Sync::Durable && ::fsync(f.fd) != 0) fail_errno(path, "не удалось записать на диск");
        if (::close(f.fd) != 0) {
            f.fd = -1;
            fail_errno(path, "не удалось записать на диск");
        }
        f.fd = -1;
        if (::rename(tmp.c_str(), path.c_str()) != 0) fail_errno(path, "не удалось заменить файл");
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    if (sync == Sync::NotSynced) return;
    // The rename itself must reach the disk too.
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
}

}  // namespace

void ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail_errno(dir, "не удалось создать папку", FileError::Doing::MakingFolder);
    // Checked through one descriptor, so the name cannot be swapped in
    // between. A folder that was there already is never changed: it may be
    // shared on purpose (/tmp, a home folder), and tightening it would lock
    // out everyone else who works in it. One that others may write into is
    // refused instead, since they could replace what we put there.
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (d.fd < 0) fail_errno(dir, "это не папка этого пользователя", FileError::Doing::MakingFolder);
    struct stat st{};
    if (::fstat(d.fd, &st) != 0) fail_errno(dir, "не удалось прочитать свойства папки", FileError::Doing::MakingFolder);
    if (st.st_uid != ::geteuid()) fail(dir, "папка принадлежит другому пользователю");
    if ((st.st_mode & 022) != 0) fail(dir, "в папку могут писать другие пользователи");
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

std::optional<std::int64_t> read_key(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

std::vector<std::string> read_text_lines(const std::filesystem::path& path, std::size_t max_bytes) {
    std::string bytes = read_file(path, max_bytes);
    try {
        return split_lines(text::from_cp1251(bytes));
    } catch (const text::EncodingError& e) {
        fail(path, e.what());
    }
}

bool fits_text_line(std::string_view line) {
    return line.find_first_of("\r\n") == std::string_view::npos && text::representable(line, text::CodePage::Cp1251);
}

void write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines, int new_file_mode,
                      Sync sync) {
    std::string bytes;
    try {
        for (const auto& line : lines) {
            bytes += text::to_cp1251(line);
            bytes += "\r\n";
        }
    } catch (const text::EncodingError& e) {
        fail(path, e.what());
    }
    write_file_atomic(path, bytes, new_file_mode, sync);
}

}  // namespace shell
