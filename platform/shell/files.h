#pragma once
// The program's own files beside the executable: text files in CP1251 with
// CR LF line ends, and raw files (the scrambled password). Writes replace the
// file atomically, so a crash leaves the old file or the new one, never half
// of one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A file that cannot be read or written, or text that does not convert. The
// message names the file. One that the system refused also tells what was
// being done and the system's error number, for a message in the user's
// language.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    enum class Doing { Other, Reading, Writing, MakingFolder };
    FileError(const std::filesystem::path& path, Doing doing, int error, const std::string& message)
        : std::runtime_error(message), path_(path), doing_(doing), error_(error) {}

    const std::filesystem::path& path() const { return path_; }
    Doing doing() const { return doing_; }
    int error() const { return error_; }  // errno, 0 when the system did not refuse

private:
    std::filesystem::path path_;
    Doing doing_ = Doing::Other;
    int error_ = 0;
};

// Size caps of the files read from outside, by what they are: the program's
// settings and notes (Net.txt, psw.txt, PrtZakaz.txt, ...), a picture (a
// logo of the largest size the decoders take, with its headers), a document
// (a template workbook, a menu to import).
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{80} << 20;
inline constexpr std::size_t kMaxDocumentFileBytes = std::size_t{64} << 20;

// The one way a file from outside is read: only a regular file (a link to
// one is followed; a device, a FIFO or a folder is refused without waiting),
// and no more than `max_bytes`. FileError otherwise, naming the file.
std::string read_file(const std::filesystem::path& path, std::size_t max_bytes = kMaxSettingsFileBytes);
// What went wrong with a file, as every FileError says it: the path in
// quotation marks, then what.
std::string FileSaid(const std::filesystem::path& path, const std::string& what);
// Why the system refused a file (an errno value), in the user's words.
std::string ErrnoReason(int error);
// Whether a replace waits for the disk. Durable: the new file and its name
// are flushed before the call returns, so a crash of the machine leaves the
// new file. NotSynced: a reader still sees the old file or the new one, never
// half of one, but a crash of the machine may leave either (or an empty
// one): for a file that only outside programs read and that the next write
// replaces anyway.
enum class Sync { Durable, NotSynced };
// Writes a temporary file in the same folder, flushes it to disk and renames
// it over path. The file gets the program's own mode whatever stood at the
// name before (a file of another mode, a link): `new_file_mode` when given
// (0600 for secrets), else 0666, less the umask either way. A link there is
// replaced, never written through, and what it pointed to is left alone.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, int new_file_mode = -1,
                       Sync sync = Sync::Durable);
// The same for a secret: the file is 0600.
void write_private_file(const std::filesystem::path& path, std::string_view bytes);

// A folder for this user's private files (an office profile, a journal),
// which may lie under the shared /tmp: made 0700 (with its parents) when
// missing. One that is there must be a real folder (no link) of this user;
// it loses any access of group and others. FileError otherwise, and the
// folder is left as it is.
void ensure_private_dir(const std::filesystem::path& dir);

// Lines of a CP1251 text, as UTF-8. A line ends at LF or CR LF; the last line
// needs no line end; an empty text has no lines.
std::vector<std::string> read_text_lines(const std::filesystem::path& path,
                                         std::size_t max_bytes = kMaxSettingsFileBytes);
std::vector<std::string> split_lines(std::string_view text);
// A key as the program's note files write it: a positive whole number with
// nothing before or after it; none otherwise.
std::optional<std::int64_t> read_key(std::string_view text);
// Writes the lines in CP1251, each one followed by CR LF. A character with no
// CP1251 code fails the write before the file is touched.
// True when `line` reads back as written from one line of such a file: every
// character has a CP1251 code and none is a line break.
bool fits_text_line(std::string_view line);
void write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                      int new_file_mode = -1, Sync sync = Sync::Durable);

}  // namespace shell
