// The Qt loop drives the model: its timers fire on Qt's timer, calls
// posted from other threads run on the main thread, and the automation
// layer's queue is pumped without being asked.

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/automation/pump.h"
#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;
using qttest::waitFor;

class TForm_Clock : public ui::Form {
public:
    TForm_Clock() {
        Fast.Interval(10);
        Fast.OnTimer = [this](ui::Object&) {
            log.push_back("fast");
            // A handler may stop its own timer.
            if (++fastTicks == 3) Fast.Enabled(false);
        };
        Once.Enabled(false);
        Once.Interval(30);
        Once.OnTimer = [this](ui::Object&) {
            log.push_back("once");
            Once.Enabled(false);
        };
    }
    ui::Timer Fast{this, "Fast"};
    ui::Timer Once{this, "Once"};
    int fastTicks = 0;
    std::vector<std::string> log;
};

TEST_F(QtTest, ModelTimersRunOnTheQtLoop) {
    TForm_Clock* f = nullptr;
    app.CreateForm(f);
    f->Once.Enabled(true);
    ASSERT_TRUE(waitFor([&] { return f->fastTicks == 3 && f->log.size() == 4; }));
    // Stopped timers stay stopped.
    QTest::qWait(50);
    EXPECT_EQ(f->fastTicks, 3);
    EXPECT_EQ(std::count(f->log.begin(), f->log.end(), "once"), 1);
    EXPECT_EQ(f->Fast.due(), -1);
}

TEST_F(QtTest, CallsPostedFromOtherThreadsRunOnTheMainThread) {
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::atomic<bool> onMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            app.Post([&] {
                if (std::this_thread::get_id() != main) onMain = false;
                ++ran;
            });
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return ran == 5; }));
    EXPECT_TRUE(onMain);

    // Synchronize waits for the main thread, which is running the Qt loop.
    std::atomic<bool> synced{false};
    std::thread syncer([&] { app.Synchronize([&] { synced = std::this_thread::get_id() == main; }); });
    EXPECT_TRUE(waitFor([&] { return synced.load(); }));
    syncer.join();
}

TEST_F(QtTest, TheAutomationQueueIsPumpedByTheLoop) {
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(automation::post_to_thread(main, [&] {
                if (std::this_thread::get_id() == main) ++ran;
            }));
    });
    worker.join();
    // Nobody calls process_messages(): the wake hook brings the tasks in.
    EXPECT_TRUE(waitFor([&] { return ran == 3; }));
    // ProcessMessages runs them too, as the windows' own loops do.
    automation::post_to_thread(main, [&] { ++ran; });
    app.ProcessMessages();
    EXPECT_EQ(ran, 4);
}

// SIGTERM (a logout, a shutdown, kill) ends the program as closing its main
// window does: the main loop returns and the windows are destroyed in order.
TEST_F(QtTest, TheTerminationSignalEndsTheMainLoop) {
    TForm_Clock* f = nullptr;
    app.CreateForm(f);
    bool watchdogFired = false;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(10000, [&] {
        watchdogFired = true;
        app.Terminate();
    });
    app.Run();
    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(app.Terminated());
}

}  // namespace
