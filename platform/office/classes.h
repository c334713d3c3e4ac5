#pragma once
// The two ProgIDs of spreadsheet automation as classes of this process,
// and the recording fake of both for tests.
//
//   office::register_office_classes();          // at start-up of the program
//   auto xl = automation::create_object("Excel.Application");  // starts LibreOffice
//
//   office::FakeOffice fake;                     // in a test: the same ProgIDs, in memory
//   ... code under test creates and drives "Excel.Application" ...
//   EXPECT_EQ(fake.journal(), expected_calls);

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation/object.h"
#include "platform/office/memory_document.h"

namespace office {

inline constexpr const char* kExcelProgId = "Excel.Application";
inline constexpr const char* kServiceManagerProgId = "com.sun.star.ServiceManager";
inline constexpr const char* kExcelClassId = "{CA28ED95-B2D7-4D8F-AFF2-EE8B18A97BA1}";
inline constexpr const char* kServiceManagerClassId = "{4E834100-76B9-4271-B2DC-A3F393B3BF81}";

// Both ProgIDs on LibreOffice. Creating an object starts LibreOffice when
// it does not run yet; when it cannot start (not installed, broken), the
// creation fails with automation::Error, so the caller stops cleanly.
void register_office_classes();

// The calls made through objects, in order: "Class.Member(arguments)" for
// reads and calls, "Class.Member(index) := value" for writes.
class Journal {
public:
    void add(std::string entry);
    std::vector<std::string> entries() const;
    void clear();

private:
    mutable std::mutex m_;
    std::vector<std::string> entries_;
};

// Wraps an object so that every call through it, and through every object
// it hands out, goes into the journal.
automation::ObjectPtr record(automation::ObjectPtr inner, std::shared_ptr<Journal> journal);

// Both ProgIDs on documents in memory, recorded. While the fake lives the
// ProgIDs create fake objects; afterwards the classes registered before
// (if any) are back.
class FakeOffice {
public:
    FakeOffice();
    ~FakeOffice();
    FakeOffice(const FakeOffice&) = delete;
    FakeOffice& operator=(const FakeOffice&) = delete;

    // The files, printers and print jobs of the fake's office program.
    MemoryOffice& office() { return *office_; }
    std::vector<std::string> journal() const { return journal_->entries(); }
    void clear_journal() { journal_->clear(); }

private:
    std::shared_ptr<MemoryOffice> office_;
    std::shared_ptr<Journal> journal_;
};

}  // namespace office
