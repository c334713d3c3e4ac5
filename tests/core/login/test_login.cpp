// Login and logout through the main window's buttons and the login window,
// as a user does it: every message box text and every audit line compared.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sodium.h>

#include <cstdio>

#include "core/Globals.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "core/Unit_Vhod.h"
#include "core/Unit_VhodHelp.h"
#include "orders/Unit_Beep.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_Prg2.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "tests/core/login/staff_fixture.h"

namespace {

const std::string kAdminLine = "Вход в систему пользователя < Администратор >";
const std::string kLogoutLine = "Выход на заставку программы";

// The staff the tests start from. The administrator is not added here, yet the tests log in as one
// without a password, so that row must come with the test database.
struct LoginTest : test::StaffFixture {
    std::int64_t kassir = 0, chief = 0, waiter = 0;

    // The arguments run full name, login, status, password; the braced form adds a flag, 1 for the
    // Android client's scramble, and a card code. Statuses 52 and 4 keep ten and gost off the
    // login list.
    LoginTest() {
        kassir = AddUser("Кассир", "kassir", 2, "1234");
        chief = AddUser("Шеф", "chief", 1, "777");
        waiter = AddUser("Официант", "waiter", 3, "555");
        AddUser("Тень", "ten", 52, "999");
        AddUser({"Гость", "gost", 4, "444", 0, "C-4"});
    }

