/*
 * Opens a terminal device for exclusive use, applies line settings to it and moves bytes with
 * non-blocking calls that wait under a deadline. Input takes one of two routes: the caller reads
 * the device directly, or a reader thread moves bytes into a bounded queue that the caller
 * empties. One mutex guards that queue and the reader's error text, and two eventfds wake the
 * thread, one to stop it and one to say that the queue has room. Closing joins the thread before
 * the descriptor goes away.
 */
#include "platform/serial/port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace serial {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.3 ms left gives 1 and not an early 0. A passed deadline gives 0, because poll()
// would take a negative value as no limit; the cap of 1 << 30 ms keeps the result within int.
int ms_left(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
}

std::string sys_text(int err) { return err ? std::string(": ") + std::strerror(err) : std::string(); }

ErrorKind open_error_kind(int err) {
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO:  // a ttyS node without a UART behind it
            return ErrorKind::NotFound;
        case EACCES:
        case EPERM: return ErrorKind::AccessDenied;
        case EBUSY: return ErrorKind::Busy;
        default: return ErrorKind::Io;
    }
}

// The line settings that termios_for() decides and a device may quietly
// refuse (a pseudo-terminal always runs 8N1, some adapters lack mark/space).
bool same_line(const termios& want, const termios& got) {
    // Compares just the bits that carry the requested line settings, so a driver that changes
    // other flags does not count as a refusal.
    constexpr tcflag_t cmask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    constexpr tcflag_t imask = IXON | IXOFF;
    return cfgetospeed(&want) == cfgetospeed(&got) && cfgetispeed(&want) == cfgetispeed(&got) &&
           (want.c_cflag & cmask) == (got.c_cflag & cmask) && (want.c_iflag & imask) == (got.c_iflag & imask);
}

// Sets or clears one modem control line. Devices without modem lines answer
// ENOTTY or EINVAL; they have nothing to set.
int set_modem_line(int fd, int line, bool on) {
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return 0;
    return (errno == ENOTTY || errno == EINVAL) ? 0 : errno;
}

// A failed query counts as an empty queue, so a device that cannot report its output does not hold
// send() until the timeout.
std::size_t output_queued(int fd) {
    int n = 0;
    return ioctl(fd, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

Port::~Port() { close(); }

std::string Port::label() const { return name_ == device_ ? device_ : name_ + " (" + device_ + ")"; }

void Port::fail(ErrorKind kind, const std::string& what, int err) const {
    throw Error(kind, label() + ": " + what + sys_text(err), err);
}

void Port::open(std::string_view name, const Config& cfg, const PortMap& map) {
    if (is_open()) throw std::logic_error("serial port " + label() + " is already open");
    std::string device = map.device(name);
    // Set before the device is opened, so that label() names the right port in the errors below. A
    // name that the map rejects by throwing leaves both fields as they were.
    name_ = std::string(name);
    device_ = std::move(device);

    // O_NONBLOCK keeps the open from waiting for a carrier and gives send() and receive() the
    // EAGAIN they rely on. O_NOCTTY keeps the port from becoming the controlling terminal, and
    // O_CLOEXEC keeps the descriptor, and the lock on it, out of programs started later.
    int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        ErrorKind kind = open_error_kind(err);
        fail(kind,
             kind == ErrorKind::Busy     ? "the port is in use"
             : kind == ErrorKind::NotFound ? "no such port"
                                           : "cannot open the port",
             err);
    }
    termios current;
    // Serves only as a test that the path is a terminal; the settings read here are not used.
    if (tcgetattr(fd, &current) != 0) {
        int err = errno;
        ::close(fd);
        fail(ErrorKind::NotSerial, "not a serial port", err);
    }
    // The lock belongs to this one opening of the device, so a second open in the same process is
    // refused as well as one in another process that uses flock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) fail(ErrorKind::Busy, "the port is in use");
        fail(ErrorKind::Io, "cannot lock the port", err);
    }
    // Keeps out non-root programs that do not flock; failure costs nothing
    // that the lock above does not already give.
    ioctl(fd, TIOCEXCL);
    // apply() works on fd_, so it is set first. If the settings fail, close() gives up lock and
    // descriptor and the port counts as closed again.
    fd_ = fd;
    try {
        apply(cfg);
    } catch (...) {
        close();
        throw;
    }
    config_ = cfg;
}

void Port::configure(const Config& cfg) {
    if (!is_open()) throw std::logic_error("serial port " + label() + " is not open");
    apply(cfg);
    config_ = cfg;
}

