// The staff list of the settings sheet and the staff editor, driven through
// the main window's buttons and the editor as a user fills it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Gate_Vault.h"
#include "core/Globals.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Pass.h"
#include "core/Unit_Person.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "scanner_link/Unit_Scan.h"
#include "tests/core/login/staff_fixture.h"

namespace {

// The text that is hashed in place of a password for a user saved without one, as the end of
// EditorChecksInTheirOrder shows.
const std::string kMarker(Gate_Vault::ZMirrorPlumbCasks);

// The log text of a save, the same for a new and for a changed user. It takes the status as the
// editor's list words it, so a hidden cashier reads like a visible one.
std::string Saved(const std::string& fio, const std::string& login, const std::string& status) {
    return "Изменены сведения о пользователе. Фио " + fio + ", Логин " + login + ", Статус " + status;
}

// Every test starts with a cashier (status 2) and a shift chief (status 1) beside the
// administrator the database already has. The cashier is the selected row, so a test that presses
// Btn_UpdUser without selecting anyone edits him.
struct StaffTest : test::StaffFixture {
    std::int64_t kassir = 0, chief = 0;
    StaffTest() {
        kassir = AddUser("Кассир", "kassir", 2, "1234");
        chief = AddUser("Шеф", "chief", 1, "777");
        SelectPerson(kassir);
        // Messages from the setup are dropped, so the tests can compare the whole list.
        TakeMessages();
    }

    // The editor opened by `button`; `fill` acts as the user, then OK is
    // pressed, and a refusal that leaves the editor open is cancelled.
    void Edit(ui::Button& button, std::function<void(TForm_Person&)> fill) {
        // The script is registered before the click, because the editor runs inside Click().
        // Dialogs are answered in the order they are registered: a password check that comes
        // before the editor must be expected before Edit is called.
        host().expectModal<TForm_Person>([this, fill](TForm_Person& f) {
            fill(f);
            // In this editor BitBtn2 is OK and BitBtn1 cancels. In TForm_Pass it is the other way
            // round.
            host().click(f.BitBtn2);
            // A refused OK leaves the result at mrNone and the editor running, so it has to be
            // cancelled or Click() would not return. The refusal's message stays for TakeMessages.
            if (f.ModalResult() == ui::mrNone) host().click(f.BitBtn1);
        });
        button.Click();
    }
    // Fills in what a new user needs, with the same password in both fields, so that a later
    // refusal comes from what the test changes afterwards.
    void FillNew(TForm_Person& f, const std::string& fio, const std::string& login, const std::string& pass) {
        f.E_FIO.Text(fio);
        f.E_Login.Text(login);
        f.E_Pass1.Text(pass);
        f.E_Pass2.Text(pass);
    }
    // Gives 0 for a login that is not in the table, which the tests read as "not saved" or
    // "deleted".
    std::int64_t KodOf(const std::string& login) {
        const test::Rows r = t.rows("SELECT KOD FROM PERSON WHERE LOGIN = '" + login + "'");
        return r.empty() ? 0 : std::stoll(r[0][0]);
    }
};

TEST_F(StaffTest, NewHiddenCashierIsStoredWithAHashAndItsIntegrityText) {
    // LogSince returns the lines written after this mark, so the setup's own lines do not count.
    const auto mark = LogMark();
    Edit(Form_Main->Btn_NewUser, [this](TForm_Person& f) {
        // A new user starts as a visible cashier, whatever row is selected.
        EXPECT_EQ(f.CB_Status.Text(), "Сотрудник- Кассир");
        EXPECT_FALSE(f.CB_Invisible.Checked());
        EXPECT_EQ(f.L_ScanCode.Caption(), "Нет сканированого кода");
        EXPECT_EQ(f.E_NameNacenka.Text(), "Обслуживание");
        EXPECT_EQ(f.E_PercentNacenka.Text(), "0");
        EXPECT_EQ(f.ActiveControl(), &f.E_FIO);
        FillNew(f, "Петрова Анна", "petrova", "4321");
        f.CB_Invisible.Checked(true);
    });
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    const std::int64_t kod = KodOf("petrova");
    ASSERT_GT(kod, 0);
    // Hidden users are stored with 50 added to their status: the cashier's 2 becomes 52.
    EXPECT_EQ(t.rows("SELECT FIO, STATUS_PERSON, TIP, SCANCODE, NACENKA_ENABLED, NACENKA_NAME, NACENKA_PERCENT "
                     "FROM PERSON WHERE KOD = " + std::to_string(kod)),
              (test::Rows{{"Петрова Анна", "52", "0", "", "0", "Обслуживание", "0"}}));
    const std::string passw = Bytes(kod, "PASSW");
    // PASSW holds a salted Argon2id hash, so the stored text cannot be compared with an expected
    // one. It is checked with one right and one wrong password.
    EXPECT_TRUE(passw.starts_with("$argon2id$")) << passw;
    EXPECT_TRUE(core::staff_password::VerifyHash(passw, "4321"));
    EXPECT_FALSE(core::staff_password::VerifyHash(passw, "4322"));
    // The integrity text is the status digit followed by the login, encoded. The 50 for hidden is
    // not part of it, so it begins with 2 although the row holds 52.
    EXPECT_EQ(Form_Util->Decode1(Bytes(kod, "F")), "2petrova");
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Персонал", Saved("Петрова Анна", "petrova", "Сотрудник- Кассир")}}));
    // The list has moved to the new user. The edits below rely on this, as they select no row.
    EXPECT_EQ(Form_Base->QPerson.FieldByName("KOD").AsInt64(), kod);

    // Edited again: a hidden cashier, no tamper message, and no password in
    // the fields; saving without typing keeps the stored one as it is.
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
        EXPECT_EQ(f.CB_Status.Text(), "Сотрудник- Кассир");
        EXPECT_TRUE(f.CB_Invisible.Checked());
        EXPECT_EQ(f.E_Pass1.Text(), "");
        EXPECT_EQ(f.E_Pass2.Text(), "");
        EXPECT_EQ(f.IsNew, 0);
    });
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    // Compared byte for byte: hashing the same password again would have given another salt and so
    // another text.
    EXPECT_EQ(Bytes(kod, "PASSW"), passw);

    // The same password typed again: a new salt, the same password.
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
        f.E_Pass1.Text("4321");
        f.E_Pass2.Text("4321");
    });
    const std::string again = Bytes(kod, "PASSW");
    EXPECT_NE(again, passw);
    EXPECT_TRUE(core::staff_password::VerifyHash(again, "4321"));
}

