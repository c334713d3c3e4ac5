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
//
// The attach's socket is told from the others by what the process holds:
// the client library names none, and the database's name does not say how it
// reaches the server (an IPv6 literal, a service name, a port set only in
// firebird.conf). So the sockets of the process are noted before the attach,
// and the connected TCP client sockets new after it are the attach's. Another
// thread's attach at the same moment may have its socket bounded here too:
// it gets the same bound from its own call, so attaches need no lock. Of the
// new sockets, those whose peer is not the server the name gives (another
// thread's connection elsewhere) are left alone, unless that would leave
// none: the attach's own socket is always among the new ones, and a name
// read or resolved otherwise than by the client library must not leave the
// attachment unbounded. What this cannot tell apart is a connection another
// thread opens to the same server (and port, when the name gives one) while
// the attach runs; it gets the bound too.

#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace db {
namespace {

std::atomic<long long> g_limitMs{20000};

// Calls `f(fd, inode)` for every socket the process holds.
template <class F>
void ForEachSocket(F f) {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return;
    const int own = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        struct stat st{};
        if (*end || end == e->d_name || fd == own || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        f(static_cast<int>(fd), st.st_ino);
    }
    ::closedir(d);
}

int IntOption(int fd, int level, int name) {
    int value = -1;
    socklen_t len = sizeof value;
    return ::getsockopt(fd, level, name, &value, &len) == 0 ? value : -1;
}

bool IsTcp(int fd) {
    const int domain = IntOption(fd, SOL_SOCKET, SO_DOMAIN);
    return (domain == AF_INET || domain == AF_INET6) && IntOption(fd, SOL_SOCKET, SO_TYPE) == SOCK_STREAM &&
           IntOption(fd, SOL_SOCKET, SO_PROTOCOL) == IPPROTO_TCP;
}

int PortOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// The IPv6 form of an address (an IPv4 one mapped), so that a dual-stack
// socket compares with either.
in6_addr HostOf(const sockaddr_storage& a) {
    in6_addr out{};
    if (a.ss_family == AF_INET6) return reinterpret_cast<const sockaddr_in6&>(a).sin6_addr;
    out.s6_addr[10] = out.s6_addr[11] = 0xff;
    std::memcpy(&out.s6_addr[12], &reinterpret_cast<const sockaddr_in&>(a).sin_addr, 4);
    return out;
}

bool SameHost(const sockaddr_storage& a, const sockaddr_storage& b) {
    const in6_addr x = HostOf(a), y = HostOf(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// A connected TCP socket this process opened (not one a listener of the
// process accepted: a relay or server in the same process).
struct Client {
    int fd;
    sockaddr_storage peer;
    unsigned long inode = 0;
};

// The sockets the attaches bounded, by inode, so that a later limit reaches
// them too.
std::mutex g_boundMutex;
std::set<unsigned long> g_bound;

bool Established(int fd) {
    tcp_info info{};
    socklen_t len = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_ESTABLISHED;
}

bool Address(int fd, bool peer, sockaddr_storage& a) {
    socklen_t len = sizeof a;
    return (peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
                 : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len)) == 0;
}

// The server's host and port as the name gives them: "host[/port]:path",
// "[v6 address][/port]:path", "inet[4|6]://host[:port]/path"; the port may
// be a number or a service name, or absent (the client's configuration
// decides it). Empty host when the name says none.
struct Server {
    std::string host, port;
};

Server ServerOf(const std::string& name) {
    const auto scheme = name.find("://");
    const bool url = scheme != std::string::npos;
    const char portMark = url ? ':' : '/', end = url ? '/' : ':';
    const std::string rest = url ? name.substr(scheme + 3) : name;
    Server s;
    std::size_t at;
    if (!rest.empty() && rest[0] == '[') {
        at = rest.find(']');
        if (at == std::string::npos) return {};
        s.host = rest.substr(1, at - 1);
        ++at;
    } else {
        at = rest.find_first_of(std::string{portMark, end});
        if (at == std::string::npos) return {};
        s.host = rest.substr(0, at);
    }
    if (at < rest.size() && rest[at] == portMark) {
        const auto stop = rest.find(end, at + 1);
        if (stop == std::string::npos) return {};
        s.port = rest.substr(at + 1, stop - at - 1);
    }
    return s;
}

// The addresses the server's name resolves to now, with its port when the
// name gives one (0 otherwise).
std::vector<sockaddr_storage> AddressesOf(const Server& s) {
    std::vector<sockaddr_storage> out;
    if (s.host.empty()) return out;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(s.host.c_str(), s.port.empty() ? nullptr : s.port.c_str(), &hints, &list) != 0) return out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        sockaddr_storage one{};
        std::memcpy(&one, a->ai_addr, std::min<std::size_t>(a->ai_addrlen, sizeof one));
        out.push_back(one);
    }
    ::freeaddrinfo(list);
    return out;
}

