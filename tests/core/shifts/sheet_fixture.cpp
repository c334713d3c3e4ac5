/*
 * Starts the whole program on a headless host for each test, logs the administrator in, and gives
 * the tests direct SQL access to lay out rows and read back results. The constructor fixes the
 * clock and then marks the end of the audit log, so that what start-up wrote is left out of later
 * checks. The helpers that add rows return the new key as the greatest KOD of the table, which
 * holds as long as keys grow and nobody else inserts meanwhile.
 */
#include "tests/core/shifts/sheet_fixture.h"

#include "core/Globals.h"
#include "core/Unit_Base.h"

namespace test {

int WatchingHost::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (onMessageBox) {
        // The step is copied before it runs, because it may clear or replace onMessageBox, and
        // that would destroy the function while it is being executed.
        auto step = onMessageBox;
        step(text);
    }
    return HeadlessHost::messageBox(text, caption, flags);
}

SheetTest::SheetTest() {
    auto host = std::make_unique<WatchingHost>();
    // The plain pointer is taken before the host is moved into the program, which owns it from
    // then on.
    host_ = host.get();
    program_ = std::make_unique<ProgramFixture>(std::move(host));
    host_->autoAnswerOk(true);
    host_->setNow(text::encode(text::DateParts{2024, 3, 15, 10, 30, 0}));
    admin_ = std::stoll(one("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'"));
    LogInAs(admin_, kStatusAdmin, "Администратор");
    // An empty log has no greatest key; COALESCE turns that into 0, as stoll would throw on an
    // empty text.
    logMark_ = std::stoll(one("SELECT COALESCE(MAX(KOD), 0) FROM MY_LOG"));
    host_->clearMessageBoxes();
}

SheetTest::~SheetTest() {
    // The step may refer to locals of a test body that has ended, so it is dropped before the
    // program shuts down and can show a box.
    host_->onMessageBox = nullptr;
    program_.reset();
}

std::string SheetTest::one(const std::string& sql) {
    Rows r = rows(sql);
    // No row and an empty value both give an empty text.
    if (r.empty() || r[0].empty()) return {};
    return r[0][0];
}

void SheetTest::LogInAs(std::int64_t kod, int status, const std::string& fio) {
    CurrentUserKod = kod;
    CurrentUserStatus = status;
    CurrentUserFio = fio;
}

std::int64_t SheetTest::AddPerson(const std::string& fio, int status) {
    exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('" + fio + "', '" + fio + "', " +
         std::to_string(status) + ")");
    return std::stoll(one("SELECT MAX(KOD) FROM PERSON"));
}

std::int64_t SheetTest::AddMenuList(const std::string& name, int status, const std::string& date,
                                    std::int64_t kodMenu) {
    exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(kodMenu) + ", '" + name + "', '" + date + "', " + std::to_string(status) + ")");
    return std::stoll(one("SELECT MAX(KOD) FROM SPISOK_MENU"));
}

std::int64_t SheetTest::AddShift(int status, const std::string& dateOpen, std::int64_t menu) {
    exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV,"
         " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(status) + ", '" + dateOpen + "', '09:00:00', " + std::to_string(admin_) + ", " +
         std::to_string(menu) + ", 0, 0, 0, 0, 0, 0, 0)");
    return std::stoll(one("SELECT MAX(KOD) FROM SMENA"));
}

std::int64_t SheetTest::AddOrder(std::int64_t shift, int status, int number) {
    exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
         " TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " +
         std::to_string(shift) + ", 0, " + std::to_string(admin_) + ", " + std::to_string(status) + ", " +
         std::to_string(number) + ", 'Стол 1', '2024-03-10', '12:00:00', 0)");
    return std::stoll(one("SELECT MAX(KOD) FROM ZAKAZ"));
}

std::vector<std::string> SheetTest::NewLogLines() {
    std::vector<std::string> out;
    for (const auto& r : rows("SELECT ARM, TEXT FROM MY_LOG WHERE KOD > " + std::to_string(logMark_) + " ORDER BY KOD"))
        out.push_back(r[0] + "|" + r[1]);
    return out;
}

std::vector<std::string> SheetTest::Messages() const {
    std::vector<std::string> out;
    for (const auto& b : host_->messageBoxes()) out.push_back(b.text);
    return out;
}

}  // namespace test