TEST_F(StaffTest, ALoginThatExistsIsRefused) {
    const auto mark = LogMark();
    // The whole list is kept for comparison, so that neither an added row nor a changed login goes
    // unnoticed.
    const test::Rows before = t.rows("SELECT KOD, LOGIN FROM PERSON ORDER BY KOD");
    Edit(Form_Main->Btn_NewUser, [this](TForm_Person& f) { FillNew(f, "Другой кассир", "kassir", "1"); });
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Сотрудник с таким логином уже есть в базе ! Введите другой логин."});
    EXPECT_EQ(t.rows("SELECT KOD, LOGIN FROM PERSON ORDER BY KOD"), before);
    EXPECT_EQ(LogSince(mark), test::Rows{});

    // A user whose login changes to another's is refused too ...
    SelectPerson(chief);
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) { f.E_Login.Text("kassir"); });
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Сотрудник с таким логином уже есть в базе ! Введите другой логин."});
    // ... but saving under its own login is allowed.
    SelectPerson(chief);
    // The search for an equal login must leave out the row being edited, or no user could be saved
    // without a new login.
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) { f.E_FIO.Text("Шеф Петрович"); });
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    // The mark dates from the start of the test, so this single line also shows that the two
    // refused saves logged nothing.
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Персонал", Saved("Шеф Петрович", "chief", "Начальник смены")}}));
}

