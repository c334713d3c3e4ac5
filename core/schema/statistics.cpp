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

constexpr std::chrono::seconds kCancelFor{2};

struct Aside {
    std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    bool running = false;
    bool stopping = false;
    db::Database* attached = nullptr;  // while open: what a stop interrupts
    AsideRefresh last;

    ~Aside() { Stop(); }

    void Run(const std::string& name, const db::StringList& params) {
        std::vector<std::string> failed;
        try {
            db::Database d(name);
            d.Params = params;
            d.Open();
            // Gone from `attached` before the attachment closes, on every way out.
            struct Attached {
                Aside& a;
                Attached(Aside& a, db::Database& d) : a(a) {
                    std::lock_guard lock(a.mutex);
                    a.attached = &d;
                }
                ~Attached() {
                    std::lock_guard lock(a.mutex);
                    a.attached = nullptr;
                }
            };
            {
                Attached on(*this, d);
                bool stop = false;
                {
                    std::lock_guard lock(mutex);
                    stop = stopping;
                }
                if (!stop) failed = RefreshIndexStatistics(d);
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
        // A statement between two others is not running to be interrupted:
        // ask again until the refresh is over. The server's answer to a
        // cancel has been seen never to come, the statement left waiting
        // for it for good; after a while the attachment is broken off, which
        // loses nothing but statistics not yet committed.
        const auto abortAt = std::chrono::steady_clock::now() + kCancelFor;
        bool aborted = false;
        while (running) {
            if (attached && !aborted) {
                if (std::chrono::steady_clock::now() < abortAt) {
                    attached->CancelOperation();
                } else {
                    attached->AbortConnection();
                    aborted = true;
                }
            }
            ended.wait_for(lock, std::chrono::milliseconds(20));
        }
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
