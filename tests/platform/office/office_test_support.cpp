/*
 * Gives the office tests what they share: folders that remove themselves, the text of a PDF
 * through an outside command, and one office for the whole test program. SetUp makes a folder,
 * puts the office profile in it and starts the office; TearDown stops the office before deleting
 * that folder, because the profile is in use until then.
 */
#include "tests/platform/office/office_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "platform/office/libreoffice.h"

namespace office_test {

TempDir::TempDir() {
    const char* base = std::getenv("VORLANTO_TEST_TMP");
    std::filesystem::path root = base && *base ? base : "/tmp";
    std::filesystem::create_directories(root);
    std::random_device rd;
    for (;;) {
        auto p = root / ("office-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
        // Returns false when the name is already taken, and the loop then draws another number.
        // Other errors throw, so the loop cannot spin on a folder that refuses writing.
        if (std::filesystem::create_directory(p)) {
            path_ = std::filesystem::absolute(p).string();
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code a failed removal does not throw out of the destructor, which would end
    // the program.
    std::filesystem::remove_all(path_, ec);
}

std::string file_url(const std::string& path) { return "file://" + path; }

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::string pdf_text(const std::string& path) {
    std::string cmd = "pdftotext -layout '" + path + "' - 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

void LibreOfficeEnvironment::SetUp() {
    dir_ = new TempDir();
    office::LaunchOptions o;
    o.profile_dir = dir_->file("profile");
    o.display = office::LaunchOptions::Display::Headless;
    // These tests compare with the office's own default names and texts
    // (the sheet "Sheet1", the footer "Page"), which are those of English.
    o.ui_language = "en-US";
    o.start_timeout_ms = 180000;  // a loaded CI machine may take long for a first start
    office::configure(o);
    try {
        office::start_libreoffice();
    } catch (const std::exception& e) {
        GTEST_FAIL() << "LibreOffice does not start: " << e.what();
    }
}

void LibreOfficeEnvironment::TearDown() {
    office::stop_libreoffice();
    delete dir_;
    dir_ = nullptr;
}

}  // namespace office_test
