/*
 * Translates between COM names and Linux device paths, and lists the ports that libserialport
 * reports. Text from a mapping file or the environment passes check_mapping() before it enters the
 * override table of a PortMap. device() consults that table first and falls back to the ttyS rule;
 * com_name() searches the other way by calling device() for each number, so both directions agree.
 * list_ports() uses com_name() to label what the library finds.
 */
#include "platform/serial/port_names.h"

#include <libserialport.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/serial/error.h"

namespace serial {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Lets two spellings of one device compare equal, such as a by-id link and its ttyUSB target. When
// resolving fails, the path is compared as written.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

void check_mapping(int com, const std::string& device) {
    if (com < 1 || com > kMaxComNumber)
        throw Error(ErrorKind::BadMap, "COM" + std::to_string(com) + " is not a COM port number");
    if (device.empty() || device.front() != '/')
        throw Error(ErrorKind::BadMap,
                    "COM" + std::to_string(com) + " is mapped to \"" + device + "\", which is not an absolute path");
}

}  // namespace

int com_number(std::string_view name) {
    // "com" plus one to three digits, so n stays at or below 999 and cannot overflow; the range
    // check at the end then turns "COM300" into 0.
    if (name.size() < 4 || name.size() > 6) return 0;
    for (int i = 0; i < 3; ++i)
        if ((name[i] | 0x20) != "com"[i]) return 0;
    // Refuses "COM0" as well as "COM03", so each number has one spelling apart from case.
    if (name[3] == '0') return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= kMaxComNumber ? n : 0;
}

void PortMap::set(int com, std::string device) {
    check_mapping(com, device);
    overrides_[com] = std::move(device);
}

void PortMap::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error(ErrorKind::BadMap, "cannot read the serial port map " + file.string());
    // Overrides are gathered here and merged only after the whole file has passed, so a bad line
    // leaves the map as it was. Keys are numbers, so "COM3" and "com3" count as a duplicate.
    std::map<int, std::string> seen;
    std::string raw;
    for (int line_no = 1; std::getline(in, raw); ++line_no) {
        const std::string where = file.string() + " line " + std::to_string(line_no);
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        // The first '=' splits the line; later ones belong to the path.
        auto eq = line.find('=');
        if (eq == std::string_view::npos)
            throw Error(ErrorKind::BadMap, where + ": expected COMn=/dev/path");
        std::string_view name = trim(line.substr(0, eq));
        int n = com_number(name);
        if (n == 0) throw Error(ErrorKind::BadMap, where + ": \"" + std::string(name) + "\" is not a COM name");
        if (seen.count(n)) throw Error(ErrorKind::BadMap, where + ": COM" + std::to_string(n) + " is mapped twice");
        seen[n] = std::string(trim(line.substr(eq + 1)));
        try {
            check_mapping(n, seen[n]);
        } catch (const Error& e) {
            throw Error(ErrorKind::BadMap, where + ": " + e.what());
        }
    }
    // getline() ends the loop on a read error as well as at the end of the file; without this
    // check a partly read file would pass as complete.
    if (in.bad()) throw Error(ErrorKind::BadMap, "cannot read the serial port map " + file.string());
    for (auto& [n, dev] : seen) overrides_[n] = std::move(dev);
}

PortMap PortMap::from_environment() {
    PortMap map;
    // Loaded before the variables, since set() overwrites and the later value wins. An empty value
    // here means no file, whereas an empty VORLANTO_COMn is rejected by check_mapping().
    if (const char* file = std::getenv("VORLANTO_SERIAL_MAP"); file && *file) map.load(file);
    for (int n = 1; n <= kMaxComNumber; ++n) {
        const std::string var = "VORLANTO_COM" + std::to_string(n);
        if (const char* dev = std::getenv(var.c_str())) {
            try {
                map.set(n, dev);
            } catch (const Error& e) {
                throw Error(ErrorKind::BadMap, var + ": " + e.what());
            }
        }
    }
    return map;
}

std::string PortMap::device(std::string_view name) const {
    if (!name.empty() && name.front() == '/') return std::string(name);
    int n = com_number(name);
    if (n == 0)
        throw Error(ErrorKind::BadName, "\"" + std::string(name) + "\" is neither a COM port name nor a device path");
    if (auto it = overrides_.find(n); it != overrides_.end()) return it->second;
    return "/dev/ttyS" + std::to_string(n - 1);
}

// The lowest number wins when several names lead to one device: with COM7 mapped to /dev/ttyS0 and
// COM1 not overridden, the answer is COM1.
std::string PortMap::com_name(const std::string& device) const {
    const std::string wanted = canonical(device);
    for (int n = 1; n <= kMaxComNumber; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const std::string mapped = this->device(name);
        if (mapped == device || canonical(mapped) == wanted) return name;
    }
    return {};
}

const PortMap& default_port_map() {
    // If loading throws, the static stays uninitialized and the next call tries again.
    static const PortMap map = PortMap::from_environment();
    return map;
}

std::vector<PortInfo> list_ports(const PortMap& map) {
    sp_port** raw = nullptr;
    if (sp_list_ports(&raw) != SP_OK) {
        char* msg = sp_last_error_message();
        std::string text = msg ? msg : "unknown error";
        sp_free_error_message(msg);
        throw Error(ErrorKind::Io, "cannot list serial ports: " + text);
    }
    // Frees the list on every way out, including a throw from com_name(); the names are copied
    // into PortInfo because the library's strings go with the list.
    std::unique_ptr<sp_port*, void (*)(sp_port**)> ports(raw, sp_free_port_list);
    std::vector<PortInfo> out;
    for (sp_port** p = raw; *p; ++p) {
        PortInfo info;
        info.device = sp_get_port_name(*p);
        if (const char* d = sp_get_port_description(*p)) info.description = d;
        info.com_name = map.com_name(info.device);
        out.push_back(std::move(info));
    }
    return out;
}

}  // namespace serial
