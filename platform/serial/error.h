#pragma once
// The one error type of the serial layer. Callers that only need "did the
// port open" catch it; callers that map failures to their own codes look at
// kind().

#include <stdexcept>
#include <string>

namespace serial {

enum class ErrorKind {
    BadName,       // neither "COMn" nor an absolute device path
    BadMap,        // a port-name mapping (file or variable) that cannot be used
    NotFound,      // no such device, or a device node without hardware behind it
    AccessDenied,  // no permission to open the device
    Busy,          // the port is in use (by another program or another open here)
    NotSerial,     // the path exists but is not a terminal device
    Unsupported,   // a setting that Linux serial ports cannot carry
    Refused,       // the device did not take the settings asked for
    Io,            // a read, write or control call failed; the device may be gone
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message, int sys_errno = 0)
        : std::runtime_error(message), kind_(kind), errno_(sys_errno) {}
    ErrorKind kind() const noexcept { return kind_; }
    int sys_errno() const noexcept { return errno_; }  // 0 when no system call failed

private:
    ErrorKind kind_;
    int errno_;
};

}  // namespace serial
