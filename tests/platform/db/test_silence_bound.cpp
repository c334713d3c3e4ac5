// The silence limit goes to the sockets an attach made, told by what the
// process holds before and after it: a connected client socket new since,
// whose peer is the server the name gives (or any new one when none is). A
// socket made before, one a listener of the process accepted, one elsewhere,
// and everything around an embedded attach are left as they were.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/db/database.h"

namespace {

// A listener on a loopback address of its own, and connections to it.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    explicit Listener(const char* address) {
        at.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &at.sin_addr);
        socklen_t len = sizeof at;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) != 0)
            ADD_FAILURE() << address << ": " << std::strerror(errno);
    }
    ~Listener() { ::close(fd); }
    int Port() const { return ntohs(at.sin_port); }
    // A connection: the client's end, and the accepted one in `accepted`.
    int Connect(int& accepted) const {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(c, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) ADD_FAILURE() << std::strerror(errno);
        accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        return c;
    }
};

bool Bounded(int fd) {
    unsigned ms = 0;
    int on = 0;
    socklen_t a = sizeof ms, b = sizeof on;
    ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, &a);
    ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &b);
    return ms > 0 || on;
}

TEST(SilenceBound, BoundsOnlyTheClientSocketsNewSinceToTheNamedServer) {
    struct Case {
        const char* name;
        std::string database;  // "{port}": the server's port
        bool serverBounded, elsewhereBounded;
    } cases[] = {
        {"port by number", "127.0.0.1/{port}:/srv/db.fdb", true, false},
        {"no port", "127.0.0.1:/srv/db.fdb", true, false},
        {"host by name", "localhost/{port}:/srv/db.fdb", true, false},
        {"address in brackets", "[127.0.0.1]/{port}:db", true, false},
        {"URL", "inet4://127.0.0.1:{port}/srv/db.fdb", true, false},
        // None new reaches the name as it is read here: the attach's own
        // socket is among them, and is not left unbounded.
        {"another port", "127.0.0.1/1:/srv/db.fdb", true, true},
        {"embedded file", "/var/lib/vorlanto/db.fdb", false, false},
    };
    const Listener server("127.0.0.1"), elsewhere("127.0.0.2");
    for (const Case& c : cases) {
        std::string name = c.database;
        if (const auto at = name.find("{port}"); at != std::string::npos)
            name.replace(at, 6, std::to_string(server.Port()));
        int acceptedBefore = -1, acceptedServer = -1, acceptedElsewhere = -1;
        const int before = server.Connect(acceptedBefore);
        db::SilenceBound bound(name);
        const int toServer = server.Connect(acceptedServer);
        const int toElsewhere = elsewhere.Connect(acceptedElsewhere);
        EXPECT_EQ(bound.Apply(), int(c.serverBounded) + int(c.elsewhereBounded)) << c.name;
        EXPECT_EQ(Bounded(toServer), c.serverBounded) << c.name;
        EXPECT_EQ(Bounded(toElsewhere), c.elsewhereBounded) << c.name;
        for (int fd : {before, acceptedBefore, acceptedServer, acceptedElsewhere})
            EXPECT_FALSE(Bounded(fd)) << c.name << ", made before or accepted";
        for (int fd : {before, acceptedBefore, toServer, acceptedServer, toElsewhere, acceptedElsewhere}) ::close(fd);
    }
}

}  // namespace
