/*
 * Queues events in order of arrival under ids that only grow, with a mutex-guarded wrapper around
 * the plain list. The wrapper's own operations hold the lock for their duration, while Lock hands
 * out the list and keeps the lock held until Unlock.
 */
#include "scanner_driver/untEvent.h"

#include "scanner_driver/untError.h"

#include <limits>

namespace lomvex {

std::int32_t TScanerEventList::Add(const TEventRec& event) {
    // Ids are never reused: the counter stops at its top rather than wrap
    // round onto ids that clients may still hold.
    if (LastEventID_ == std::numeric_limits<std::int32_t>::max()) RaiseInvalidValue();
    ++LastEventID_;
    TScanerEvent e;
    e.Data = event;
    // Overwrites whatever id the caller's record carried; the first event gets 1.
    e.Data.EventID = LastEventID_;
    Items_.push_back(std::move(e));
    return LastEventID_;
}

int TScanerEventList::IndexOfId(std::int32_t id) const {
    for (std::size_t i = 0; i < Items_.size(); ++i)
        if (Items_[i].Data.EventID == id) return static_cast<int>(i);
    return -1;
}

TScanerEvent& TScanerEventList::GetItem(int index) {
    if (index < 0 || index >= Count()) RaiseInvalidValue();
    return Items_[index];
}

// Leaves Sent as it is, so the caller marks the event under the same lock. The pointer must not
// outlive that lock, since an Add or a deletion can move the items.
TScanerEvent* TScanerEventList::FirstUnsent() {
    for (auto& e : Items_)
        if (!e.Sent) return &e;
    return nullptr;
}

void TScanerEventList::DeleteById(std::int32_t id) {
    int i = IndexOfId(id);
    if (i < 0) RaiseInvalidValue();
    Items_.erase(Items_.begin() + i);
}

void TScanerEventList::DeleteDeviceEvents(std::int32_t deviceNumber) {
    // Runs backwards, because an erase then shifts only items that were already checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items_[i].Data.DeviceNumber == deviceNumber) Items_.erase(Items_.begin() + i);
}

std::int32_t TScanerEvents::Add(const TEventRec& event) {
    std::lock_guard lock(Lock_);
    return List_.Add(event);
}

void TScanerEvents::Delete(std::int32_t id) {
    std::lock_guard lock(Lock_);
    List_.DeleteById(id);
}

void TScanerEvents::DeleteDeviceEvents(std::int32_t deviceNumber) {
    std::lock_guard lock(Lock_);
    List_.DeleteDeviceEvents(deviceNumber);
}

void TScanerEvents::Clear() {
    std::lock_guard lock(Lock_);
    List_.Clear();
}

int TScanerEvents::Count() {
    std::lock_guard lock(Lock_);
    return List_.Count();
}

TScanerEventList& TScanerEvents::Lock() {
    Lock_.lock();
    return List_;
}

void TScanerEvents::Unlock() { Lock_.unlock(); }

}  // namespace lomvex
