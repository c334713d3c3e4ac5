// test_automation_probe PROGID PROPERTY: creates the class in a fresh process
// and prints the property, or the error's code and text.
#include "platform/automation/classes.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        auto obj = automation::create_object(argv[1]);
        std::printf("%s", obj->get(argv[2]).to_string().c_str());
        return 0;
    } catch (const automation::Error& e) {
        std::printf("%08X %s", static_cast<unsigned>(e.code()), e.what());
        return 1;
    }
}
