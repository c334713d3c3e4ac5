/*
 * Supplies what a database connection is made from and words the reason when it fails. The path
 * comes from the second line of a text file and the passwords and codes from the current user's
 * registry, with built-in values where a key is absent. No function keeps a setting between calls,
 * so a changed file or registry value is seen at the next read.
 */
#include "core/Connection.h"

#include <cctype>
#include <filesystem>
#include <utility>

#include "platform/registry/registry.h"
#include "platform/shell/files.h"
#include "platform/text/codepage.h"

namespace core::connection {

// The folder and the file name are joined as plain text, so `programDir` must end with its
// separator: "D:\Cash\" gives "D:\Cash\morvada.fdb".
std::vector<std::string> DefaultNetLines(const std::string& programDir) {
    return {kLocalMode, programDir + kDatabaseFileName};
}

bool WriteDefaultNetFileIfMissing(const std::string& programDir) {
    const std::filesystem::path file = std::filesystem::path(programDir) / kNetFileName;
    // With an error code `exists` does not throw: a folder that cannot be examined counts as one
    // without the file, and the attempt to write follows.
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return false;
    const std::vector<std::string> lines = DefaultNetLines(programDir);
    // A path the file would not give back is not written: the start says so.
    if (!shell::fits_text_line(lines[1])) 
        throw shell::FileError(shell::FileSaid(file, UnwritablePathText(lines[1])));
    shell::write_text_lines(file, lines);
    return true;
}

NetFile ReadNetFile(const std::filesystem::path& file) {
    const std::vector<std::string> lines = shell::read_text_lines(file);
    NetFile net;
    if (lines.size() > 0) net.mode = lines[0];
    if (lines.size() > 1) net.path = lines[1];
    return net;
}

std::string UnwritablePathText(const std::string& path) {
    return "путь к базе данных «" + text::printable(path) +
           "» нельзя записать в файл: в нём есть перевод строки или знак, которого нет в кодировке CP1251. Укажите в "
           "файле базу данных в другой папке";
}

bool IsNetworkPath(std::string_view path) { return !path.empty() && path[0] >= '0' && path[0] <= '9'; }

std::string DefaultSystemPassword() {
    const std::optional<registry::Key> key = registry::current_user().open(kDefaultPasswordKey);
    if (!key) return kDeliveredDefaultPassword;
    return key->read_string(kDefaultPasswordValue, kDeliveredDefaultPassword);
}

FiscalAccessCodes ReadFiscalAccessCodes() {
    // The structure's initial values are handed on as the fallbacks below, so the defaults stand
    // in one place, and a missing key returns them unchanged.
    FiscalAccessCodes codes;
    if (const std::optional<registry::Key> key = registry::current_user().open(kFiscalRegisterKey)) {
        codes.xReport = key->read_string("XReportPassword", codes.xReport);
        codes.zReport = key->read_string("ZReportPassword", codes.zReport);
        codes.receipt = key->read_string("ReceiptPassword", codes.receipt);
    }
    return codes;
}

// Joins the trimmed lines first, then searches the result for a known cause. "I/O error", a line
// break and "-Permission denied" become "I/O error; Permission denied", which follows the Russian
// name of the cause in brackets.
std::string ConnectFailureReason(std::string_view databaseError) {
    std::string text, lower;
    std::size_t start = 0;
    // A start equal to the size is still valid for substr and gives an empty line, which is
    // dropped like the one between \r and \n. After the last line start becomes size + 1 and the
    // loop ends.
    while (start <= databaseError.size()) {
        std::size_t end = databaseError.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = databaseError.size();
        std::string_view line = databaseError.substr(start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '-' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (!line.empty()) text += (text.empty() ? "" : "; ") + std::string(line);
        start = end + 1;
    }
    // The search runs on a lower-case copy, as the table's texts are in lower case, while the
    // message keeps the original letters. The cast to unsigned char is needed because tolower is
    // undefined for negative values.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first cause that matches names the error; the lock folder comes
    // before the file, since a lock folder without rights fails the open too.
    static const std::pair<const char*, const char*> causes[] = {
        {"lock file", "нет доступа к папке блокировок Firebird (FIREBIRD_LOCK)"},
        {"lock manager", "нет доступа к папке блокировок Firebird (FIREBIRD_LOCK)"},
        {"permission denied", "нет прав доступа к файлу базы данных или к его папке"},
        {"no such file or directory", "файл базы данных не найден"},
        {"connection refused", "сервер Firebird по этому адресу не отвечает"},
        {"failed to establish a connection", "сервер Firebird по этому адресу не отвечает"},
        {"user name and password are not defined", "неверный пароль для подключения к базе данных"},
        {"not a valid database", "файл не является базой данных Firebird"},
        {"unsupported on-disk structure", "файл базы данных другой версии Firebird"},
    };
    std::string cause;
    for (const auto& [needle, name] : causes)
        if (lower.find(needle) != std::string::npos) {
            cause = name;
            break;
        }
    // Filled in after the search, so this substitute is never matched against the causes; with no
    // cause found it stands alone as the reason.
    if (text.empty()) text = "сервер базы данных не назвал причину";
    return "Причина: " + (cause.empty() ? text : cause + " (" + text + ")") + ".";
}

db::StringList ConnectionParams(const std::string& password) {
    return {std::string("user_name=") + kUser, "password=" + password, "lc_ctype=WIN1251"};
}

}  // namespace core::connection
