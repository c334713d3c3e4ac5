#pragma once
// The thirty-two COM names the driver uses pointed at pseudo-terminals:
// COM1 to COMn at the given ones, every other name at a device that does
// not exist. Without it a test that runs the equipment search, or enables a
// device of the real serial class, would open the machine's own serial
// ports (/dev/ttyS0 ...) and hold them while it runs.

#include <cstdlib>
#include <string>
#include <vector>

namespace lomvex_test {

class ScopedComPorts {
public:
    static constexpr int kPorts = 32;

    explicit ScopedComPorts(const std::vector<std::string>& devices) {
        for (int n = 1; n <= kPorts; ++n) {
            const std::size_t i = static_cast<std::size_t>(n - 1);
            ::setenv(Var(n).c_str(), i < devices.size() ? devices[i].c_str() : "/dev/no-such-tty", 1);
        }
    }
    ~ScopedComPorts() {
        for (int n = 1; n <= kPorts; ++n) ::unsetenv(Var(n).c_str());
    }
    ScopedComPorts(const ScopedComPorts&) = delete;
    ScopedComPorts& operator=(const ScopedComPorts&) = delete;

private:
    static std::string Var(int n) { return "VORLANTO_COM" + std::to_string(n); }
};

}  // namespace lomvex_test
