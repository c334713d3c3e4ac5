// The event queue and the delivery thread.
#include "scanner_driver/untError.h"
#include "scanner_driver/untEventThread.h"
#include "tests/scanner_driver/driver_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace lomvex;
using lomvex_test::PumpUntil;

namespace {

TEventRec Rec(std::string data, int device = 1) {
    TEventRec e;
    e.Port = "COM1";
    e.ScanData = std::move(data);
    e.DeviceNumber = device;
    return e;
}

TEST(DriverQueue, IdsOnlyGrow) {
    TScanerEvents q;
    EXPECT_EQ(q.Add(Rec("a")), 1);
    EXPECT_EQ(q.Add(Rec("b", 2)), 2);
    EXPECT_EQ(q.Add(Rec("c")), 3);
    q.Delete(2);
    EXPECT_EQ(q.Count(), 2);
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Add(Rec("d")), 4);   // emptying the queue keeps the numbering
    try {
        q.Delete(2);
        ADD_FAILURE();
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.Code(), -6);
    }
}

TEST(DriverQueue, DeletingADeviceEventsLeavesTheOthers) {
    TScanerEvents q;
    q.Add(Rec("a", 1));
    q.Add(Rec("b", 2));
    q.Add(Rec("c", 1));
    {
        TScanerEvents::Guard list(q);
        list->GetItem(0).Sent = true;
        EXPECT_EQ(list->FirstUnsent()->Data.ScanData, "b");
        EXPECT_THROW(list->GetItem(3), EDriverError);
        EXPECT_EQ(list->IndexOfId(3), 2);
        EXPECT_EQ(list->IndexOfId(9), -1);
    }
    q.DeleteDeviceEvents(1);
    TScanerEvents::Guard list(q);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0).Data.ScanData, "b");
    EXPECT_EQ(list->GetItem(0).Data.EventID, 2);
}

// The manager over a queue, with what its callback received.
struct Delivery {
    TScanerEvents queue;
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    std::function<void(const TEventRec&)> extra;
    std::unique_ptr<TEventManager> manager = std::make_unique<TEventManager>(queue, [this](const TEventRec& e) {
        got.push_back(e.ScanData + "/" + std::to_string(e.EventID));
        threads.push_back(std::this_thread::get_id());
        if (extra) extra(e);
    });

    void Add(const std::string& data) {
        queue.Add(Rec(data));
        manager->Notify();
    }
    int Unsent() {
        TScanerEvents::Guard list(queue);
        int n = 0;
        for (int i = 0; i < list->Count(); ++i) n += list->GetItem(i).Sent ? 0 : 1;
        return n;
    }
};

TEST(DriverDelivery, EventsArriveInOrderOnTheCreatingThread) {
    Delivery d;
    EXPECT_FALSE(d.manager->GetEnabled());   // the core switches it on
    d.Add("a");
    d.Add("b");
    d.manager->SetEnabled(true);
    d.Add("c");
    ASSERT_TRUE(PumpUntil([&] { return d.got.size() == 3; }));
    EXPECT_EQ(d.got, (std::vector<std::string>{"a/1", "b/2", "c/3"}));
    for (auto t : d.threads) EXPECT_EQ(t, std::this_thread::get_id());
    EXPECT_EQ(d.queue.Count(), 3);   // delivered events stay queued
}

TEST(DriverDelivery, DisabledDeliveryHoldsEventsBack) {
    Delivery d;
    d.manager->SetEnabled(true);
    d.Add("a");
    ASSERT_TRUE(PumpUntil([&] { return d.got.size() == 1; }));
    d.manager->SetEnabled(false);
    d.Add("b");
    d.Add("c");
    // Nothing is taken while delivery is off; switching it on sends both.
    ASSERT_TRUE(PumpUntil([&] { return d.Unsent() == 2; }));
    automation::process_messages();
    EXPECT_EQ(d.got.size(), 1u);
    d.manager->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return d.got.size() == 3; }));
    EXPECT_EQ(d.got.back(), "c/3");
}

TEST(DriverDelivery, AutoDisableDeliversOneEventPerSwitchingOn) {
    Delivery d;
    d.manager->SetAutoDisable(true);
    d.Add("a");
    d.Add("b");
    d.manager->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return d.got.size() == 1; }));
    EXPECT_FALSE(d.manager->GetEnabled());
    EXPECT_EQ(d.Unsent(), 1);
    d.manager->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return d.got.size() == 2; }));
    EXPECT_EQ(d.got, (std::vector<std::string>{"a/1", "b/2"}));
    EXPECT_FALSE(d.manager->GetEnabled());
}

TEST(DriverDelivery, AFailingClientDoesNotStopDelivery) {
    Delivery d;
    d.extra = [](const TEventRec& e) {
        if (e.ScanData == "a") throw std::runtime_error("client failed");
    };
    d.manager->SetEnabled(true);
    d.Add("a");
    d.Add("b");
    ASSERT_TRUE(PumpUntil([&] { return d.got.size() == 2; }));
}

TEST(DriverDelivery, TheManagerMayGoInsideItsOwnDelivery) {
    // A client that frees the driver in its handler: the thread is let go
    // and ends by itself; nothing waits for it.
    auto d = std::make_unique<Delivery>();
    bool freed = false;
    d->extra = [&](const TEventRec&) {
        d->manager.reset();
        freed = true;
    };
    d->manager->SetEnabled(true);
    d->Add("a");
    d->Add("b");
    ASSERT_TRUE(PumpUntil([&] { return freed; }));
    EXPECT_EQ(d->got.size(), 1u);
    // The second event, already taken or not, is never delivered.
    for (int i = 0; i < 5; ++i) automation::process_messages();
    EXPECT_EQ(d->got.size(), 1u);
}

TEST(DriverDelivery, StoppingWhileAHandOverWaits) {
    // The thread waits for this thread to take its event; stopping the
    // manager lets it finish instead of hanging.
    Delivery d;
    d.manager->SetEnabled(true);
    d.Add("a");
    // Without processing messages: the thread takes the event and waits.
    for (int i = 0; i < 20000 && d.Unsent() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(d.Unsent(), 0);
    d.manager.reset();
    EXPECT_TRUE(d.got.empty());
}

}  // namespace