    // The login window as the user fills it: the login box, the password,
    // then Ok; a refusal that leaves the window open is cancelled.
    void TypeLogin(const std::string& login, const std::string& password) {
        // This queues the script, which runs when a login window next opens, so the call must come
        // before the click on Btn_Vhod. Login and password are captured by value: in a call such
        // as TypeLogin("chief", "777") the temporary strings are gone by the time the window
        // opens.
        host().expectModal<TForm_Vhod>([this, login, password](TForm_Vhod& f) {
            f.ComboBox1.Text(login);
            f.Edit1.Text(password);
            host().click(f.BitBtn1);
            if (f.ModalResult() == ui::mrNone) host().click(f.BitBtn2);
        });
    }
    // A card typed by a keyboard-wedge reader, complete a second later.
    void SwipeCard(const std::string& card) {
        // This has to be chosen before the window opens: it is what enables and focuses Edit3
        // there. Without it Edit3 stays disabled, as the list test below checks.
        Form_ComOrKey->RG_Interface.ItemIndex(1);
        host().expectModal<TForm_Vhod>([this, card](TForm_Vhod& f) {
            EXPECT_TRUE(f.Edit3.Enabled());
            EXPECT_EQ(f.ActiveControl(), &f.Edit3);
            host().type(f.Edit3, card);
            // 999 ms and then 1 more put the checks on both sides of the full second: the code
            // must still be waiting at 999 and be dealt with at 1000.
            host().advance(999);
            EXPECT_EQ(f.ModalResult(), ui::mrNone) << "before the second is over";
            host().advance(1);
            // The card never brings a password into the field.
            EXPECT_EQ(f.Edit1.Text(), "");
            EXPECT_EQ(f.Edit3.Text(), "");
            if (f.ModalResult() == ui::mrNone) host().click(f.BitBtn2);
        });
    }
};

// One login attempt and what it must leave behind. Boxes and log are compared whole, so an empty
// list means that no message box or audit line at all may appear.
struct LoginCase {
    const char* name;
    // Called after the restart and after kassir's row is put right, so it may spoil either.
    // Message boxes and audit lines it causes are not counted, since the collecting starts after
    // it.
    std::function<void(LoginTest&)> setup;
    std::string login, password, card;  // typed, or the card swiped when given
    std::vector<std::string> boxes;
    test::Rows log;
    std::string user;  // CurrentUserFio afterwards; empty: nobody logged in
};

TEST_F(LoginTest, Scenarios) {
    // Staff land on the shift sheet, which tells them that no shift is open.
    const std::string noShift = "Необходимо сначала открыть смену !!!";
    const auto nothing = [](LoginTest&) {};
    const auto passwordOnly = [](LoginTest&) { Form_Main->CB_PasswordOnly.Checked(true); };
    // Each row reads name, setup, login, password, card, boxes, audit lines, user. An accepted
    // cashier still gets the noShift box, while the administrator and the chief get none, because
    // they stay on the splash.
    const std::vector<LoginCase> cases = {
        {"administrator without a password, empty field", nothing, "Администратор", "", "", {},
         {{"Система", kAdminLine}}, "Администратор"},
        {"a password typed for a user without one", nothing, "Администратор", "x", "", {"Неверный пароль!"}, {}, ""},
        {"unknown login", nothing, "nobody", "1", "", {"Нет такого пользователя !!!"}, {}, ""},
        {"login differs in case", nothing, "KASSIR", "1234", "", {"Нет такого пользователя !!!"}, {}, ""},
        {"cashier with the right password", nothing, "kassir", "1234", "", {noShift},
         {{"Система", "Вход в систему пользователя < Кассир >"}}, "Кассир"},
        {"cashier with a wrong password", nothing, "kassir", "4321", "", {"Неверный пароль!"}, {}, ""},
        {"cashier with an empty password", nothing, "kassir", "", "", {"Неверный пароль!"}, {}, ""},
        {"hidden user is not in the list", nothing, "ten", "999", "", {"Нет такого пользователя !!!"}, {}, ""},
        {"customer is not in the list", nothing, "gost", "444", "", {"Нет такого пользователя !!!"}, {}, ""},
        {"password only: the first login in order with that password",
         [](LoginTest& t) {
             // b_user is added first but a_user sorts first, so the shared password 2468 must log
             // in Анна. A search in order of adding would pick Борис.
             Form_Main->CB_PasswordOnly.Checked(true);
             t.AddUser("Борис", "b_user", 3, "2468");
             t.AddUser("Анна", "a_user", 3, "2468");
         },
         "", "2468", "", {noShift}, {{"Система", "Вход в систему пользователя < Анна >"}}, "Анна"},
        {"password only: nothing typed", passwordOnly, "", "", "", {"Не введён пароль !"}, {}, ""},
        {"password only: a password nobody has", passwordOnly, "", "0000", "",
         {"Введённый пароль отсутствует в базе !"}, {}, ""},
        {"password only with a login typed checks that login", passwordOnly, "chief", "777", "", {},
         {{"Система", "Вход в систему пользователя < Шеф >"}}, "Шеф"},
        {"integrity text copied from another row",
         [](LoginTest& t) { t.SetBytes(t.kassir, "F", t.Bytes(t.chief, "F")); }, "kassir", "1234", "",
         {"Попытка несанкционированой смены статуса пользователя !"}, {}, ""},
        {"status raised by hand",
         [](LoginTest& t) { t.t.exec("UPDATE PERSON SET STATUS_PERSON = 0 WHERE LOGIN = 'kassir'"); }, "kassir",
         "1234", "", {"Попытка несанкционированой смены статуса пользователя !"}, {}, ""},
        {"integrity text cut short", [](LoginTest& t) { t.SetBytes(t.kassir, "F", "2kassir"); }, "kassir", "1234", "",
         {"Возможно была попытка изменить статус этого пользователя в базе данных !",
          "Попытка несанкционированой смены статуса пользователя !"},
         {}, ""},
        {"stored password too short", [](LoginTest& t) { t.SetBytes(t.kassir, "PASSW", "12345678901234"); }, "kassir",
         "1234", "", {"Пароль пользователя испорчен, обратитесь к администратору !!!"}, {}, ""},
        {"a password stored by the old scramble still works",
         [](LoginTest& t) { t.SetBytes(t.kassir, "PASSW", Form_Util->Encode1("1234")); }, "kassir", "1234", "", {noShift},
         {{"Система", "Вход в систему пользователя < Кассир >"}}, "Кассир"},
        {"an Android-client user's scramble",
         [](LoginTest& t) { t.AddUser({"Андроид", "droid", 3, "8080", 1, ""}); }, "droid", "8080", "", {noShift},
         {{"Система", "Вход в систему пользователя < Андроид >"}}, "Андроид"},
        {"card of a cashier", [](LoginTest& t) { t.AddUser({"Карта", "card", 2, "5151", 0, "77001"}); }, "", "",
         "77001", {noShift}, {{"Система", "Вход в систему пользователя < Карта >"}}, "Карта"},
        {"card of a customer", nothing, "", "", "C-4", {"Нет такого пользователя !!!"}, {}, ""},
        {"card nobody has", nothing, "", "", "99999", {"Нет такого пользователя ! Попробуйте ещё раз"}, {}, ""},
        // Codes longer than any stored one: no such user either, whatever
        // their length.
        {"card code of 99 characters", nothing, "", "", std::string(99, '7'),
         {"Нет такого пользователя ! Попробуйте ещё раз"}, {}, ""},
        {"card code of 70 000 characters", nothing, "", "", std::string(70000, '7'),
         {"Нет такого пользователя ! Попробуйте ещё раз"}, {}, ""},
        {"card code with a character outside CP1251", nothing, "", "", "77\u4E2D01",
         {"Нет такого пользователя ! Попробуйте ещё раз"}, {}, ""},
        {"card of a user whose status was changed",
         [](LoginTest& t) {
             // F ties a row to its status and login, so the chief's text does not fit this one. A
             // card skips the password but not this check.
             const auto kod = t.AddUser({"Карта", "card", 2, "5151", 0, "77001"});
             t.SetBytes(kod, "F", t.Bytes(t.chief, "F"));
         },
         "", "", "77001", {"Попытка несанкционированой смены статуса пользователя !"}, {}, ""},
        {"card in password-only mode", [](LoginTest& t) {
             Form_Main->CB_PasswordOnly.Checked(true);
             t.AddUser({"Карта", "card", 2, "5151", 0, "77001"});
         },
         "", "", "77001", {noShift}, {{"Система", "Вход в систему пользователя < Карта >"}}, "Карта"},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a program of its own: its settings and rows start afresh.
        t.exec("DELETE FROM PERSON WHERE LOGIN NOT IN ('Администратор', 'kassir', 'chief', 'waiter', 'ten', 'gost')");
        // One case raises this status to 0 by hand. Left so, it would contradict the F written
        // below for status 2, and later kassir cases would be refused for tampering.
        t.exec("UPDATE PERSON SET STATUS_PERSON = 2 WHERE LOGIN = 'kassir'");
        Restart();
        // F is the status digit followed by the login, scrambled: 2 and kassir give 2kassir. It is
        // written again for each case because some cases copy another row's F here or store it cut
        // short.
        SetBytes(kassir, "F", Form_Util->Encode1("2kassir"));
        SetBytes(kassir, "PASSW", core::staff_password::Hash("1234"));
        c.setup(*this);
        TakeMessages();
        const auto mark = LogMark();
        // The card decides the way in. Login and password cannot, since both may be empty on
        // purpose, as in the case where nothing is typed.
        if (c.card.empty()) TypeLogin(c.login, c.password);
        else SwipeCard(c.card);
        Form_Main->Btn_Vhod.Click();

        EXPECT_EQ(TakeMessages(), c.boxes);
        EXPECT_EQ(LogSince(mark), c.log);
        EXPECT_EQ(CurrentUserFio, c.user);
        EXPECT_EQ(host().modalLog(), std::vector<std::string>{"TForm_Vhod"});
        EXPECT_FALSE(Form_Vhod->Visible());
        // The alert of new orders runs from the first login on.
        EXPECT_EQ(Form_Beep->Timer1.Enabled(), !c.user.empty());
        if (!c.user.empty()) {
            EXPECT_EQ(Form_Main->Caption(), "Vorlanto (v5.7.14)          Пользователь \"" + c.user + "\"");
            EXPECT_TRUE(Form_Main->Timer_Passive.Enabled());
        } else {
            // Zero holds here because the restart left no earlier user. With one logged in, a
            // cancelled login keeps that user's key, as a test below checks.
            EXPECT_EQ(CurrentUserKod, 0);
            EXPECT_EQ(Form_Main->Caption(), "Vorlanto (v5.7.14)");
            EXPECT_FALSE(Form_Main->Timer_Passive.Enabled());
        }
    }
}

// The checks run inside the window's script because the list, the focus and the row of QRead1 can
// be seen only while it is open. Latin logins sort before Cyrillic ones, so the administrator
// comes last.
TEST_F(LoginTest, TheListHoldsStaffInLoginOrderAndStaysOnTheAcceptedRow) {
    host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) {
        EXPECT_EQ(f.ComboBox1.Items().items(),
                  (std::vector<std::string>{"chief", "kassir", "waiter", "Администратор"}));
        EXPECT_EQ(f.Edit1.Text(), "");
        EXPECT_EQ(f.ActiveControl(), &f.Edit1);
        EXPECT_FALSE(f.Edit3.Enabled());
        // Choosing a login moves on to the password.
        host().click(f.ComboBox1);
        f.ComboBox1.userSelect(2);
        EXPECT_EQ(f.ComboBox1.Text(), "waiter");
        EXPECT_EQ(f.ActiveControl(), &f.Edit1);
        // The password typed on the on-screen keypad, masked.
        host().expectModal<TForm_Klava>([](TForm_Klava& k) {
            EXPECT_EQ(k.Edit1.PasswordChar(), U'#');
            k.Edit1.Text("555");
            k.ModalResult(ui::mrOk);
        });
        // The keypad opens modally over the login window, so its script has to be queued before
        // this click, from inside the script that is still running.
        host().click(f.BitBtn3);
        EXPECT_EQ(f.Edit1.Text(), "555");
        // The mask must be gone again once the keypad closes, or the next input through the same
        // form would show # signs.
        EXPECT_EQ(Form_Klava->Edit1.PasswordChar(), U'\0');
        host().click(f.BitBtn1);
        // QRead1 has to be read here. Once the click on Btn_Vhod returns it is closed, and the
        // accepted row can no longer be asked for.
        EXPECT_EQ(Form_Base->QRead1.FieldByName("LOGIN").AsString(), "waiter");
    });
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(CurrentUserKod, waiter);
    EXPECT_EQ(CurrentUserStatus, 3);
    EXPECT_FALSE(Form_Base->QRead1.Active());
    // Nothing typed is kept until the next login.
    EXPECT_EQ(Form_Vhod->Edit1.Text(), "");
    EXPECT_EQ(Form_Vhod->ComboBox1.Text(), "");
    EXPECT_EQ(Form_Klava->Edit1.Text(), "");
    EXPECT_EQ(Form_Vhod->TypedPassword, "");
    EXPECT_EQ(Form_Vhod->TypedLogin, "");
}

