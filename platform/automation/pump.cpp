/*
 * Gives each participating thread a message queue and runs tasks on a chosen thread. Queues are
 * created on first use, found through a global map by thread id, and closed by a thread_local
 * destructor when the thread ends. A posted task is only queued; a sent one also carries a
 * SendState, which the target completes and the sender waits for on its own queue. The map lock
 * and a queue lock are not held together, and tasks, hooks and handlers run outside both.
 */
#include "platform/automation/pump.h"

#include "platform/automation/error.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace automation {

namespace {

struct Queue;

struct SendState {
    bool done = false;
    bool lost = false;   // the target thread ended before running it
    std::exception_ptr error;
};

struct Message {
    Task task;
    std::shared_ptr<SendState> state;   // set for a send
    std::shared_ptr<Queue> reply_to;
};

struct Queue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Message> messages;
    bool closed = false;
    std::function<void()> hook;
};

struct Globals {
    std::mutex m;
    std::unordered_map<std::thread::id, std::shared_ptr<Queue>> queues;
    std::function<void(std::exception_ptr)> error_handler;
};

// Never destroyed: threads may end after static destruction has begun.
Globals& globals() {
    static Globals* g = new Globals;
    return *g;
}

// Locks the sender's queue because the sender reads the state under that mutex; setting it there
// means the wake-up cannot slip in between its check and its wait.
void complete(const Message& msg, std::exception_ptr error, bool lost) {
    std::lock_guard lock(msg.reply_to->m);
    msg.state->error = error;
    msg.state->lost = lost;
    msg.state->done = true;
    msg.reply_to->cv.notify_all();
}

void close_queue(const std::shared_ptr<Queue>& q, std::thread::id id) {
    {
        std::lock_guard lock(globals().m);
        globals().queues.erase(id);
    }
    std::deque<Message> pending;
    {
        std::lock_guard lock(q->m);
        // Erasing the map entry stops new lookups; this flag turns away a poster that had already
        // obtained the queue.
        q->closed = true;
        pending.swap(q->messages);
        q->hook = nullptr;
    }
    for (auto& msg : pending)
        if (msg.state) complete(msg, nullptr, true);
    // The tasks (and the objects they hold) are released here, outside the locks.
}

struct ThreadQueue {
    std::shared_ptr<Queue> q;
    ~ThreadQueue() {
        if (q) close_queue(q, std::this_thread::get_id());
    }
};

thread_local ThreadQueue t_queue;

Queue& own_queue() {
    if (!t_queue.q) {
        auto q = std::make_shared<Queue>();
        std::lock_guard lock(globals().m);
        globals().queues[std::this_thread::get_id()] = q;
        t_queue.q = q;
    }
    return *t_queue.q;
}

std::shared_ptr<Queue> queue_of(std::thread::id id) {
    std::lock_guard lock(globals().m);
    auto it = globals().queues.find(id);
    return it == globals().queues.end() ? nullptr : it->second;
}

bool enqueue(const std::shared_ptr<Queue>& q, Message msg) {
    std::function<void()> hook;
    {
        std::lock_guard lock(q->m);
        if (q->closed) return false;
        q->messages.push_back(std::move(msg));
        hook = q->hook;
    }
    q->cv.notify_all();
    // Called on the posting thread, not on the thread that installed the hook, and after unlocking
    // so that it may use the queue.
    if (hook) hook();
    return true;
}

void report(std::exception_ptr e) {
    std::function<void(std::exception_ptr)> handler;
    {
        std::lock_guard lock(globals().m);
        handler = globals().error_handler;
    }
    if (handler) {
        handler(e);
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "automation: queued task failed: %s\n", ex.what());
    } catch (...) {
        std::fprintf(stderr, "automation: queued task failed\n");
    }
}

void run(Message& msg) {
    std::exception_ptr error;
    try {
        msg.task();
    } catch (...) {
        error = std::current_exception();
    }
    // The failure of a sent task travels back to its sender; a posted task has nobody waiting, so
    // its failure is reported instead.
    if (msg.state) complete(msg, error, false);
    else if (error) report(error);
}

bool pop(Queue& q, Message& out) {
    std::lock_guard lock(q.m);
    if (q.messages.empty()) return false;
    out = std::move(q.messages.front());
    q.messages.pop_front();
    return true;
}

}  // namespace

void attach_thread() { own_queue(); }

bool post_to_thread(std::thread::id thread, Task task) {
    auto q = queue_of(thread);
    return q && enqueue(q, Message{std::move(task), nullptr, nullptr});
}

void send_to_thread(std::thread::id thread, Task task) {
    if (thread == std::this_thread::get_id()) {
        task();
        return;
    }
    // Ensures t_queue.q exists, since it is the reply address placed in the message.
    Queue& own = own_queue();
    auto state = std::make_shared<SendState>();
    auto target = queue_of(thread);
    if (!target || !enqueue(target, Message{std::move(task), state, t_queue.q}))
        throw Error(hr::RPC_E_DISCONNECTED, "Поток, которому адресован вызов, завершён");
    std::unique_lock lock(own.m);
    // Serves its own messages while waiting. If A sends to B and B's task sends back to A, A runs
    // that task here; otherwise both would wait forever.
    while (!state->done) {
        if (!own.messages.empty()) {
            Message msg = std::move(own.messages.front());
            own.messages.pop_front();
            lock.unlock();
            run(msg);
            lock.lock();
            continue;
        }
        // Woken by a new message or by complete; the loop rechecks both, so a spurious wake-up
        // does no harm.
        own.cv.wait(lock);
    }
    if (state->lost) throw Error(hr::RPC_E_DISCONNECTED, "Поток, которому адресован вызов, завершён");
    if (state->error) std::rethrow_exception(state->error);
}

std::size_t process_messages() {
    Queue& q = own_queue();
    std::size_t pending;
    {
        std::lock_guard lock(q.m);
        // The count is fixed up front so that tasks which post more cannot keep the loop going:
        // with 3 queued and one posting a fourth, 3 run and the fourth waits for the next call.
        // pop may still find nothing if a task drained the queue itself.
        pending = q.messages.size();
    }
    std::size_t ran = 0;
    Message msg;
    while (ran < pending && pop(q, msg)) {
        run(msg);
        // Releases the finished task now; otherwise the next pop would destroy it, and the objects
        // it holds, under the queue's lock.
        msg = Message{};
        ++ran;
    }
    return ran;
}

bool wait_messages(std::chrono::milliseconds timeout) {
    Queue& q = own_queue();
    std::unique_lock lock(q.m);
    // Runs nothing: true means a message is ready for process_messages, false that the timeout
    // passed.
    return q.cv.wait_for(lock, timeout, [&] { return !q.messages.empty(); });
}

void set_wake_hook(std::function<void()> hook) {
    Queue& q = own_queue();
    std::lock_guard lock(q.m);
    q.hook = std::move(hook);
}

void set_error_handler(std::function<void(std::exception_ptr)> handler) {
    std::lock_guard lock(globals().m);
    globals().error_handler = std::move(handler);
}

}  // namespace automation
