// A server that goes silent without closing the connection (a cable pulled,
// Wi-Fi lost, its computer cut off) leaves a statement waiting for as long as
// the kernel retransmits (about 15 minutes) or, when only the answer is
// missing, for keep-alive (two hours): the client library has no read
// timeout, and its keep-alive uses the system's intervals. So every
// attachment's socket gets a bound of its own from the kernel: unanswered
// data (TCP_USER_TIMEOUT) and an idle link that answers no probe
// (keep-alive) both end the connection within the limit, and the statement
// fails as a broken connection. A server that is slow but there (a long
// statement, a lock wait) acknowledges both, and is waited for.

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace db {
namespace {

std::atomic<long long> g_limitMs{20000};
std::mutex g_mutex;  // two threads attaching at once; the resolved names
std::map<std::string, std::vector<sockaddr_storage>> g_resolved;

struct Server {
    std::string host;
    int port = 3050;
};

// "host:path" or "host/port:path" (a port by number or service name).
bool ServerOf(const std::string& name, Server& s) {
    if (!Database::IsServerName(name)) return false;
    const std::string prefix = name.substr(0, name.find(':'));
    const auto slash = prefix.find('/');
    s.host = prefix.substr(0, slash);
    if (slash != std::string::npos) s.port = std::atoi(prefix.c_str() + slash + 1);
    return !s.host.empty() && s.port > 0;
}

// The server's addresses: a number as it stands; a name resolved once (the
// attach has just resolved it too).
const std::vector<sockaddr_storage>& AddressesOf(const std::string& host) {
    auto found = g_resolved.find(host);
    if (found != g_resolved.end()) return found->second;
    std::vector<sockaddr_storage> out;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0) {
        for (addrinfo* a = list; a; a = a->ai_next) {
            sockaddr_storage s{};
            std::memcpy(&s, a->ai_addr, std::min<std::size_t>(a->ai_addrlen, sizeof s));
            out.push_back(s);
        }
        ::freeaddrinfo(list);
    }
    // A failed resolution is not kept: the next attach tries again.
    if (out.empty()) {
        static const std::vector<sockaddr_storage> none;
        return none;
    }
    return g_resolved.emplace(host, std::move(out)).first->second;
}

bool SameHost(const sockaddr_storage& peer, const sockaddr_storage& server) {
    if (peer.ss_family == AF_INET && server.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(peer).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(server).sin_addr.s_addr;
    if (peer.ss_family == AF_INET6 && server.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(server).sin6_addr, sizeof(in6_addr)) == 0;
    // An IPv4 server reached on a dual-stack socket.
    if (peer.ss_family == AF_INET6 && server.ss_family == AF_INET) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        return IN6_IS_ADDR_V4MAPPED(&a) &&
               std::memcmp(&a.s6_addr[12], &reinterpret_cast<const sockaddr_in&>(server).sin_addr, 4) == 0;
    }
    return false;
}

int PortOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

bool ToServer(int fd, const Server& server, const std::vector<sockaddr_storage>& addresses) {
    int type = 0;
    socklen_t len = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return false;
    sockaddr_storage peer{};
    len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
    if ((peer.ss_family != AF_INET && peer.ss_family != AF_INET6) || PortOf(peer) != server.port) return false;
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const sockaddr_storage& s) { return SameHost(peer, s); });
}

// Keep-alive probes begin after half the limit of silence and follow closely,
// so that the user timeout, which decides, is reached by a probe.
void Bound(int fd, long long limitMs) {
    const int on = 1;
    const int idle = static_cast<int>(std::max(1LL, limitMs / 2000));
    const int interval = static_cast<int>(std::max(1LL, limitMs / 8000));
    const int count = 10;
    const unsigned timeout = static_cast<unsigned>(limitMs);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout);
}

}  // namespace

void SetSilenceLimit(std::chrono::milliseconds limit) { g_limitMs = std::max<long long>(1000, limit.count()); }

std::chrono::milliseconds SilenceLimit() { return std::chrono::milliseconds(g_limitMs.load()); }

int BoundSilence(const std::string& databaseName) {
    Server server;
    if (!ServerOf(databaseName, server)) return 0;
    const int saved = errno;
    std::lock_guard guard(g_mutex);
    const std::vector<sockaddr_storage>& addresses = AddressesOf(server.host);
    int bound = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (const dirent* e = ::readdir(d)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (*end || end == e->d_name || fd == own) continue;
            if (!ToServer(static_cast<int>(fd), server, addresses)) continue;
            Bound(static_cast<int>(fd), g_limitMs);
            ++bound;
        }
        ::closedir(d);
    }
    errno = saved;
    return bound;
}

}  // namespace db
