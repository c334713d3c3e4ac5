// The seeded mutation run of every fuzz target: each seed file of the
// target, then inputs made from them by random byte edits and splices, with
// a fixed random seed so that a finding repeats. An input that breaks a
// target's checks, throws something else than its reader's errors, or asks
// for one allocation beyond the picture budget is kept in the test folder
// and fails the test.
//
// VORLANTO_FUZZ_RUNS sets the number of inputs (100000 by default, fewer for
// a slow target),
// VORLANTO_FUZZ_SECONDS instead runs for that long (a long run),
// VORLANTO_FUZZ_RANDOM_SEED another random seed, and VORLANTO_FUZZ_SEED_DIR
// seed folders of another place (<dir>/<target>/): with VORLANTO_FUZZ_RUNS=0
// the inputs libFuzzer kept are replayed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <random>

#include "platform/picture/picture.h"
#include "tests/fuzz/fuzz_target.h"

// The replacement pair below is malloc and free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// The largest single allocation the readers may ask for: the pixels of the
// largest picture, and some room.
constexpr std::size_t kAllocationLimit = static_cast<std::size_t>(picture::kMaxPixels) * 4 + (16u << 20);
std::atomic<std::size_t> g_largest{0};

}  // namespace

void* operator new(std::size_t n) {
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    if (n > kAllocationLimit) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::uint64_t env_number(const char* name, std::uint64_t def) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : def;
}

std::vector<std::string> seeds_of(const std::string& target) {
    std::vector<std::string> seeds;
    const char* other = std::getenv("VORLANTO_FUZZ_SEED_DIR");
    const std::filesystem::path dir = other && *other ? std::filesystem::path(other) / target
                                                      : std::filesystem::path(VORLANTO_FUZZ_SEEDS) / target;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

class Mutator {
public:
    Mutator(std::uint64_t seed, const std::vector<std::string>& corpus) : rng_(seed), corpus_(corpus) {}

    std::string next() {
        std::string s = corpus_[pick(corpus_.size())];
        const std::size_t edits = 1 + pick(8);
        for (std::size_t i = 0; i < edits; ++i) edit(s);
        if (s.size() > kMaxInput) s.resize(kMaxInput);
        return s;
    }

private:
    static constexpr std::size_t kMaxInput = 1 << 16;

    std::size_t pick(std::size_t n) { return n ? static_cast<std::size_t>(rng_() % n) : 0; }

    void put_le(std::string& s, std::size_t at, std::uint64_t v, std::size_t bytes) {
        for (std::size_t b = 0; b < bytes && at + b < s.size(); ++b) s[at + b] = static_cast<char>(v >> (8 * b));
    }

    void edit(std::string& s) {
        static const std::uint64_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                                                     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 16384, 16385, 4096, 65535};
        switch (pick(9)) {
            case 0:  // flip a bit
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
                break;
            case 1:  // a random byte
                if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng_());
                break;
            case 2:  // a boundary value, 1, 2 or 4 bytes little-endian
                if (!s.empty()) put_le(s, pick(s.size()), kInteresting[pick(std::size(kInteresting))], 1u << pick(3));
                break;
            case 3: {  // insert random bytes
                std::string ins(1 + pick(16), '\0');
                for (char& c : ins) c = static_cast<char>(rng_());
                s.insert(pick(s.size() + 1), ins);
                break;
            }
            case 4:  // erase a range
                if (!s.empty()) {
                    const std::size_t at = pick(s.size());
                    s.erase(at, 1 + pick(std::min<std::size_t>(s.size() - at, 64)));
                }
                break;
            case 5:  // copy a range elsewhere
                if (!s.empty()) {
                    const std::size_t from = pick(s.size());
                    const std::string part = s.substr(from, 1 + pick(64));
                    s.insert(pick(s.size() + 1), part);
                }
                break;
            case 6: {  // splice with another seed
                const std::string& o = corpus_[pick(corpus_.size())];
                const std::size_t cut = pick(s.size() + 1);
                s = s.substr(0, cut) + o.substr(std::min(cut, o.size()));
                break;
            }
            case 7:  // cut short
                s.resize(pick(s.size() + 1));
                break;
            default:  // a byte one up or down
                if (!s.empty()) s[pick(s.size())] += static_cast<char>(pick(2) ? 1 : -1);
                break;
        }
    }

    std::mt19937_64 rng_;
    const std::vector<std::string>& corpus_;
};

class Fuzz : public ::testing::TestWithParam<std::string> {};

const fuzz::Target& target_named(const std::string& name) {
    for (const auto& t : fuzz::targets())
        if (t.name == name) return t;
    throw std::logic_error("no fuzz target " + name);
}

std::vector<std::string> target_names() {
    std::vector<std::string> n;
    for (const auto& t : fuzz::targets()) n.push_back(t.name);
    std::sort(n.begin(), n.end());
    return n;
}

TEST_P(Fuzz, SeedsAndMutationsBreakNothing) {
    const fuzz::Target& target = target_named(GetParam());
    const std::vector<std::string> corpus = seeds_of(target.name);
    ASSERT_FALSE(corpus.empty()) << "no seed files for " << target.name;

    const std::uint64_t runs = env_number("VORLANTO_FUZZ_RUNS", target.runs);
    const std::uint64_t seconds = env_number("VORLANTO_FUZZ_SECONDS", 0);
    const std::uint64_t random_seed = env_number("VORLANTO_FUZZ_RANDOM_SEED", 20240314);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Mutator mutator(random_seed ^ std::hash<std::string>{}(target.name), corpus);

    std::uint64_t done = 0;
    for (std::uint64_t i = 0;; ++i) {
        if (seconds ? std::chrono::steady_clock::now() >= until : i >= runs + corpus.size()) break;
        const std::string input = i < corpus.size() ? corpus[i] : mutator.next();
        std::string failure;
        g_largest = 0;
        try {
            target.run(input);
        } catch (const fuzz::Finding& f) {
            failure = f.what();
        } catch (const std::bad_alloc&) {
            failure = "an allocation beyond the budget";
        } catch (const std::exception& e) {
            failure = std::string("an unexpected exception: ") + e.what();
        }
        if (failure.empty() && g_largest > kAllocationLimit) failure = "an allocation beyond the budget";
        if (!failure.empty()) {
            const std::filesystem::path kept = std::filesystem::path(::testing::TempDir()) /
                                               ("fuzz-" + target.name + "-" + std::to_string(i) + ".bin");
            std::ofstream(kept, std::ios::binary) << input;
            FAIL() << target.name << ", input " << i << ": " << failure << " (kept in " << kept.string() << ")";
        }
        ++done;
    }
    RecordProperty("inputs", std::to_string(done));
    std::printf("%s: %llu inputs\n", target.name.c_str(), static_cast<unsigned long long>(done));
}

INSTANTIATE_TEST_SUITE_P(Readers, Fuzz, ::testing::ValuesIn(target_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
