#pragma once
// The behaviour every document implementation shares, run against the
// document in memory and against LibreOffice, so that the fake used by
// fast tests behaves as the real office program for what callers use.

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "platform/office/document.h"
#include "tests/platform/office/office_test_support.h"

namespace office_test {

struct OfficeKind {
    std::string name;
    // Test names and failure reports show the case by its name.
    friend void PrintTo(const OfficeKind& c, std::ostream* os) { *os << c.name; }
    std::function<office::Office&()> office;
    bool real = false;  // LibreOffice: formulas are calculated, files are files
};

class DocumentContract : public ::testing::TestWithParam<OfficeKind> {
protected:
    office::Office& office() { return GetParam().office(); }
    bool real() const { return GetParam().real; }
    std::shared_ptr<office::Document> new_document(int sheets = 1);
    TempDir dir_;
};

}  // namespace office_test
