/*
 * Keeps a list of owned devices sorted by number and a pointer to the current one. AddDevice
 * numbers, inserts, sorts and selects; deletion takes the device out of the list before destroying
 * it. Selection by number or index separates a value out of range (-6) from a place with no device
 * (-9). SetNumber leaves the owning list alone, so a caller who renumbers a listed device has to
 * call Sort.
 */
#include "scanner_driver/untDevice.h"

#include "platform/text/codepage.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untTypes.h"

#include <algorithm>

namespace lomvex {

void TCustomDevice::SetNumber(std::int32_t number) {
    if (number < 1 || number > kMaxDevices) RaiseInvalidValue();
    Number_ = number;
}

void TCustomDevice::SetName(const std::string& name) {
    std::size_t length;
    try {
        // Counts characters, not bytes: 20 Cyrillic letters take 40 bytes in UTF-8 and still fit.
        length = text::utf8_length(name);
    } catch (const text::EncodingError&) {
        RaiseInvalidValue();
    }
    if (length > static_cast<std::size_t>(kMaxDeviceNameLength)) RaiseInvalidValue();
    Name_ = name;
}

void TCustomDevice::Assign(const TCustomDevice& other) {
    Name_ = other.Name_;
    Number_ = other.Number_;
}

TCustomDevices::~TCustomDevices() {
    Current_ = nullptr;
    while (!Items_.empty()) Items_.pop_back();
}

TCustomDevice& TCustomDevices::GetItem(int index) const {
    if (index < 0 || index >= Count()) RaiseInvalidValue();
    return *Items_[index];
}

int TCustomDevices::GetCurrentIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (Items_[i].get() == Current_) return i;
    return -1;
}

TCustomDevice* TCustomDevices::FindNumber(std::int32_t number) const {
    for (const auto& d : Items_)
        if (d->GetNumber() == number) return d.get();
    return nullptr;
}

void TCustomDevices::SetCurrentNumber(std::int32_t number) {
    if (number < 1 || number > kMaxDevices) RaiseInvalidValue();
    TCustomDevice* d = FindNumber(number);
    if (!d) RaiseDriverError(E_DEVICE_NOT_FOUND);
    Current_ = d;
}

void TCustomDevices::SetCurrentIndex(int index) {
    if (index < 0 || index >= kMaxDevices) RaiseInvalidValue();
    if (index >= Count()) RaiseDriverError(E_DEVICE_NOT_FOUND);
    Current_ = Items_[index].get();
}

std::unique_ptr<TCustomDevice> TCustomDevices::NewDevice() { return std::make_unique<TCustomDevice>(); }

TCustomDevice& TCustomDevices::Add() { return AddDevice(NewDevice()); }

TCustomDevice& TCustomDevices::AddDevice(std::unique_ptr<TCustomDevice> device) {
    // Numbered while it is not yet in the list.
    device->Number_ = FirstFreeNumber();
    device->Owner_ = this;
    // The device itself stays put while its pointer is moved and sorted, so this reference remains
    // valid.
    TCustomDevice& added = *device;
    Items_.push_back(std::move(device));
    Sort();
    Current_ = &added;
    return added;
}

void TCustomDevices::Delete(TCustomDevice& device) {
    auto it = std::find_if(Items_.begin(), Items_.end(), [&](const auto& d) { return d.get() == &device; });
    if (it == Items_.end()) return;
    if (Current_ == &device) Current_ = nullptr;
    // Held until the function ends, so the destructor runs when the list and Current_ no longer
    // refer to the device.
    std::unique_ptr<TCustomDevice> gone = std::move(*it);
    Items_.erase(it);
    gone->Owner_ = nullptr;
}

void TCustomDevices::DeleteCurrent() {
    if (!Current_) return;
    int index = GetCurrentIndex();
    Delete(*Current_);
    // Of three devices, deleting index 1 selects the old index 2; deleting index 2 gives min(2, 1)
    // = 1; deleting a sole device gives -1 and no selection.
    index = std::min(index, Count() - 1);
    if (index >= 0) Current_ = Items_[index].get();
}

void TCustomDevices::Sort() {
    std::stable_sort(Items_.begin(), Items_.end(),
                     [](const auto& a, const auto& b) { return a->GetNumber() < b->GetNumber(); });
}

std::int32_t TCustomDevices::FirstFreeNumber() const {
    // With 1, 2 and 4 in use the result is 3.
    std::int32_t n = 1;
    while (FindNumber(n)) ++n;
    return n;
}

}  // namespace lomvex
