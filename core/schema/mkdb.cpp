// vorlanto-mkdb PATH: creates a new, empty database of schema version 59.

#include <cstdio>
#include <exception>

#include "core/schema/schema.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: vorlanto-mkdb PATH\n");
        return 2;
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
