// The program's start-up, headless, on real embedded databases: the first
// administrator, the start-up audit line, the refusals (a foreign database,
// an old schema, no database at all), the connection files, the workbook
// cache, the fiscal driver and the print server's timers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/Connection.h"
#include "core/FiscalRegister.h"
#include "core/FiscalReports.h"
#include "core/Gate_Vault.h"
#include "core/Globals.h"
#include "core/StaffPassword.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "core/Unit_Util.h"
#include "core/WorkstationIdentity.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/any_names.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Starts the whole program without a screen on a real temporary database and checks what the start
// leaves behind: message boxes, table rows, files, global variables and the state of the windows.
// The StartupTest fixture supplies the database and a program folder whose Net.txt points to it. A
// test first changes the database, a file or a setting, then creates a HeadlessProgram and calls
// Start, because answers to boxes and windows must be ready before they appear. The
// single-instance and damaged-settings tests use RunProgram or the instance marker itself, and do
// the risky part in a forked child.
const std::string kStartLine = "Открытие программы \"Vorlanto\"";

// Both members exist before the constructor body runs, so Net.txt can name the database. A test
// may still replace or delete that file, as it is not read until Start.
struct StartupTest : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    StartupTest() { home.WriteNetFile(t.path()); }

    // Without ORDER BY the server promises no row order, and the callers compare the whole list.
    test::Rows Log() { return t.rows("SELECT K_LOGIN, NAME_PERSON, ARM, TEXT FROM MY_LOG ORDER BY KOD"); }
};

TEST_F(StartupTest, NewDatabaseGetsOneAdministratorAndTheStartLine) {
    test::HeadlessProgram p;
    // Fatal on failure, because the lines below reach through the form pointers and mean nothing
    // without a finished start.
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    EXPECT_TRUE(DataReady);
    EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
    // Nobody has logged in yet: the user code is 0, while the status already stands at 2 and not
    // at the administrator's 0.
    EXPECT_EQ(CurrentUserKod, 0);
    EXPECT_EQ(CurrentUserStatus, 2);
    EXPECT_FALSE(NetworkMode);

    EXPECT_EQ(t.rows("SELECT FIO, LOGIN, SCANCODE, STATUS_PERSON FROM PERSON"),
              (test::Rows{{"Администратор", "Администратор", "", "0"}}));
    // No password: the marker, hashed; the integrity text: status and login.
    db::Query& q = Form_Base->QRead1;
    // Read through the program's own query because PASSW and F are raw bytes, not text. QRead1 is
    // shared, so it is closed again below.
    q.SQL = {"SELECT PASSW, F FROM PERSON"};
    q.Open();
    EXPECT_TRUE(core::staff_password::VerifyHash(q.FieldByName("PASSW").AsBytes(), Gate_Vault::ZMirrorPlumbCasks));
    // The decoded bytes are CP1251 while the literal here is UTF-8, hence the conversion. The
    // leading "0" is the administrator's status, followed directly by the login.
    EXPECT_EQ(Form_Util->Decode1(q.FieldByName("F").AsBytes()), text::to_cp1251("0Администратор"));
    q.Close();

    EXPECT_EQ(Log(), (test::Rows{{"0", "", "Система", kStartLine}}));
    // The shared datasets start-up opens.
    for (db::Query* q : {&Form_Base->QPerson, &Form_Base->QSkidka, &Form_Base->QSmena, &Form_Base->QLS,
                         &Form_Base->QMenuSpisok, &Form_Base->Q_Protokol, &Form_Base->QSmenaOpen})
        EXPECT_TRUE(q->Active());
    EXPECT_EQ(Form_Base->Q_Protokol.RecordCount(), 1);
    // In Firebird, rows of a write transaction left open would stay unseen by other attachments,
    // and the start line is one of them.
    EXPECT_FALSE(Form_Base->TransactionWrite.InTransaction());

    // The main window: its caption, the splash sheet alone and without a tab.
    EXPECT_EQ(Form_Main->Caption(), "Vorlanto (v5.7.14)");
    EXPECT_EQ(Form_Main->PageControl1.ActivePage(), &Form_Main->Sheet_Hello);
    // Every page is looked at, so a sheet added later must also start without a tab and disabled.
    for (int i = 0; i < Form_Main->PageControl1.PageCount(); ++i) {
        ui::TabSheet& s = Form_Main->PageControl1.Pages(i);
        EXPECT_FALSE(s.TabVisible()) << s.Name();
        EXPECT_EQ(s.Enabled(), &s == &Form_Main->Sheet_Hello) << s.Name();
    }
    EXPECT_TRUE(Form_Main->Btn_Vhod.Visible());
    EXPECT_TRUE(Form_Main->Btn_Net.Visible());
}

