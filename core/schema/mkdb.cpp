// vorlanto-mkdb PATH: creates a new, empty database of schema version 59.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/schema/schema.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: vorlanto-mkdb PATH\n");
        return 2;
    }
    // The embedded engine keeps lock files in a folder that an ordinary user
    // may not write. Nobody else has the new file open, so a folder of our
    // own is safe whenever none is set.
    if (!std::getenv("FIREBIRD_LOCK")) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorlanto-mkdb-lock-" +
                                std::to_string(static_cast<long>(::geteuid()));
        ::mkdir(dir.c_str(), 0700);
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            std::fprintf(stderr, "vorlanto-mkdb: %s is not a folder of this user; set FIREBIRD_LOCK\n", dir.c_str());
            return 1;
        }
        ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
    }
    try {
        schema::CreateDatabase(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorlanto-mkdb: %s\n", e.what());
        return 1;
    }
    std::printf("vorlanto-mkdb: created %s (schema version %d)\n", argv[1], schema::kVersion);
    return 0;
}
