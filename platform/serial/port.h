#pragma once
// One serial port: open by name with line settings, exclusive use, sending
// with a complete/incomplete result, receiving with a time-out, and an
// optional reader thread that hands received bytes to the port's owner.
//
// Exclusive use: the device is locked with flock(LOCK_EX | LOCK_NB) on its
// descriptor, which holds against every process, root included, and against
// a second open in this process; the lock goes with the descriptor, so a
// crashed program leaves no stale lock. TIOCEXCL is set as well, so that
// programs that do not use flock (but are not root) cannot open the device
// behind our back. No lock files are written.
//
// Ports are opened non-blocking and waited for with poll(); the bytes pass
// unchanged in both directions (see termios_for()).
//
// Threads: send() may be called from any thread (sends are serialized);
// receive() and the reader are for one reader at a time. open(), configure()
// and close() belong to the owner.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/serial/config.h"
#include "platform/serial/error.h"
#include "platform/serial/port_names.h"

namespace serial {

using namespace std::chrono_literals;

struct SendResult {
    enum class Status {
        Complete,  // every byte was written and has left the output queue
        TimedOut,  // the device did not take or send everything in time
        Failed,    // the port is closed or the write failed (device gone, ...)
    };
    Status status = Status::Failed;
    std::size_t written = 0;  // bytes that went out
    std::string error;        // why, when not Complete

    bool complete() const { return status == Status::Complete; }
    explicit operator bool() const { return complete(); }
};

class Port {
public:
    Port() = default;
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens "COM3" (through map) or a device path with cfg. Throws Error:
    // BadName, BadMap, NotFound, AccessDenied, Busy, NotSerial, Unsupported,
    // Refused, Io; the port stays closed. Opening an open port is a
    // programming error (std::logic_error).
    void open(std::string_view name, const Config& cfg = {}, const PortMap& map = default_port_map());
    // Stops the reader and releases the device. Nothing happens when closed.
    void close();
    bool is_open() const { return fd_ >= 0; }

    const std::string& name() const { return name_; }      // as given to open()
    const std::string& device() const { return device_; }  // the Linux device
    const Config& config() const { return config_; }

    // Applies new line settings to the open port at once. On Error
    // (Unsupported, Refused, Io) the port keeps its previous settings.
    void configure(const Config& cfg);

    // Writes all of bytes and waits until they have left the output queue,
    // both within timeout. After a time-out the bytes still queued are
    // discarded, so that nothing goes out later behind the caller's back.
    SendResult send(std::string_view bytes, std::chrono::milliseconds timeout = 1000ms);

    // Waits up to timeout for input, then returns what has arrived, at most
    // max bytes; "" when nothing came. Throws Error (Io) when the device
    // fails or hangs up. Not while the reader runs (std::logic_error).
    std::string receive(std::size_t max, std::chrono::milliseconds timeout);
    // Collects exactly n bytes, or fewer when timeout passes first.
    std::string receive_exactly(std::size_t n, std::chrono::milliseconds timeout);

    std::size_t bytes_waiting() const;  // received bytes not yet read
    void purge_input();   // discards received, unread bytes (also the reader's)
    void purge_output();  // discards bytes not yet sent

    // The reader thread waits for input and reads it into a queue that the
    // owner drains with take_received() on its own thread. notify, when given,
    // runs on the reader thread each time the queue stops being empty and when
    // the reader stops with an error; it must only post a wake-up (for
    // example to the UI host's event queue) and return. A wake-up may find the
    // queue already drained. Throws std::logic_error when closed or running.
    void start_reader(std::function<void()> notify = {});
    void stop_reader();  // waits for the thread to end; keeps the queue
    // True from start_reader() to stop_reader() or close(), also after the
    // reader stopped with an error.
    bool reader_running() const { return reader_.joinable(); }
    std::string take_received();
    // Received bytes the reader holds for the owner.
    std::size_t bytes_queued() const;
    // The most the reader holds for the owner (64 KiB unless set); when that
    // much waits it stops reading until the owner takes some, so a device
    // that streams faster than the owner works costs bounded memory and the
    // rest waits in the system's buffer (or the device's flow control).
    // Takes effect at the next start_reader().
    void set_receive_limit(std::size_t bytes) { receive_limit_ = bytes ? bytes : 1; }
    std::size_t receive_limit() const { return receive_limit_; }
    // Waits up to timeout until there is something to take or the reader has
    // stopped with an error; for owners without an event loop.
    bool wait_received(std::chrono::milliseconds timeout);
    // Why the reader stopped on its own ("" while it is fine): the device
    // failed or hung up. The bytes received before stay in the queue.
    std::string reader_error() const;

private:
    void apply(const Config& cfg);
    void reader_loop();
    void reader_stopped(const std::string& why);
    std::string label() const;  // "COM3 (/dev/ttyS2)" for messages
    [[noreturn]] void fail(ErrorKind kind, const std::string& what, int err = 0) const;

    int fd_ = -1;
    std::string name_;
    std::string device_;
    Config config_;

    std::mutex send_mutex_;
    std::mutex receive_mutex_;

    // Reader state; queue_ and error_ under queue_mutex_.
    std::thread reader_;
    int wake_fd_ = -1;  // eventfd that tells the reader to stop
    int room_fd_ = -1;  // eventfd that tells a full reader the owner took bytes
    std::size_t receive_limit_ = 64 * 1024;
    std::size_t limit_ = 64 * 1024;  // the running reader's
    std::function<void()> notify_;
    mutable std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::string queue_;
    std::string error_;
};

}  // namespace serial