TEST_F(LoginTest, WhatWasTypedIsClearedWhateverTheOutcome) {
    for (const auto& [login, password] : {std::pair{"chief", "777"}, std::pair{"chief", "wrong"}}) {
        SCOPED_TRACE(password);
        host().clearMessageBoxes();
        TypeLogin(login, password);
        Form_Main->Btn_Vhod.Click();
        EXPECT_EQ(Form_Vhod->Edit1.Text(), "");
        EXPECT_EQ(Form_Vhod->ComboBox1.Text(), "");
        EXPECT_EQ(Form_Vhod->TypedPassword, "");
        EXPECT_EQ(Form_Vhod->TypedLogin, "");
    }
}

TEST_F(LoginTest, CancelLeavesThePreviousUserAndTheSplash) {
    TypeLogin("chief", "777");
    Form_Main->Btn_Vhod.Click();
    ASSERT_EQ(CurrentUserKod, chief);
    const auto mark = LogMark();
    host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) { host().click(f.BitBtn2); });
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(CurrentUserKod, chief);
    EXPECT_EQ(LogSince(mark), test::Rows{});
    EXPECT_FALSE(Form_Base->QRead1.Active());
}

TEST_F(LoginTest, LogoutWritesItsLineAndOpensTheNextLogin) {
    TypeLogin("chief", "777");
    Form_Main->Btn_Vhod.Click();
    // The chief lands on the splash after login, so another page is brought up first. Otherwise
    // the later check for Sheet_Hello would pass without any logout.
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
    const auto mark = LogMark();
    // Each button logs out and opens the login window again, which takes one cancel script per
    // click. That gives three audit lines and 1 + 3 = 4 windows.
    for (ui::BitBtn* b : {&Form_Main->Btn_ScreenSaver, &Form_Main->Btn_ScreenSaver1, &Form_Main->BtnHello}) {
        host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) { host().click(f.BitBtn2); });
        b->Click();
    }
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Смена", kLogoutLine}, {"Смена", kLogoutLine}, {"Смена", kLogoutLine}}));
    EXPECT_EQ(host().modalLog().size(), 4u);
    EXPECT_EQ(Form_Main->PageControl1.ActivePage(), &Form_Main->Sheet_Hello);
    for (int i = 0; i < Form_Main->PageControl1.PageCount(); ++i)
        EXPECT_FALSE(Form_Main->PageControl1.Pages(i).TabVisible());
    // The last user's globals stay until the next login.
    EXPECT_EQ(CurrentUserFio, "Шеф");
    EXPECT_EQ(CurrentUserStatus, 1);
}

