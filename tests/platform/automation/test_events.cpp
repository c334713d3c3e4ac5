/*
 * Tests how events and calls cross threads. A source raises events from its worker; they wait in
 * the queue of the thread that created it until that thread calls process_messages, while an event
 * raised on that thread itself arrives directly. The tests join the worker before pumping, so the
 * counts do not depend on timing. The last two tests use the message functions alone: a blocking
 * send with its error carried back, and sends to a thread that has ended.
 */
#include "platform/automation/events.h"
#include "platform/automation/members.h"
#include "platform/automation/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace automation;

namespace {

// A device-like object: a worker thread of its own reads "data" and raises
// DataEvent(EventID), as the scanner control does.
class Source : public Dispatch<Source> {
public:
    // The event has a name and the number 1, and fire is called with either below.
    Source() : events_(*this, {{"DataEvent", 1, 1}}) {}
    // The worker uses this object by reference, and destroying a std::thread that is still
    // joinable ends the program.
    ~Source() override { join(); }

    static void describe(Members<Source>& m) {
        m.method("StartWorker", 1, [](Source& s, Args& a) {
            int n = a[0].to_int32();
            // Assigning to a joinable std::thread would end the program, so an earlier worker is
            // waited for first.
            s.join();
            s.worker_ = std::thread([&s, n] {
                for (int i = 1; i <= n; ++i) s.events_.fire("DataEvent", {i});
            });
        }, 1);
        m.method("Join", 2, [](Source& s, Args&) { s.join(); });
        m.method("FireNow", 3, [](Source& s, Args& a) { s.events_.fire(1, {a[0]}); }, 1);
    }
    ConnectionPoint* connection_point() override { return &events_; }

private:
    void join() {
        if (worker_.joinable()) worker_.join();
    }
    ConnectionPoint events_;
    std::thread worker_;
};

struct Received {
    int id;
    std::thread::id thread;
};

TEST(EventsTest, WorkerEventsReachTheSinkOnTheCreatingThread) {
    auto src = make_object<Source>();
    std::vector<Received> got;
    auto sink = make_object<EventSink>();
    // The name is given in lower case on purpose: event names are matched without regard to case.
    sink->on(*src, "dataevent", [&](Args& a) { got.push_back({a[0].to_int32(), std::this_thread::get_id()}); });
    EventConnection link(src, sink);

    src->call("StartWorker", 3);
    src->call("Join");
    EXPECT_TRUE(got.empty());   // nothing runs until this thread processes its messages
    EXPECT_EQ(process_messages(), 3u);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].id, i + 1);
        EXPECT_EQ(got[i].thread, std::this_thread::get_id());
    }

    // Raised on the owner's thread, the event arrives at once.
    src->call("FireNow", 42);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].id, 42);

    // After disconnecting nothing more arrives, queued events included.
    src->call("StartWorker", 2);
    src->call("Join");
    // Both events are already queued at this point, so the count stays at 4 only if the pump drops
    // them.
    link.disconnect();
    process_messages();
    EXPECT_EQ(got.size(), 4u);
}

TEST(EventsTest, WakeHookTellsTheLoopToPump) {
    auto src = make_object<Source>();
    std::atomic<int> wakes{0};
    set_wake_hook([&] { ++wakes; });
    int events = 0;
    auto sink = make_object<EventSink>();
    sink->on(1, [&](Args&) { ++events; });
    EventConnection link(src, sink);
    src->call("StartWorker", 2);
    src->call("Join");
    // The hook refers to a local variable and must not outlive it. Two events give two wakes,
    // although nothing was pumped between them.
    set_wake_hook(nullptr);
    EXPECT_EQ(wakes.load(), 2);
    process_messages();
    EXPECT_EQ(events, 2);
}

TEST(EventsTest, UnknownEventsAndSourcesWithoutEvents) {
    auto src = make_object<Source>();
    auto sink = make_object<EventSink>();
    // The name is looked up in the source when the handler is added, so a misspelt event fails
    // here instead of never arriving.
    EXPECT_THROW(sink->on(*src, "NoSuchEvent", [](Args&) {}), Error);
    auto plain = make_object<EventSink>();   // an object that raises nothing
    try {
        EventConnection bad(plain, sink);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), hr::CONNECT_E_CANNOTCONNECT);
    }
    EXPECT_THROW(src->connection_point()->unadvise(12345), Error);
}

TEST(EventsTest, SendRunsOnTheTargetAndWaits) {
    attach_thread();
    std::thread::id main_id = std::this_thread::get_id();
    std::thread::id ran_on;
    std::atomic<bool> done{false};
    std::string error;
    std::thread worker([&] {
        send_to_thread(main_id, [&] { ran_on = std::this_thread::get_id(); });
        try {
            // Thrown on the main thread, the error has to come out of send_to_thread on the
            // worker, with its text.
            send_to_thread(main_id, [] { throw Error(-7, "Невозможно добавить устройство"); });
        } catch (const Error& e) {
            error = e.what();
        }
        done = true;
    });
    // The worker is blocked in its sends until this thread pumps, so joining it before the loop
    // would deadlock. The 50 ms limit lets the loop notice done when no further message comes.
    while (!done) {
        wait_messages(std::chrono::milliseconds(50));
        process_messages();
    }
    worker.join();
    EXPECT_EQ(ran_on, main_id);
    EXPECT_EQ(error, "Невозможно добавить устройство");
}

TEST(EventsTest, EndedThreadsTakeNoMoreMessages) {
    std::thread::id gone;
    std::thread t([&] {
        attach_thread();
        gone = std::this_thread::get_id();
    });
    t.join();
    // A post reports an ended thread by returning false; a send, whose caller expects the work
    // done, throws.
    EXPECT_FALSE(post_to_thread(gone, [] {}));
    try {
        send_to_thread(gone, [] {});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), hr::RPC_E_DISCONNECTED);
    }
}

}  // namespace
