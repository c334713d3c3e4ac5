#pragma once
// Per-thread message queues: how work reaches the thread that owns an object.
//
// A thread that creates automation objects owns a queue (made by the first
// object it creates, or by attach_thread()). Events that an object raises on
// a worker thread are queued there and run when the owner processes its
// queue, so sinks always run on the thread that created the object.
//
// The owner must process its queue regularly:
//   - the program's UI host calls process_messages() from its loop, from
//     ProcessMessages and from its idle/timer tick; a host that sleeps installs
//     set_wake_hook() so that a post wakes it (the Qt host posts a queued call
//     that runs process_messages() on its main thread);
//   - a worker thread that owns objects calls wait_messages() and
//     process_messages() in its loop;
//   - tests call process_messages() where the program's loop would run.
// Tasks run one by one, in the order posted. A queue closes when its thread
// ends: later posts fail, pending sends fail with RPC_E_DISCONNECTED.

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>

namespace automation {

using Task = std::function<void()>;

// Gives the calling thread its queue (idempotent).
void attach_thread();

// Queues the task for the thread; false when that thread has no open queue.
bool post_to_thread(std::thread::id thread, Task task);

// Runs the task on the thread and waits for it, processing the caller's own
// queue meanwhile (so two threads sending to each other do not deadlock).
// Runs at once when `thread` is the caller's. The task's exception is
// rethrown here; Error RPC_E_DISCONNECTED when the thread has no queue or ends.
void send_to_thread(std::thread::id thread, Task task);

// Runs the tasks queued for the calling thread before this call; returns how
// many ran. A task that throws is reported to the error handler.
std::size_t process_messages();

// Waits until a task is queued for the calling thread, at most `timeout`.
bool wait_messages(std::chrono::milliseconds timeout);

// Called, on the posting thread, after every post to the calling thread's
// queue. An empty function removes it.
void set_wake_hook(std::function<void()> hook);

// Receives exceptions of posted tasks; by default they are written to stderr.
void set_error_handler(std::function<void(std::exception_ptr)> handler);

}  // namespace automation
