// Timers on the virtual clock.

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

struct TForm_Clock : ui::Form {
    TForm_Clock() {
        Timer_Open_Menu.Enabled(false);
        Timer_Open_Menu.Interval(380);
        Timer_Open_Menu.OnTimer = [this](ui::Object&) {
            Timer_Open_Menu.Enabled(false);  // one shot
            fired.push_back(ui::Application::instance().clockMs());
        };
    }
    ui::Timer Timer_Open_Menu{this, "Timer_Open_Menu"};
    std::vector<std::int64_t> fired;
};

// A master scrolled ten times within 300 ms restarts the detail timer each
// time; the detail reloads once, a full interval after the last move.
TEST_F(UiTest, RestartedOneShotTimerFiresOnceAfterTheLastRestart) {
    TForm_Clock f;
    for (int i = 0; i < 10; ++i) {
        f.Timer_Open_Menu.Restart();
        host.advance(30);
    }
    // Last restart at 270 ms.
    host.advance(1000);
    EXPECT_EQ(f.fired, std::vector<std::int64_t>{270 + 380});
}

// Switching a running timer on again keeps its due time, as the classic timer does.
TEST_F(UiTest, EnablingARunningTimerDoesNotRestartIt) {
    TForm_Clock f;
    f.Timer_Open_Menu.Enabled(true);
    host.advance(300);
    f.Timer_Open_Menu.Enabled(true);
    host.advance(100);
    EXPECT_EQ(f.fired, std::vector<std::int64_t>{380});
    f.Timer_Open_Menu.Enabled(true);
    host.advance(100);
    f.Timer_Open_Menu.Interval(200);  // a new interval restarts it
    host.advance(199);
    EXPECT_EQ(f.fired.size(), 1u);
    host.advance(1);
    EXPECT_EQ(f.fired.back(), 700);
}

TEST_F(UiTest, TimersFireInTimeOrderIncludingTimersStartedByHandlers) {
    ui::Form owner;
    ui::Timer fast(&owner, "fast"), slow(&owner, "slow"), late(&owner, "late");
    std::vector<std::string> log;
    fast.Interval(40);
    fast.OnTimer = [&](ui::Object&) {
        log.push_back("fast@" + std::to_string(host.nowMs()));
        if (host.nowMs() == 80) fast.Enabled(false);
    };
    slow.Interval(100);
    slow.OnTimer = [&](ui::Object&) {
        log.push_back("slow@" + std::to_string(host.nowMs()));
        slow.Enabled(false);
        late.Enabled(true);  // due at 130, within the same advance
    };
    late.Enabled(false);
    late.Interval(30);
    late.OnTimer = [&](ui::Object&) {
        log.push_back("late@" + std::to_string(host.nowMs()));
        late.Enabled(false);
    };
    host.advance(150);
    EXPECT_EQ(log, (std::vector<std::string>{"fast@40", "fast@80", "slow@100", "late@130"}));
    EXPECT_EQ(host.nowMs(), 150);
}

TEST_F(UiTest, RepeatingTimerTicksEveryInterval) {
    ui::Form owner;
    ui::Timer tick(&owner, "Timer1");
    int n = 0;
    tick.Interval(40);
    tick.OnTimer = [&](ui::Object&) { ++n; };
    host.advance(1000);
    EXPECT_EQ(n, 25);
    tick.Interval(0);  // no interval, no ticks
    host.advance(1000);
    EXPECT_EQ(n, 25);
}

TEST_F(UiTest, TheVirtualClockDrivesNow) {
    host.setNow(text::encode_date(2024, 3, 8));
    text::DateTime start = text::now();
    EXPECT_EQ(text::decode(start).day, 8);
    host.advance(90 * 60 * 1000);
    text::DateParts p = text::decode(text::now());
    EXPECT_EQ(p.hour, 1);
    EXPECT_EQ(p.minute, 30);
}

TEST_F(UiTest, PostedCallsRunOnTheMainThread) {
    std::vector<int> ran;
    std::thread worker([&] { app.Post([&] { ran.push_back(1); }); });
    worker.join();
    EXPECT_TRUE(ran.empty());
    host.processMessages();
    EXPECT_EQ(ran, std::vector<int>{1});
}

}  // namespace
