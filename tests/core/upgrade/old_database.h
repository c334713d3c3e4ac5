#pragma once
// Databases of older schema versions for the upgrade tests, and the data
// module's side of an upgrade.
//
// The database of version 1 is the schema of a new database without anything
// the upgrade steps add (and with the earlier forms of what they change); the
// database of version N is that one taken through the upgrade's own steps up
// to N. So a test database of any version holds exactly what a database of
// that version got from the program.

#include <filesystem>
#include <string>
#include <vector>

#include "core/schema/upgrade/Upgrade.h"
#include "platform/db/db.h"
#include "tests/support/temp_database.h"

namespace test {

// The data module's objects, with the design texts of DesignTexts and the
// placeholder workbook maker in its contexts.
class DataModule : public core::schema::upgrade::Session {
public:
    using Session::Session;
    core::schema::upgrade::UpgradeContext Context(const std::filesystem::path& programFolder);
    // The version as the start-up reads it (0 when none).
    int Version();
};

// Answers the confirmation with `answer` and records every call.
class RecordingHost : public core::schema::upgrade::UpgradeHost {
public:
    bool answer = true;
    struct Question {
        std::string caption, text;
    };
    std::vector<Question> questions;
    std::vector<std::string> notices, errors;
    std::vector<int> started;     // steps, in order
    std::vector<int> committed;   // versions written, in order

    bool Confirm(const std::string& caption, const std::string& text) override;
    void Notify(const std::string& text) override { notices.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void StepStarting(int step) override { started.push_back(step); }
    void StepDone(int, int version) override { committed.push_back(version); }
};

// The texts the direct-printing design windows would hold.
core::schema::upgrade::DirectPrintTexts DesignTexts();

// Stands in for the spreadsheet program in step 5: writes these bytes.
inline constexpr std::string_view kPlaceholderWorkbook = "placeholder workbook\r\n\x01\xd0\xcf";
void PlaceholderWorkbook(const std::filesystem::path& file);

// A new empty folder under the test folder, removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The rows of a database of version 1: its version row, the identity row,
// a few settings and the template lists 1 to 5 with sample templates in lists
// 1, 2 (two), 3 and 5 and none in list 4.
void BuildVersion1(db::Database& database);

// A schema builder for TempDatabase: the database of `version` (1, or a
// version some step leaves: 2 to 25, 29 to 59).
SchemaBuilder OldSchema(int version);

// The templates of list 2 in the database of version 1.
inline constexpr int kList2Templates = 2;

}  // namespace test