void Port::apply(const Config& cfg) {
    // Comes first so that settings Linux cannot carry throw before the device is touched.
    const termios want = termios_for(cfg);
    termios old;
    if (tcgetattr(fd_, &old) != 0) fail(ErrorKind::Io, "cannot read the line settings", errno);
    if (tcsetattr(fd_, TCSANOW, &want) != 0) fail(ErrorKind::Refused, "cannot set " + describe(cfg), errno);
    // tcsetattr() succeeds when any part was taken: check what the device runs now.
    termios got;
    int err = 0;
    std::string problem;
    if (tcgetattr(fd_, &got) != 0) {
        err = errno;
        problem = "cannot read the line settings back";
    } else if (!same_line(want, got)) {
        problem = "the device does not take " + describe(cfg);
    } else if (cfg.dtr && (err = set_modem_line(fd_, TIOCM_DTR, *cfg.dtr)) != 0) {
        problem = "cannot set DTR";
    } else if (cfg.rts && (err = set_modem_line(fd_, TIOCM_RTS, *cfg.rts)) != 0) {
        problem = "cannot set RTS";
    }
    // Puts the former termios back before throwing, so a failed configure() leaves config_ and the
    // line settings in step. An err of 0 means that the calls worked but the device kept other
    // settings, which is reported as Refused.
    if (!problem.empty()) {
        tcsetattr(fd_, TCSANOW, &old);
        fail(err ? ErrorKind::Io : ErrorKind::Refused, problem, err);
    }
}

void Port::close() {
    if (!is_open()) return;
    // The reader polls fd_, so it must have ended before the descriptor is closed and its number
    // can be reused.
    stop_reader();
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // releases the flock
    fd_ = -1;
}

SendResult Port::send(std::string_view bytes, std::chrono::milliseconds timeout) {
    // Keeps concurrent sends from mixing their bytes. The deadline is taken after the lock, so
    // time spent waiting for another send does not count against the timeout.
    std::lock_guard lock(send_mutex_);
    SendResult r;
    if (!is_open()) {
        r.error = label() + ": the port is not open";
        return r;
    }
    const auto deadline = Clock::now() + timeout;
    std::size_t done = 0;
    // Stops the send: the bytes still queued will not go out.
    auto stop = [&](SendResult::Status status, const std::string& why) {
        // The count must be read before the flush empties the queue. With 100 bytes accepted and
        // 30 still queued, written becomes 70; the min() keeps the subtraction from wrapping when
        // the queue holds more than this call wrote.
        std::size_t queued = output_queued(fd_);
        tcflush(fd_, TCOFLUSH);
        r.status = status;
        r.written = done - std::min(done, queued);
        r.error = label() + ": " + why;
        return r;
    };
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return stop(SendResult::Status::Failed, "write failed" + sys_text(errno));
        // The driver's buffer is full: wait until it takes more, then try the rest.
        pollfd p{fd_, POLLOUT, 0};
        int left = ms_left(deadline);
        int pr = left > 0 ? ::poll(&p, 1, left) : 0;
        if (pr < 0 && errno != EINTR) return stop(SendResult::Status::Failed, "write failed" + sys_text(errno));
        if (pr == 0) return stop(SendResult::Status::TimedOut, "write timed out");
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return stop(SendResult::Status::Failed, "the device hung up");
    }
    // Written means sent: wait for the output queue to empty.
    while (output_queued(fd_) > 0) {
        int left = ms_left(deadline);
        if (left == 0) return stop(SendResult::Status::TimedOut, "write timed out");
        // Polls in steps of at most 2 ms because tcdrain() has no timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
    }
    r.status = SendResult::Status::Complete;
    r.written = done;
    return r;
}

// Returns as soon as some bytes arrive, often fewer than max; an empty result means that the time
// ran out or max was 0. With a timeout of 0 the poll still looks once, so bytes already waiting
// are returned.
std::string Port::receive(std::size_t max, std::chrono::milliseconds timeout) {
    if (reader_.joinable()) throw std::logic_error("serial port " + label() + ": receive() while the reader runs");
    if (!is_open()) fail(ErrorKind::Io, "the port is not open");
    std::lock_guard lock(receive_mutex_);
    if (max == 0) return {};
    const auto deadline = Clock::now() + timeout;
    std::string out(max, '\0');
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        int pr = ::poll(&p, 1, ms_left(deadline));
        if (pr < 0) {
            if (errno == EINTR) continue;
            fail(ErrorKind::Io, "read failed", errno);
        }
        if (pr == 0) return {};
        // POLLIN is tested before any hangup, so bytes that came before the device went away are
        // still delivered.
        if (!(p.revents & POLLIN)) fail(ErrorKind::Io, "the device hung up");
        ssize_t n = ::read(fd_, out.data(), max);
        if (n > 0) {
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        if (n == 0) fail(ErrorKind::Io, "the device hung up");
        if (errno != EAGAIN && errno != EINTR) fail(ErrorKind::Io, "read failed", errno);
    }
}

// Asks each time for what is missing: for 10 bytes, after a first part of 4, the next call asks
// for 6 with the time left. On timeout the shorter result is returned, so the caller must check
// its size.
std::string Port::receive_exactly(std::size_t n, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string out;
    while (out.size() < n) {
        std::string part = receive(n - out.size(), std::chrono::milliseconds(ms_left(deadline)));
        if (part.empty()) break;
        out += part;
    }
    return out;
}

std::size_t Port::bytes_waiting() const {
    if (!is_open()) return 0;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0) fail(ErrorKind::Io, "cannot read the input queue", errno);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void Port::purge_input() {
    if (!is_open()) return;
    tcflush(fd_, TCIFLUSH);
    {
        std::lock_guard lock(queue_mutex_);
        queue_.clear();
    }
    // A reader facing a full queue does not watch the device; without this wake it would not
    // notice the room just made.
    if (room_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(room_fd_, &one, sizeof one);
    }
}

