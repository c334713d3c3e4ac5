#pragma once
// The connection files beside the program and the rules the data module
// connects by: Net.txt (line 1 the work mode, line 2 the database path),
// the optional scrambled password file psw.txt, and the installation's
// default system password.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/string_list.h"

namespace core::connection {

inline constexpr const char* kNetFileName = "Net.txt";
inline constexpr const char* kHideNetFileName = "HideNet.txt";
inline constexpr const char* kPasswordFileName = "psw.txt";
inline constexpr const char* kDatabaseFileName = "morvada.fdb";
inline constexpr const char* kLocalMode = "Local";
inline constexpr const char* kNetworkMode = "Net-IP";
inline constexpr const char* kUser = "SYSDBA";

// The two lines a missing Net.txt is written with: "Local" and the program
// folder followed by "morvada.fdb", a plain path, so the embedded engine
// serves the file (a "localhost:" path would need a running server).
std::vector<std::string> DefaultNetLines(const std::string& programDir);
// Writes Net.txt with the defaults when the file is missing; true when it
// was written. A folder that cannot be written raises shell::FileError, and
// so does one whose path a line of the file cannot hold (a character CP1251
// lacks, a line break): the file as shell::FileSaid names it, then
// UnwritablePathText.
bool WriteDefaultNetFileIfMissing(const std::string& programDir);
std::string UnwritablePathText(const std::string& path);

struct NetFile {
    std::string mode;  // line 1, read and not used by the connection
    std::string path;  // line 2, verbatim: the database connection string
};
// Reads Net.txt. A missing or unreadable file raises shell::FileError; a
// file of fewer than two lines gives an empty mode or path (the connection
// then fails and says so).
NetFile ReadNetFile(const std::filesystem::path& file);

// Network mode: the path names a server by a numeric address (it begins
// with a digit). "localhost:..." and plain paths do not.
bool IsNetworkPath(std::string_view path);

// The installation's default system password: the setting
// HKEY_CURRENT_USER\Software\Vorlanto\Database, value "DefaultPassword"
// (a string); "plumbfish" while it is not set.
inline constexpr const char* kDefaultPasswordKey = "Software\\Vorlanto\\Database";
inline constexpr const char* kDefaultPasswordValue = "DefaultPassword";
inline constexpr const char* kDeliveredDefaultPassword = "plumbfish";
std::string DefaultSystemPassword();

// The fiscal register's access codes, settings of the installation beside
// the default password: HKEY_CURRENT_USER\Software\Vorlanto\FiscalRegister,
// string values "XReportPassword", "ZReportPassword" and "ReceiptPassword";
// "00", "00" and "1" while they are not set. Secrets: never logged or shown.
inline constexpr const char* kFiscalRegisterKey = "Software\\Vorlanto\\FiscalRegister";
struct FiscalAccessCodes {
    std::string xReport = "00";
    std::string zReport = "00";
    std::string receipt = "1";
};
FiscalAccessCodes ReadFiscalAccessCodes();

// What follows the connection failure message: the database's own reason,
// as Firebird words it (its lines joined), after a Russian name of the
// cause where it is a common one ("нет прав доступа", "файл не найден", ...).
std::string ConnectFailureReason(std::string_view databaseError);

// The three connection parameter lines: user, password, character set.
db::StringList ConnectionParams(const std::string& password);

}  // namespace core::connection
