#pragma once
// A kitchen printer of the workstation tests: section 1's serial printer on
// a pseudo-terminal (VORLANTO_WS_KITCHEN_PORT names its other end), read by
// the test.

#include <chrono>
#include <string>

#include "tests/platform/serial/test_support.h"

namespace marktest {

// Everything the kitchen printer has got so far.
inline std::string Drain(PtyPair& pty) {
    std::string bytes;
    for (std::string part; !(part = pty.read(4096, std::chrono::milliseconds(300))).empty();) bytes += part;
    return bytes;
}

// How often `s` stands in what it got ("N1 ": the tickets of order № 1).
inline int Count(const std::string& bytes, const std::string& s) {
    int n = 0;
    for (auto at = bytes.find(s); at != std::string::npos; at = bytes.find(s, at + 1)) ++n;
    return n;
}

}  // namespace marktest
