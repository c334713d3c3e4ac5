#pragma once
// Shared by the serial tests: a pseudo-terminal pair and a check for the
// kind and text of a serial::Error.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/serial/error.h"

// Runs f, expects a serial::Error of this kind and returns its text.
inline std::string error_of(const std::function<void()>& f, serial::ErrorKind kind) {
    try {
        f();
    } catch (const serial::Error& e) {
        EXPECT_EQ(e.kind(), kind) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// The port under test opens slave(); the test plays the device on the
// master side.
class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("cannot make a pseudo-terminal");
        slave_ = name;
    }
    ~PtyPair() { close_master(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slave() const { return slave_; }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) throw std::runtime_error("pseudo-terminal write failed");
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Up to n bytes, waiting at most timeout for each part.
    std::string read(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) break;
            ssize_t got = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }

    // The device goes away (an adapter pulled out).
    void close_master() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slave_;
};
