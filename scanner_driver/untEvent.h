#pragma once
// The event queue: every scanner data event of the process, stamped with an
// id that only grows, kept until a client deletes it. The delivery thread and
// the core's thread share it under one re-entrant lock.

#include "scanner_driver/untTypes.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace lomvex {

struct TScanerEvent {
    TEventRec Data;
    bool Sent = false;   // taken for delivery
};

// The list itself; use it only while holding the queue's lock.
class TScanerEventList {
public:
    // Appends a copy stamped with the next id; returns the id (1 first).
    std::int32_t Add(const TEventRec& event);
    int Count() const { return static_cast<int>(Items_.size()); }
    int IndexOfId(std::int32_t id) const;           // -1 when absent
    TScanerEvent& GetItem(int index);                // -6 outside 0 to Count-1
    TScanerEvent* FirstUnsent();                     // nullptr when none
    void DeleteById(std::int32_t id);                // -6 when absent
    void DeleteDeviceEvents(std::int32_t deviceNumber);
    void Clear() { Items_.clear(); }                 // the id counter goes on
    std::int32_t LastEventID() const { return LastEventID_; }

private:
    std::int32_t LastEventID_ = 0;
    std::vector<TScanerEvent> Items_;
};

class TScanerEvents {
public:
    std::int32_t Add(const TEventRec& event);
    void Delete(std::int32_t id);
    void DeleteDeviceEvents(std::int32_t deviceNumber);
    void Clear();
    int Count();

    // Enter and leave the lock; Lock gives the list for reads.
    TScanerEventList& Lock();
    void Unlock();

    // Holds the lock for a scope.
    class Guard {
    public:
        explicit Guard(TScanerEvents& q) : q_(q), list_(q.Lock()) {}
        ~Guard() { q_.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        TScanerEventList* operator->() { return &list_; }
        TScanerEventList& operator*() { return list_; }

    private:
        TScanerEvents& q_;
        TScanerEventList& list_;
    };

private:
    std::recursive_mutex Lock_;
    TScanerEventList List_;
};

}  // namespace lomvex