TEST_F(LoginTest, ASchemaOfVersion60IsRefusedWithItsName) {
    // The row goes in while the program is running, so the refusal shows that the version is
    // looked up at the click. No login script is queued, because the window must not open.
    t.exec("INSERT INTO MY_VERSION (NUMBER_VER, NAME_VER) VALUES (60, '6.0.1')");
    TakeMessages();
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                  "База данных на которую настроено Ваше подключение - более позней версии программы "
                                  "и сможет работать с версией не ниже 6.0.1, необходимо обновить программу!"});
    EXPECT_EQ(host().modalLog(), std::vector<std::string>{});
    EXPECT_FALSE(Form_Base->QRead1.Active());
}

TEST_F(LoginTest, WithoutAConnectionNobodyLogsIn) {
    Form_Base->MyDB.Close();
    TakeMessages();
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Программа неподключена к базе данных. Проверте настройки подключения !"});
    EXPECT_EQ(host().modalLog(), std::vector<std::string>{});
}

TEST_F(LoginTest, NetworkModeChecksTheServerAgainstTheAllowedList) {
    t.exec("INSERT INTO MY_PARAM (KOD, NAME_PARAM, STRING_PARAM) VALUES (900001, 'iptable', '10.0.0.5')");
    NetworkMode = true;
    // The server is the part before the first colon and must equal the listed address as a whole.
    // The first path fails though it begins with the listed text, and the last fails because the
    // port after the slash counts as part of the name.
    const struct {
        const char* path;
        bool allowed;
    } paths[] = {
        {"10.0.0.50:/srv/vorlanto/morvada.fdb", false},
        {"10.0.0.5:/srv/vorlanto/morvada.fdb", true},
        {"10.0.0.5", true},  // no colon: the whole path is the server
        {"10.0.0.5/3050:/srv/vorlanto/morvada.fdb", false},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        // Only the name the connection was made by counts here.
        Form_Base->MyDB.DatabaseName = p.path;
        TakeMessages();
        // A script left over from an earlier path must not serve this one; a path that has to be
        // refused gets no script at all.
        host().clearModalScripts();
        if (p.allowed) host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) { host().click(f.BitBtn2); });
        const std::size_t shown = host().modalLog().size();
        Form_Main->Btn_Vhod.Click();
        std::string server = p.path;
        server = server.substr(0, server.find(':'));
        EXPECT_EQ(TakeMessages(), p.allowed ? std::vector<std::string>{}
                                             : std::vector<std::string>{
                                                   "Программа не может работать с сервером по указанному Вами "
                                                   "IP-адресу " + server});
        EXPECT_EQ(host().modalLog().size(), shown + (p.allowed ? 1 : 0));
    }
    // An empty list allows any server.
    t.exec("DELETE FROM MY_PARAM WHERE NAME_PARAM = 'iptable'");
    Form_Base->MyDB.DatabaseName = "192.168.1.1:/srv/morvada.fdb";
    host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) { host().click(f.BitBtn2); });
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