TEST_F(StartupTest, SecondStartAddsALogLineAndNoAdministrator) {
    // The program is created inside the loop, so the first one is gone before the second starts.
    // The database belongs to the fixture and carries over.
    for (int run = 0; run < 2; ++run) {
        test::HeadlessProgram p;
        p.Start();
        EXPECT_TRUE(DataReady);
    }
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PERSON"), (test::Rows{{"1"}}));
    EXPECT_EQ(Log(), (test::Rows{{"0", "", "Система", kStartLine}, {"0", "", "Система", kStartLine}}));
}

// The start takes this workstation's identity for the program's attachment
// (core/WorkstationIdentity.h). Where another running program holds it, the
// user is told once and no receipt is registered here; where that program has
// ended, it is taken over without a word. A machine id that cannot be read is
// said once in the log: the computer's name stands in for it. A program
// whose lease has gone stale while the server still lists its attachment (its
// computer lost its power) runs no more: no box.
TEST_F(StartupTest, TheStartTakesTheWorkstationsIdentityOrSaysWhoHoldsIt) {
    // Nobody leaves the identity table empty. Running keeps the attachment named in the row open,
    // Ended closes it after the row is written, and Silent keeps it open but adds a run that was
    // last renewed a minute ago.
    enum Holder { Nobody, Running, Ended, Silent };
    struct Case {
        const char* name;
        const char* machineId;  // the machine id file's content; null: the system's own
        Holder holder;
    };
    const std::string other = "kassa-2 /opt/vorlanto/";
    const Case cases[] = {
        {"the first program of this identity", nullptr, Nobody},
        {"another program of it running", nullptr, Running},
        {"another program of it ended", nullptr, Ended},
        {"another program of it silent, its attachment listed", nullptr, Silent},
        {"no machine id", "", Nobody},
        {"no machine id, another program running", "\n", Running},
    };
    const std::string idFile = (home.Path().parent_path() / "machine-id").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is tested, not the length: "" still writes a file, an empty one. Both an
        // empty file and a lone line break must count as no machine id.
        if (c.machineId) {
            std::ofstream(idFile, std::ios::binary) << c.machineId;
            ::setenv("VORLANTO_MACHINE_ID_FILE", idFile.c_str(), 1);
        }
        // Taken after the machine id file is in place and cut to the stored width. The row planted
        // below must carry the very id the program will work out, or the two would never meet.
        const std::string id = text::utf8_prefix(core::fiscal::WorkstationId(), core::fiscal::kIdentityWidth);
        std::unique_ptr<db::Database> holder;
        if (c.holder != Nobody) {
            holder = t.attach();
            // The server numbers each attachment, so the question has to go through the holder's
            // own connection. RDB$DATABASE is Firebird's table with exactly one row.
            const std::string attachment =
                test::TempDatabase::rows(*holder, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0);
            t.exec("INSERT INTO WORKSTATION_IDENTITY (WORKSTATION_ID, ATTACHMENT_ID, WORKSTATION_NAME, TAKEN_TIME) "
                   "VALUES ('" + id + "', " + attachment + ", '" + other + "', CURRENT_TIMESTAMP)");
            // Closed after the insert, so the row stays and names an attachment the server no
            // longer lists.
            if (c.holder == Ended) holder.reset();
            if (c.holder == Silent) {
                // Its run, last renewed a minute ago, on the attachment it holds the identity with.
                t.exec("INSERT INTO WORKSTATION_RUNS (RUN_ID, WORKSTATION_ID, WORKSTATION_NAME, ATTACHMENT_ID, STARTED, "
                       "RENEWED) VALUES (" + attachment + ", '" + id + "', '" + other + "', " + attachment +
                       ", DATEADD(-1 MINUTE TO CURRENT_TIMESTAMP), DATEADD(-1 MINUTE TO CURRENT_TIMESTAMP))");
                // Ties the identity to the stale run. Without this link Silent would look just
                // like Running: an identity row with a listed attachment.
                t.exec("UPDATE WORKSTATION_IDENTITY SET RUN_ID = " + attachment);
            }
        }
        // The log grows from case to case, so its length is kept to compare only the lines this
        // start adds.
        const std::size_t logged = Log().size();
        {
            // The inner block ends the program before the tables are emptied for the next case.
            test::HeadlessProgram p;
            ASSERT_EQ(p.Start(), core::startup::Start::Started);
            EXPECT_EQ(p.MessageTexts(), c.holder == Running ? std::vector<std::string>{core::fiscal::IdentityStartText(other)}
                                                            : std::vector<std::string>{});
            EXPECT_EQ(core::fiscal::IdentityHeld(), c.holder != Running);
            // Asked on the program's own connection, since CURRENT_CONNECTION would give another
            // number through any other.
            const std::string program = test::TempDatabase::rows(Form_Base->MyDB, "SELECT CURRENT_CONNECTION FROM "
                                                                                  "RDB$DATABASE").at(0).at(0);
            const test::Rows row = t.rows("SELECT ATTACHMENT_ID, WORKSTATION_NAME FROM WORKSTATION_IDENTITY");
            // Taking over replaces the holder's row; a second row beside it would leave two
            // owners.
            ASSERT_EQ(row.size(), 1u);
            if (c.holder == Running)
                EXPECT_EQ(row[0][1], other);
            else
                EXPECT_EQ(row[0], (std::vector<std::string>{program, core::fiscal::WorkstationName()}));
        }
        test::Rows expected{{"0", "", "Система", kStartLine}};
        // The line depends on the machine id alone, so it is expected both with and without a
        // running holder.
        if (c.machineId) expected.push_back({"0", "", "Система", core::fiscal::kNoMachineIdText});
        const test::Rows log = Log();
        EXPECT_EQ(test::Rows(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()), expected);
        // The holder goes first, then the rows, so that nothing of this case can decide the next
        // one.
        holder.reset();
        t.exec("DELETE FROM WORKSTATION_IDENTITY");
        t.exec("DELETE FROM WORKSTATION_RUNS");
        ::unsetenv("VORLANTO_MACHINE_ID_FILE");
    }
}

