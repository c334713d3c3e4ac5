// A server library for the tests: one class, "Vorlanto.TestPlugin".
#include "platform/automation/classes.h"
#include "platform/automation/members.h"

namespace {

class Plugin : public automation::Dispatch<Plugin> {
public:
    static void describe(automation::Members<Plugin>& m) {
        m.property("Greeting", 1, [](Plugin& p) { return p.greeting_; },
                   [](Plugin& p, const automation::Variant& v) { p.greeting_ = v.to_string(); });
        m.method("Twice", 2, [](Plugin&, automation::Args& a) { return a[0].to_double() * 2; }, 1);
    }

private:
    std::string greeting_ = "Привет из библиотеки";
};

automation::ServerModule server({
    {{"Vorlanto.TestPlugin", "{3C5A9E1B-7F42-4D8C-B1A6-0E9D2F4C8B37}", "test plugin"},
     [] { return automation::make_object<Plugin>(); }},
});

}  // namespace

VORLANTO_AUTOMATION_SERVER(server)