TEST_F(LoginTest, KioskRestrictionHidesTheDesktopFromStaffOnly) {
    // The login applies this setting by status: kassir, status 2, loses the taskbar, the desktop
    // icons and the minimise icon, and the administrator, status 0, gets all three back.
    Form_Main->CB_Ogranichenie.Checked(true);
    TypeLogin("kassir", "1234");
    Form_Main->Btn_Vhod.Click();
    EXPECT_FALSE(shell::taskbar_shown());
    EXPECT_FALSE(shell::desktop_icons_shown());
    EXPECT_EQ(Form_Main->BorderIcons(), ui::biSystemMenu);
    // Staff cannot leave the program either.
    Form_Main->Close();
    EXPECT_FALSE(program->app.Terminated());

    host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) {
        f.ComboBox1.Text("Администратор");
        host().click(f.BitBtn1);
    });
    Form_Main->Btn_ScreenSaver.Click();
    EXPECT_EQ(CurrentUserStatus, 0);
    EXPECT_TRUE(shell::taskbar_shown());
    EXPECT_TRUE(shell::desktop_icons_shown());
    EXPECT_EQ(Form_Main->BorderIcons(), ui::biSystemMenu | ui::biMinimize);
}

TEST_F(LoginTest, WithoutTheRestrictionTheDesktopIsLeftAlone) {
    shell::show_taskbar(true);
    TypeLogin("kassir", "1234");
    Form_Main->Btn_Vhod.Click();
    EXPECT_TRUE(shell::taskbar_shown());
}

