#pragma once
// The driver's error convention: EDriverError carries a driver result code
// beside its message; every result code has one fixed Russian message.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lomvex {

// Result codes of the driver (0 is success, failures are negative).
enum : std::int32_t {
    E_OK = 0,
    E_PORT_UNAVAILABLE = -3,
    E_INVALID_VALUE = -6,
    E_CANNOT_ADD_DEVICE = -7,
    E_CANNOT_DELETE_DEVICE = -8,
    E_DEVICE_NOT_FOUND = -9,
    E_DEVICE_NOT_ENABLED = -11,
    E_PORT_WRITE = -199,
};

// The message of a result code ("" for a code the driver never gives).
// -199 has two messages; this gives the time-out one.
std::string ResultMessage(std::int32_t code);
// The second message of -199.
extern const char* const kShortWriteMessage;

class EDriverError : public std::runtime_error {
public:
    EDriverError(std::int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    std::int32_t Code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

[[noreturn]] void RaiseDriverError(std::int32_t code, const std::string& message);
// With the code's own message.
[[noreturn]] void RaiseDriverError(std::int32_t code);
// -6 "Недопустимое значение".
[[noreturn]] void RaiseInvalidValue();

}  // namespace lomvex
