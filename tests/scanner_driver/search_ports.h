#pragma once
// The thirty-two COM names of the equipment search pointed at pseudo-
// terminals: COM1 to COMn at the given ones, every other name at a device
// that does not exist. A test that runs the search without this would open
// the machine's real serial ports (/dev/ttyS0 ...), and hold them while it
// runs.

#include <cstdlib>
#include <string>
#include <vector>

namespace lomvex_test {

class ScopedSearchPorts {
public:
    static constexpr int kPorts = 32;

    explicit ScopedSearchPorts(const std::vector<std::string>& devices) {
        for (int n = 1; n <= kPorts; ++n) {
            const std::size_t i = static_cast<std::size_t>(n - 1);
            ::setenv(Var(n).c_str(), i < devices.size() ? devices[i].c_str() : "/dev/no-such-tty", 1);
        }
    }
    ~ScopedSearchPorts() {
        for (int n = 1; n <= kPorts; ++n) ::unsetenv(Var(n).c_str());
    }
    ScopedSearchPorts(const ScopedSearchPorts&) = delete;
    ScopedSearchPorts& operator=(const ScopedSearchPorts&) = delete;

private:
    static std::string Var(int n) { return "VORLANTO_COM" + std::to_string(n); }
};

}  // namespace lomvex_test
