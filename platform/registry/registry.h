#pragma once
// The HKEY_CURRENT_USER tree of this machine's user, kept in one text file
// under $XDG_CONFIG_HOME/vorlanto-registry (default ~/.config). Key paths use
// backslashes ("Software\Pelgor\Font"); key and value names compare without
// regard to case, as the Windows registry does, and keep the case they were
// created with.
//
// Every operation reads the file under a lock (shared for reads, exclusive for
// writes) so several processes and threads may use one tree; a write replaces
// the file atomically (temporary file, fsync, rename). A file that cannot be
// read is reported with its path and line and is never overwritten.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind { String, DWord, Binary };

struct Value {
    Kind kind = Kind::String;
    std::string text;                  // Kind::String (UTF-8)
    std::uint32_t dword = 0;           // Kind::DWord
    std::vector<std::uint8_t> bytes;   // Kind::Binary

    static Value string(std::string s) { Value v; v.kind = Kind::String; v.text = std::move(s); return v; }
    static Value dword_value(std::uint32_t d) { Value v; v.kind = Kind::DWord; v.dword = d; return v; }
    static Value binary(std::vector<std::uint8_t> b) { Value v; v.kind = Kind::Binary; v.bytes = std::move(b); return v; }
    friend bool operator==(const Value&, const Value&) = default;
};

namespace detail { struct TreeState; }

// An open key. It names its key by path; every call goes to the file, so a
// change made by another process is seen at the next call. Reads of a key that
// has been deleted meanwhile give the defaults; writes to it fail.
class Key {
public:
    const std::string& path() const { return path_; }
    bool exists() const;

    std::vector<std::string> subkeys() const;
    std::vector<std::string> value_names() const;   // "" is the key's default value

    std::optional<Value> value(std::string_view name) const;
    bool has_value(std::string_view name) const { return value(name).has_value(); }
    // Missing value: the default. A value of another kind is bad data: Error.
    std::string read_string(std::string_view name, std::string_view def = {}) const;
    std::uint32_t read_dword(std::string_view name, std::uint32_t def = 0) const;
    std::int32_t read_int(std::string_view name, std::int32_t def = 0) const;
    bool read_bool(std::string_view name, bool def = false) const;   // DWORD, non-zero is true
    std::vector<std::uint8_t> read_binary(std::string_view name, std::vector<std::uint8_t> def = {}) const;

    void write(std::string_view name, const Value& v);
    void write_string(std::string_view name, std::string_view s) { write(name, Value::string(std::string(s))); }
    void write_dword(std::string_view name, std::uint32_t d) { write(name, Value::dword_value(d)); }
    void write_int(std::string_view name, std::int32_t i) { write_dword(name, static_cast<std::uint32_t>(i)); }
    void write_bool(std::string_view name, bool b) { write_dword(name, b ? 1u : 0u); }
    void write_binary(std::string_view name, std::vector<std::uint8_t> b) { write(name, Value::binary(std::move(b))); }
    bool delete_value(std::string_view name);        // false when there was none

    // Paths relative to this key.
    std::optional<Key> open(std::string_view relative) const;
    Key create(std::string_view relative);

private:
    friend class Tree;
    Key(std::shared_ptr<detail::TreeState> s, std::string path) : state_(std::move(s)), path_(std::move(path)) {}
    std::shared_ptr<detail::TreeState> state_;
    std::string path_;
};

class Tree;

// Many writes with one rewrite of the file: while a Batch lives, the calls of
// its thread on the tree work on the tree in memory under the file's
// exclusive lock (other threads and processes wait); commit() writes the file
// once, atomically. A batch dropped without commit() writes nothing, so a
// save cut short loses nothing and leaves no half of it behind. A step that
// fails inside a batch is not undone on its own: drop the batch.
class Batch {
public:
    explicit Batch(const Tree& tree);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void commit();

private:
    std::shared_ptr<detail::TreeState> state_;
    std::unique_lock<std::recursive_mutex> hold_;
    bool open_ = true;
};

class Tree {
public:
    // The tree kept in `folder` (created 0700 on the first write).
    explicit Tree(const std::filesystem::path& folder);

    std::optional<Key> open(std::string_view path) const;   // nullopt: no such key
    Key create(std::string_view path);                      // creates the missing keys on the way
    bool exists(std::string_view path) const;
    bool delete_key(std::string_view path);                 // with everything below it; false when missing

    const std::filesystem::path& file() const;

private:
    friend class Batch;
    std::shared_ptr<detail::TreeState> state_;
};

// HKEY_CURRENT_USER: $XDG_CONFIG_HOME/vorlanto-registry, else ~/.config/vorlanto-registry.
// The environment is read on every call, so tests may point it elsewhere.
std::filesystem::path current_user_folder();
Tree current_user();

// Names as the registry compares them: ASCII and Cyrillic letters without case.
std::string fold_name(std::string_view name);
bool same_name(std::string_view a, std::string_view b);

}  // namespace registry