TEST_F(LoginTest, FastFood2SendsStaffBackAndCashiersToThePanel) {
    Form_Main->CB_FF2.Checked(true);
    // A refused user is logged out and the login window opens a second time within the same click.
    // The cancel must therefore be queued after TypeLogin, as scripts are used up in order.
    const auto cancelNext = [this] {
        host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) { host().click(f.BitBtn2); });
    };

    // Staff: refused after the login line, logged out, a new login offered.
    auto mark = LogMark();
    TypeLogin("waiter", "555");
    cancelNext();
    TakeMessages();
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"В режиме \"ФасФуд 2\" вход в программу допускаются "
                                                       "сотрудники со статусом не ниже \"Сотрудник-Кассир\""});
    EXPECT_EQ(LogSince(mark),
              (test::Rows{{"Система", "Вход в систему пользователя < Официант >"}, {"Смена", kLogoutLine}}));
    EXPECT_EQ(host().modalLog(), (std::vector<std::string>{"TForm_Vhod", "TForm_Vhod"}));

    // A cashier with no open shift.
    mark = LogMark();
    TypeLogin("kassir", "1234");
    cancelNext();
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Смена не открыта ! В режиме \"ФастФуд 2\" смену может "
                                                       "открыть сотрудник со статусом не ниже чем \"Начальник "
                                                       "смены\""});
    EXPECT_EQ(LogSince(mark),
              (test::Rows{{"Система", "Вход в систему пользователя < Кассир >"}, {"Смена", kLogoutLine}}));

    // With an open shift: straight to the touch panel, the main window hidden.
    t.exec("INSERT INTO SMENA (STATUS, KOD_PERSON, NUMBER_ZAKAZ, DATE_OPEN, TIME_OPEN) "
           "VALUES (1, " + std::to_string(chief) + ", 0, CURRENT_DATE, CURRENT_TIME)");
    // The shift was inserted past the program, whose open query still holds the old result.
    // Reopening makes it see the shift.
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    // Set to true on purpose, so that the check in the panel's script shows that opening the panel
    // clears it.
    Form_Prg2->OrderOpen = true;
    TypeLogin("kassir", "1234");
    bool mainHidden = false;
    // Visibility has to be noted while the panel is open. Capturing mainHidden by reference works
    // because the script runs inside the click below, before the variable goes out of scope.
    host().expectModal<TForm_Prg2>([&](TForm_Prg2& f) {
        mainHidden = !Form_Main->Visible();
        EXPECT_FALSE(f.OrderOpen);
        f.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_Vhod.Click();
    EXPECT_TRUE(mainHidden);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(Form_Main->PageControl1.ActivePage(), &Form_Main->Sheet_Smena);

    // The shift chief stays on the main window.
    TypeLogin("chief", "777");
    Form_Main->Btn_Vhod.Click();
    EXPECT_EQ(host().modalLog().back(), "TForm_Vhod");
}

TEST_F(LoginTest, HintButtonShowsAndHidesTheFirstLoginHint) {
    host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) {
        host().click(f.SpeedButton1);
        EXPECT_TRUE(Form_VhodHelp->Visible());
        EXPECT_EQ(Form_VhodHelp->Left(), Form_Main->Left());
        EXPECT_EQ(Form_VhodHelp->Top(), Form_Main->Top());
        host().click(f.SpeedButton1);
        EXPECT_FALSE(Form_VhodHelp->Visible());
        // Shown once more so that the window is left with the hint visible; otherwise the check
        // after the cancel would prove nothing.
        host().click(f.SpeedButton1);
        host().click(f.BitBtn2);
    });
    Form_Main->Btn_Vhod.Click();
    // Leaving the login hides the hint.
    EXPECT_FALSE(Form_VhodHelp->Visible());
}

}  // namespace

