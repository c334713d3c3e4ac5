/*
 * Stores a tree of named keys and typed values in one text file per folder, shared between threads
 * and processes. A Key holds a path and a shared TreeState, not a node, and looks the node up
 * again for each operation. Operations go through with_tree, which takes the mutex and then the
 * file lock, reloads the file if it changed, runs the caller's function on the root and, for a
 * write, replaces the file. A Batch keeps both locks over several operations and stores once on
 * commit. Names are matched through fold_name, without regard to case for basic Latin and part of
 * Cyrillic.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/shell/files.h"

namespace registry {

namespace {

// The parser compares the whole first line with this, so changing it makes existing files
// unreadable.
constexpr const char* kHeader = "VORLANTO-REGISTRY 1";
// Counted in bytes, so a Cyrillic letter uses two of the 255.
constexpr std::size_t kMaxKeyName = 255;
// A user's settings tree holds some hundred values: far less than this.
constexpr std::size_t kMaxTreeBytes = std::size_t{16} << 20;

// --- names -------------------------------------------------------------------

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Example: 0x430 becomes D0 B0, from 0xC0 | 0x10 and 0x80 | 0x30.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string error_text(int err) { return std::strerror(err); }

// --- the tree in memory --------------------------------------------------------

struct Node {
    std::string name;
    // Holds fold_name(name), so that a lookup folds only the name sought. It must change together
    // with name.
    std::string folded;
    std::vector<Node> children;                       // sorted by folded name
    std::vector<std::pair<std::string, Value>> values; // in the order written

    Node* child(std::string_view n) {
        std::string f = fold_name(n);
        for (auto& c : children)
            if (c.folded == f) return &c;
        return nullptr;
    }
    // A matching child is returned with the spelling it already has. The reference points into a
    // vector, so adding or removing a sibling can invalidate it.
    Node& add_child(std::string_view n) {
        if (Node* c = child(n)) return *c;
        Node c;
        c.name = std::string(n);
        c.folded = fold_name(n);
        // Inserting at the lower bound keeps siblings sorted, so the order in the file does not
        // depend on the order of creation.
        auto pos = std::lower_bound(children.begin(), children.end(), c.folded,
                                    [](const Node& a, const std::string& f) { return a.folded < f; });
        return *children.insert(pos, std::move(c));
    }
    bool remove_child(std::string_view n) {
        std::string f = fold_name(n);
        auto it = std::find_if(children.begin(), children.end(), [&](const Node& c) { return c.folded == f; });
        if (it == children.end()) return false;
        // Children are held by value, so this removes the whole subtree.
        children.erase(it);
        return true;
    }
    Value* value(std::string_view n) {
        for (auto& [name, v] : values)
            if (same_name(name, n)) return &v;
        return nullptr;
    }
};

std::vector<std::string> split_path(std::string_view path) {
    // A leading backslash names the root as well; a trailing one is dropped.
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    // An empty list stands for the root. "\A\B\" gives A and B, while two backslashes between A
    // and B are refused for the empty part.
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        bool bad = part.empty() || part.size() > kMaxKeyName;
        // Key names go into the file unquoted, so a line break in one would split its section
        // header. The unsigned type keeps UTF-8 bytes from counting as negative.
        for (unsigned char ch : part) bad = bad || ch < 0x20;
        if (bad) throw Error("Недопустимое имя раздела реестра: \"" + std::string(path) + "\"");
        parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string join_path(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) {
        if (!s.empty()) s += '\\';
        s += p;
    }
    return s;
}

// Creates nothing, unlike make: a missing part gives null. An empty list gives the root itself.
Node* find(Node& root, const std::vector<std::string>& parts) {
    Node* n = &root;
    for (const auto& p : parts) {
        n = n->child(p);
        if (!n) return nullptr;
    }
    return n;
}

Node& make(Node& root, const std::vector<std::string>& parts) {
    Node* n = &root;
    // Each step inserts only into the children of n, which does not move n itself.
    for (const auto& p : parts) n = &n->add_child(p);
    return *n;
}

// --- the file format -----------------------------------------------------------
//   VORLANTO-REGISTRY 1
//   [Software\Pelgor\Font]
//   "FontName"=str:"MS Sans Serif"
//   "FontSize"=dword:00000008
//   "Data"=hex:01,ff
//   @=str:"the key's default value"

std::string quote(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Remaining control bytes get exactly two hex digits: 0x1F becomes \x1f. Bytes from
            // 0x80 up pass unchanged, so UTF-8 text stays readable in the file.
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// path holds the names from the root down to n and is shared by the recursion: each child's name
// is pushed before its subtree and popped after it.
void write_node(std::ostringstream& out, const Node& n, std::vector<std::string>& path) {
    // A key without values still gets a header, or it would be gone after the next load. The root
    // needs one only for its own values, and its header is "[]".
    if (!path.empty() || !n.values.empty()) {
        out << '[' << join_path(path) << "]\n";
        char buf[16];
        for (const auto& [name, v] : n.values) {
            out << (name.empty() ? std::string("@") : quote(name)) << '=';
            switch (v.kind) {
            case Kind::String: out << "str:" << quote(v.text); break;
            case Kind::DWord:
                std::snprintf(buf, sizeof buf, "%08x", v.dword);
                out << "dword:" << buf;
                break;
            case Kind::Binary:
                out << "hex:";
                for (std::size_t i = 0; i < v.bytes.size(); ++i) {
                    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.bytes[i]);
                    out << buf;
                }
                break;
            }
            out << '\n';
        }
    }
    for (const auto& c : n.children) {
        path.push_back(c.name);
        write_node(out, c, path);
        path.pop_back();
    }
}

std::string serialize(const Node& root) {
    std::ostringstream out;
    out << kHeader << '\n';
    std::vector<std::string> path;
    write_node(out, root, path);
    return out.str();
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Parser {
public:
    Parser(const std::filesystem::path& file, std::string_view text) : file_(file), text_(text) {}

    // Section headers choose the node that the following value lines go into; a header that names
    // an existing key continues that key. Empty text gives an empty tree.
    Node parse() {
        Node root;
        Node* current = nullptr;
        std::size_t pos = 0;
        bool first = true;
        while (pos < text_.size()) {
            std::size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(pos, end - pos);
            pos = end + 1;
            ++line_no_;
            // Accepts files saved with CR LF line ends.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (first) {
                if (line != kHeader) fail("неизвестный формат (ожидался заголовок " + std::string(kHeader) + ")");
                first = false;
                continue;
            }
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[') {
                // A lone "[" fails here too, so past this check the line has at least two
                // characters and size() - 2 cannot wrap round.
                if (line.back() != ']') fail("раздел без закрывающей скобки");
                std::vector<std::string> parts;
                try {
                    parts = split_path(line.substr(1, line.size() - 2));
                } catch (const Error& e) {
                    // Passed on through fail to add the file name and line number.
                    fail(e.what());
                }
                // The pointer holds until the next header, because value lines do not touch
                // children. Later insertions may move the node, but current is set anew by then.
                current = &make(root, parts);
                continue;
            }
            if (!current) fail("значение вне раздела");
            parse_value(*current, line);
        }
        if (first && !text_.empty()) fail("неизвестный формат");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("Файл реестра " + file_.string() + " повреждён (строка " + std::to_string(line_no_) + "): " + what);
    }

    // A quoted string starting at s[i] (the quote); returns the index after it.
    std::size_t unquote(std::string_view s, std::size_t i, std::string& out) const {
        // Unescaped characters are appended to out. The returned index lets the caller check what
        // follows the closing quote.
        if (i >= s.size() || s[i] != '"') fail("ожидалась строка в кавычках");
        ++i;
        while (true) {
            if (i >= s.size()) fail("строка без закрывающей кавычки");
            char c = s[i++];
            if (c == '"') return i;
            if (c != '\\') { out += c; continue; }
            if (i >= s.size()) fail("обрыв после \\");
            char e = s[i++];
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both digits are required: \x1f gives 1 * 16 + 15 = 31.
                int h = i + 1 < s.size() ? hex_digit(s[i]) : -1;
                int l = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
                if (h < 0 || l < 0) fail("неверная последовательность \\x");
                out += static_cast<char>(h * 16 + l);
                i += 2;
                break;
            }
            default: fail(std::string("неизвестная последовательность \\") + e);
            }
        }
    }

    void parse_value(Node& node, std::string_view line) const {
        std::string name;
        std::size_t i = 0;
        if (line.front() == '@') {
            i = 1;
        } else {
            i = unquote(line, 0, name);
        }
        if (i >= line.size() || line[i] != '=') fail("ожидался знак =");
        std::string_view rest = line.substr(i + 1);
        Value v;
        if (rest.starts_with("str:")) {
            v.kind = Kind::String;
            // 4 skips "str:". The closing quote must be the last character of the line.
            if (unquote(rest, 4, v.text) != rest.size()) fail("лишние символы после строки");
        } else if (rest.starts_with("dword:")) {
            v.kind = Kind::DWord;
            std::string_view digits = rest.substr(6);
            // Eight digits fill 32 bits exactly, so the sum below cannot overflow. Fewer are
            // accepted: 1f gives 1, then 1 * 16 + 15 = 31.
            if (digits.empty() || digits.size() > 8) fail("неверное значение dword");
            for (char c : digits) {
                int d = hex_digit(c);
                if (d < 0) fail("неверное значение dword");
                v.dword = v.dword * 16 + static_cast<std::uint32_t>(d);
            }
        } else if (rest.starts_with("hex:")) {
            v.kind = Kind::Binary;
            std::string_view bytes = rest.substr(4);
            // For 01,ff the first pair is read at 0, the comma at 2 and the second pair at 3,
            // giving 1 and 255. No bytes at all is valid, but a comma must be followed by another
            // pair.
            for (std::size_t k = 0; k < bytes.size();) {
                if (k + 2 > bytes.size()) fail("неверные двоичные данные");
                int h = hex_digit(bytes[k]), l = hex_digit(bytes[k + 1]);
                if (h < 0 || l < 0) fail("неверные двоичные данные");
                v.bytes.push_back(static_cast<std::uint8_t>(h * 16 + l));
                k += 2;
                if (k < bytes.size()) {
                    if (bytes[k] != ',' || k + 1 == bytes.size()) fail("неверные двоичные данные");
                    ++k;
                }
            }
        } else {
            fail("неизвестный тип значения");
        }
        // Names that differ only in case count as repeated, since Node::value would find just the
        // first of them.
        for (const auto& [n, _] : node.values)
            if (same_name(n, name)) fail("значение \"" + name + "\" повторяется");
        node.values.emplace_back(std::move(name), std::move(v));
    }

    // The path and the text belong to the caller and must outlive the parser.
    const std::filesystem::path& file_;
    std::string_view text_;
    int line_no_ = 0;
};

// Tells whether the data file is still the one last read or written. A replaced file usually shows
// in the inode, an edit in place in the size or times. Two absent files compare equal, so an empty
// tree can be cached as well.
struct FileId {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FileId& o) const {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Swapping hands the old descriptor to the source, whose destructor closes it.
    Fd& operator=(Fd&& o) noexcept { std::swap(fd_, o.fd_); return *this; }
    int get() const { return fd_; }
private:
    int fd_;
};

}  // namespace

namespace detail {

struct TreeState {
    // The lock is a file of its own because store() replaces the data file by rename; a lock on
    // the data file would stay with the old one.
    std::filesystem::path folder, data, lock;
    // Recursive because the thread that holds it through a Batch comes in again with each
    // with_tree call.
    std::recursive_mutex mutex;
    // Outside a batch, says that root holds the content of the file described by cached_id.
    // Clearing it forces load() to read again.
    bool cached = false;
    FileId cached_id;
    Node root;
    // An open batch: the thread holding `mutex` through it keeps the file
    // locked and the tree in memory until the batch commits or is dropped.
    bool batch = false, batch_dirty = false;
    Fd batch_lock;
    Node batch_backup;

    explicit TreeState(const std::filesystem::path& f)
        : folder(f), data(f / "HKCU.reg"), lock(f / "HKCU.lock") {}

    // Runs fn(root) with the file's current tree; a write stores the result.
    template <class F>
    auto with_tree(bool write, F&& fn) {
        // The mutex is taken before the file lock. Outside a batch, fn must not start a write on
        // the same tree: that call would open a second descriptor and wait for the lock held by
        // this one.
        std::lock_guard guard(mutex);
        if (batch) return in_batch(write, fn);
        if (write) ensure_folder();
        // Readers create the lock too, so that a tree copied into place (no lock
        // file yet) is read; a folder that does not exist holds no tree.
        Fd lock_fd(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (lock_fd.get() < 0 && !write && errno == ENOENT) {
            // Nothing is cached here, so a folder that appears later is read from its file.
            root = Node{};
            cached = false;
            return fn(root);
        }
        // A reader that may not write can still use an existing lock file, as flock also works on
        // a read-only descriptor.
        if (lock_fd.get() < 0 && !write && (errno == EACCES || errno == EROFS))
            lock_fd = Fd(::open(lock.c_str(), O_RDONLY | O_CLOEXEC));
        if (lock_fd.get() < 0)
            throw Error("Не удалось открыть " + lock.string() + ": " + error_text(errno));
        // Readers share the lock and a writer has it alone. An interrupting signal only restarts
        // the wait.
        while (::flock(lock_fd.get(), write ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) throw Error("Не удалось заблокировать " + lock.string() + ": " + error_text(errno));
        }
        load();
        if constexpr (std::is_void_v<decltype(fn(root))>) {
            // A full copy, made only for a write. If fn or store() throws, root returns to it, so
            // half-made changes do not reach later reads.
            Node backup = write ? root : Node{};
            try {
                fn(root);
                if (write) store();
            } catch (...) {
                if (write) { root = std::move(backup); }
                throw;
            }
        } else {
            Node backup = write ? root : Node{};
            try {
                // Held by value until store() has succeeded. fn should return copies, not pointers
                // into the tree, because nodes may change or move once the locks are released.
                auto result = fn(root);
                if (write) store();
                return result;
            } catch (...) {
                if (write) { root = std::move(backup); }
                throw;
            }
        }
    }

    // The batch is opened and ended by the thread that holds `mutex` for it.
    void begin_batch() {
        // A thread must not open a second batch on the same tree: it would pass the recursive
        // mutex and then wait for its own file lock.
        ensure_folder();
        Fd lock_fd(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (lock_fd.get() < 0) throw Error("Не удалось открыть " + lock.string() + ": " + error_text(errno));
        while (::flock(lock_fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) throw Error("Не удалось заблокировать " + lock.string() + ": " + error_text(errno));
        }
        load();
        batch_backup = root;
        batch_lock = std::move(lock_fd);
        // Set only after locking, loading and copying have succeeded. If one of them throws, no
        // batch is open and the local descriptor releases the lock.
        batch = true;
        batch_dirty = false;
    }
    void end_batch(bool keep) {
        if (!batch) return;
        batch = false;
        Fd lock_fd;
        // A local owner releases the file lock on return and on a throw alike, and only after
        // store() has finished.
        lock_fd = std::move(batch_lock);
        // A commit with no write step leaves the file untouched.
        if (keep && batch_dirty) {
            try {
                store();
            } catch (...) {
                root = std::move(batch_backup);
                cached = false;
                throw;
            }
        } else if (!keep) {
            // Undoes the steps in memory; clearing cached makes the next operation read the file
            // again.
            root = std::move(batch_backup);
            cached = false;
        }
        batch_backup = Node{};
    }

private:
    // Inside a batch a failing step is not undone on its own: the caller
    // drops the batch, which restores the tree as it was at its start.
    template <class F>
    auto in_batch(bool write, F& fn) {
        // Set before fn runs, so a step that changed something and then threw still counts as a
        // write.
        if (write) batch_dirty = true;
        return fn(root);
    }

    void ensure_folder() {
        std::error_code ec;
        // An existing folder keeps its permissions; the chmod below applies only when the folder
        // was missing.
        if (std::filesystem::is_directory(folder, ec)) return;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw Error("Не удалось создать папку реестра " + folder.string() + ": " + ec.message());
        ::chmod(folder.c_str(), 0700);
    }

    FileId stat_data() const {
        FileId id;
        struct stat st {};
        if (::stat(data.c_str(), &st) != 0) {
            // Only a missing file counts as an empty tree. If other errors did too, the next write
            // would replace existing settings with an almost empty file.
            if (errno == ENOENT) return id;
            throw Error("Не удалось прочитать файл реестра " + data.string() + ": " + error_text(errno));
        }
        id.present = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtime = st.st_mtim;
        id.ctime = st.st_ctim;
        return id;
    }

    void load() {
        // Taken before reading: if a program that ignores the lock changes the file meanwhile, the
        // next call sees a different id and reads again.
        FileId id = stat_data();
        if (cached && id == cached_id) return;
        // Cleared first so that a failed read or parse is not taken for a valid cache. root is
        // assigned only after parsing succeeds.
        cached = false;
        if (!id.present) {
            root = Node{};
        } else {
            // Only a regular file of a settings tree's size: a FIFO or a
            // device planted there is refused, never waited on or read on.
            std::string text;
            try {
                text = shell::read_file(data, kMaxTreeBytes);
            } catch (const shell::FileError& e) {
                throw Error(std::string("Не удалось прочитать файл реестра ") + e.what());
            }
            root = Parser(data, text).parse();
        }
        cached = true;
        cached_id = id;
    }

    void store() {
        std::string text = serialize(root);
        // The temporary file is in the same folder because rename swaps files in one step only
        // within a file system. Readers then find the old file or the new one, not a partly
        // written one.
        std::string tmpl = (folder / "HKCU.reg.XXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        int raw = ::mkstemp(name.data());
        if (raw < 0) throw Error("Не удалось записать файл реестра " + data.string() + ": " + error_text(errno));
        std::string tmp(name.data());
        // err is passed by value because unlink may overwrite errno.
        auto fail = [&](int err) {
            ::unlink(tmp.c_str());
            cached = false;
            throw Error("Не удалось записать файл реестра " + data.string() + ": " + error_text(err));
        };
        {
            Fd fd(raw);
            ::fchmod(fd.get(), 0600);
            std::size_t off = 0;
            // write may take only part of the text, so off moves by the count returned.
            while (off < text.size()) {
                ssize_t n = ::write(fd.get(), text.data() + off, text.size() - off);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    fail(errno);
                }
                off += static_cast<std::size_t>(n);
            }
            // The data is flushed before the rename, or a crash could leave the final name on an
            // incomplete file.
            if (::fsync(fd.get()) != 0) fail(errno);
        }
        if (::rename(tmp.c_str(), data.c_str()) != 0) fail(errno);
        Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // Flushes the rename itself. A failure is not reported, as the new file is already in
        // place.
        if (dir.get() >= 0) ::fsync(dir.get());
        // Remembers the file just written, so the next load() does not parse its own output.
        cached_id = stat_data();
        cached = true;
    }
};

}  // namespace detail

namespace {

std::mutex g_states_mutex;
// Weak pointers let a state go when its last owner does. The entry stays in the map and is filled
// again on the next request.
std::map<std::string, std::weak_ptr<detail::TreeState>> g_states;

std::shared_ptr<detail::TreeState> state_for(const std::filesystem::path& folder) {
    // Spellings of one path must lead to one state, or an open batch would not be seen:
    // "/a/x/../b" and "/a/b" both give "/a/b". Symbolic links are not resolved.
    std::filesystem::path norm = std::filesystem::absolute(folder).lexically_normal();
    std::lock_guard lock(g_states_mutex);
    auto& weak = g_states[norm.string()];
    if (auto s = weak.lock()) return s;
    auto s = std::make_shared<detail::TreeState>(norm);
    weak = s;
    return s;
}

// Both paths are checked and split, so a leading backslash in relative does not lead back to the
// root: "A" and "\B" give "A\B".
std::string child_path(const std::string& base, std::string_view relative) {
    std::vector<std::string> parts = split_path(base);
    for (auto& p : split_path(relative)) parts.push_back(std::move(p));
    return join_path(parts);
}

}  // namespace

// --- names ----------------------------------------------------------------------

std::string fold_name(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            // Joins the two bytes into a code point. Я is D0 AF: (0x10 << 6) | 0x2F = 0x42F, which
            // folds to 0x44F and is written as D1 8F.
            char32_t cp = ((c & 0x1F) << 6) | (d & 0x3F);
            if (cp >= 0x410 && cp <= 0x42F) cp += 0x20;       // А..Я
            else if (cp >= 0x400 && cp <= 0x40F) cp += 0x50;  // Ѐ..Џ, Ё among them
            append_utf8(out, cp);
            ++i;
        } else {
            // Other bytes are copied as they are, so letters outside these ranges still differ by
            // case.
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool same_name(std::string_view a, std::string_view b) {
    // Folding keeps the length in bytes, so names of different sizes cannot match and need no
    // folding.
    return a.size() == b.size() ? fold_name(a) == fold_name(b) : false;
}

// --- Batch ------------------------------------------------------------------------

Batch::Batch(const Tree& tree) : state_(tree.state_), hold_(state_->mutex) { state_->begin_batch(); }

Batch::~Batch() {
    // A batch left without commit, for instance through an exception, is dropped and its steps are
    // undone.
    if (open_) state_->end_batch(false);
}

void Batch::commit() {
    if (!open_) return;
    // Cleared first, so that if storing throws, the destructor does not end the batch a second
    // time.
    open_ = false;
    state_->end_batch(true);
}

// --- Tree -------------------------------------------------------------------------

Tree::Tree(const std::filesystem::path& folder) : state_(state_for(folder)) {}

const std::filesystem::path& Tree::file() const { return state_->data; }

std::optional<Key> Tree::open(std::string_view path) const {
    auto parts = split_path(path);
    bool found = state_->with_tree(false, [&](Node& root) { return find(root, parts) != nullptr; });
    if (!found) return std::nullopt;
    // Only the path is kept, spelled as the caller gave it. The key may be deleted later while
    // this object still exists.
    return Key(state_, join_path(parts));
}

Key Tree::create(std::string_view path) {
    auto parts = split_path(path);
    // Missing parents are created too; keys that exist keep their values and subkeys.
    state_->with_tree(true, [&](Node& root) { make(root, parts); });
    return Key(state_, join_path(parts));
}

bool Tree::exists(std::string_view path) const { return open(path).has_value(); }

bool Tree::delete_key(std::string_view path) {
    auto parts = split_path(path);
    // The root has no parent to be removed from, and back() below needs at least one part.
    if (parts.empty()) throw Error("Корневой раздел реестра удалить нельзя");
    std::string last = parts.back();
    parts.pop_back();
    return state_->with_tree(true, [&](Node& root) {
        Node* parent = find(root, parts);
        // A missing parent and a missing key both give false.
        return parent && parent->remove_child(last);
    });
}

std::filesystem::path current_user_folder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is ignored. With HOME set to /home/u the base is then
    // /home/u/.config.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) throw Error("Не задана домашняя папка (HOME), реестр недоступен");
        base = std::filesystem::path(home) / ".config";
    }
    return base / "vorlanto-registry";
}

Tree current_user() { return Tree(current_user_folder()); }

// --- Key ---------------------------------------------------------------------------

bool Key::exists() const {
    auto parts = split_path(path_);
    return state_->with_tree(false, [&](Node& root) { return find(root, parts) != nullptr; });
}

// A key that no longer exists gives an empty list, the same as a key without subkeys.
std::vector<std::string> Key::subkeys() const {
    auto parts = split_path(path_);
    return state_->with_tree(false, [&](Node& root) {
        std::vector<std::string> names;
        if (Node* n = find(root, parts))
            for (const auto& c : n->children) names.push_back(c.name);
        return names;
    });
}

std::vector<std::string> Key::value_names() const {
    auto parts = split_path(path_);
    return state_->with_tree(false, [&](Node& root) {
        // Names come in the order the values were first written; an empty name is the default
        // value.
        std::vector<std::string> names;
        if (Node* n = find(root, parts))
            for (const auto& [name, v] : n->values) names.push_back(name);
        return names;
    });
}

std::optional<Value> Key::value(std::string_view name) const {
    auto parts = split_path(path_);
    return state_->with_tree(false, [&](Node& root) -> std::optional<Value> {
        Node* n = find(root, parts);
        if (!n) return std::nullopt;
        // Returns a copy, since the node may change once with_tree has released its locks.
        if (Value* v = n->value(name)) return *v;
        return std::nullopt;
    });
}

namespace {
[[noreturn]] void wrong_kind(const std::string& key, std::string_view name) {
    throw Error("Значение \"" + std::string(name) + "\" раздела реестра \"" + key + "\" имеет другой тип");
}
}  // namespace

std::string Key::read_string(std::string_view name, std::string_view def) const {
    auto v = value(name);
    // A missing key and a missing value both give the default. A value of another kind is an error
    // and is not converted.
    if (!v) return std::string(def);
    if (v->kind != Kind::String) wrong_kind(path_, name);
    return v->text;
}

std::uint32_t Key::read_dword(std::string_view name, std::uint32_t def) const {
    auto v = value(name);
    if (!v) return def;
    if (v->kind != Kind::DWord) wrong_kind(path_, name);
    return v->dword;
}

std::int32_t Key::read_int(std::string_view name, std::int32_t def) const {
    // The default makes the trip through unsigned and back unchanged: -1 becomes 0xFFFFFFFF and
    // then -1 again.
    return static_cast<std::int32_t>(read_dword(name, static_cast<std::uint32_t>(def)));
}

bool Key::read_bool(std::string_view name, bool def) const { return read_dword(name, def ? 1u : 0u) != 0; }

std::vector<std::uint8_t> Key::read_binary(std::string_view name, std::vector<std::uint8_t> def) const {
    auto v = value(name);
    if (!v) return def;
    if (v->kind != Kind::Binary) wrong_kind(path_, name);
    return v->bytes;
}

void Key::write(std::string_view name, const Value& v) {
    auto parts = split_path(path_);
    state_->with_tree(true, [&](Node& root) {
        // Uses find, not make, so writing through a Key whose node was deleted throws and does not
        // bring the key back.
        Node* n = find(root, parts);
        if (!n) throw Error("Раздел реестра \"" + path_ + "\" не существует");
        // An existing value keeps its place and the spelling of its name; only the content and
        // kind change.
        if (Value* old = n->value(name)) *old = v;
        else n->values.emplace_back(std::string(name), v);
    });
}

bool Key::delete_value(std::string_view name) {
    auto parts = split_path(path_);
    return state_->with_tree(true, [&](Node& root) {
        Node* n = find(root, parts);
        if (!n) return false;
        auto it = std::find_if(n->values.begin(), n->values.end(), [&](const auto& p) { return same_name(p.first, name); });
        if (it == n->values.end()) return false;
        n->values.erase(it);
        return true;
    });
}

std::optional<Key> Key::open(std::string_view relative) const {
    // state_for finds the state this Key already holds, so the call joins a batch that this thread
    // has open.
    return Tree(state_->folder).open(child_path(path_, relative));
}

Key Key::create(std::string_view relative) {
    return Tree(state_->folder).create(child_path(path_, relative));
}

}  // namespace registry
