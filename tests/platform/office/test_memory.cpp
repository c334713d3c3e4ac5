// The office layer without LibreOffice: references, values, the document in
// memory (through the shared contract), and the error when LibreOffice is
// absent.

#include <gtest/gtest.h>

#include "tests/support/foreign_folder.h"
#include "tests/support/latin_words.h"

#include "platform/automation/classes.h"
#include "platform/office/cell_ref.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/office/memory_document.h"
#include "platform/office/properties.h"
#include "tests/platform/office/document_contract.h"

namespace office_test {
namespace {

// The office is built on the first call and then shared by each test that calls this, so whatever
// one test leaves in it is there for the next. A test that counts what the office recorded needs
// an office of its own.
office::MemoryOffice& memory() {
    static office::MemoryOffice o;
    return o;
}

// The parameter holds a function and not an office, so registering the suite before main builds
// nothing.
INSTANTIATE_TEST_SUITE_P(Memory, DocumentContract,
                         ::testing::Values(OfficeKind{"memory", [] () -> office::Office& { return memory(); }, false}),
                         [](const auto& info) { return info.param.name; });

TEST(CellRef, ReferencesAsBothProgramsReadThem) {
    struct Case {
        const char* ref;
        bool ok;
        // Sheet, first column, first row, last column, last row, counted from 0 with both ends
        // included: {0, 1, 2, 3, 4} is B3:D5.
        office::Range r;
    };
    // Letters count in base 26 without a zero: AB is 1*26+2 = 28, so index 27, and AMJ is
    // 676+13*26+10 = 1024, so index 1023, the last of 1024 columns; AMK falls just outside. A
    // whole column or row is filled out to the sheet's edge, and swapped corners are put in order.
    const Case cases[] = {
        {"A1", true, {0, 0, 0, 0, 0}},
        {"b3", true, {0, 1, 2, 1, 2}},
        {"$C$12", true, {0, 2, 11, 2, 11}},
        {"AB7", true, {0, 27, 6, 27, 6}},
        {"A1:C4", true, {0, 0, 0, 2, 3}},
        {"C4:A1", true, {0, 0, 0, 2, 3}},
        {"A:C", true, {0, 0, 0, 2, 1048575}},
        {"2:5", true, {0, 0, 1, 1023, 4}},
        {"AMJ1", true, {0, 1023, 0, 1023, 0}},
        {"AMK1", false, {}},
        {"A0", false, {}},
        {"1A", false, {}},
        {"A", false, {}},
        {"", false, {}},
        {"A1:", false, {}},
        {"A1:B", false, {}},
        {"ABCD1", false, {}},
        {"A1B2", false, {}},
    };
    for (const auto& c : cases) {
        auto r = office::parse_range(c.ref, 0, 1024, 1048576);
        EXPECT_EQ(r.has_value(), c.ok) << c.ref;
        // A wrong verdict is already reported above and the loop goes on, so an empty result must
        // not be dereferenced here.
        if (r && c.ok) { EXPECT_EQ(*r, c.r) << c.ref; }
    }
    EXPECT_EQ(office::column_letters(0), "A");
    EXPECT_EQ(office::column_letters(25), "Z");
    EXPECT_EQ(office::column_letters(26), "AA");
    EXPECT_EQ(office::column_letters(1023), "AMJ");
    EXPECT_EQ(office::a1(office::Range{0, 1, 2, 3, 4}), "B3:D5");
}

TEST(Values, StructuresHaveTheirUnoFieldsAndDefaults) {
    office::Struct tb = office::make_struct("com.sun.star.table.TableBorder");
    ASSERT_EQ(tb.fields.size(), 14u);
    EXPECT_EQ(tb.fields[0].first, "TopLine");
    EXPECT_EQ(tb.field("TopLine")->as_struct().type, "com.sun.star.table.BorderLine");
    // The lookup ignores case and returns the field's own spelling.
    EXPECT_EQ(office::struct_field_name(tb, "isbottomlinevalid"), "IsBottomLineValid");
    EXPECT_THROW(office::make_struct("com.sun.star.table.NoSuch"), office::Error);
    EXPECT_EQ(office::to_string(office::Value(office::make_struct("com.sun.star.table.CellAddress"))),
              "CellAddress{Sheet=0,Column=0,Row=0}");
}

TEST(MemoryOffice, PrintJobsAreRecordedOnTheChosenPrinter) {
    // A fresh office, so that its job list holds this test's print alone.
    office::MemoryOffice o;
    o.set_printers({"Kitchen", "Bar"});
    auto d = o.load("private:factory/scalc", {{"Hidden", true}});
    d->set_text({0, 0, 0}, "Шашлык");
    // The second printer of the list is chosen, so a job sent to the first one would fail the
    // test.
    d->set_printer({{"Name", "Bar"}});
    d->print({{"CopyCount", 2}});
    auto jobs = o.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Bar");
    EXPECT_EQ(office::find(jobs[0].options, "CopyCount")->as_int(), 2);
    // The job carries the book's contents, so what was printed can be read from the record without
    // the document.
    EXPECT_EQ(jobs[0].book.sheets[0].cells.at({0, 0}).content.text, "Шашлык");
}

TEST(LibreOffice, AProfileFolderOfAnotherUserIsRefused) {
    TempDir dir;
    test::ForeignFolder foreign(dir.file("foreign"));
    ASSERT_FALSE(foreign.path().empty());
    office::LaunchOptions o;
    // The program folder is missing too, yet the error expected below is the profile's: the
    // profile has to be checked before the program is looked for.
    o.program_dir = dir.file("no-libreoffice");
    o.profile_dir = foreign.path().string();
    o.display = office::LaunchOptions::Display::Headless;
    office::configure(o);
    try {
        office::start_libreoffice();
        FAIL() << "started with another user's profile";
    } catch (const office::Error& e) {
        // The folder's fault in the words of the program's file layer.
        EXPECT_EQ(std::string(e.what()), "нельзя использовать профиль LibreOffice: \"" + foreign.path().string() +
                                             "\": папка принадлежит другому пользователю");
        EXPECT_EQ(test::LatinWordsIn(e.what(), {"LibreOffice", foreign.path().string()}), "") << e.what();
    }
    // The options outlive the test, so the defaults are put back.
    office::configure({});
}

TEST(LibreOffice, MissingInstallationIsAClearError) {
    TempDir dir;
    office::LaunchOptions o;
    o.program_dir = dir.file("no-libreoffice");
    o.profile_dir = dir.file("profile");
    // Kept in a variable because it is expected twice: alone from load, and behind a prefix from
    // the ProgIDs.
    const std::string missing =
        "LibreOffice не установлен: не найдена программа \"" + dir.file("no-libreoffice") + "/soffice.bin\"";
    o.display = office::LaunchOptions::Display::Headless;
    office::configure(o);
    try {
        office::libreoffice().load("private:factory/scalc", {});
        FAIL() << "no error without LibreOffice";
    } catch (const office::Error& e) {
        EXPECT_EQ(std::string(e.what()), missing);
        EXPECT_EQ(test::LatinWordsIn(e.what(), {"LibreOffice"}), "") << e.what();
    }
    // A failed start must not leave the office counted as running.
    EXPECT_FALSE(office::libreoffice_running());

    // Through the ProgIDs the caller gets an automation error at creation.
    office::register_office_classes();
    // Both ProgIDs must fail in the same way, at creation and not at a later call, with the reason
    // kept whole in the message.
    for (const char* prog_id : {office::kExcelProgId, office::kServiceManagerProgId}) {
        try {
            automation::create_object(prog_id);
            FAIL() << prog_id << " was created without LibreOffice";
        } catch (const automation::Error& e) {
            EXPECT_EQ(e.code(), automation::hr::REGDB_E_CLASSNOTREG) << prog_id;
            EXPECT_EQ(std::string(e.what()), "LibreOffice недоступен: " + missing);
        }
    }
}

}  // namespace
}  // namespace office_test
