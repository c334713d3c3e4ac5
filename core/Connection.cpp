#include "core/Connection.h"

#include <filesystem>

#include "platform/registry/registry.h"
#include "platform/shell/files.h"

namespace connection {

std::vector<std::string> DefaultNetLines(const std::string& programDir) {
    return {kLocalMode, programDir + kDatabaseFileName};
}

bool WriteDefaultNetFileIfMissing(const std::string& programDir) {
    const std::filesystem::path file = std::filesystem::path(programDir) / kNetFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return false;
    shell::write_text_lines(file, DefaultNetLines(programDir));
    return true;
}

NetFile ReadNetFile(const std::filesystem::path& file) {
    const std::vector<std::string> lines = shell::read_text_lines(file);
    NetFile net;
    if (lines.size() > 0) net.mode = lines[0];
    if (lines.size() > 1) net.path = lines[1];
    return net;
}

bool IsNetworkPath(std::string_view path) { return !path.empty() && path[0] >= '0' && path[0] <= '9'; }

std::string DefaultSystemPassword() {
    const std::optional<registry::Key> key = registry::current_user().open(kDefaultPasswordKey);
    if (!key) return kDeliveredDefaultPassword;
    return key->read_string(kDefaultPasswordValue, kDeliveredDefaultPassword);
}

FiscalAccessCodes ReadFiscalAccessCodes() {
    FiscalAccessCodes codes;
    if (const std::optional<registry::Key> key = registry::current_user().open(kFiscalRegisterKey)) {
        codes.xReport = key->read_string("XReportPassword", codes.xReport);
        codes.zReport = key->read_string("ZReportPassword", codes.zReport);
        codes.receipt = key->read_string("ReceiptPassword", codes.receipt);
    }
    return codes;
}

db::StringList ConnectionParams(const std::string& password) {
    return {std::string("user_name=") + kUser, "password=" + password, "lc_ctype=WIN1251"};
}

}  // namespace connection
