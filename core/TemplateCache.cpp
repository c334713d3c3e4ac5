/*
 * Keeps template workbooks on disk under a name computed from the template's number alone, so a
 * file already present is used as it is and not compared with the workbook passed in. The name
 * check accepts just what the name builder can produce, and clean-up relies on that to leave other
 * files alone. Nothing is held in memory between calls: the folder is the state, and the caller
 * supplies the names still in use.
 */
#include "core/TemplateCache.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "platform/shell/files.h"
#include "platform/shell/shell.h"

namespace core::template_cache {

bool IsCachedTemplateName(std::string_view name) {
    constexpr std::string_view ext = ".xls";
    // A bare ".xls" fails here too, so the look at the first character below has one to read.
    if (name.size() <= ext.size() || name.substr(name.size() - ext.size()) != ext) return false;
    const std::string_view number = name.substr(0, name.size() - ext.size());
    std::string_view digits = number;
    if (digits[0] == '-') digits.remove_prefix(1);
    // Ten digits hold the longest INTEGER, 2147483647, and keep stoll from overflowing; "-.xls"
    // stops here with no digits.
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Only the form the program writes: UNICNAME (an INTEGER) in plain decimal.
    const long long value = std::stoll(std::string(number));
    if (value < INT32_MIN || value > INT32_MAX) return false;
    // Writing the number back refuses other spellings: "007.xls" parses to 7, which gives "7.xls".
    return CachedTemplateName(value) == name;
}

std::string CachedTemplateName(long long unicname) { return std::to_string(unicname) + ".xls"; }

std::filesystem::path CacheFolder() { return std::filesystem::path(shell::program_dir()) / "templates"; }

std::filesystem::path EnsureCachedWorkbook(const std::filesystem::path& folder, long long unicname,
                                           std::string_view workbook) {
    namespace fs = std::filesystem;
    const fs::path target = folder / CachedTemplateName(unicname);
    std::error_code ec;
    if (fs::exists(target, ec)) return target;
    auto failed = [&](const std::string& why) {
        return std::runtime_error("Не удалось записать файл шаблона " + target.string() + ": " + why);
    };
    // An existing folder makes this return false without an error, so ec is tested and not the
    // result.
    fs::create_directories(folder, ec);
    if (ec) throw failed("не удалось создать папку");
    // Another workstation process may write the same file at once: each
    // writes its own temporary name, and the rename is atomic. Read-only,
    // since the office must never save into the cache.
    try {
        shell::write_file_atomic(target, workbook, 0444);
    } catch (const shell::FileError& e) {
        throw std::runtime_error(std::string("Не удалось записать файл шаблона ") + e.what());
    }
    return target;
}

std::vector<std::filesystem::path> OrphanFiles(const std::filesystem::path& folder,
                                               const std::set<std::string>& inUse) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list; an error midway ends the walk with the
    // names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsCachedTemplateName(name) || inUse.count(name)) continue;
        // Links and folders are never cache files the program wrote.
        std::error_code sec;
        if (!std::filesystem::is_regular_file(it->symlink_status(sec)) || sec) continue;
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::filesystem::path> RemoveOrphans(const std::filesystem::path& folder,
                                                 const std::set<std::string>& inUse) {
    std::vector<std::filesystem::path> removed;
    for (const auto& file : OrphanFiles(folder, inUse)) {
        std::error_code ec;
        // remove gives false without an error when the file is already gone, so such a file is not
        // reported.
        if (std::filesystem::remove(file, ec) && !ec) removed.push_back(file);
    }
    return removed;
}

}  // namespace core::template_cache