// Each case starts from a user who could be saved and spoils one thing, so the message tells which
// check refused. The end of the test covers the question about a missing password.
TEST_F(StaffTest, EditorChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(TForm_Person&)> fill;
        std::string message, focus;  // the refusal and the control it focuses
    };
    const std::vector<Case> cases = {
        {"no name", [](TForm_Person& f) { f.E_FIO.Clear(); }, "Не указаны Ф.И.О. сотрудника!", "E_FIO"},
        {"Android administrator",
         [](TForm_Person& f) {
             // Status 0 in the list is the administrator, 4 the customer. The second entry of
             // RG_Tip makes the user a Java/Android one, for whom neither status is allowed.
             f.CB_Status.ItemIndex(0);
             f.RG_Tip.ItemIndex(1);
         },
         "Java/Android пользователь не может быть Администратором", "E_Login"},
        {"Android customer",
         [](TForm_Person& f) {
             f.CB_Status.ItemIndex(4);
             f.RG_Tip.ItemIndex(1);
         },
         "Java/Android пользователь не может быть Заказчиком", "E_Login"},
        {"no login", [](TForm_Person& f) { f.E_Login.Clear(); }, "Не указан логин сотрудника!", "E_Login"},
        {"markup -5", [](TForm_Person& f) {
             // The markup has to be switched on here, so that its percent is in use when OK is
             // pressed.
             f.CB_EnabledNacenka.Checked(true);
             f.E_PercentNacenka.Text("-5");
         },
         "Только положительное целое число или 0 !!!", "E_PercentNacenka"},
        {"markup 5%", [](TForm_Person& f) {
             f.CB_EnabledNacenka.Checked(true);
             // The field must be a number as a whole: "5%" is refused and not read as 5.
             f.E_PercentNacenka.Text("5%");
         },
         "Только положительное целое число или 0 !!!", "E_PercentNacenka"},
        {"markup empty", [](TForm_Person& f) {
             f.CB_EnabledNacenka.Checked(true);
             f.E_PercentNacenka.Clear();
         },
         "Только положительное целое число или 0 !!!", "E_PercentNacenka"},
        {"markup beyond the column", [](TForm_Person& f) {
             f.CB_EnabledNacenka.Checked(true);
             // All digits, but more than the 32767 a SMALLINT column can hold.
             f.E_PercentNacenka.Text("99999");
         },
         "Только положительное целое число или 0 !!!", "E_PercentNacenka"},
        {"markup on without a name",
         [](TForm_Person& f) {
             f.CB_EnabledNacenka.Checked(true);
             // The percent is valid, so the missing name is all that is left to refuse.
             f.E_PercentNacenka.Text("10");
             f.E_NameNacenka.Clear();
         },
         "Забыли написать название автоматической наценки  !!!", "E_NameNacenka"},
        {"passwords differ",
         [](TForm_Person& f) {
             f.E_Pass1.Text("1111");
             f.E_Pass2.Text("2222");
         },
         "Несовпадают пароли в первом и втором поле. Повторите ввод!", "E_Pass1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mark = LogMark();
        bool cleared = false;
        std::string focused;
        // Edit is not used here, because the focus and the password fields have to be read between
        // the refused OK and the cancel.
        host().expectModal<TForm_Person>([&](TForm_Person& f) {
            FillNew(f, "Новый", "novy", "5");
            // Comes after FillNew, so that the case overrides the valid values.
            c.fill(f);
            host().click(f.BitBtn2);
            EXPECT_EQ(f.ModalResult(), ui::mrNone);
            focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
            cleared = f.E_Pass1.Text().empty() && f.E_Pass2.Text().empty();
            host().click(f.BitBtn1);
        });
        Form_Main->Btn_NewUser.Click();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(KodOf("novy"), 0);
        EXPECT_EQ(LogSince(mark), test::Rows{});
        EXPECT_EQ(focused, c.focus);
        // Only the case with differing passwords must empty both fields. For the others nothing is
        // said about them.
        if (c.message.starts_with("Несовпадают")) { EXPECT_TRUE(cleared); }
    }

    // "0" is a markup; no password at all is asked for, and stored as the
    // hashed marker once confirmed.
    host().answerMessageBox(ui::IDCANCEL, "Вы действительно не хотите этому сотруднику присвоить пароль?");
    Edit(Form_Main->Btn_NewUser, [this](TForm_Person& f) { FillNew(f, "Новый", "novy", ""); });
    EXPECT_EQ(host().lastMessageBox().caption, "Отсутствие пароля");
    EXPECT_EQ(KodOf("novy"), 0);
    host().answerMessageBox(ui::IDOK, "Вы действительно не хотите этому сотруднику присвоить пароль?");
    Edit(Form_Main->Btn_NewUser, [this](TForm_Person& f) { FillNew(f, "Новый", "novy", ""); });
    const std::int64_t kod = KodOf("novy");
    ASSERT_GT(kod, 0);
    // An empty password is not stored as an empty column: PASSW holds the hash of the marker.
    EXPECT_TRUE(core::staff_password::VerifyHash(Bytes(kod, "PASSW"), kMarker));
}

