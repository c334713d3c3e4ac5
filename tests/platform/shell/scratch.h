/*
 * Gives a test its own empty folder, named after suite, test and process id so that parallel runs
 * do not meet, and deletes it with everything in it when the object goes.
 */
#pragma once
// A fresh folder per test under the build tree's test area (or /tmp).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        // Null outside a running test, so a ScratchDir is made inside one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::path(base && *base ? base : "/tmp") /
                ("shell-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
