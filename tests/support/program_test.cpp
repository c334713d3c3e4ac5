/*
 * Brings up database, program folder and program for a test, in that order, and supplies the rows
 * and records the tests work with. The constructor writes the connection settings, runs the
 * caller's preparation, starts the program and only then marks the audit log. Most Add helpers
 * write straight to the database and return the new key, while AddUser also needs the running
 * program for its encoders. Log lines are counted from a fixed mark, message boxes from a position
 * that moves with each TakeMessages.
 */
#include "tests/support/program_test.h"

#include <cstdlib>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/StaffPassword.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/registry/registry.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"

namespace test {

namespace {

// Applied while `t` is being initialised, because the place of the database must be settled before
// it is made.
TempDatabaseOptions Reachable(TempDatabaseOptions o) {
    if (o.where == Where::Server && !TempDatabase::ServerAvailable()) o.where = Where::Embedded;
    return o;
}

}  // namespace

ProgramTest::ProgramTest(Start start, const BeforeStart& beforeStart) : ProgramTest(start, beforeStart, {}) {}

ProgramTest::ProgramTest(Start start, const BeforeStart& beforeStart, TempDatabaseOptions options)
    : t(Reachable(std::move(options))), start_(start) {
    // A connection string that differs from the plain path means the database is reached through
    // the server, so Net.txt gets the network mode and the password goes into the registry before
    // the program starts.
    if (t.connectionString() != t.path()) {
        home.WriteNetFile(t.connectionString(), "Net-IP");
        const char* password = std::getenv("VORLANTO_TEST_SERVER_PASSWORD");
        registry::current_user()
            .create(core::connection::kDefaultPasswordKey)
            .write_string(core::connection::kDefaultPasswordValue, password ? password : "");
    } else {
        home.WriteNetFile(t.path());
    }
    // Runs after Net.txt is written and before the start, so the step can replace that file and
    // the program still finds the result.
    if (beforeStart) beforeStart(home);
    StartProgram();
    const std::string admin = one("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'");
    // std::stoll throws on an empty string, so a database without this login gives key 0 instead.
    admin_ = admin.empty() ? 0 : std::stoll(admin);
    if (start_ == Start::Sheets) {
        LogInAs(admin_, kStatusAdmin, "Администратор");
        host().clearMessageBoxes();
    }
    // Taken last, so audit lines written during the start and login stay out of NewLogLines.
    logMark_ = LogMark();
}

// The program ends here while its folder, environment and database still exist.
ProgramTest::~ProgramTest() { program.reset(); }

void ProgramTest::StartProgram() {
    program = std::make_unique<HeadlessProgram>();
    switch (start_) {
    case Start::Full:
        program->Start();
        // As the message loop shows it.
        Form_Main->Show();
        break;
    case Start::Sheets:
        // The clock is set before the windows are created, so whatever they read from it while
        // being built is already the fixed time.
        host().setNow(text::encode(text::DateParts{2024, 3, 15, 10, 30, 0}));
        program->CreateWindows();
        break;
    case Start::WindowsOnly:
        program->CreateWindows();
        break;
    }
}

void ProgramTest::Restart() {
    // The old program must be gone before the new one is built: its destructor resets the globals
    // and releases the single-instance marker, which would otherwise hit the new program. The
    // constructor's login and log mark are not repeated, so NewLogLines still counts from the
    // first start.
    program.reset();
    StartProgram();
    // The new host starts with an empty record of boxes.
    boxesSeen_ = 0;
}

std::string ProgramTest::one(const std::string& sql) {
    Rows r = rows(sql);
    if (r.empty() || r[0].empty()) return {};
    return r[0][0];
}

// Sets the globals directly, with no password check and no look at PERSON, so the key need not
// exist there.
void ProgramTest::LogInAs(std::int64_t kod, int status, const std::string& fio) {
    CurrentUserKod = kod;
    CurrentUserStatus = status;
    CurrentUserFio = fio;
}

// Uses the encoders of Form_Util, so the windows must have been created. The encoded values are
// bound as bytes, and the key comes from RETURNING, read before the commit.
std::int64_t ProgramTest::AddUser(const StaffUser& u) {
    TForm_Util& util = *Form_Util;
    const std::string plain = core::staff_password::Expected(text::to_cp1251(u.password));
    const std::string passw = core::staff_password::Store(util, u.tip, plain);
    // The remainder drops the 50 added for hidden staff: status 52 with login "anna" encodes
    // "2anna", the same text as status 2.
    const std::string f = util.Encode1(std::to_string(u.status % 50) + text::to_cp1251(u.login));
    db::Database& d = t.db();
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.SQL = {"INSERT INTO PERSON (FIO, LOGIN, PASSW, SCANCODE, STATUS_PERSON, F, TIP)",
             "VALUES (:FIO, :L, :P, :SC, :S, :F, :T) RETURNING KOD"};
    q.ParamByName("FIO").AsString(u.fio);
    q.ParamByName("L").AsString(u.login);
    q.ParamByName("P").AsBytes(passw);
    q.ParamByName("SC").AsBytes(u.card.empty() ? std::string() : util.EncodeFixed(text::to_cp1251(u.card)));
    q.ParamByName("S").AsInteger(u.status);
    q.ParamByName("F").AsBytes(f);
    q.ParamByName("T").AsInteger(u.tip);
    q.ExecSQL();
    const std::int64_t kod = q.FieldByName("KOD").AsInt64();
    tr.Commit();
    return kod;
}

std::int64_t ProgramTest::AddUser(const std::string& fio, const std::string& login, int status,
                                  const std::string& password) {
    return AddUser(StaffUser{fio, login, status, password, 0, ""});
}

std::int64_t ProgramTest::AddPerson(const std::string& fio, int status) {
    // The name is pasted into the statement as a quoted literal, so it must not contain an
    // apostrophe.
    exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('" + fio + "', '" + fio + "', " +
         std::to_string(status) + ")");
    return std::stoll(one("SELECT MAX(KOD) FROM PERSON"));
}

std::int64_t ProgramTest::AddMenuList(const std::string& name, int status, const std::string& date,
                                      std::int64_t kodMenu) {
    exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(kodMenu) + ", '" + name + "', '" + date + "', " + std::to_string(status) + ")");
    // The key came from the generator inside the INSERT, so it is read back as the highest one;
    // this holds while no row has a larger key.
    return std::stoll(one("SELECT MAX(KOD) FROM SPISOK_MENU"));
}

