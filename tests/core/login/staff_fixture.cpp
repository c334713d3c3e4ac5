#include "tests/core/login/staff_fixture.h"

#include "core/Gate_Vault.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"

namespace test {

StaffFixture::StaffFixture() {
    home.WriteNetFile(t.path());
    program = std::make_unique<HeadlessProgram>();
    program->Start();
    // As the message loop shows it.
    Form_Main->Show();
}

StaffFixture::~StaffFixture() { program.reset(); }

void StaffFixture::Restart() {
    program.reset();
    program = std::make_unique<HeadlessProgram>();
    program->Start();
    Form_Main->Show();
    boxesSeen_ = 0;
}

std::int64_t StaffFixture::AddUser(const StaffUser& u) {
    TForm_Util& util = *Form_Util;
    const std::string plain = staff_password::Expected(text::to_cp1251(u.password));
    const std::string passw = staff_password::Store(util, u.tip, plain);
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

std::int64_t StaffFixture::AddUser(const std::string& fio, const std::string& login, int status,
                                   const std::string& password) {
    return AddUser(StaffUser{fio, login, status, password});
}

void StaffFixture::SetBytes(std::int64_t kod, const std::string& column, const std::string& bytes) {
    db::Database& d = t.db();
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.SQL = {"UPDATE PERSON SET " + column + " = :V WHERE KOD = :K"};
    q.ParamByName("V").AsBytes(bytes);
    q.ParamByName("K").AsInt64(kod);
    q.ExecSQL();
    tr.Commit();
}

std::string StaffFixture::Bytes(std::int64_t kod, const std::string& column) {
    db::Database& d = t.db();
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.SQL = {"SELECT " + column + " FROM PERSON WHERE KOD = :K"};
    q.ParamByName("K").AsInt64(kod);
    q.Open();
    return q.IsEmpty() ? std::string() : q.FieldByName(column).AsBytes();
}

std::int64_t StaffFixture::LogMark() {
    const Rows r = t.rows("SELECT COALESCE(MAX(KOD), 0) FROM MY_LOG");
    return std::stoll(r.at(0).at(0));
}

Rows StaffFixture::LogSince(std::int64_t mark) {
    return t.rows("SELECT ARM, TEXT FROM MY_LOG WHERE KOD > " + std::to_string(mark) + " ORDER BY KOD");
}

std::vector<std::string> StaffFixture::TakeMessages() {
    std::vector<std::string> out;
    const auto& boxes = host().messageBoxes();
    for (std::size_t i = boxesSeen_; i < boxes.size(); ++i) out.push_back(boxes[i].text);
    boxesSeen_ = boxes.size();
    return out;
}

void StaffFixture::SelectPerson(std::int64_t kod) {
    db::Query& q = Form_Base->QPerson;
    if (q.Active()) q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate("KOD", db::Value(static_cast<long long>(kod))));
}

}  // namespace test