TEST_F(StartupTest, AStaffTableWithRowsGetsNoAdministrator) {
    // The one person has status 2, not the administrator's 0. It is the empty table that calls for
    // an administrator, not the lack of one.
    t.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Иванов', 'ivanov', 2)");
    test::HeadlessProgram p;
    p.Start();
    EXPECT_EQ(t.rows("SELECT FIO FROM PERSON"), (test::Rows{{"Иванов"}}));
}

TEST_F(StartupTest, ForeignDatabaseIsRefusedWithoutALogLine) {
    // This row marks the database as the program's own; without it the database is taken for
    // another program's.
    t.exec("DELETE FROM MY_PARAM WHERE NAME_PARAM = 'ONLY_MEROV'");
    test::HeadlessProgram p;
    p.Start();
    EXPECT_EQ(p.MessageTexts(),
              std::vector<std::string>{
                  "Вы пытаетесь подключить программу \"Vorlanto\" к базе данных программы \"Merovik\" !!!   Удалите "
                  "из рабочего каталога программы файл net.txt затем запустите программу и повторите выбор базы "
                  "данных если она не в рабочем каталоге ! Рабочий каталог вашей программы - " +
                  home.Dir()});
    // The refusal must come before the first write, so neither the start line nor the first
    // administrator may be there.
    EXPECT_EQ(Log(), test::Rows{});
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PERSON"), (test::Rows{{"0"}}));
    // Nobody can log in or change the connection; the program can only be closed.
    EXPECT_FALSE(Form_Main->Btn_Vhod.Visible());
    EXPECT_FALSE(Form_Main->Btn_Net.Visible());
    // The connection itself is kept; the refusal shows in the hidden buttons.
    EXPECT_TRUE(Form_Base->MyDB.Connected());
}

