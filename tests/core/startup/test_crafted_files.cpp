// Files crafted to harm the program: pictures whose runs or scans cost far
// more than they show, outside files that are no regular files or far too
// large, and links planted where the program writes. Each read runs in a
// child process under an address-space cap; it must end with its Russian
// message within a second of CPU and 200 MB (a metafile, played by a
// process of its own, within about a second all told), and every file is
// left as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Connection.h"
#include "core/FiscalRegister.h"
#include "core/TemplateCache.h"
#include "platform/picture/picture.h"
#include "platform/registry/registry.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "tests/support/jpeg.h"
#include "tests/support/pictures.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCapAddressSpace = false;  // the sanitizer reserves its own
#else
constexpr bool kCapAddressSpace = true;
#endif

constexpr long kMaxCpuMicroseconds = 1'000'000;
constexpr long kMaxMemoryKiB = 200 * 1024;

struct ScratchDir {
    fs::path dir;
    ScratchDir() {
        dir = fs::path(::testing::TempDir()) / ("crafted_files_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ScratchDir() { fs::remove_all(dir); }
};

void put(const fs::path& p, const Bytes& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

Bytes slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Result {
    bool finished = false;  // the child ended by itself
    bool refused = false;   // it threw
    long cpuMicroseconds = 0;
    long wallMicroseconds = 0;  // with what it waited for (a picture played in a player process)
    long memoryKiB = 0;
    char message[1024] = {};
};

long micros(const timeval& t) { return t.tv_sec * 1'000'000L + t.tv_usec; }

// Runs `read` in a child: capped at 200 MB more than it starts with, and
// stopped after 20 s of CPU or 60 s in all (so that a hang is a failure,
// never a stuck test).
Result RunInChild(const std::function<void()>& read) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (kCapAddressSpace) {
            unsigned long pages = 0;
            if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                               static_cast<rlim_t>(kMaxMemoryKiB) * 1024;
            const rlimit as{cap, cap};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const rlimit cpu{20, 20};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(60);
        Result r;
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        try {
            read();
        } catch (const std::exception& e) {
            r.refused = true;
            std::strncpy(r.message, e.what(), sizeof r.message - 1);
        } catch (...) {
            r.refused = true;
            std::strncpy(r.message, "(not a std::exception)", sizeof r.message - 1);
        }
        ::getrusage(RUSAGE_SELF, &after);
        r.wallMicroseconds = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        r.finished = true;
        r.cpuMicroseconds = micros(after.ru_utime) + micros(after.ru_stime) - micros(before.ru_utime) -
                            micros(before.ru_stime);
        r.memoryKiB = after.ru_maxrss - before.ru_maxrss;
        [[maybe_unused]] ssize_t n = ::write(fds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(fds[1]);
    Result r;
    Bytes got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got.size() == sizeof r) std::memcpy(&r, got.data(), sizeof r);
    return r;
}

// An RLE8 bitmap of 8 x 8 whose deltas move right by 255 columns again and
// again, far past the edge (beyond the range of an int), then paint a run.
Bytes DeltaPastTheEdge() {
    Bytes runs;
    constexpr std::size_t kDeltas = 8'500'000;
    runs.reserve(kDeltas * 4 + 4);
    for (std::size_t i = 0; i < kDeltas; ++i) runs.append("\x00\x02\xFF\x00", 4);
    runs.append("\x08\x01" "\x00\x01", 4);
    return test::bitmap(8, 8, 8, 1, {0xFF0000, 0x00FF00}, runs);
}

// A flat progressive JPEG with one of its empty AC scans repeated: each
// copy takes a few bytes and costs a pass over the whole picture.
Bytes ManyScans(int copies) {
    const Bytes jpeg = test::encode_jpeg(2048, 2048, true, true);
    auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (u8(i) != 0xFF || u8(i + 1) != 0xDA) continue;
        const std::size_t header = (std::size_t{u8(i + 2)} << 8) | u8(i + 3);
        const std::size_t ns = u8(i + 4);
        const std::size_t ss = u8(i + 5 + 2 * ns), ah = u8(i + 7 + 2 * ns) >> 4;
        if (ns != 1 || ss == 0 || ah != 0) continue;
        std::size_t end = i + 2 + header;
        while (end + 1 < jpeg.size() &&
               !(u8(end) == 0xFF && u8(end + 1) != 0 && (u8(end + 1) < 0xD0 || u8(end + 1) > 0xD7)))
            ++end;
        const Bytes scan = jpeg.substr(i, end - i);
        Bytes out = jpeg.substr(0, jpeg.size() - 2);
        out.reserve(out.size() + scan.size() * static_cast<std::size_t>(copies) + 2);
        for (int c = 0; c < copies; ++c) out += scan;
        return out + "\xFF\xD9";
    }
    ADD_FAILURE() << "no AC scan in the progressive picture";
    return jpeg;
}

// A regular file of `size` bytes that takes no disk: a bitmap's first bytes
// and a hole.
void SparseFile(const fs::path& p, off_t size) {
    put(p, test::bitmap(2, 2, 24, 0, {}, Bytes(16, '\0')));
    ASSERT_EQ(::truncate(p.c_str(), size), 0);
}

TEST(CraftedFiles, EndWithTheirRussianMessageWithinTheirBoundsAndLeaveTheFiles) {
    ScratchDir d;
    const fs::path fifo = d.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = d.dir / "sparse";
    SparseFile(sparse, off_t{1} << 30);
    // The program's own file names, each planted as the crafted thing.
    auto planted = [&](const fs::path& target, const char* name) {
        const fs::path p = d.dir / name;
        fs::remove(p);
        fs::create_symlink(target, p);
        return p;
    };
    auto loadLogo = [&](const fs::path& target) { return [=, &planted] { picture::Load(planted(target, "logo.bmp")); }; };
    auto readNet = [&](const fs::path& target) {
        return [=, &planted] { core::connection::ReadNetFile(planted(target, "Net.txt")); };
    };
    // The settings tree: its folder under this test's own XDG_CONFIG_HOME.
    const fs::path config = d.dir / "config";
    fs::create_directories(config / "vorlanto-registry");
    auto readSettings = [&](const fs::path& target) {
        return [=, &planted] {
            const fs::path tree = planted(target, "HKCU.reg");
            fs::rename(tree, config / "vorlanto-registry" / "HKCU.reg");
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            registry::current_user().open("Software");
        };
    };
    const Bytes delta = DeltaPastTheEdge(), scans20k = ManyScans(20'000), scans100k = ManyScans(100'000);
    const Bytes rectangles = test::metafile(2000, 2000, 1'000'000);

    struct Case {
        const char* what;
        std::function<void()> read;
        const char* message;  // a part of the Russian message
        long maxWallMs = 0;   // when it may wait for another process
    };
    const std::vector<Case> cases = {
        {"RLE8 deltas past the right edge (34 MB)", [&] { picture::DecodeBitmap(delta, "logo.bmp"); },
         "смещение уводит за край рисунка"},
        {"progressive JPEG of 20 000 empty scans", [&] { picture::DecodeJpeg(scans20k, "logo.jpg"); },
         "больше 100 проходов"},
        {"progressive JPEG of 100 000 empty scans", [&] { picture::DecodeJpeg(scans100k, "logo.jpg"); },
         "больше 100 проходов"},
        {"metafile of a million rectangles over 2000 x 2000 (14 MB)",
         [&] { picture::DecodeMetafile(rectangles, "logo.wmf"); }, "logo.wmf не читается: рисование длится слишком долго",
         1500},
        {"a FIFO as logo.bmp", loadLogo(fifo), "это не обычный файл"},
        {"a FIFO as Net.txt", readNet(fifo), "это не обычный файл"},
        {"the zero device as logo.bmp", loadLogo("/dev/zero"), "это не обычный файл"},
        {"the zero device as Net.txt", readNet("/dev/zero"), "это не обычный файл"},
        {"a 1 GB sparse file as logo.bmp", loadLogo(sparse), "файл больше"},
        {"a 1 GB sparse file as Net.txt", readNet(sparse), "файл больше"},
        {"a FIFO as HKCU.reg", readSettings(fifo), "это не обычный файл"},
        {"the zero device as HKCU.reg", readSettings("/dev/zero"), "это не обычный файл"},
        {"a 1 GB sparse file as HKCU.reg", readSettings(sparse), "файл больше"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = RunInChild(c.read);
        if (!r.finished) {
            ADD_FAILURE() << "the read crashed or did not end";
            continue;
        }
        EXPECT_TRUE(r.refused);
        EXPECT_NE(std::string(r.message).find(c.message), std::string::npos) << r.message;
        EXPECT_LT(r.cpuMicroseconds, kMaxCpuMicroseconds);
        if (c.maxWallMs) { EXPECT_LT(r.wallMicroseconds, c.maxWallMs * 1000); }
        EXPECT_LT(r.memoryKiB, kMaxMemoryKiB);
    }
    // Nothing read was changed.
    struct stat st{};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(fs::file_size(sparse), std::uintmax_t{1} << 30);
}

// Links planted at every name a writer used or might use beside its file
// (the fixed and the process-numbered temporary names, and the file
// itself) must never carry the write to what they point at.
TEST(CraftedFiles, LinksPlantedWhereTheProgramWritesAreNeverWrittenThrough) {
    ScratchDir d;
    const Bytes kept = "the user's own file\n";
    const fs::path victim = d.dir / "victim.txt";
    const std::string home = (d.dir / "").string();
    ::setenv("VORLANTO_HOME", home.c_str(), 1);

    struct Case {
        const char* what;
        fs::path file;
        std::function<void()> write;
        const char* written;  // a part of what the file holds afterwards
    };
    const fs::path templates = d.dir / "templates";
    fs::create_directories(templates);
    const std::vector<Case> cases = {
        {"receipt notes", shell::program_file(core::fiscal::kNotesFileName),
         [] { core::fiscal::NoteClosing(5); }, "closing 5"},
        {"a cached template", templates / core::template_cache::CachedTemplateName(77),
         [&] { core::template_cache::EnsureCachedWorkbook(templates, 77, "workbook"); }, "workbook"},
        {"Net.txt", d.dir / "Net.txt", [&] { shell::write_text_lines(d.dir / "Net.txt", {"Local", "x.fdb"}); },
         "x.fdb"},
        {"a template exported to a file", d.dir / "export.xls",
         [&] { shell::write_file_atomic(d.dir / "export.xls", "exported"); }, "exported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(victim, kept);
        const std::string f = c.file.string();
        for (const std::string& link : {f + ".tmp", f + ".tmp" + std::to_string(::getpid())}) {
            fs::remove(link);
            fs::create_symlink(victim, link);
        }
        ASSERT_NO_THROW(c.write());
        EXPECT_EQ(slurp(victim), kept);
        EXPECT_NE(slurp(c.file).find(c.written), std::string::npos);
        // The file itself a link: the write replaces the link, not its target.
        fs::remove(c.file);
        fs::create_symlink(victim, c.file);
        if (c.file.filename() != core::template_cache::CachedTemplateName(77)) {
            ASSERT_NO_THROW(c.write());
            EXPECT_EQ(slurp(victim), kept);
        }
        for (const std::string& link : {f + ".tmp", f + ".tmp" + std::to_string(::getpid())}) fs::remove(link);
        fs::remove(c.file);
    }
    ::unsetenv("VORLANTO_HOME");
}

}  // namespace
