#pragma once
// Test helpers for the office layer: a temporary folder, file URLs, the
// text of a PDF file, and the LibreOffice shared by the tests of one test
// program (its own profile and pipe, so test programs running side by side
// never meet; ended at the end of the program, and by the guard process
// when the program dies).

#include <gtest/gtest.h>

#include <string>

namespace office_test {

// A new folder under $VORLANTO_TEST_TMP (or /tmp), removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string file_url(const std::string& path);
// The text of a PDF file through pdftotext (layout kept); "" when it fails.
std::string pdf_text(const std::string& path);
bool file_exists(const std::string& path);

// Starts soffice before the first test (a failure to start fails the
// program clearly) and ends it after the last.
class LibreOfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    TempDir* dir_ = nullptr;
};

}  // namespace office_test
