#pragma once
// TCP between a client and the test's Firebird server, through the test.
//
// Relay: Freeze() stops every byte both ways and keeps the sockets open, as
// a server that stopped reading does: the kernels still acknowledge, the
// server sees nothing closed.
//
// SilentLink (root only): the client's side in a network namespace of the
// test's own, which it reaches only through a relay; Down() takes that
// namespace's link down, so nothing passes and nothing is acknowledged or
// refused, as with a cable pulled out or a server's computer cut off. Up()
// puts it back. A client takes the namespace by Inside (the calling thread)
// or, in a child, by opening Namespace() for setns. The namespace is the
// test's own, so its relay may listen on any port there (3050, the port a
// name without one reaches) and on ::1 as well as 127.0.0.1.

#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class Relay {
public:
    // On 127.0.0.1 of the caller's network, or on `listening` (bound and
    // listening on a loopback address; the relay closes it).
    explicit Relay(int listening = -1);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    // The database `name` ("host[/port]:path") through the relay:
    // "127.0.0.1/port:path", or "[::1]/port:path" on ::1.
    std::string To(const std::string& name) const;
    int Port() const { return port_; }
    void Freeze() { frozen_ = true; }
    // An answer lost with its connection: from now on, an answer of the
    // server on a connection made before this call, met while `when` holds
    // (asked before each answer is passed on), is not passed on; that
    // connection is cut both ways instead, the client's side with a reset.
    // Connections made afterwards pass everything.
    void CutWhen(std::function<bool()> when);
    // Connections cut so.
    int Cuts() const { return cuts_; }

private:
    void Pump();
    int listen_ = -1, port_ = 0;
    bool v6_ = false;
    std::atomic<bool> stop_{false}, frozen_{false};
    std::mutex mutex_;
    std::function<bool()> cutWhen_;
    long armedBelow_ = 0;  // connections numbered below it are cut when asked
    std::atomic<long> accepted_{0};
    std::atomic<int> cuts_{0};
    std::vector<int> fds_;
    std::thread thread_;
};

class SilentLink {
public:
    // Where the relay listens in the namespace: a loopback address of
    // `family`, at `port` (0: any free one).
    explicit SilentLink(int family = AF_INET, int port = 0);
    ~SilentLink();
    SilentLink(const SilentLink&) = delete;
    SilentLink& operator=(const SilentLink&) = delete;
    // Why the namespace could not be made; empty when it was.
    const std::string& Failure() const { return failure_; }
    std::string To(const std::string& name) const { return relay_ ? relay_->To(name) : name; }
    int Port() const { return relay_ ? relay_->Port() : 0; }
    // "/proc/PID/fd/N": the namespace, for a child's setns.
    std::string Namespace() const;
    void Down() { SetUp(false); }
    void Up() { SetUp(true); }

    // The calling thread in the namespace while it lives: the sockets it
    // makes (an attach, an attach made again) are there.
    class Inside {
    public:
        explicit Inside(const SilentLink& link);
        ~Inside();
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        int home_ = -1;
    };

private:
    void SetUp(bool up);
    std::string failure_;
    int ns_ = -1, control_ = -1;
    Relay* relay_ = nullptr;
};

// Enters the namespace `path` names (SilentLink::Namespace); false when not.
bool EnterNetwork(const std::string& path);

}  // namespace test
