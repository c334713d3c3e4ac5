#pragma once
// Logical devices: numbered 1 to 99, one of them current, the list kept in
// ascending order of number.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lomvex {

class TCustomDevices;

class TCustomDevice {
public:
    TCustomDevice() = default;
    virtual ~TCustomDevice() = default;
    TCustomDevice(const TCustomDevice&) = delete;
    TCustomDevice& operator=(const TCustomDevice&) = delete;

    std::int32_t GetNumber() const { return Number_; }
    // 1 to 99, else -6; uniqueness is the list's business.
    void SetNumber(std::int32_t number);
    const std::string& GetName() const { return Name_; }
    // At most 20 characters, else -6.
    void SetName(const std::string& name);
    // Copies name and number.
    virtual void Assign(const TCustomDevice& other);

    TCustomDevices* Owner() const { return Owner_; }

private:
    friend class TCustomDevices;
    std::int32_t Number_ = 0;
    std::string Name_ = "Без названия";
    TCustomDevices* Owner_ = nullptr;
};

class TCustomDevices {
public:
    TCustomDevices() = default;
    virtual ~TCustomDevices();   // destroys the devices from the last to the first
    TCustomDevices(const TCustomDevices&) = delete;
    TCustomDevices& operator=(const TCustomDevices&) = delete;

    int Count() const { return static_cast<int>(Items_.size()); }
    TCustomDevice& GetItem(int index) const;   // -6 outside 0 to Count-1
    TCustomDevice* Current() const { return Current_; }
    std::int32_t GetCurrentNumber() const { return Current_ ? Current_->GetNumber() : 0; }
    int GetCurrentIndex() const;   // -1 without a current device
    // 1 to 99 else -6; no such device -9 "Логическое устройство не найдено".
    void SetCurrentNumber(std::int32_t number);
    // 0 to 98 else -6; no device there -9.
    void SetCurrentIndex(int index);
    TCustomDevice* FindNumber(std::int32_t number) const;

    // Creates a device with the first free number and makes it current.
    virtual TCustomDevice& Add();
    // Destroys the current device; the device at the same index (or the new
    // last one) becomes current; none when the list is now empty.
    virtual void DeleteCurrent();
    // Takes a device out of the list and destroys it (current: none then).
    void Delete(TCustomDevice& device);
    void Sort();
    std::int32_t FirstFreeNumber() const;

protected:
    virtual std::unique_ptr<TCustomDevice> NewDevice();
    // Appends the device, numbers it with the first free number, sorts and
    // makes it current.
    TCustomDevice& AddDevice(std::unique_ptr<TCustomDevice> device);

private:
    std::vector<std::unique_ptr<TCustomDevice>> Items_;
    TCustomDevice* Current_ = nullptr;
};

}  // namespace lomvex