TEST_F(StaffTest, TheAdministratorIsEditedOnlyAfterItsPasswordAndKeepsItsLoginAndStatus) {
    const std::int64_t admin = KodOf("Администратор");
    // The administrator is the one user whose row is opened only after a password check, so each
    // edit in this test needs a TForm_Pass script before the editor's.
    SelectPerson(admin);
    // Cancelled re-check: no editor.
    host().expectModal<TForm_Pass>([this](TForm_Pass& f) { host().click(f.BitBtn2); });
    Form_Main->Btn_UpdUser.Click();
    // The log holds the password dialog alone: cancelling it ended the click before the editor was
    // created.
    EXPECT_EQ(host().modalLog(), std::vector<std::string>{"TForm_Pass"});

    host().expectModal<TForm_Pass>([this](TForm_Pass& f) {
        EXPECT_EQ(f.Edit1.Text(), "");
        f.Edit1.Text("guess");
        host().click(f.BitBtn1);
        // A wrong password keeps the dialog open for another try, and the message about it is the
        // first of the two checked below.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        f.Edit1.Clear();  // no password yet: nothing typed matches
        host().click(f.BitBtn1);
    });
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
        EXPECT_FALSE(f.CB_Status.Enabled());
        EXPECT_EQ(f.CB_Status.ItemIndex(), 0);
        EXPECT_TRUE(f.E_FIO.ReadOnly());
        EXPECT_TRUE(f.E_Login.ReadOnly());
        EXPECT_FALSE(f.CB_Invisible.Enabled());
        // ReadOnly stops typing but not an assignment, so the save has to check the login itself.
        // This gives the second message.
        f.E_Login.Text("Admin");  // read-only for the user; code still gets through
    });
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Неверный пароль !!!", "Нельзя изменять логин \"Администратор\""}));

    // A password for the administrator; the re-check then wants it.
    host().expectModal<TForm_Pass>([this](TForm_Pass& f) { host().click(f.BitBtn1); });
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
        f.E_Pass1.Text("adm1n");
        f.E_Pass2.Text("adm1n");
    });
    SelectPerson(admin);
    host().expectModal<TForm_Pass>([this](TForm_Pass& f) {
        // The same empty field that passed before is now refused, because a password has been
        // stored.
        host().click(f.BitBtn1);
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        f.Edit1.Text("adm1n");
        host().click(f.BitBtn1);
    });
    host().expectModal<TForm_Person>([this](TForm_Person& f) { host().click(f.BitBtn1); });
    Form_Main->Btn_UpdUser.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Неверный пароль !!!"});
    // The right password led on to the editor, which was cancelled without a save.
    EXPECT_EQ(host().modalLog().back(), "TForm_Person");
}

// Each case damages the cashier's row directly in the database. The editor must name the damage
// when it opens, and a save must leave a row that agrees with itself again.
TEST_F(StaffTest, TamperedRowsAreNamedWhenEditedAndRepairedBySaving) {
    const std::string noPassword = "Вы действительно не хотите этому сотруднику присвоить пароль?";
    struct Case {
        const char* name;
        std::function<void()> tamper;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        // A broken password cannot be kept: saving asks to store none.
        {"password too short", [&] { SetBytes(kassir, "PASSW", "short"); },
         {"Этому пользователю пытались менять пароль!", noPassword}},
        {"integrity text of another row", [&] { SetBytes(kassir, "F", Bytes(chief, "F")); },
         {"Этому пользователю пытались менять статус!"}},
        {"status changed by hand", [&] { t.exec("UPDATE PERSON SET STATUS_PERSON = 0 WHERE LOGIN = 'kassir'"); },
         {"Этому пользователю пытались менять статус!"}},
        {"hidden user made administrator by hand",
         [&] { t.exec("UPDATE PERSON SET STATUS_PERSON = 50 WHERE LOGIN = 'kassir'"); },
         {"Этому пользователю пытались менять статус!"}},
        {"integrity text cut short", [&] { SetBytes(kassir, "F", "2kassir"); },
         {"Этому пользователю возможно кто-то пытался менять статус в базе данных!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is rebuilt with a matching status, integrity text and password hash, so that
        // each case has its own damage and no other.
        t.exec("UPDATE PERSON SET STATUS_PERSON = 2 WHERE LOGIN = 'kassir'");
        SetBytes(kassir, "F", Form_Util->Encode1("2kassir"));
        SetBytes(kassir, "PASSW", core::staff_password::Hash("1234"));
        c.tamper();
        SelectPerson(kassir);
        TakeMessages();
        // Only the damaged password leads to a question on saving. Both boxes get their answer in
        // the order they appear: first the warning, then the consent to store no password.
        if (c.messages.back() == noPassword) {
            host().answerMessageBox(ui::IDOK, c.messages.front());
            host().answerMessageBox(ui::IDOK, noPassword);
        }
        Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
            // The status falls back to cashier; saving writes it anew.
            EXPECT_EQ(f.CB_Status.ItemIndex(), 2);
            // Without this the row with status 50 could be saved as a hidden cashier, 52, and not
            // as the 2 expected below.
            f.CB_Invisible.Checked(false);
        });
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_EQ(Form_Util->Decode1(Bytes(kassir, "F")), "2kassir");
        EXPECT_EQ(t.rows("SELECT STATUS_PERSON FROM PERSON WHERE LOGIN = 'kassir'"), (test::Rows{{"2"}}));
        // The damaged "short" has five characters, so this shows it has been replaced.
        EXPECT_GE(Bytes(kassir, "PASSW").size(), 15u);
    }
}

