/*
 * Keeps the list of fuzz targets, ends a run at a broken property and lends targets a temporary
 * folder. Targets enter the list during static initialisation, before the tests read it. The
 * folder is made on first use and then shared by the whole process.
 */
#include "tests/fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace fuzz {

void report(const std::string& what) {
#ifdef VORLANTO_LIBFUZZER
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
#else
    throw Finding(what);
#endif
}

namespace {

std::vector<Target>& list() {
    // A function-local static is built at the first call, so registrations from other source files
    // work in whatever order their initialisers run.
    static std::vector<Target> l;
    return l;
}

struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        // Memory-backed where there is such a folder: the writers flush
        // every file to disk, and a disk would set the pace.
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        std::error_code ec;
        std::filesystem::path root = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                     : base && *base ? base
                                                     : std::filesystem::temp_directory_path(ec).string();
        std::filesystem::create_directories(root, ec);
        std::string templ = (root / "fuzz-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so templ holds the real folder name
        // afterwards.
        if (!::mkdtemp(templ.data())) {
            std::perror("fuzz scratch folder");
            std::abort();
        }
        dir = templ;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

bool add_target(const char* name, Entry run, std::uint64_t runs) {
    list().push_back({name, run, runs});
    return true;
}

const std::vector<Target>& targets() { return list(); }

const std::filesystem::path& scratch_dir() {
    static Scratch s;
    return s.dir;
}

std::filesystem::path scratch_file(const std::string& name, std::string_view bytes) {
    const std::filesystem::path p = scratch_dir() / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so the single check below catches a failed open, write or
    // flush.
    out.close();
    if (!out) report("cannot write the scratch file " + p.string());
    return p;
}

}  // namespace fuzz
