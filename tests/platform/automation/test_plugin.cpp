// A server library for the tests: one class, "Vorlanto.TestPlugin", a
// control-like object whose device thread raises DataEvent(EventID).
#include "platform/automation/classes.h"
#include "platform/automation/events.h"
#include "platform/automation/members.h"

#include <thread>

namespace {

class Plugin : public automation::Dispatch<Plugin> {
public:
    Plugin() : events_(*this, {{"DataEvent", 1, 1}}) {}
    // The device thread uses this object by reference, so it has to end before the members are
    // destroyed.
    ~Plugin() override {
        if (device_.joinable()) device_.join();
    }
    automation::ConnectionPoint* connection_point() override { return &events_; }

    static void describe(automation::Members<Plugin>& m) {
        m.property("Greeting", 1, [](Plugin& p) { return p.greeting_; },
                   [](Plugin& p, const automation::Variant& v) { p.greeting_ = v.to_string(); });
        m.method("Twice", 2, [](Plugin&, automation::Args& a) { return a[0].to_double() * 2; }, 1);
        // Reads n "scans" on a thread of its own; returns at once.
        m.method("Scan", 3, [](Plugin& p, automation::Args& a) {
            int n = a[0].to_int32();
            // A second Scan waits here for the first to finish, because assigning over a joinable
            // std::thread ends the program. Only without a scan in progress does the call return
            // at once.
            if (p.device_.joinable()) p.device_.join();
            p.device_ = std::thread([&p, n] {
                for (int id = 1; id <= n; ++id) p.events_.fire(1, {id});
            });
        }, 1);
        // Waits for the device thread only. Its events may still be queued, so the owner has to
        // process its messages afterwards to receive them.
        m.method("WaitIdle", 4, [](Plugin& p, automation::Args&) {
            if (p.device_.joinable()) p.device_.join();
        });
    }

private:
    automation::ConnectionPoint events_;
    std::thread device_;
    std::string greeting_ = "Привет из библиотеки";
};

// Pairs the class's names with the factory that makes its objects.
automation::ServerModule server({
    {{"Vorlanto.TestPlugin", "{3C5A9E1B-7F42-4D8C-B1A6-0E9D2F4C8B37}", "test plugin"},
     [] { return automation::make_object<Plugin>(); }},
});

}  // namespace

// Gives the library the entry point that creation looks for; a library without one fails with
// CO_E_ERRORINDLL.
VORLANTO_AUTOMATION_SERVER(server)