TEST_F(StartupTest, OldSchemaIsNeverWorkedOnWhenTheUpgradeIsRefused) {
    // A version number below the one the program works with makes the start offer an upgrade.
    t.exec("UPDATE MY_VERSION SET NUMBER_VER = 58");
    test::HeadlessProgram p;
    // Queued before Start, because the box appears while Start is running.
    p.host.answerMessageBox(ui::IDCANCEL);  // the upgrade's confirmation
    p.Start();
    ASSERT_EQ(p.host.messageBoxes().size(), 1u);
    // The mask leaves the bits for the set of buttons, so the icon does not matter here.
    EXPECT_EQ(p.host.messageBoxes()[0].flags & ui::MB_TYPEMASK, ui::MB_OKCANCEL);
    EXPECT_EQ(Log(), test::Rows{});
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PERSON"), (test::Rows{{"0"}}));
    EXPECT_FALSE(Form_Main->Btn_Vhod.Visible());
    EXPECT_FALSE(Form_Main->Btn_Net.Visible());
}

TEST_F(StartupTest, MissingNetFileIsRecreatedWithTheLocalDefaults) {
    // The fixture has already written this file, so it is removed to get a folder without one.
    std::filesystem::remove(home.File("Net.txt"));
    test::HeadlessProgram p;
    // The failed connection opens the settings window, and this closes it as Cancel would.
    p.host.onModal<TForm_Net>([](TForm_Net& f) { f.ModalResult(ui::mrCancel); });
    p.Start();
    EXPECT_EQ(shell::read_file(home.File("Net.txt")), "Local\r\n" + home.Dir() + "morvada.fdb\r\n");
    // No morvada.fdb there: the program cannot connect.
    EXPECT_FALSE(DataReady);
}

TEST_F(StartupTest, HideNetFileHidesTheConnectionButton) {
    // The file is empty: that it exists is enough.
    home.WriteFile("HideNet.txt", "");
    test::HeadlessProgram p;
    p.Start();
    EXPECT_FALSE(Form_Main->Btn_Net.Visible());
    EXPECT_TRUE(Form_Main->Btn_Vhod.Visible());
}

TEST_F(StartupTest, NetworkModeFollowsTheFirstCharacterOfThePath) {
    // No server runs on that address here: the connection fails, the mode is set.
    home.WriteNetFile("127.0.0.1/1:" + t.path(), "Net-IP");
    test::HeadlessProgram p;
    p.host.onModal<TForm_Net>([](TForm_Net& f) { f.ModalResult(ui::mrCancel); });
    p.Start();
    // The path begins with "1", the first digit of the address, and that sets the mode although no
    // connection comes about. The "/1" after the address is the port in Firebird's notation.
    EXPECT_TRUE(NetworkMode);
}

