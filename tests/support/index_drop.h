#pragma once
// An administrator's DROP INDEX on an attachment of its own, on a thread of
// its own, its transaction waiting for locks `lockTimeoutSeconds` at most, so
// that a drop some attachment holds up fails instead of waiting for ever;
// and the program's host kept running meanwhile. For the tests of what an
// idle workstation holds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/headless.h"
#include "tests/support/temp_database.h"

namespace test {

class IndexDrop {
public:
    using Clock = std::chrono::steady_clock;
    // `run` does the drop and says "" when it was committed, else what it was told.
    explicit IndexDrop(std::function<std::string()> run)
        : thread_([this, run = std::move(run)] {
              said_ = run();
              at_ = Clock::now();
              done_ = true;
          }) {}
    ~IndexDrop() { thread_.join(); }
    bool Done() const { return done_; }
    const std::string& Said() const { return said_; }
    Clock::time_point At() const { return at_; }

    // The drop on an attachment of this process.
    static std::string OnAnAttachment(const TempDatabase& t, const std::string& index, int lockTimeoutSeconds) {
        try {
            auto admin = t.attach();
            db::Transaction tr(*admin);
            tr.Params = {"write", "concurrency", "wait", "lock_timeout=" + std::to_string(lockTimeoutSeconds)};
            tr.StartTransaction();
            db::Query q(*admin, tr);
            q.SQL = {"DROP INDEX " + index};
            q.ExecSQL();
            tr.Commit();
            admin->Close();
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // The program idle, its host's clock running on beside the real one,
    // until the drop is done (within `bound`).
    void IdleUntilDone(ui::HeadlessHost& host, Clock::duration bound) const {
        const auto until = Clock::now() + bound;
        while (!Done() && Clock::now() < until) {
            host.advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(Done()) << "the drop neither went through nor gave up";
    }

private:
    std::atomic<bool> done_{false};
    std::string said_;
    Clock::time_point at_{};
    std::thread thread_;
};

}  // namespace test