TEST_F(StaffTest, AndroidUsersKeepTheScrambleTheClientsRead) {
    Edit(Form_Main->Btn_NewUser, [this](TForm_Person& f) {
        FillNew(f, "Андроид", "droid", "8080");
        // Status 3 is one that a Java/Android user may have, unlike 0 and 4.
        f.CB_Status.ItemIndex(3);
        f.RG_Tip.ItemIndex(1);
    });
    const std::int64_t kod = KodOf("droid");
    ASSERT_GT(kod, 0);
    // For these users PASSW holds a text that Decode2 turns back into the password, not a hash.
    EXPECT_EQ(Form_Util->Decode2(Bytes(kod, "PASSW")), "8080");

    // Back to a user of this program without typing: the same password, hashed.
    SelectPerson(kod);
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
        EXPECT_EQ(f.RG_Tip.ItemIndex(), 1);
        EXPECT_EQ(f.E_Pass1.Text(), "");
        // Works without typing because the scramble can be decoded: the save recovers "8080" and
        // hashes it.
        f.RG_Tip.ItemIndex(0);
    });
    EXPECT_TRUE(core::staff_password::VerifyHash(Bytes(kod, "PASSW"), "8080"));

    // A hash cannot become the clients' scramble: the password is asked for.
    SelectPerson(kod);
    // The way back is closed, since the password cannot be recovered from an Argon2id hash. The
    // save is refused until it is typed again.
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) { f.RG_Tip.ItemIndex(1); });
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Для пользователя Java/Android введите пароль ещё раз !"});
    // The refusal has left the hash in place, so the user can still log in to this program.
    EXPECT_TRUE(core::staff_password::IsHash(Bytes(kod, "PASSW")));
    SelectPerson(kod);
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) {
        f.RG_Tip.ItemIndex(1);
        f.E_Pass1.Text("9090");
        f.E_Pass2.Text("9090");
    });
    EXPECT_EQ(Form_Util->Decode2(Bytes(kod, "PASSW")), "9090");
    EXPECT_EQ(t.rows("SELECT TIP FROM PERSON WHERE KOD = " + std::to_string(kod)), (test::Rows{{"1"}}));

    // An old scramble of this program's user becomes a hash when saved.
    SetBytes(kassir, "PASSW", Form_Util->Encode1("1234"));
    SelectPerson(kassir);
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person&) {});
    EXPECT_TRUE(core::staff_password::VerifyHash(Bytes(kassir, "PASSW"), "1234"));
}

