#pragma once
// Bringing an older database up to the current schema version, one step at a
// time. The data module calls UpgradeDatabase at start-up when the database's
// version is below kCurrentVersion; the windows it needs (the confirmation,
// the error box, the step-5 notice) are reached through UpgradeHost.
//
// Every step runs in the shared write transaction, writes its own MY_VERSION
// row and commits, so a database is always at a well-defined version between
// steps. A step that fails is rolled back and reported; the steps before it
// stay, and the next start carries on from the last version written.
// Workstations started together on an older database each confirm and run
// the upgrade: a step claims the database's last version row first (its
// lock held to the step's commit), so one step runs at a time, and one
// another workstation has done is passed over (detail::RunStep); a step that
// loses its locks to that one is tried again for kContendedStepWait.
//
// The data module's start-up:
//   const int v = core::schema::upgrade::ReadSchemaVersion(MyDB, TransactionRead).value_or(0);
//   if (core::schema::upgrade::BelowCurrentVersion(v) && !UpgradeDatabase(v)) { hide Btn_Net, Btn_Vhod; stop; }
// where TForm_Base.UpgradeDatabase fills an UpgradeContext from its own
// objects and calls core::schema::upgrade::UpgradeDatabase with its message boxes as host.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/RecordWriter.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace core::schema::upgrade {

inline constexpr int kCurrentVersion = 59;

// How long a step that loses its locks to another workstation (upgrading the
// same database at the same moment) is tried again before its failure is
// shown: a step of that one takes seconds at most.
inline constexpr std::chrono::seconds kContendedStepWait{60};

// True when a database of this version must be upgraded before anybody may
// log in.
inline bool BelowCurrentVersion(int version) { return version < kCurrentVersion; }

// The database's schema version: NUMBER_VER of the last row of
// "Select * FROM MY_VERSION ORDER BY NUMBER_VER", read in `read`. Empty when
// the table has no row with a number. Database errors propagate.
std::optional<int> ReadSchemaVersion(db::Database& database, db::Transaction& read);
// The same check as BelowCurrentVersion, on the database itself; a database
// without a version counts as below.
bool BelowCurrentVersion(db::Database& database, db::Transaction& read);

// The texts of the direct-printing design windows when the upgrade runs
// (their controls hold the delivered texts at start-up); steps 42 to 44 store
// them as the first values of their settings.
struct DirectPrintTexts {
    // Bill layout: fields E_Nac, E_Skid, E_Itog, E_Tab and memos M_Z, M_E.
    std::string ZakNac, ZakSkid, ZakItog, ZakTab, ZakHead, ZakTail;
    // Menu layout: memos M_Z, M_E and field E_T.
    std::string MenuHead, MenuTail, MenuTab;
};

// Builds the sample kitchen-section workbook at `file` (step 5). The default
// drives the spreadsheet program through "Excel.Application".
using SectionWorkbookMaker = std::function<void(const std::filesystem::path& file)>;
void MakeSectionWorkbook(const std::filesystem::path& file);

// The file name of that workbook in the program's folder.
inline constexpr const char* kSectionWorkbookName = "1SECTION.xls";

// What the upgrade needs of the program around it.
class UpgradeHost {
public:
    virtual ~UpgradeHost() = default;
    // A message box with OK and Cancel; true for OK.
    virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
    // A plain message box.
    virtual void Notify(const std::string& text) = 0;
    // The error that stopped the upgrade, as the error box shows it.
    virtual void ShowError(const std::string& text) = 0;
    // Progress: a step is about to run / has committed the version row it
    // writes.
    virtual void StepStarting(int step) {}
    virtual void StepDone(int step, int version) {}
};

// The data module's objects the upgrade works through (none is owned).
struct UpgradeContext {
    db::Database* MyDB = nullptr;
    // TransactionRead (active), TransactionWrite and QWrite1 are used: the
    // print-variable rows go through the record writer.
    WriteContext Writer;
    // Where the sample workbook is saved (the program's folder).
    std::filesystem::path ProgramFolder;
    DirectPrintTexts DesignTexts;
    // Empty: MakeSectionWorkbook.
    SectionWorkbookMaker MakeWorkbook;
};

// The data module's transactions and work query over one database, with the
// data module's parameters, for code that runs the upgrade without the
// program's data module (vorlanto-mkdb, tests). The read transaction is
// started at once.
class Session {
public:
    explicit Session(db::Database& database);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    db::Database& MyDB;
    db::Transaction TransactionRead;
    db::Transaction TransactionWrite;
    db::Query QWrite1;

    // A context over these objects; the workbook maker is the default one.
    UpgradeContext Context(const std::filesystem::path& programFolder);
};

enum class Outcome {
    Done,       // the database is at kCurrentVersion
    Cancelled,  // the user refused; nothing was written
    Failed,     // a step failed and was rolled back; the error was shown
};

struct Result {
    Outcome outcome = Outcome::Done;
    int version = 0;        // the database's version afterwards
    int failedStep = 0;     // the step that failed (Failed only)
    std::string error;      // its error text (Failed only)
};

// The confirmation text and caption.
extern const char* const kConfirmCaption;
extern const char* const kConfirmText;

// Asks for confirmation, then runs every step from version + 1 to the current
// version, and then gives the database the lookup indices of a new one
// (core::schema::EnsureLookupIndices). Never throws for a failing step: the error goes to host.ShowError
// and the result says Failed.
Result Upgrade(const UpgradeContext& ctx, UpgradeHost& host, int version);

// TForm_Base.UpgradeDatabase: true when the database is now at the current
// version. On false the caller keeps the program locked (no login, no
// connection settings) until it is started again.
bool UpgradeDatabase(const UpgradeContext& ctx, UpgradeHost& host, int version);

// The kitchen-section list's sample template as steps 5 and 36 leave it (its
// workbook saved in the program's folder, the list row when missing, the
// template and its variables), for a database created new. One write
// transaction; errors propagate.
void AddSectionSample(const UpgradeContext& ctx);

// The steps from `from` + 1 up to `to`, without asking (old-version test
// databases are built with it). Stops at the first failure.
Result RunSteps(const UpgradeContext& ctx, UpgradeHost& host, int from, int to = kCurrentVersion);

}  // namespace core::schema::upgrade