// The shift belongs to the administrator found at the start, opens at 09:00 and has all its totals
// at zero.
std::int64_t ProgramTest::AddShift(int status, const std::string& dateOpen, std::int64_t menu) {
    exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV,"
         " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(status) + ", '" + dateOpen + "', '09:00:00', " + std::to_string(admin_) + ", " +
         std::to_string(menu) + ", 0, 0, 0, 0, 0, 0, 0)");
    return std::stoll(one("SELECT MAX(KOD) FROM SMENA"));
}

// The order's date is fixed at 2024-03-10, the default opening date of AddShift; a shift opened on
// another day does not change it.
std::int64_t ProgramTest::AddOrder(std::int64_t shift, int status, int number) {
    exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
         " TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(shift) + ", 0, " + std::to_string(admin_) + ", " + std::to_string(status) + ", " +
         std::to_string(number) + ", 'Стол 1', '2024-03-10', '12:00:00', 0)");
    return std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ"));
}

// An empty log gives 0 rather than null, so the conversion has a number and LogSince(0) returns
// every line with a positive key.
std::int64_t ProgramTest::LogMark() { return std::stoll(one("SELECT COALESCE(MAX(KOD), 0) FROM MY_LOG")); }

Rows ProgramTest::LogSince(std::int64_t mark) {
    return rows("SELECT ARM, TEXT FROM MY_LOG WHERE KOD > " + std::to_string(mark) + " ORDER BY KOD");
}

// The mark does not move, so a second call repeats the earlier lines and adds the newer ones.
std::vector<std::string> ProgramTest::NewLogLines() {
    std::vector<std::string> out;
    for (const auto& r : LogSince(logMark_)) out.push_back(r[0] + "|" + r[1]);
    return out;
}

std::vector<std::string> ProgramTest::TakeMessages() {
    const std::vector<std::string> all = Messages();
    // Boxes cleared by the test since the last call are gone from the record.
    if (boxesSeen_ > all.size()) boxesSeen_ = 0;
    // With 3 boxes seen and 5 recorded, the last two are returned and 5 becomes the new position.
    // If the record was cleared and holds 1, the position has gone back to 0 and that one is
    // returned.
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(boxesSeen_), all.end());
    boxesSeen_ = all.size();
    return out;
}

}  // namespace test