// The four refusals each have a user of their own: the administrator, the one logged in, one with
// a shift and one with an order. The helper has none of these ties and can be deleted.
TEST_F(StaffTest, UsersWhoWorkedCannotBeDeleted) {
    const std::int64_t admin = KodOf("Администратор");
    const std::int64_t waiter = AddUser("Официант", "waiter", 3, "555");
    const std::int64_t helper = AddUser("Помощник", "helper", 3, "556");
    t.exec("INSERT INTO SMENA (STATUS, KOD_PERSON, NUMBER_ZAKAZ) VALUES (11, " + std::to_string(chief) + ", 3)");
    t.exec("INSERT INTO ZAKAZ (KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ) VALUES (1, " + std::to_string(waiter) +
           ", 3, 1)");
    // Makes the cashier the user who is logged in, so that the rule about one's own account
    // applies to him.
    CurrentUserKod = kassir;
    const auto mark = LogMark();
    const struct {
        std::int64_t kod;
        const char* message;
    } refused[] = {
        {admin, "Учётную запись \"Администратор\" удалять запрещено !!!"},
        {kassir, "Нельзя удалить свою учётную запись !!!"},
        {chief, "Нельзя удалить этого пользователя, так-как имеются смены которые он обслуживал !!!"},
        {waiter, "Нельзя удалить этого пользователя, так-как имеются заказы которые он обслуживал !!!"},
    };
    for (const auto& r : refused) {
        SelectPerson(r.kod);
        Form_Main->Btn_DelUser.Click();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{r.message});
    }
    // The administrator, the two users of the fixture and the two added here are all still there.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PERSON"), (test::Rows{{"5"}}));

    SelectPerson(helper);
    const std::string question = "Вы уверены что желаете удалить пользователя с логином \"helper\" ?";
    host().answerMessageBox(ui::IDCANCEL, question);
    Form_Main->Btn_DelUser.Click();
    EXPECT_EQ(host().lastMessageBox().caption, "Удаление пользователя");
    // Cancelling the question keeps the user, with the same key.
    EXPECT_EQ(KodOf("helper"), helper);
    host().answerMessageBox(ui::IDOK, question);
    Form_Main->Btn_DelUser.Click();
    EXPECT_EQ(KodOf("helper"), 0);
    // One line for the whole test: neither the refusals nor the cancelled question may log a
    // deletion.
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Настройка", "Удаление пользователя Помощник"}}));
    // The open list must have dropped the row too, not just the table.
    EXPECT_FALSE(Form_Base->QPerson.Locate("KOD", db::Value(static_cast<long long>(helper))));
}

TEST_F(StaffTest, TheListMarksHiddenAndAndroidUsers) {
    AddUser("Тень", "ten", 52, "1");
    // The last two values are the kind of user, where 1 is Java/Android, and the card code, empty
    // here.
    AddUser({"Андроид", "droid", 3, "2", 1, ""});
    // The users were added behind the dataset's back, so it is opened again to show them.
    Form_Base->QPerson.Close();
    Form_Base->QPerson.Open();
    ui::DataGrid& g = Form_Main->JvDBGrid1;
    std::map<std::string, ui::CellView> byLogin;
    db::Query& q = Form_Base->QPerson;
    // Collected by login, so the checks do not depend on the order of the rows. Column 0 shows the
    // login.
    for (int row = 0; row < q.RecordCount(); ++row) byLogin[q.FieldByName("LOGIN").AsStringAt(row)] = g.cellView(row, 0);
    EXPECT_EQ(byLogin["ten"].background, ui::clBtnFace);
    EXPECT_EQ(byLogin["droid"].font.color, ui::clGreen);
    // A plain user gets neither mark. Without these two checks a grid that marked every row would
    // pass.
    EXPECT_NE(byLogin["kassir"].background, ui::clBtnFace);
    EXPECT_NE(byLogin["kassir"].font.color, ui::clGreen);
    EXPECT_EQ(byLogin["kassir"].text, "kassir");

    // A double click opens the row in the editor.
    SelectPerson(chief);
    host().expectModal<TForm_Person>([this](TForm_Person& f) {
        EXPECT_EQ(f.E_Login.Text(), "chief");
        host().click(f.BitBtn1);
    });
    // Calls the grid's handler directly, with the grid itself as the sender.
    Form_Main->JvDBGrid1.OnDblClick(Form_Main->JvDBGrid1);
}

