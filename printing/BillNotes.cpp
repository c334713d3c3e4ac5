#include "printing/BillNotes.h"

#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/files.h"
#include "platform/shell/shell.h"

namespace printing::bill_notes {
namespace {

// "bill J O": the bill of job J (order O) went to its printer.
constexpr std::string_view kWord = "bill ";

struct Note {
    std::int64_t job = 0, order = 0;
};

// The bill workers note, the server's tick reads and prunes.
std::mutex notesMutex;

std::string Path() { return shell::program_file(kFileName); }

std::optional<Note> Parse(std::string_view line) {
    if (!line.starts_with(kWord)) return std::nullopt;
    line.remove_prefix(kWord.size());
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto job = shell::read_key(line.substr(0, space)), order = shell::read_key(line.substr(space + 1));
    if (!job || !order) return std::nullopt;
    return Note{*job, *order};
}

std::string Line(const Note& n) { return std::string(kWord) + std::to_string(n.job) + " " + std::to_string(n.order); }

// The lines as they stand, raw; none when there is no file or it cannot be
// read (then no bill counts as handed over, and the next note replaces it).
std::vector<std::string> Load() {
    const std::string path = Path();
    if (::access(path.c_str(), F_OK) != 0) return {};
    try {
        return shell::split_lines(shell::read_file(path));
    } catch (const shell::FileError&) {
        return {};
    }
}

// The lines that are no note, as they stood, and `note` when given; the
// file is not touched when nothing changes.
void Save(const std::vector<std::string>& lines, const std::optional<Note>& note) {
    std::string text;
    bool changed = note.has_value();
    for (const std::string& line : lines) {
        if (line.empty() || Parse(line)) {
            changed = true;
            continue;
        }
        text += line + "\r\n";
    }
    if (note) text += Line(*note) + "\r\n";
    if (changed) shell::write_file_atomic(Path(), text);
}

}  // namespace

void NoteHanded(std::int64_t jobKod, std::int64_t orderKod) {
    std::lock_guard lock(notesMutex);
    try {
        Save(Load(), Note{jobKod, orderKod});
    } catch (const shell::FileError&) {
        // Let go (see the header): the bill is out, the job goes on to its end.
    }
}

bool Handed(std::int64_t jobKod, std::int64_t orderKod) {
    std::lock_guard lock(notesMutex);
    for (const std::string& line : Load())
        if (const auto n = Parse(line); n && n->job == jobKod && n->order == orderKod) return true;
    return false;
}

void Finished() {
    std::lock_guard lock(notesMutex);
    try {
        Save(Load(), std::nullopt);
    } catch (const shell::FileError&) {
        // Replaced by the next note.
    }
}

}  // namespace printing::bill_notes