bool Reaches(const sockaddr_storage& peer, const std::vector<sockaddr_storage>& server) {
    return std::any_of(server.begin(), server.end(), [&](const sockaddr_storage& s) {
        return SameHost(peer, s) && (PortOf(s) == 0 || PortOf(s) == PortOf(peer));
    });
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

SilenceBound::SilenceBound(const std::string& databaseName)
    : name_(Database::IsServerName(databaseName) ? databaseName : std::string()) {
    if (name_.empty()) return;
    const int saved = errno;
    ForEachSocket([&](int, unsigned long inode) { before_.push_back(inode); });
    std::sort(before_.begin(), before_.end());
    errno = saved;
}

int SilenceBound::Apply() {
    if (name_.empty()) return 0;
    const int saved = errno;
    std::vector<sockaddr_storage> listening;
    std::vector<std::pair<int, unsigned long>> fresh;
    ForEachSocket([&](int fd, unsigned long inode) {
        sockaddr_storage local{};
        if (IntOption(fd, SOL_SOCKET, SO_ACCEPTCONN) == 1 && Address(fd, false, local))
            listening.push_back(local);
        else if (!std::binary_search(before_.begin(), before_.end(), inode))
            fresh.emplace_back(fd, inode);
    });
    std::vector<Client> clients;
    for (const auto& [fd, inode] : fresh) {
        Client c{fd, {}, inode};
        sockaddr_storage local{};
        if (!IsTcp(fd) || !Established(fd) || !Address(fd, true, c.peer) || !Address(fd, false, local)) continue;
        const bool accepted = std::any_of(listening.begin(), listening.end(), [&](const sockaddr_storage& l) {
            return PortOf(l) == PortOf(local) && l.ss_family == local.ss_family;
        });
        if (!accepted) clients.push_back(c);
    }
    // One new client socket is the attach's: the name is resolved only to
    // tell several apart.
    const std::vector<sockaddr_storage> server =
        clients.size() > 1 ? AddressesOf(ServerOf(name_)) : std::vector<sockaddr_storage>{};
    const bool toServer = std::any_of(clients.begin(), clients.end(), [&](const Client& c) { return Reaches(c.peer, server); });
    int bound = 0;
    std::lock_guard guard(g_boundMutex);
    for (const Client& c : clients)
        if (!toServer || Reaches(c.peer, server)) {
            Bound(c.fd, g_limitMs);
            g_bound.insert(c.inode);
            ++bound;
        }
    errno = saved;
    return bound;
}

int BoundAgain() {
    const int saved = errno;
    std::lock_guard guard(g_boundMutex);
    std::set<unsigned long> open;
    int bound = 0;
    ForEachSocket([&](int fd, unsigned long inode) {
        if (!g_bound.count(inode)) return;
        open.insert(inode);
        Bound(fd, g_limitMs);
        ++bound;
    });
    g_bound = std::move(open);  // closed sockets are forgotten
    errno = saved;
    return bound;
}

}  // namespace db