TEST(StartupUnreachable, ShowsTheMessagesAndEndsWithDataReadyFalse) {
    test::ProgramHome home;
    home.WriteNetFile(home.Dir() + "no_such_database.fdb");
    test::HeadlessProgram p;
    p.host.onModal<TForm_Net>([](TForm_Net& f) { f.ModalResult(ui::mrCancel); });
    p.Start();
    EXPECT_FALSE(DataReady);
    // Between the two messages the connection settings were offered.
    EXPECT_EQ(p.host.modalLog(), std::vector<std::string>{"TForm_Net"});
    // Fatal on failure, since both texts are then taken by index.
    ASSERT_EQ(p.MessageTexts().size(), 2u);
    EXPECT_EQ(p.MessageTexts()[1], kRestartText);
    // The database's own reason follows the message.
    EXPECT_TRUE(p.MessageTexts()[0].starts_with(std::string(kConnectFailedText) + "\r\n\r\nПричина: файл базы данных не найден ("));
    EXPECT_NE(p.MessageTexts()[0].find("no_such_database.fdb"), std::string::npos);
    // The text is written out here as well, so that a change to the constant used above does not
    // pass unnoticed.
    EXPECT_TRUE(p.MessageTexts()[0].starts_with(
        "Программа не смогла подключится к базе данных \"morvada.fdb\".  Проверте:   1) Установлен ли SQL сервер "
        "FireBird на компьютере на котором установлена база данных.    2) Правильность указания пути к файлу, и/или "
        "включен ли сервер если у Вас сетевой режим !    3) Какой пароль используется для подключения к базе "
        "данных."));
    // The main window was asked to close: the loop ends at once.
    EXPECT_FALSE(p.app.Terminated());
    // Closing was only requested during the start; the program ends when the waiting messages are
    // processed.
    p.host.processMessages();
    EXPECT_TRUE(p.app.Terminated());
}

TEST_F(StartupTest, PasswordFileGivesTheConnectionPassword) {
    test::HeadlessProgram p;
    {
        // This separate form writes the password file in the format the program reads. It is gone
        // at the end of the block, before Start creates the program's own forms.
        auto util = ui::Application::create<TForm_Util>();
        util->WritePasswordFile(home.File("psw.txt"), "secret7");
    }
    p.Start();
    EXPECT_TRUE(DataReady);  // the embedded engine checks no password
    // The connection parameters are where the password can be seen, as a wrong one would not stop
    // an embedded connection.
    EXPECT_EQ(Form_Base->MyDB.Params.Lines(),
              (std::vector<std::string>{"user_name=SYSDBA", "password=secret7", "lc_ctype=WIN1251"}));
}

TEST_F(StartupTest, WithoutAPasswordFileTheDefaultSettingIsUsed) {
    test::HeadlessProgram p;
    p.Start();
    EXPECT_EQ(Form_Base->MyDB.Params.Lines(),
              (std::vector<std::string>{"user_name=SYSDBA", "password=plumbfish", "lc_ctype=WIN1251"}));
}

TEST_F(StartupTest, OnlyUnusedCachedTemplatesAreRemoved) {
    // UNICNAME 123 stands for the cache file 123.xls, which makes that file a used one.
    t.exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, NAME_SHABLON, UNICNAME) VALUES (1, 1, 'Счёт', 123)");
    std::filesystem::create_directories(home.File("templates"));
    // 124.xls alone has a cache name that no row uses. 123.XLS and Отчёт.xls do not have the form
    // of one, so they stay although nothing refers to them.
    for (const char* name : {"123.xls", "124.xls", "123.XLS", "Отчёт.xls"}) home.WriteFile(std::string("templates/") + name, "x");
    // Label workbooks beside the program are named like cache files: never touched.
    home.WriteFile("124.xls", "label");
    test::HeadlessProgram p;
    p.Start();
    for (const char* name : {"123.xls", "123.XLS", "Отчёт.xls"})
        EXPECT_TRUE(std::filesystem::exists(home.File("templates") / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(home.File("templates/124.xls")));
    EXPECT_TRUE(std::filesystem::exists(home.File("124.xls")));
}

