#pragma once
// One fuzz target: a function of the input bytes that must neither crash nor
// throw anything but the reader's own documented errors, and whose checks
// (fuzz::expect) hold for every input.
//
// Built two ways from the same source: into the seeded mutation test (the
// normal build, label `fuzz`), which finds the targets through a start-up
// list, and, when clang's libFuzzer is at hand, into one libFuzzer program
// per target (VORLANTO_LIBFUZZER).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Entry = void (*)(std::string_view input);

struct Target {
    std::string name;
    Entry run;
    std::uint64_t runs;  // inputs of the short run
};

// A broken property: the mutation test keeps the input and fails; under
// libFuzzer the program aborts so that the input is saved as a crash.
class Finding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void report(const std::string& what);
inline void expect(bool ok, const char* what) {
    if (!ok) report(what);
}

bool add_target(const char* name, Entry run, std::uint64_t runs);
const std::vector<Target>& targets();

// A private folder for the targets that read files, made once per process
// (removed at exit).
const std::filesystem::path& scratch_dir();
// Writes the bytes to a file in that folder and gives its path.
std::filesystem::path scratch_file(const std::string& name, std::string_view bytes);

}  // namespace fuzz

#ifdef VORLANTO_LIBFUZZER
#define VORLANTO_FUZZ_TARGET(name)                                                        \
    static void fuzz_##name(std::string_view input);                                      \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {   \
        fuzz_##name(std::string_view(reinterpret_cast<const char*>(data), size));         \
        return 0;                                                                         \
    }                                                                                     \
    static void fuzz_##name(std::string_view input)
#else
#define VORLANTO_FUZZ_TARGET_RUNS(name, runs)                                             \
    static void fuzz_##name(std::string_view input);                                      \
    [[maybe_unused]] static const bool fuzz_registered_##name = fuzz::add_target(#name, fuzz_##name, runs); \
    static void fuzz_##name(std::string_view input)
#endif
#ifdef VORLANTO_LIBFUZZER
#define VORLANTO_FUZZ_TARGET_RUNS(name, runs) VORLANTO_FUZZ_TARGET(name)
#else
#define VORLANTO_FUZZ_TARGET(name) VORLANTO_FUZZ_TARGET_RUNS(name, 100000)
#endif
