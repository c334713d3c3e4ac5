// vorlanto-regsvr [-u] LIBRARY...: (un)registers the classes a server library
// serves in the current user's registry.
#include "platform/automation/classes.h"

#include <cstdio>
#include <cstring>

// A std::exception from one library is written to stderr and the loop goes on with the next.
// Returns 0 when no library failed, 1 when at least one did, 2 when none was named.
int main(int argc, char** argv) {
    bool unregister = false;
    int first = 1;
    // Only the first argument is tested as the switch; a later -u is taken as a library name.
    if (argc > 1 && std::strcmp(argv[1], "-u") == 0) {
        unregister = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [-u] LIBRARY...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        try {
            auto classes = unregister ? automation::unregister_server(argv[i]) : automation::register_server(argv[i]);
            for (const auto& c : classes)
                std::printf("%s %s%s%s\n", unregister ? "unregistered" : "registered", c.prog_id.c_str(),
                            c.prog_id.empty() ? "" : " ", c.class_id.c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            status = 1;
        }
    }
    return status;
}