TEST_F(StartupTest, MissingFiscalDriverSwitchesTheRegisterOff) {
    // The register counts as in use while this row exists. No driver is registered in this test,
    // so the start cannot create one.
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('fiskal')");
    test::HeadlessProgram p;
    p.Start();
    ASSERT_EQ(p.host.messageBoxes().size(), 1u);
    const ui::MessageBoxRecord& box = p.host.messageBoxes()[0];
    EXPECT_TRUE(box.text.starts_with("Прежде чем настраивать и использовать фискальный регистратор необходимо "
                                     "установить «Драйверы торгового оборудования»."));
    EXPECT_NE(box.text.find("Подробности в инструкции"), std::string::npos);
    EXPECT_EQ(box.caption, "Vorlanto");
    EXPECT_EQ(box.flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    EXPECT_TRUE(FiscalDriver.is_empty());
    EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), 0);
    EXPECT_FALSE(Form_Main->Btn_X.Enabled());
    EXPECT_FALSE(Form_Main->Btn_Z.Enabled());
    // The row is deleted, so the register stays off at the next start.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'fiskal'"), (test::Rows{{"0"}}));
    // The start line comes first, then the change of the setting, which is logged under its own
    // heading.
    EXPECT_EQ(Log(), (test::Rows{{"0", "", "Система", kStartLine},
                                 {"0", "", "Настройка",
                                  "Система настроена на запрет использования фискального регистратора"}}));
}

TEST_F(StartupTest, FiscalDriverIsCreatedWhenTheRegisterIsUsed) {
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('fiskal')");
    ::setenv("VORLANTO_FISCAL_JOURNAL", home.File("journal.txt").c_str(), 1);
    // Registered before Start, which creates the driver object, and removed only after the block
    // below has ended the program that uses it.
    fiscal_sim::register_builtin();
    {
        test::HeadlessProgram p;
        p.Start();
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
        ASSERT_TRUE(FiscalDriver.is_object());
        EXPECT_EQ(FiscalDriver.to_object()->get("ApplicationHandle").to_int32(), 1);
        // 1 is the position for a register in use; the test without a driver ends at 0.
        EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), 1);
        EXPECT_TRUE(Form_Main->Btn_Z.Enabled());
    }
    fiscal_sim::unregister_builtin();
    ::unsetenv("VORLANTO_FISCAL_JOURNAL");
}

