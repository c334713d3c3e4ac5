#include "core/TestHold.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/shell/files.h"

namespace core::test_hold {

void At(const char* variable) {
    const char* v = std::getenv(variable);
    if (!v || !*v) return;
    const std::string file = v;
    try {
        shell::write_file_atomic(file + ".held", "held\n");
    } catch (const std::exception&) {
        // The test then sees the hold by what the program has committed.
    }
    std::error_code ec;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
         !std::filesystem::exists(file, ec) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace core::test_hold
