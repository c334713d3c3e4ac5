// workstations_relay LISTEN_PORT TARGET_PORT ROUND_TRIP_MS
// A TCP relay on 127.0.0.1 that holds every piece of data for half the
// round trip in each direction before passing it on, in order: the
// workstations bench through it sees a server one network hop away (this
// kernel has no netem). Each direction has a reader that stamps what it
// read and a writer that waits for the stamp's due time on the steady
// clock, so the hold is kept to well under a millisecond. Runs until it is
// killed; prints "ready" once it listens.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Direction {
    int from, to;
    Clock::duration hold;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::string>> queue;  // empty data: the end
};

void Read(Direction& d) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(d.from, buf, sizeof buf);
        const auto due = Clock::now() + d.hold;
        std::lock_guard lock(d.mutex);
        d.queue.emplace_back(due, n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string());
        d.ready.notify_one();
        if (n <= 0) return;
    }
}

void Write(Direction& d) {
    for (;;) {
        std::pair<Clock::time_point, std::string> next;
        {
            std::unique_lock lock(d.mutex);
            d.ready.wait(lock, [&] { return !d.queue.empty(); });
            next = std::move(d.queue.front());
            d.queue.pop_front();
        }
        std::this_thread::sleep_until(next.first);
        if (next.second.empty()) break;
        for (std::size_t off = 0; off < next.second.size();) {
            const ssize_t n = ::write(d.to, next.second.data() + off, next.second.size() - off);
            if (n <= 0) {
                ::shutdown(d.to, SHUT_WR);
                return;
            }
            off += static_cast<std::size_t>(n);
        }
    }
    ::shutdown(d.to, SHUT_WR);
}

void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void Serve(int client, int targetPort, Clock::duration hold) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(targetPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    NoDelay(client);
    NoDelay(server);
    Direction up{client, server, hold, {}, {}, {}}, down{server, client, hold, {}, {}, {}};
    std::thread threads[] = {std::thread(Read, std::ref(up)), std::thread(Write, std::ref(up)),
                             std::thread(Read, std::ref(down)), std::thread(Write, std::ref(down))};
    for (auto& t : threads) t.join();
    ::close(server);
    ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LISTEN_PORT TARGET_PORT ROUND_TRIP_MS\n", argv[0]);
        return 2;
    }
    const int listenPort = std::atoi(argv[1]), targetPort = std::atoi(argv[2]);
    const auto hold = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(std::atof(argv[3]) / 2));
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(listenPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 64) != 0) {
        std::perror("relay");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int c = ::accept(s, nullptr, nullptr);
        if (c >= 0) std::thread(Serve, c, targetPort, hold).detach();
    }
}
