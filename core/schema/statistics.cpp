// The index statistics measured on a thread and an attachment of their own.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/schema/schema.h"
#include "platform/db/database.h"

namespace core::schema {
namespace {

// How long the program's end waits for the index being measured before it
// breaks the refresh's attachment off.
constexpr std::chrono::seconds kWaitAtEnd{3};

struct Aside {
    std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    bool running = false;
    bool stopping = false;
    db::Database* attached = nullptr;  // while open: what a stop breaks off
    AsideRefresh last;

    ~Aside() { Stop(); }

    bool Stopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void Run(const std::string& name, const db::StringList& params) {
        std::vector<std::string> failed;
        try {
            db::Database d(name);
            d.Params = params;
            d.Open();
            {
                std::lock_guard lock(mutex);
                attached = &d;
            }
            // Gone from `attached` before the attachment closes, on every way out.
            struct Detached {
                Aside& a;
                ~Detached() {
                    std::lock_guard lock(a.mutex);
                    a.attached = nullptr;
                }
            };
            {
                Detached on{*this};
                if (!Stopping()) failed = RefreshIndexStatistics(d, [this] { return Stopping(); });
            }
            d.Close();
        } catch (const std::exception& e) {
            failed.push_back(e.what());
        }
        std::lock_guard lock(mutex);
        last.failed = std::move(failed);
        ++last.ended;
        running = false;
        ended.notify_all();
    }

    void Start(const db::Database& like) {
        std::lock_guard lock(mutex);
        if (running || stopping) return;
        // The thread of the last one has nothing left to do but return.
        if (thread.joinable()) thread.join();
        running = true;
        thread = std::thread([this, name = like.DatabaseName, params = like.Params] { Run(name, params); });
    }

    void Stop() {
        std::unique_lock lock(mutex);
        stopping = true;
        // The refresh looks at `stopping` before each index. A cancel from
        // here was seen to leave the statement waiting for good for the
        // server's answer; breaking the attachment off always ends it, and
        // loses nothing but statistics not yet committed.
        if (!ended.wait_for(lock, kWaitAtEnd, [&] { return !running; }) && attached) attached->AbortConnection();
        ended.wait(lock, [&] { return !running; });
        std::thread t = std::move(thread);
        lock.unlock();
        if (t.joinable()) t.join();
        lock.lock();
        stopping = false;
    }
};

Aside& aside() {
    static Aside a;
    return a;
}

}  // namespace

void RefreshIndexStatisticsAside(const db::Database& like) { aside().Start(like); }

std::optional<AsideRefresh> WaitForIndexStatistics(std::chrono::milliseconds limit) {
    Aside& a = aside();
    std::unique_lock lock(a.mutex);
    if (!a.ended.wait_for(lock, limit, [&] { return !a.running; })) return std::nullopt;
    return a.last;
}

void StopIndexStatistics() { aside().Stop(); }

}  // namespace core::schema
