#pragma once
// Port names. Settings keep the Windows names "COM1" to "COM32" (any case:
// the dialogs store "com1"); this is the one place that turns such a name
// into a Linux device, so stored settings keep their form.
//
// Rule: COMn -> /dev/ttyS(n-1), unless overridden for that name. An absolute
// path ("/dev/ttyUSB0", "/dev/serial/by-id/...") is taken as it is.
// Overrides, weakest first:
//   - a mapping file named by VORLANTO_SERIAL_MAP, one "COMn=/dev/path" a line
//     (blanks around both parts ignored, '#' starts a comment line, CR LF or
//     LF line ends);
//   - a variable per name: VORLANTO_COM3=/dev/ttyUSB0.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace serial {

constexpr int kMaxComNumber = 256;  // the highest number Windows gives a COM port

// The n of "COMn" (any case, 1 to kMaxComNumber, no leading zero), or 0 when
// name is not such a name.
int com_number(std::string_view name);

class PortMap {
public:
    PortMap() = default;

    // The default rule with the overrides of the file in VORLANTO_SERIAL_MAP
    // and the VORLANTO_COMn variables. Throws Error (BadMap) for a file that
    // cannot be read or holds a bad line, or a variable with a bad value.
    static PortMap from_environment();

    // Override one COM name. device must be an absolute path; throws Error (BadMap).
    void set(int com, std::string device);
    // Read overrides from a mapping file; throws Error (BadMap) naming the line.
    void load(const std::filesystem::path& file);

    // The device for a port name; throws Error (BadName).
    std::string device(std::string_view name) const;
    // The COM name whose device is this path (compared after resolving
    // symbolic links), or "" when none is.
    std::string com_name(const std::string& device) const;

private:
    std::map<int, std::string> overrides_;
};

// PortMap::from_environment(), read once on first use and kept.
const PortMap& default_port_map();

struct PortInfo {
    std::string device;       // /dev/ttyS0, /dev/ttyUSB0, ...
    std::string com_name;     // its COM name under the map, or ""
    std::string description;  // what the system says about it (may be "")
};

// The serial ports the system knows (through libserialport). Pseudo-terminals
// are not listed. Throws Error (Io) when the system cannot be asked.
std::vector<PortInfo> list_ports(const PortMap& map = default_port_map());

}  // namespace serial
