#pragma once
// Where a test keeps its own files: the run's folder ($VORLANTO_TEST_TMP,
// which ctest sets to the build tree's test area), else the system's
// temporary folder; and a path that goes (with whatever is under it) when
// the test ends, also when it fails on the way.

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace test {

inline std::filesystem::path TestTmp() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::error_code ec;
    const std::filesystem::path dir = base && *base ? std::filesystem::path(base)
                                                    : std::filesystem::temp_directory_path(ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::filesystem::path p) : path_(std::move(p)) {}
    ~RemovedAtEnd() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace test
