/*
 * Serves a scripted scanner control whose state is plain fields that a test can set or read
 * directly. A scan goes into the queue under a fresh number, and a device thread raises DataEvent
 * with that number. The client then writes the number to EventNumber to choose the scan, reads
 * ScanData and the tracks, and calls DeleteEvent to drop it. The queue, the chosen scan and the
 * result code are shared between threads under one mutex. The same class can be served from a
 * library's module or registered inside the process.
 */
#include "tests/scanner_link/fake_rekonvel.h"

#include <algorithm>

namespace test {

namespace {
const char* const kClassId = "{691870D7-592F-11D3-B029-0000E8DBEDCE}";
// Code 0 and any code not listed give the "no errors" text.
const char* Message(int code) {
    switch (code) {
        case -6: return "Недопустимое значение";
        case -7: return "Невозможно добавить устройство";
        case -8: return "Невозможно удалить устройство";
        case -9: return "Логическое устройство не найдено";
        default: return "Ошибок нет";
    }
}
[[noreturn]] void Refuse(const std::string& text) { throw automation::Error(automation::hr::DISP_E_EXCEPTION, text); }
}  // namespace

FakeRekonvel* FakeRekonvel::last = nullptr;

// Event 1 carries one argument, the scan number, which is what ScanFromDevice fires.
FakeRekonvel::FakeRekonvel() : events_(*this, {{"DataEvent", 1, 1}}) { last = this; }

// The thread uses events_, so it is joined before the members go; destroying a joinable
// std::thread would end the process. The pointer is cleared only if no newer control has replaced
// it.
FakeRekonvel::~FakeRekonvel() {
    WaitDevice();
    if (last == this) last = nullptr;
}

// Takes the mutex itself, which is not recursive, so a caller must not hold it. Returning the code
// lets a method answer with the same value it leaves in ResultCode.
int FakeRekonvel::setResult(int r) {
    std::lock_guard<std::mutex> l(m);
    result = r;
    return r;
}

// Joining the previous thread first keeps events in scan order. Any id the caller put in the scan
// is overwritten: the first two scans get 1 and 2.
void FakeRekonvel::ScanFromDevice(FakeScan scan) {
    WaitDevice();
    {
        std::lock_guard<std::mutex> l(m);
        scan.id = nextId++;
        queue.push_back(scan);
    }
    // Started after the lock is released, with the scan already queued, so a handler can select it
    // at once.
    device_ = std::thread([this, id = scan.id] { events_.fire(1, {id}); });
}

void FakeRekonvel::WaitDevice() {
    if (device_.joinable()) device_.join();
}

void FakeRekonvel::describe(automation::Members<FakeRekonvel>& mm) {
    using F = FakeRekonvel;
    using V = automation::Variant;
    // The value is copied out before the lock is released. The callable must not lock again.
    const auto locked = [](F& f, auto g) {
        std::lock_guard<std::mutex> l(f.m);
        return g();
    };
    mm.property("ResultCode", 1, [=](F& f) { return locked(f, [&] { return f.result; }); });
    mm.property("ResultDescription", 2, [=](F& f) { return std::string(Message(locked(f, [&] { return f.result; }))); });
    mm.property("Version", 3, [](F&) { return std::string("5.4.3.69"); });
    mm.property("CurrentDeviceIndex", 4, [](F&) { return 0; }, [](F&, const V&) {});
    mm.property("CurrentDeviceNumber", 5, [](F&) { return 1; }, [](F&, const V& v) {
        if (v.to_int32() != 1) Refuse(Message(-9));
    });
    mm.property("CurrentDeviceName", 6, [](F&) { return std::string("Сканер"); }, [](F&, const V&) {});
    mm.property("DeviceCount", 7, [=](F& f) { return locked(f, [&] { return f.devices; }); });
    mm.method("ShowProperties", 9, [](F& f, automation::Args&) { return f.setResult(0); });
    mm.method("AddDevice", 10, [](F& f, automation::Args&) {
        // 98 devices can still become 99; the next call returns -7 and leaves the count alone.
        // DeleteDevice likewise keeps the last device.
        if (f.devices >= 99) return f.setResult(-7);
        ++f.devices;
        return f.setResult(0);
    });
    mm.method("DeleteDevice", 11, [](F& f, automation::Args&) {
        if (f.devices <= 1) return f.setResult(-8);
        --f.devices;
        return f.setResult(0);
    });
    mm.property("PortNumber", 12, [](F& f) { return f.port; }, [](F& f, const V& v) {
        if (v.to_int32() < 1 || v.to_int32() > 32) Refuse(Message(-6));
        f.port = v.to_int32();
    });
    // Each lambda captures its own id by value, as the loop variable is gone when they run. Only
    // member 13 has a range, 1 to 12; a parameter never written reads as 0.
    for (int id = 13; id <= 17; ++id)
        mm.property("P" + std::to_string(id), id, [id](F& f) { return f.params[id]; }, [id](F& f, const V& v) {
            if (id == 13 && (v.to_int32() < 1 || v.to_int32() > 12)) Refuse(Message(-6));
            f.params[id] = v.to_int32();
        });
    mm.property("LockDevices", 18, [](F&) { return 0; }, [](F&, const V&) {});
    mm.property("DeviceDescription", 19, [](F&) { return std::string("Сканер штрих-кода"); });
    mm.property("DeviceEnabled", 20, [](F& f) { return f.enabled; }, [](F& f, const V& v) {
        // Only switching on can be refused, and enabled then keeps its old value.
        if (v.to_bool() && f.portBusy) Refuse("Порт недоступен");
        f.enabled = v.to_bool();
    });
    mm.property("Model", 21, [](F& f) { return f.model; }, [](F& f, const V& v) { f.model = v.to_int32(); });
    mm.property("AutoDisable", 22, [](F&) { return false; }, [](F&, const V&) {});
    mm.property("DataCount", 23, [=](F& f) { return locked(f, [&] { return static_cast<int>(f.queue.size()); }); });
    mm.property("DataEventEnabled", 24, [](F&) { return true; }, [](F&, const V&) {});
    mm.property("EventNumber", 25, [=](F& f) { return locked(f, [&] { return f.current.id; }); },
                [](F& f, const V& v) {
                    std::lock_guard<std::mutex> l(f.m);
                    const auto it = std::find_if(f.queue.begin(), f.queue.end(),
                                                 [&](const FakeScan& s) { return s.id == v.to_int32(); });
                    // An unknown number leaves the current scan as it was, and the exception
                    // releases the lock on its way out. A chosen scan is copied and stays in the
                    // queue, so DataCount does not drop yet.
                    if (it == f.queue.end()) Refuse("Неверный номер события");
                    f.current = *it;
                });
    mm.property("ScanData", 26, [=](F& f) { return locked(f, [&] { return f.current.data; }); });
    mm.property("Track1", 27, [=](F& f) { return locked(f, [&] { return f.current.track1; }); });
    mm.property("Track2", 28, [=](F& f) { return locked(f, [&] { return f.current.track2; }); });
    mm.property("Track3", 29, [=](F& f) { return locked(f, [&] { return f.current.track3; }); });
    mm.method("DeleteEvent", 31, [](F& f, automation::Args&) {
        {
            // The inner block ends before setResult, which locks the same mutex. The current scan
            // stays readable after its queue entry is gone. With nothing chosen yet the number is
            // 0, which is recorded though no queued scan has it.
            std::lock_guard<std::mutex> l(f.m);
            const int id = f.current.id;
            f.deleted.push_back(id);
            std::erase_if(f.queue, [&](const FakeScan& s) { return s.id == id; });
        }
        return f.setResult(0);
    });
    mm.method("WritePortData", 37, [](F& f, automation::Args&) { return 0; });
    // Reads give the latest write, while the vector keeps them all for the test.
    mm.property("PortData", 38, [](F& f) { return f.portData.empty() ? std::string() : f.portData.back(); },
                [](F& f, const V& v) { f.portData.push_back(v.to_string()); });
    mm.property("PropertyPageEnabled", 65, [](F&) { return false; }, [](F&, const V&) {});
}

automation::ServerModule& FakeRekonvelModule() {
    static automation::ServerModule module({
        {{"AddIn.Rekonvel", kClassId, "Rekonvel (test)"}, [] { return automation::make_object<FakeRekonvel>(); }},
    });
    return module;
}

void RegisterFakeRekonvel() {
    automation::register_builtin_class({"AddIn.Rekonvel", kClassId, "Rekonvel (test)"},
                                       [] { return automation::make_object<FakeRekonvel>(); });
}

void UnregisterFakeRekonvel() { automation::unregister_builtin_class(kClassId); }

}  // namespace test
