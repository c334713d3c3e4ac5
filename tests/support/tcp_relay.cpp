/*
 * Passes TCP bytes between a client and the Firebird server on a background thread, and can hold
 * them, cut a connection or leave the client behind a dead link. An accepted client is paired with
 * a connection of its own to the server, and the pump loop copies from whichever side has data.
 * SilentLink listens inside a new network namespace but builds the relay after its thread has gone
 * back, so the pump accepts in the one and connects in the other. The pairs belong to the pump
 * thread alone; the cut condition is shared under the mutex.
 */
#include "tests/support/tcp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace test {
namespace {

// The test server's port: VORLANTO_TEST_SERVER is "host" or "host/port".
int ServerPort() {
    const std::string server = std::getenv("VORLANTO_TEST_SERVER") ? std::getenv("VORLANTO_TEST_SERVER") : "";
    const auto slash = server.find('/');
    // "srv/3051" gives 3051; a bare "srv", or no variable at all, gives 3050.
    return slash == std::string::npos ? 3050 : std::stoi(server.substr(slash + 1));
}

int ListenOnLoopback(int family = AF_INET, int port = 0) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage a{};
    socklen_t len = 0;
    if (family == AF_INET6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        v6.sin6_addr = in6addr_loopback;
        len = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(a);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof v4;
    }
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 16) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

bool SetLoopback(int control, bool up) {
    ifreq r{};
    std::strncpy(r.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(control, SIOCGIFFLAGS, &r) != 0) return false;
    r.ifr_flags = static_cast<short>(up ? (r.ifr_flags | IFF_UP) : (r.ifr_flags & ~IFF_UP));
    return ::ioctl(control, SIOCSIFFLAGS, &r) == 0;
}

}  // namespace

Relay::Relay(int listening) : listen_(listening >= 0 ? listening : ListenOnLoopback()) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    v6_ = a.ss_family == AF_INET6;
    port_ = ntohs(v6_ ? reinterpret_cast<sockaddr_in6&>(a).sin6_port : reinterpret_cast<sockaddr_in&>(a).sin_port);
    // Started last, when the listener and the port are set, since Pump uses the members at once.
    // The thread takes over the network namespace of the one that constructs the relay.
    thread_ = std::thread([this] { Pump(); });
}

Relay::~Relay() {
    stop_ = true;
    // The pump sees stop_ at its next round, and must have ended before the descriptors it uses
    // are closed.
    thread_.join();
    for (int fd : fds_) ::close(fd);
    ::close(listen_);
}

std::string Relay::To(const std::string& name) const {
    return (v6_ ? "[::1]/" : "127.0.0.1/") + std::to_string(port_) + ":" + name.substr(name.find(':') + 1);
}

void Relay::CutWhen(std::function<bool()> when) {
    std::lock_guard lock(mutex_);
    cutWhen_ = std::move(when);
    // With two connections accepted so far, numbers 0 and 1, the bound is 2, so the next one,
    // number 2, is spared.
    armedBelow_ = accepted_;
}

void Relay::Pump() {
    struct Pair {
        int client, server;
        long number;
    };
    std::vector<Pair> pairs;
    // The server's answer on `pr`, about to be passed on: cut instead?
    auto cutting = [&](const Pair& pr) {
        std::lock_guard lock(mutex_);
        // The condition runs on the pump thread with the mutex held, so it must not call CutWhen
        // itself.
        return pr.number < armedBelow_ && cutWhen_ && cutWhen_();
    };
    auto cut = [&](Pair& pr) {
        ++cuts_;  // before the client can see it
        const linger reset{1, 0};
        ::setsockopt(pr.client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        for (int fd : {pr.client, pr.server}) {
            ::close(fd);
            // The destructor closes what is in fds_; a number left there would be closed a second
            // time, perhaps after its reuse.
            fds_.erase(std::find(fds_.begin(), fds_.end(), fd));
        }
        pr.client = pr.server = -1;
    };
    while (!stop_) {
        // The listener is entry 0; pair k takes entries 2k+1 (client) and 2k+2 (server).
        std::vector<pollfd> p{{listen_, POLLIN, 0}};
        if (!frozen_)
            for (const Pair& pr : pairs) p.insert(p.end(), {{pr.client, POLLIN, 0}, {pr.server, POLLIN, 0}});
        if (::poll(p.data(), p.size(), 20) <= 0) continue;
        if (p[0].revents & POLLIN) {
            const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(ServerPort());
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (c >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                pairs.push_back({c, s, accepted_++});
                fds_.insert(fds_.end(), {c, s});
            } else {
                if (c >= 0) ::close(c);
                ::close(s);
            }
        }
        // Freeze may come while poll waits: what it reported then stays unread in the kernel. New
        // clients are still accepted when frozen.
        if (frozen_) continue;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Entries 3 and 4 both give pair 1. Pairs accepted in this round stand behind those
            // polled, so the indices still fit.
            Pair& pr = pairs[(i - 1) / 2];
            if (pr.client < 0) continue;
            const int from = p[i].fd, to = from == pr.client ? pr.server : pr.client;
            if (from == pr.server && cutting(pr)) {
                cut(pr);
                continue;
            }
            char buf[65536];
            const ssize_t n = ::read(from, buf, sizeof buf);
            if (n <= 0) {
                ::shutdown(to, SHUT_WR);
                continue;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::send(to, buf + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                if (w <= 0) break;
                done += w;
            }
        }
        // Cut pairs leave the list only now, as removing one inside the loop would shift the
        // indices of those after it.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& pr) { return pr.client < 0; }),
                    pairs.end());
    }
}

SilentLink::SilentLink(int family, int port) {
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home < 0 || ::unshare(CLONE_NEWNET) != 0) {
        failure_ = std::string("no network namespace of the test's own: ") + std::strerror(errno);
        if (home >= 0) ::close(home);
        return;
    }
    // Not close-on-exec: a child opens it by its /proc path.
    ns_ = ::open("/proc/thread-self/ns/net", O_RDONLY);
    control_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A new namespace starts with its loopback down. The control socket stays with the namespace
    // it was made in, so SetUp works later from a thread outside it.
    const bool up = control_ >= 0 && SetLoopback(control_, true);
    const int listening = up ? ListenOnLoopback(family, port) : -1;
    // Kept for the message below, since setns and close may change errno.
    const int listenError = errno;
    // Back home: the relay's thread reaches the server from there.
    ::setns(home, CLONE_NEWNET);
    ::close(home);
    if (ns_ < 0 || listening < 0) {
        failure_ = std::string("the namespace's loopback link did not come up") +
                   (up ? std::string(" to listen on: ") + std::strerror(listenError) : "");
        return;
    }
    relay_ = new Relay(listening);
}

SilentLink::~SilentLink() {
    delete relay_;
    if (control_ >= 0) ::close(control_);
    if (ns_ >= 0) ::close(ns_);
}

std::string SilentLink::Namespace() const {
    // The number is a descriptor of this process, so the path is good only while this object
    // lives.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(ns_);
}

void SilentLink::SetUp(bool up) {
    if (control_ >= 0 && !SetLoopback(control_, up)) failure_ = "the link could not be set";
}

// A namespace is entered by one thread, not the process, so the object must end on the thread that
// made it.
SilentLink::Inside::Inside(const SilentLink& link) : home_(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
    ::setns(link.ns_, CLONE_NEWNET);
}

SilentLink::Inside::~Inside() {
    if (home_ >= 0) {
        ::setns(home_, CLONE_NEWNET);
        ::close(home_);
    }
}

bool EnterNetwork(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool in = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) ::close(fd);
    return in;
}

}  // namespace test