TEST_F(StartupTest, TheRegistersAccessCodesComeFromTheInstallationsSettings) {
    t.exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('fiskal')");
    ::setenv("VORLANTO_FISCAL_JOURNAL", home.File("journal.txt").c_str(), 1);
    fiscal_sim::register_builtin();
    // The codes are text, not numbers, so that "00" keeps both digits.
    struct Case {
        const char* name;
        bool set;
        const char *x, *z, *receipt;
    };
    // The delivered values are tried first: the second case writes settings that nothing here
    // removes, and they would hide the defaults.
    const Case cases[] = {{"delivered", false, "00", "00", "1"}, {"set", true, "30", "29", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stale values show that the start assigns all three even when no setting exists.
        FiscalXReportPassword = FiscalZReportPassword = FiscalReceiptPassword = "stale";
        test::HeadlessProgram p;
        if (c.set) {
            registry::Key key = registry::current_user().create(core::connection::kFiscalRegisterKey);
            key.write_string("XReportPassword", c.x);
            key.write_string("ZReportPassword", c.z);
            key.write_string("ReceiptPassword", c.receipt);
        }
        p.Start();
        EXPECT_EQ(FiscalXReportPassword, c.x);
        EXPECT_EQ(FiscalZReportPassword, c.z);
        EXPECT_EQ(FiscalReceiptPassword, c.receipt);
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
    }
    fiscal_sim::unregister_builtin();
    ::unsetenv("VORLANTO_FISCAL_JOURNAL");
}

TEST_F(StartupTest, PrintServerTimersFollowThePrintMode) {
    struct Case { int mode; bool armed; };
    test::HeadlessProgram p;
    p.Start();
    // Mode 2 arms the timers and comes first, so the modes after it must switch off timers that
    // are running, not merely leave them off.
    for (const Case c : {Case{2, true}, Case{0, false}, Case{1, false}}) {
        SCOPED_TRACE(c.mode);
        // The data module's start-up runs again on every reconnect.
        Form_VariantsPrint->RG_KS.ItemIndex(c.mode);
        // Called directly to repeat the data module's start-up within one program, as a reconnect
        // does.
        Form_Base->FormCreate(*Form_Base);
        EXPECT_EQ(Form_Base->Timer_Start.Enabled(), c.armed);
        EXPECT_EQ(Form_Base->Timer_Start.Interval(), 2000);
        EXPECT_EQ(Form_Base->TimerClearTurn.Enabled(), c.armed);
        EXPECT_EQ(Form_Base->TimerClearTurn.Interval(), 20000);
    }
}

TEST_F(StartupTest, ClosingIsLoggedOnlyAfterAnAdministratorOrChief) {
    struct Case { std::int64_t kod; int status; bool logged; };
    // User code 0 means nobody logged in, so status 2 there writes no line. For user 7 the status
    // decides: 0 and 1 are logged, 3 is not.
    for (const Case c : {Case{0, 2, false}, Case{7, 0, true}, Case{7, 1, true}, Case{7, 3, false}}) {
        SCOPED_TRACE(c.status);
        // Each round starts its own program on the same database, so the lines of the round before
        // are cleared.
        t.exec("DELETE FROM MY_LOG");
        test::HeadlessProgram p;
        p.Start();
        CurrentUserKod = c.kod;
        CurrentUserStatus = c.status;
        CurrentUserFio = "Петров";
        Form_Main->Show();
        Form_Main->Close();
        EXPECT_TRUE(p.app.Terminated());
        // The start line is filtered out, which leaves just what closing wrote.
        const test::Rows log = t.rows("SELECT ARM, TEXT FROM MY_LOG WHERE TEXT <> 'Открытие программы \"Vorlanto\"'");
        const test::Rows expected = c.logged ? test::Rows{{"Система", "Закрытие программы \"Vorlanto\""}} : test::Rows{};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(StartupTest, StaffUnderTheKioskRestrictionCannotClose) {
    test::HeadlessProgram p;
    p.Start();
    // Set after Start and before the window is shown, so the restriction is in force for both
    // attempts to close.
    Form_Main->CB_Ogranichenie.Checked(true);
    CurrentUserKod = 9;
    CurrentUserStatus = 2;
    Form_Main->Show();
    Form_Main->Close();
    EXPECT_FALSE(p.app.Terminated());
    // The same window and the same restriction: the change from status 2 to 0 alone lets the
    // second Close through.
    CurrentUserStatus = 0;
    Form_Main->Close();
    EXPECT_TRUE(p.app.Terminated());
}

// --- single instance ---------------------------------------------------------

// Runs `child` in a forked process and returns its exit status (-1 when it
// did not exit normally).
int InChild(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    // _exit leaves out the exit handlers and buffered output the child inherited from the test
    // program. A failed EXPECT in the child would not reach the parent, so the child reports
    // through its exit code, of which 8 bits survive.
    if (pid == 0) ::_exit(child());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so abort() comes back as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, ASecondCopyEndsAtOnceWithExitCodeZero) {
    test::ProgramHome home;
    // The parent takes the marker and keeps it while the child runs, so the child is the second
    // copy.
    ASSERT_EQ(shell::claim_single_instance(core::startup::kSingleInstanceName).state, shell::Instance::First);
    const int code = InChild([] {
        ui::HeadlessHost host;
        ui::Application app(host);
        // Set by the callback that would build the program's forms; a second copy must end before
        // it is called.
        bool created = false;
        const int rc = core::startup::RunProgram(app, [&](ui::Application&) { created = true; });
        // Nothing created, nothing shown: 0 as the program's own code, 3 if not.
        return rc == 0 && !created && host.messageBoxes().empty() ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    // The marker belongs to this process, so it is given up for the tests that run after this one.
    shell::release_single_instance(core::startup::kSingleInstanceName);
}

TEST(DamagedSettings, TheReasonIsShownInABoxAndTheFileIsKept) {
    test::ProgramHome home;
    // This is where the settings are read from; the file has to lie there before the child starts.
    const std::filesystem::path dir = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "vorlanto-registry";
    std::filesystem::create_directories(dir);
    // Damaged in two places: the section name has no closing bracket and the value no closing
    // quote.
    const std::string damaged = "[Software\\Vorlanto\n\"Password\"=\"unterminated\n";
    {
        // The block closes the stream, so the whole text is on disk before the fork.
        std::ofstream out(dir / "HKCU.reg", std::ios::binary);
        out << damaged;
    }
    // In a child, since the start claims the single-instance marker and
    // takes the signals. Exit 0: it ended with 1 after exactly one box, of
    // the stop icon, naming the file and its damage in Russian.
    const int code = InChild([] {
        ui::HeadlessHost host;
        ui::Application app(host);
        host.answerMessageBox(ui::IDOK);
        // Reading a setting inside the callback is what meets the damaged file. RunProgram has to
        // turn the error into a box and the result 1, not let it escape.
        const int rc = core::startup::RunProgram(app, [](ui::Application&) { core::connection::DefaultSystemPassword(); });
        // The codes tell the failures apart: 3 is a wrong result or number of boxes, 4 a wrong
        // text or icon.
        if (rc != 1 || host.messageBoxes().size() != 1) return 3;
        const ui::MessageBoxRecord& box = host.messageBoxes()[0];
        const bool named = box.text.find("HKCU.reg") != std::string::npos &&
                           box.text.find("повреждён") != std::string::npos;
        return named && (box.flags & ui::MB_ICONSTOP) ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    // Compared byte for byte, so the damaged file is neither repaired nor replaced and its
    // settings can still be rescued by hand.
    std::ifstream in(dir / "HKCU.reg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST(SingleInstance, ACrashedCopyDoesNotBlockTheNextStart) {
    test::ProgramHome home;
    // The copy takes the marker and dies without giving it up.
    EXPECT_EQ(InChild([] {
                  shell::claim_single_instance(core::startup::kSingleInstanceName);
                  ::abort();
                  // Not reached after abort(); it gives the lambda the int result InChild asks
                  // for.
                  return 0;
              }),
              -1);
    // A marker whose owner has died must not count, so this claim is again the first.
    EXPECT_EQ(shell::claim_single_instance(core::startup::kSingleInstanceName).state, shell::Instance::First);
    shell::release_single_instance(core::startup::kSingleInstanceName);
}

// A program folder and a computer name that hold letters CP1251 lacks or a
// line break: the start shows no box (the files it writes hold what they
// can read back), and the print server of this workstation ticks without
// one.
TEST_F(StartupTest, AStartFromAFolderWithAnyLetterShowsNoBox) {
    // The computer name holds for all rounds, while the program folder set inside the loop changes
    // with each one.
    const test::ScopedEnv computer("VORLANTO_HOST_NAME", test::kAnyHostName);
    for (const test::AnyName& n : test::AnyFolderNames()) {
        SCOPED_TRACE(n.what);
        const std::filesystem::path folder = home.Path() / n.name;
        std::filesystem::create_directories(folder);
        const test::ScopedEnv at("VORLANTO_HOME", folder.string() + "/");
        // The fixture's Net.txt lies in another folder, so each folder gets its own, naming the
        // same database.
        shell::write_text_lines(folder / "Net.txt", {"Local", t.path()});
        // Print mode 2 is the one that arms the print server's timers, which is checked after the
        // start.
        shell::write_text_lines(folder / "PrintSrv.txt", {"2"});
        test::HeadlessProgram p;
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        EXPECT_TRUE(DataReady);
        EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
        // The start timer's interval is 2000 ms, so 4000 covers two ticks, and a box raised by
        // either would show below.
        p.host.advance(4000);
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
        EXPECT_EQ(shell::read_file(folder / "Labels.txt"), "\r\n0\r\n");
    }
    // Column 3 is the text. All rounds share one database, so this covers every start at once and
    // shows that no trouble was logged in place of a box.
    for (const auto& line : Log()) EXPECT_EQ(line[3], kStartLine);
}

}  // namespace
