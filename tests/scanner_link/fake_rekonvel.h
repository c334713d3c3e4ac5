#pragma once
// A stand-in for the driver's control, under its class id and ProgID: the
// members the program uses, a queue of scans with numbered events, and a
// device thread that raises DataEvent the way a serial reader does.

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/classes.h"
#include "platform/automation/events.h"
#include "platform/automation/members.h"

namespace test {

struct FakeScan {
    int id = 0;
    std::string data, track1, track2, track3;
};

class FakeRekonvel : public automation::Dispatch<FakeRekonvel> {
public:
    FakeRekonvel();
    ~FakeRekonvel() override;
    automation::ConnectionPoint* connection_point() override { return &events_; }
    static void describe(automation::Members<FakeRekonvel>& m);

    // The last control made (the program makes one).
    static FakeRekonvel* last;

    // Queues a scan and raises DataEvent from a thread of its own.
    void ScanFromDevice(FakeScan scan);
    void WaitDevice();

    std::mutex m;
    int result = 0;
    int devices = 1;
    int model = 0;
    int port = 1;
    std::map<int, int> params;   // baud rate to stop flag, by member number
    bool portBusy = false;   // enabling the device fails as a refused write
    bool enabled = false;
    std::vector<FakeScan> queue;
    FakeScan current;
    int nextId = 1;
    std::vector<std::string> portData;   // what WritePortData sent
    std::vector<int> deleted;            // events deleted, in order

private:
    int setResult(int r);
    automation::ConnectionPoint events_;
    std::thread device_;
};

// Registers the fake for this process (before the registry's classes).
void RegisterFakeRekonvel();
void UnregisterFakeRekonvel();
automation::ServerModule& FakeRekonvelModule();

}  // namespace test