void Port::purge_output() {
    if (is_open()) tcflush(fd_, TCOFLUSH);
}

// notify runs on the reader thread, so it must not call stop_reader() or close(), which would join
// that thread from itself. A reader that ended on an error still counts as running until
// stop_reader() has joined it.
void Port::start_reader(std::function<void()> notify) {
    if (!is_open()) throw std::logic_error("serial port " + label() + ": no reader on a closed port");
    if (reader_.joinable()) throw std::logic_error("serial port " + label() + ": the reader runs already");
    wake_fd_ = eventfd(0, EFD_CLOEXEC);
    if (wake_fd_ < 0) fail(ErrorKind::Io, "cannot start the reader", errno);
    room_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (room_fd_ < 0) {
        int err = errno;
        ::close(wake_fd_);
        wake_fd_ = -1;
        fail(ErrorKind::Io, "cannot start the reader", err);
    }
    // The thread reads limit_ and notify_ without a lock, so both are set before it starts. Bytes
    // left in queue_ from an earlier run are kept; only the old error is cleared.
    limit_ = receive_limit_;
    notify_ = std::move(notify);
    {
        std::lock_guard lock(queue_mutex_);
        error_.clear();
    }
    reader_ = std::thread([this] { reader_loop(); });
}

void Port::stop_reader() {
    if (!reader_.joinable()) return;
    const std::uint64_t one = 1;
    // An eventfd write of 1 cannot fail short of a counter overflow.
    [[maybe_unused]] ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
    // Both eventfds stay open until the thread has ended, because it polls them.
    reader_.join();
    ::close(wake_fd_);
    wake_fd_ = -1;
    ::close(room_fd_);
    room_fd_ = -1;
    notify_ = nullptr;
}

void Port::reader_loop() {
    char buf[4096];
    for (;;) {
        std::size_t room;
        {
            std::lock_guard lock(queue_mutex_);
            // With a limit of 1000 and 990 bytes queued, the next read takes at most 10. At 0 the
            // device's slot below gets descriptor -1, which poll() ignores, so waiting input
            // cannot make the loop spin.
            room = limit_ > queue_.size() ? limit_ - queue_.size() : 0;
        }
        // A full queue: wait for the owner (or the stop) only, and leave the
        // device's bytes where they are.
        pollfd p[3] = {{room ? fd_ : -1, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {room_fd_, POLLIN, 0}};
        if (::poll(p, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return reader_stopped("waiting for input failed" + sys_text(errno));
        }
        if (p[1].revents) return;  // told to stop
        if (p[2].revents) {
            std::uint64_t v;
            // Reading resets the counter, however many wakes it holds; otherwise poll() would
            // return at once every time.
            [[maybe_unused]] ssize_t ignored = ::read(room_fd_, &v, sizeof v);
        }
        if (room == 0) continue;
        if (p[0].revents & POLLIN) {
            ssize_t n;
            {
                std::lock_guard lock(receive_mutex_);
                n = ::read(fd_, buf, std::min(sizeof buf, room));
            }
            if (n > 0) {
                bool was_empty;
                {
                    std::lock_guard lock(queue_mutex_);
                    was_empty = queue_.empty();
                    queue_.append(buf, static_cast<std::size_t>(n));
                }
                queue_cv_.notify_all();
                // Called only when the queue goes from empty to filled, so several reads before a
                // take_received() give one call. The mutex is released by then, which lets the
                // callback take the bytes itself.
                if (was_empty && notify_) notify_();
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            return reader_stopped(n == 0 ? "the device hung up" : "read failed" + sys_text(errno));
        }
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return reader_stopped("the device hung up");
    }
}

// Runs on the reader thread as its last step: stores the reason, then wakes waiters and the
// callback, so that an owner waiting for data learns that no more will come.
void Port::reader_stopped(const std::string& why) {
    {
        std::lock_guard lock(queue_mutex_);
        error_ = label() + ": " + why;
    }
    queue_cv_.notify_all();
    if (notify_) notify_();
}

std::string Port::take_received() {
    std::string out;
    {
        std::lock_guard lock(queue_mutex_);
        // Takes the whole queue in one swap, which keeps the lock short and makes the next arrival
        // trigger notify again.
        out.swap(queue_);
    }
    if (!out.empty() && room_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(room_fd_, &one, sizeof one);
    }
    return out;
}

std::size_t Port::bytes_queued() const {
    std::lock_guard lock(queue_mutex_);
    return queue_.size();
}

// True means bytes or an error, so on an empty queue look at reader_error(). After an error it
// returns true at once on each call until the next start_reader().
bool Port::wait_received(std::chrono::milliseconds timeout) {
    std::unique_lock lock(queue_mutex_);
    return queue_cv_.wait_for(lock, timeout, [this] { return !queue_.empty() || !error_.empty(); });
}

std::string Port::reader_error() const {
    std::lock_guard lock(queue_mutex_);
    return error_;
}

}  // namespace serial