namespace {

// Password-only login over more users than there are checking threads:
// whatever order the threads finish in, the first user in login order whose
// password it is logs in, whichever way each password is stored.
TEST_F(LoginTest, PasswordOnlyTakesTheFirstInLoginOrderAmongManyUsers) {
    Form_Main->CB_PasswordOnly.Checked(true);
    // Twice the threads plus 3 makes the threads take further users after their first: 4 threads
    // give 11 users, and three more are added below.
    const unsigned users = core::staff_password::CheckThreads() * 2 + 3;
    std::int64_t lastKod = 0;
    for (unsigned i = 0; i < users; ++i) {
        char login[16];
        // Two digits keep text order equal to number order, u02 before u10, for up to 100 users.
        // Even u with ten digits and its terminator fits into 16 bytes.
        std::snprintf(login, sizeof login, "u%02u", i);
        lastKod = AddUser("Сотрудник " + std::to_string(i), login, 3, "p" + std::to_string(i));
    }
    // A hash made before the parameters changed (64 MiB) keeps its own, and
    // a password scrambled by the oldest program still counts.
    char old[crypto_pwhash_STRBYTES];
    // The call returns 0 on success and may fail when memory runs short, so the test stops here
    // rather than store an unset buffer. 4 is the length of 2468 without its terminator.
    ASSERT_EQ(crypto_pwhash_str_alg(old, "2468", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13),
              0);
    const std::int64_t aOld = AddUser("Зоя", "a_old", 3, "x");
    SetBytes(aOld, "PASSW", old);
    // The same password again later in login order, on a hash that checks
    // four times faster: the first user still wins.
    AddUser("Борис", "b_new", 3, "2468");
    const std::int64_t cScrambled = AddUser("Яков", "c_scr", 3, "x");
    SetBytes(cScrambled, "PASSW", Form_Util->Encode1("1357"));
    // New hashes carry the OWASP minimum: Argon2id, 19 MiB, two passes.
    EXPECT_EQ(Bytes(lastKod, "PASSW").rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u);

    // The passwords cover the first and the last of the u rows, one shared by two users, one
    // scrambled, and one that nobody has, which is refused only after no row matches.
    struct Case {
        std::string password, user;
        std::vector<std::string> boxes;
    } cases[] = {
        {"p0", "Сотрудник 0", {}},
        {"p" + std::to_string(users - 1), "Сотрудник " + std::to_string(users - 1), {}},
        {"2468", "Зоя", {}},
        {"1357", "Яков", {}},
        {"no such", "", {"Введённый пароль отсутствует в базе !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // The passes share one running program, so the name is cleared by hand; without it the
        // refused pass would still show Яков from the one before.
        CurrentUserFio.clear();
        TakeMessages();
        TypeLogin("", c.password);
        Form_Main->Btn_Vhod.Click();
        std::vector<std::string> boxes = TakeMessages();
        // Staff land on the shift sheet, which has no open shift here.
        std::erase(boxes, std::string("Необходимо сначала открыть смену !!!"));
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(CurrentUserFio, c.user);
    }
}

}  // namespace

namespace {

// A hash of the older, slower parameters (64 MiB) is written anew with the
// current ones at its user's next login with the password, so that the
// password-only login stops paying for it; a card (which proves no
// password) and a refused password leave it as it was.
TEST_F(LoginTest, AnOldHashIsRehashedAtTheNextLoginWithThePassword) {
    // An encoded hash starts with its parameters and then a random salt, so the prefix is compared
    // and the rest is not.
    const std::string current = "$argon2id$v=19$m=19456,t=2,p=1$";
    struct Case {
        const char* name;
        bool passwordOnly;
        std::string login, password, card;
        bool rehashed;
    } cases[] = {
        {"login and password", false, "old", "2468", "", true},
        {"password only", true, "", "2468", "", true},
        {"wrong password", false, "old", "1111", "", false},
        {"card", false, "", "", "77002", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row goes before the restart, so each pass adds it afresh with an old hash and does
        // not meet the login or card code of the pass before.
        t.exec("DELETE FROM PERSON WHERE LOGIN = 'old'");
        Restart();
        Form_Main->CB_PasswordOnly.Checked(c.passwordOnly);
        const std::int64_t kod = AddUser({"Старый", "old", 3, "x", 0, "77002"});
        char old[crypto_pwhash_STRBYTES];
        ASSERT_EQ(crypto_pwhash_str_alg(old, "2468", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13),
                  0);
        SetBytes(kod, "PASSW", old);
        CurrentUserFio.clear();
        TakeMessages();
        if (c.card.empty()) TypeLogin(c.login, c.password);
        else SwipeCard(c.card);
        Form_Main->Btn_Vhod.Click();
        TakeMessages();
        // The card logs the user in as well, though it leaves the hash alone; the wrong password
        // is the one case with no user.
        EXPECT_EQ(CurrentUserFio, c.rehashed || !c.card.empty() ? "Старый" : "");
        const std::string stored = Bytes(kod, "PASSW");
        if (c.rehashed) {
            // The new hash has to carry the current parameters, still open with 2468, and not ask
            // for another rehash, or it would be rewritten at each login.
            EXPECT_EQ(stored.rfind(current, 0), 0u) << stored;
            EXPECT_TRUE(core::staff_password::VerifyHash(stored, "2468"));
            EXPECT_FALSE(core::staff_password::NeedsRehash(stored));
        } else {
            // A new hash gets a new salt, so even one made with the old parameters would differ.
            // Equality shows that the stored hash was not replaced.
            EXPECT_EQ(stored, std::string(old));
        }
    }
}

}  // namespace