TEST_F(StaffTest, ACardIsReadTwiceAndStoredScrambled) {
    // This user already has the card "4444", which the cashier must not be given as well.
    AddUser({"Владелец", "owner", 3, "1", 0, "4444"});
    // A keyboard-wedge reader: a read ends half a second after its last character.
    Form_ComOrKey->RG_Interface.ItemIndex(1);
    const auto swipe = [this](TForm_Scan& s, const std::string& code) {
        // The characters go into the edit like key strokes. Moving the test's clock on by 500 ms
        // then ends the read, so two calls make two reads and not one long code.
        host().type(s.Edit3, code);
        host().advance(500);
    };
    const auto shown = [](const TForm_Scan& s) {
        std::string t = s.Label1.Caption();
        // The label breaks its lines with carriage returns. They become blanks so that the text
        // can be compared as one line.
        std::replace(t.begin(), t.end(), '\r', ' ');
        return t;
    };
    Edit(Form_Main->Btn_UpdUser, [&](TForm_Person& f) {
        // Readings that differ start again; a card another user has is refused.
        host().expectModal<TForm_Scan>([&](TForm_Scan& s) {
            swipe(s, "5555");
            swipe(s, "5556");
            EXPECT_EQ(shown(s), "Значения считаные в первый и второй раз не совпали, повторите операцию снова !!!");
            // The mismatch has cleared the first reading, so this counts as a new first one, and a
            // card that is taken is refused at once, before it is read again.
            swipe(s, "4444");
            EXPECT_EQ(shown(s),
                      "Пользователь c таким кодом карточки уже есть в системе. Это \"Владелец\". Попробуйте ещё раз!!!");
            EXPECT_EQ(s.ModalResult(), ui::mrNone);
            host().click(s.BitBtn1);
        });
        host().click(f.BtnScanCode);
        EXPECT_EQ(f.L_ScanCode.Caption(), "Нет сканированого кода");
        // Neither the mismatch nor the refused card has left a code in the editor.
        EXPECT_EQ(f.ScanCode, "");
        host().expectModal<TForm_Scan>([&](TForm_Scan& s) {
            swipe(s, "5555");
            EXPECT_EQ(shown(s), "Код считан, для проверки правильности чтения кода, ещё раз считайте код с карточки !");
            // The second equal reading closes the dialog by itself, so no button is pressed here.
            swipe(s, "5555");
        });
        host().click(f.BtnScanCode);
        EXPECT_EQ(f.L_ScanCode.Caption(), "Есть сканированый код");
    });
    EXPECT_TRUE(TakeMessages().empty());
    // Unlike a password hash, this encoding gives the same result for the same code, so the stored
    // bytes can be compared directly.
    EXPECT_EQ(Bytes(kassir, "SCANCODE"), Form_Util->EncodeFixed("5555"));
    // And the card is shown as there when the user is edited again.
    SelectPerson(kassir);
    Edit(Form_Main->Btn_UpdUser, [](TForm_Person& f) { EXPECT_EQ(f.L_ScanCode.Caption(), "Есть сканированый код"); });
}

// Every edit that stores into a text column takes no more characters than
// the column holds, so the database never sees a text it must refuse.
TEST_F(StaffTest, EditsTakeNoMoreThanTheirColumns) {
    struct Case {
        // Points at controls of forms that exist from the start, so no dialog has to be opened to
        // read their limits.
        ui::Edit* edit;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        {&Form_Person->E_FIO, "PERSON", "FIO"},
        {&Form_Person->E_Login, "PERSON", "LOGIN"},
        {&Form_Person->E_NameNacenka, "PERSON", "NACENKA_NAME"},
        {&Form_Main->E_Rub, "MY_PARAM", "STRING_PARAM"},
        {&Form_Main->E_Kop, "MY_PARAM", "STRING_PARAM"},
    };
    for (const Case& c : cases) {
        // Firebird's system tables lead from the column to the field that describes it.
        // RDB$CHARACTER_LENGTH counts characters and not bytes, which is what MaxLength limits as
        // well.
        const test::Rows length = t.rows(std::string("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                                                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                                     "WHERE R.RDB$RELATION_NAME = '") +
                                         c.table + "' AND R.RDB$FIELD_NAME = '" + c.column + "'");
        // A misspelt table or column would give no row, so the test stops here before it reads
        // length[0][0].
        ASSERT_EQ(length.size(), 1u) << c.column;
        EXPECT_EQ(std::to_string(c.edit->MaxLength()), length[0][0]) << c.edit->Name();
    }
    // The markup percent is a SMALLINT: the longest number it takes fits.
    EXPECT_LE(std::stoi(std::string(static_cast<std::size_t>(Form_Person->E_PercentNacenka.MaxLength()), '9')), 32767);
}

}  // namespace
