// The connection settings: Net.txt as written (bytes compared), the
// database password file, the allowed servers and the reconnect of the
// main window's connection button.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_IPTable.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "core/Unit_NewIP.h"
#include "core/Unit_Psw.h"
#include "core/Unit_Util.h"
#include "core/Unit_Vhod.h"
#include "platform/shell/files.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/program_test.h"
#include "tests/support/test_tmp.h"

namespace {

// TForm_Net and TForm_NewIP both refuse a bad address group with this text, so the tests of the
// settings window and of the server list compare against the same string.
const std::string kAddressMessage = "В поле должно быть не менее одной и не более трёх цифр";

// Adds to the program fixture what the tests of the settings window share. The tests change
// Net.txt and drive the one Form_Net object, so a later showing within a test can still hold field
// values from an earlier one.
struct NetTest : test::ProgramTest {
    // Returns the raw bytes, so the comparisons also cover the "\r\n" after each line, the last
    // one included.
    std::string NetTxt() { return shell::read_file(home.File("Net.txt")); }
    // The settings window as the user works it; a refusal that leaves it
    // open is cancelled.
    void InNetWindow(std::function<void(TForm_Net&)> act) {
        // The handler has to be registered before ShowModal, which is what brings it into play. It
        // owns a copy of `act`, but whatever `act` itself captured by reference must outlive the
        // showing.
        host().expectModal<TForm_Net>([this, act](TForm_Net& f) {
            act(f);
            // In this window BitBtn1 is the cancel button and BtnOK confirms; TForm_Psw and
            // TForm_NewIP confirm with BitBtn1 and cancel with BitBtn2. Without this click a
            // refused entry would leave the modal window open.
            if (f.ModalResult() == ui::mrNone) host().click(f.BitBtn1);
        });
        Form_Net->ShowModal();
    }
    void SetAddress(TForm_Net& f, const std::vector<std::string>& groups) {
        // `groups` must hold at least four strings, as the index is not checked. The text goes in
        // unaltered, so a test can pass empty, overlong or non-digit groups.
        ui::Edit* e[] = {&f.E_IP1, &f.E_IP2, &f.E_IP3, &f.E_IP4};
        for (int i = 0; i < 4; ++i) e[i]->Text(groups[static_cast<std::size_t>(i)]);
    }
};

TEST_F(NetTest, LocalModeWritesTheTwoLines) {
    const std::string path = t.path();
    InNetWindow([&](TForm_Net& f) {
        // Opened on the file as it is: local mode, the path, no address.
        EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
        EXPECT_EQ(f.E_Path.Text(), path);
        EXPECT_FALSE(f.E_IP1.Enabled());
        EXPECT_EQ(f.E_IP4.Color(), ui::clBtnFace);
        host().click(f.BtnOK);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(NetTxt(), "Local\r\n" + path + "\r\n");
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

TEST_F(NetTest, LocalPathsThatCannotBeTheDatabaseAreRefused) {
    // Fourteen characters are too few even for a file that exists.
    const std::string shortPath = "/tmp/vrl14.fdb";
    ASSERT_EQ(shortPath.size(), 14u);
    // Declared before the file is written, so the file is removed even when a failing ASSERT
    // leaves the test early.
    const test::RemovedAtEnd gone(shortPath);
    // The file has to exist: otherwise a refusal of this path could be put down to the missing
    // file instead of to its length.
    shell::write_file_atomic(shortPath, "x");
    const std::string before = NetTxt();
    const struct {
        std::string path, message;
    } cases[] = {
        {shortPath, "Укажите путь к базе данных !!!"},
        {"", "Укажите путь к базе данных !!!"},
        {home.Dir() + "nothing_here.fdb", "По указанному пути файл не найден !!!"},
        {home.Dir(), "По указанному пути файл не найден !!!"},  // a folder is no database file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Read inside the handler, before InNetWindow clicks cancel, while the refused window
        // still has its focus. No active control gives "", which fails the comparison below
        // instead of dereferencing null.
        std::string focused;
        InNetWindow([&](TForm_Net& f) {
            f.E_Path.Text(c.path);
            host().click(f.BtnOK);
            focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        });
        // Exactly one message per row: TakeMessages hands over what has gathered since the last
        // call, so a message from one row does not reach the next.
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(focused, "E_Path");
        EXPECT_EQ(NetTxt(), before);
    }
}

TEST_F(NetTest, NetworkModeChecksTheAddressAndThePathOnTheServer) {
    const std::string before = NetTxt();
    const std::string good = "/srv/vorlanto/MORVADA.FDB";
    // Each row breaks one rule, apart from the one that sets two group errors against each other.
    // The path rows are a double leading slash, another file name, a drive letter, no leading
    // slash, and "/a/morvada.fdb", which is well formed but has only 14 characters (3 + 7 + 4),
    // the length local mode refuses too. `good` is in capitals and is accepted further down, so
    // the case of the file name does not matter.
    const struct {
        std::vector<std::string> groups;
        std::string path, message, focus;
    } refused[] = {
        {{"1234", "0", "0", "5"}, good, kAddressMessage, "E_IP1"},
        {{"10", "0", "", "5"}, good, kAddressMessage, "E_IP3"},
        {{"10", "0", "0", "1a"}, good, kAddressMessage, "E_IP4"},
        // Every length is checked before any digit.
        {{"1a", "", "0", "5"}, good, kAddressMessage, "E_IP2"},
        {{"10", "0", "0", "5"}, "//server/share/morvada.fdb", "Путь к базе данных указан неверно !", "E_Path"},
        {{"10", "0", "0", "5"}, "/srv/vorlanto/other.fdb", "Путь к базе данных указан неверно !", "E_Path"},
        {{"10", "0", "0", "5"}, "C:\\Program Files\\Vorlanto\\morvada.fdb", "Путь к базе данных указан неверно !",
         "E_Path"},
        {{"10", "0", "0", "5"}, "srv/vorl/morvada.fdb", "Путь к базе данных указан неверно !", "E_Path"},
        {{"10", "0", "0", "5"}, "/a/morvada.fdb", "Путь к базе данных указан неверно !", "E_Path"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path + " " + c.groups[0] + "." + c.groups[1] + "." + c.groups[2] + "." + c.groups[3]);
        std::string focused;
        InNetWindow([&](TForm_Net& f) {
            // Item 0 is local mode and item 1 network mode. The address fields are disabled in
            // local mode, so the mode is chosen before they are filled.
            f.RadioGroup1.userSelect(1);
            SetAddress(f, c.groups);
            f.E_Path.Text(c.path);
            host().click(f.BtnOK);
            focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        });
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(focused, c.focus);
        EXPECT_EQ(NetTxt(), before);
    }

    const struct {
        std::vector<std::string> groups;
        std::string path;
    } accepted[] = {
        {{"1", "22", "333", "0"}, good},
        {{"256", "999", "0", "5"}, "/srv/vorlanto/morvada.fdb"},
    };
    for (const auto& c : accepted) {
        InNetWindow([&](TForm_Net& f) {
            f.RadioGroup1.userSelect(1);
            EXPECT_TRUE(f.E_IP1.Enabled());
            EXPECT_EQ(f.E_IP1.Color(), ui::clWindow);
            SetAddress(f, c.groups);
            f.E_Path.Text(c.path);
            host().click(f.BtnOK);
        });
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
        // The address and the path are joined by a colon on the second line, and the path keeps
        // the case it was typed in.
        EXPECT_EQ(NetTxt(), "Net-IP\r\n" + c.groups[0] + "." + c.groups[1] + "." + c.groups[2] + "." + c.groups[3] +
                                ":" + c.path + "\r\n");
    }
    // Opened again on that file: the address and the path apart.
    InNetWindow([](TForm_Net& f) {
        // These values are those of the last accepted row, which is what Net.txt holds now.
        // Reordering or adding rows above changes what has to be expected here.
        EXPECT_EQ(f.RadioGroup1.ItemIndex(), 1);
        EXPECT_EQ(f.E_IP1.Text(), "256");
        EXPECT_EQ(f.E_IP2.Text(), "999");
        EXPECT_EQ(f.E_IP3.Text(), "0");
        EXPECT_EQ(f.E_IP4.Text(), "5");
        EXPECT_EQ(f.E_Path.Text(), "/srv/vorlanto/morvada.fdb");
    });
}

TEST_F(NetTest, OpeningReadsEveryFormOfTheFile) {
    // The first line is matched without regard to case, and the line end may be "\r\n" or "\n". In
    // both modes the path is what follows the first colon: "localhost:/srv/x/morvada.fdb" gives
    // "/srv/x/morvada.fdb", and a drive letter goes the same way, "C:\Vorlanto\..." giving
    // "\Vorlanto\...".
    const struct {
        std::string file, path;
        int mode;
    } cases[] = {
        {"LOCAL\r\nlocalhost:/srv/x/morvada.fdb\r\n", "/srv/x/morvada.fdb", 0},
        {"local\nC:\\Vorlanto\\morvada.fdb\n", "\\Vorlanto\\morvada.fdb", 0},
        {"net-ip\r\n192.168.10.2:/db/morvada.fdb\r\n", "/db/morvada.fdb", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        home.WriteFile("Net.txt", c.file);
        InNetWindow([&](TForm_Net& f) {
            EXPECT_EQ(f.E_Path.Text(), c.path);
            EXPECT_EQ(f.RadioGroup1.ItemIndex(), c.mode);
        });
    }
    // Another first line leaves the fields as they were.
    home.WriteFile("Net.txt", "Server\r\n/elsewhere/morvada.fdb\r\n");
    // The expected path is the one the last row above left in the field, since the same form
    // object is shown again. It is not a value from the file just written.
    InNetWindow([](TForm_Net& f) { EXPECT_EQ(f.E_Path.Text(), "/db/morvada.fdb"); });
}

// A server on another port is named "address/port:path" by hand: the
// window shows the address without the port and saves the port again.
TEST_F(NetTest, AServerPortNamedInTheFileIsKeptWhenTheWindowSavesAgain) {
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> groups;
        std::string path, saved;  // saved: Net.txt after OK with a changed path, "" for the file as it was
    } cases[] = {
        {"a port by number", "Net-IP\r\n192.168.1.10/3051:/var/lib/firebird/3.0/data/morvada.fdb\r\n",
         {"192", "168", "1", "10"}, "/var/lib/firebird/3.0/data/morvada.fdb", ""},
        {"no port", "Net-IP\r\n10.0.0.5:/srv/vorlanto/morvada.fdb\r\n", {"10", "0", "0", "5"},
         "/srv/vorlanto/morvada.fdb", ""},
        {"the path changed, the port kept", "Net-IP\r\n10.0.0.5/3051:/srv/vorlanto/morvada.fdb\r\n",
         {"10", "0", "0", "5"}, "/srv/vorlanto/morvada.fdb",
         "Net-IP\r\n10.0.0.5/3051:/srv/other/morvada.fdb\r\n"},
        {"the highest port", "Net-IP\r\n10.0.0.5/65535:/srv/vorlanto/morvada.fdb\r\n", {"10", "0", "0", "5"},
         "/srv/vorlanto/morvada.fdb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home.WriteFile("Net.txt", c.file);
        InNetWindow([&](TForm_Net& f) {
            EXPECT_EQ(f.RadioGroup1.ItemIndex(), 1);
            EXPECT_EQ((std::vector<std::string>{f.E_IP1.Text(), f.E_IP2.Text(), f.E_IP3.Text(), f.E_IP4.Text()}),
                      c.groups);
            EXPECT_EQ(f.E_Path.Text(), c.path);
            const std::size_t slash = c.file.find('/');
            EXPECT_EQ(f.L_Port.Caption(), slash < c.file.find(':') ? "Порт: " + c.file.substr(slash + 1, c.file.find(':') - slash - 1)
                                                                   : std::string("Порт: 3050 (по умолчанию)"));
            // Rows with an empty `saved` press OK on untouched fields, and the file must come back
            // byte for byte, port included.
            if (!c.saved.empty()) f.E_Path.Text("/srv/other/morvada.fdb");
            host().click(f.BtnOK);
        });
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
        EXPECT_EQ(NetTxt(), c.saved.empty() ? c.file : c.saved);
    }
}

// A port read from the file belongs to the address it was read with: a
// line written for another server, in this showing or a later one, has
// the port the window shows, the default one unless the user kept that
// address.
TEST_F(NetTest, APortGoesOnlyWithTheAddressItWasReadWith) {
    const std::string withPort = "Net-IP\r\n10.0.0.5/3051:/srv/vorlanto/morvada.fdb\r\n";
    const std::string defaultPort = "Порт: 3050 (по умолчанию)";
    const struct {
        const char* what;
        // The callbacks capture by reference, so they may only run while this test's locals are
        // alive, as they do in the loop below.
        std::function<void(TForm_Net&)> type;  // on the window opened on `withPort`
        std::string saved;
    } cases[] = {
        {"another address typed",
         [&](TForm_Net& f) {
             SetAddress(f, {"192", "168", "1", "20"});
             f.E_Path.Text("/srv/new/morvada.fdb");
         },
         "Net-IP\r\n192.168.1.20:/srv/new/morvada.fdb\r\n"},
        {"one group changed",
         [&](TForm_Net& f) { f.E_IP4.Text("6"); }, "Net-IP\r\n10.0.0.6:/srv/vorlanto/morvada.fdb\r\n"},
        {"changed and typed back", [&](TForm_Net& f) {
             // The group ends with the value it was read with, yet the saved line has no port. The
             // port is therefore lost at the moment of the edit; comparing the final address with
             // the one read would wrongly keep it.
             f.E_IP4.Text("");
             f.E_IP4.Text("5");
         },
         "Net-IP\r\n10.0.0.5:/srv/vorlanto/morvada.fdb\r\n"},
        {"local and back, the address kept", [&](TForm_Net& f) {
             // Changing the mode does not touch the address groups, so this is the one row where
             // the port survives and the file is saved unchanged.
             f.RadioGroup1.userSelect(0);
             f.RadioGroup1.userSelect(1);
             EXPECT_EQ(f.L_Port.Caption(), "Порт: 3051");
         },
         withPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for every row, because OK in the row before has replaced the line and, in
        // most rows, dropped its port.
        home.WriteFile("Net.txt", withPort);
        std::string shown;
        InNetWindow([&](TForm_Net& f) {
            EXPECT_EQ(f.L_Port.Caption(), "Порт: 3051");
            c.type(f);
            // Taken after the edit and before OK, so that the caption the user sees can be checked
            // against the line that is then saved.
            shown = f.L_Port.Caption();
            host().click(f.BtnOK);
        });
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
        EXPECT_EQ(NetTxt(), c.saved);
        EXPECT_EQ(shown, c.saved == withPort ? "Порт: 3051" : defaultPort);
    }

    // Shown on the port's line, made local; shown again, given another
    // server: no port of the earlier line.
    home.WriteFile("Net.txt", withPort);
    InNetWindow([&](TForm_Net& f) {
        f.RadioGroup1.userSelect(0);
        // Local mode demands an existing file, so the path on the server would be refused here;
        // the test database's own file passes.
        f.E_Path.Text(t.path());
        host().click(f.BtnOK);
    });
    EXPECT_EQ(NetTxt(), "Local\r\n" + t.path() + "\r\n");
    std::string shown;
    // This showing reads a local line. The caption must be back at the default port although the
    // same form object showed 3051 last time; a leftover there would end up in the line saved for
    // the new server.
    InNetWindow([&](TForm_Net& f) {
        EXPECT_FALSE(f.L_Port.Enabled());
        f.RadioGroup1.userSelect(1);
        EXPECT_TRUE(f.L_Port.Enabled());
        shown = f.L_Port.Caption();
        SetAddress(f, {"192", "168", "1", "20"});
        f.E_Path.Text("/srv/new/morvada.fdb");
        host().click(f.BtnOK);
    });
    EXPECT_EQ(shown, defaultPort);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(NetTxt(), "Net-IP\r\n192.168.1.20:/srv/new/morvada.fdb\r\n");
    // The same address as the earlier line, typed anew: still no port.
    InNetWindow([&](TForm_Net& f) {
        SetAddress(f, {"10", "0", "0", "5"});
        host().click(f.BtnOK);
    });
    EXPECT_EQ(NetTxt(), "Net-IP\r\n10.0.0.5:/srv/new/morvada.fdb\r\n");
}

// A port in the file that is no port number is shown as wrong and refused
// at "OK", the file left as it is; typing the address anew writes the
// default port.
TEST_F(NetTest, AWrongPortInTheFileIsRefusedAndTheFileKept) {
    // `shown` differs from `port` only where there are control characters: each escape byte
    // becomes "?", in the caption and in the message alike. Accepted numbers run from 1 to 65535,
    // so 0 and 65536 sit just outside. The twenty nines exceed 64 bits and must be refused, not
    // wrapped into range. Blanks are not trimmed, names are not looked up, and everything between
    // the slash and the colon counts as the port, as in "3051/x".
    const struct {
        std::string port, shown;
    } cases[] = {
        {"abc", "abc"},
        {"0", "0"},
        {"65536", "65536"},
        {"99999999999999999999", "99999999999999999999"},
        {" 3051 ", " 3051 "},
        {"3051/x", "3051/x"},
        {"\x1b[2J\x1b[31m", "?[2J?[31m"},
        {"gds_db", "gds_db"},
        {"-1", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string file = "Net-IP\r\n10.0.0.5/" + c.port + ":/srv/vorlanto/morvada.fdb\r\n";
        home.WriteFile("Net.txt", file);
        std::string label, focused;
        InNetWindow([&](TForm_Net& f) {
            label = f.L_Port.Caption();
            EXPECT_EQ(f.L_Port.Font().Color(), ui::clRed);
            host().click(f.BtnOK);
            EXPECT_EQ(f.ModalResult(), ui::mrNone);
            focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        });
        EXPECT_EQ(label, "Порт «" + c.shown + "» неверен");
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Порт сервера «" + c.shown +
                                                           "» в файле Net.txt указан неверно: допустим номер от 1 до "
                                                           "65535 ! Исправьте файл или введите адрес сервера заново, "
                                                           "тогда будет записан порт по умолчанию 3050."});
        // The focus goes to the first address group because retyping the address is the remedy the
        // message offers inside the window.
        EXPECT_EQ(focused, "E_IP1");
        EXPECT_EQ(NetTxt(), file);
    }
    // Runs on the file the last row left behind, with port "-1". Retyping one group with its old
    // value is enough to drop the wrong port and turn the caption back to its normal colour.
    InNetWindow([&](TForm_Net& f) {
        f.E_IP1.Text("");
        f.E_IP1.Text("10");
        EXPECT_EQ(f.L_Port.Font().Color(), ui::clWindowText);
        host().click(f.BtnOK);
    });
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(NetTxt(), "Net-IP\r\n10.0.0.5:/srv/vorlanto/morvada.fdb\r\n");
}

TEST_F(NetTest, DefaultsAndTheFileChooser) {
    InNetWindow([this](TForm_Net& f) {
        // Network mode is chosen first so that the default button has a mode to reset; the window
        // would otherwise already be in local mode.
        f.RadioGroup1.userSelect(1);
        host().click(f.Btn_Default);
        EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
        EXPECT_FALSE(f.E_IP1.Enabled());
        EXPECT_EQ(f.E_Path.Text(), home.Dir() + "morvada.fdb");

        // The answer must be queued before the click, because the click opens the chooser and the
        // next line already reads its result.
        host().answerOpenFile("/data/chosen/morvada.fdb");
        host().click(f.SpeedButton1);
        EXPECT_EQ(f.E_Path.Text(), "/data/chosen/morvada.fdb");
        host().answerCancel(ui::DialogKind::OpenFile);
        host().click(f.SpeedButton1);
        EXPECT_EQ(f.E_Path.Text(), "/data/chosen/morvada.fdb");
    });
}

TEST_F(NetTest, ThePrintServerPausesWhileTheWindowIsOpen) {
    // Mode 2 with the print server armed must have both timers running again after the window
    // closes. Mode 0 must leave them off, so closing the window may not simply start them.
    for (int mode : {2, 0}) {
        SCOPED_TRACE(mode);
        Form_VariantsPrint->RG_KS.ItemIndex(mode);
        Form_Base->ArmPrintServer(mode == 2);
        InNetWindow([](TForm_Net&) {
            // Checked inside the handler, since once the window has closed the timers are back in
            // the state the mode calls for.
            EXPECT_FALSE(Form_Base->Timer_Start.Enabled());
            EXPECT_FALSE(Form_Base->TimerClearTurn.Enabled());
        });
        EXPECT_EQ(Form_Base->Timer_Start.Enabled(), mode == 2);
        EXPECT_EQ(Form_Base->TimerClearTurn.Enabled(), mode == 2);
        if (mode == 2) { EXPECT_EQ(Form_Base->TimerClearTurn.Interval(), 20000); }
    }
}

TEST_F(NetTest, TheConnectionButtonReconnectsWhateverTheWindowSays) {
    host().expectModal<TForm_Vhod>([this](TForm_Vhod& f) {
        f.ComboBox1.Text("Администратор");
        host().click(f.BitBtn1);
    });
    Form_Main->Btn_Vhod.Click();
    // The rest depends on a completed login, so a failure stops the test here.
    ASSERT_EQ(CurrentUserStatus, 0);
    // Leaves the main window on another page, so that ending on Sheet_Hello with Sheet_Setup
    // hidden can only come from the reconnect.
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Setup);
    // Marked after the login, which keeps earlier log rows out of the comparison below.
    const auto mark = LogMark();
    // Starts as true so that the test also fails if the settings window never opens. The handler
    // then records that the database is disconnected while the window is up.
    bool connectedMeanwhile = true;
    host().expectModal<TForm_Net>([&](TForm_Net& f) {
        connectedMeanwhile = Form_Base->MyDB.Connected();
        // The window is cancelled, and the reconnect must still happen: the button closed the
        // connection before showing it.
        host().click(f.BitBtn1);
    });
    Form_Main->Btn_Net.Click();
    EXPECT_FALSE(connectedMeanwhile);
    EXPECT_TRUE(Form_Base->MyDB.Connected());
    EXPECT_TRUE(DataReady);
    EXPECT_EQ(Form_Main->PageControl1.ActivePage(), &Form_Main->Sheet_Hello);
    EXPECT_FALSE(Form_Main->Sheet_Setup.TabVisible());
    EXPECT_FALSE(Form_Main->Timer_Passive.Enabled());
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Заставка", "Пользователь начал корректировку подключения к базе данных."},
                                          {"Система", "Открытие программы \"Vorlanto\""},
                                          {"Заставка", "Пользователь подключился к этой базе данных."}}));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

// ------------------------------------------------------------------ the database password

struct PswTest : NetTest {
    std::filesystem::path File() { return home.File("psw.txt"); }
    // Works like InNetWindow, but here BitBtn1 confirms and BitBtn2 cancels.
    void InPswWindow(std::function<void(TForm_Psw&)> act) {
        host().expectModal<TForm_Psw>([this, act](TForm_Psw& f) {
            act(f);
            if (f.ModalResult() == ui::mrNone) host().click(f.BitBtn2);
        });
        Form_Psw->ShowModal();
    }
};

TEST_F(PswTest, AnOwnPasswordRoundTripsThroughTheFileReadableByItsOwnerOnly) {
    // An older file readable by everyone is put in place first, so the 0600 found at the end
    // cannot come from creating a new file: saving has to narrow the mode of an existing one.
    shell::write_file_atomic(File(), "old", 0644);
    ::chmod(File().c_str(), 0644);
    InPswWindow([this](TForm_Psw& f) {
        EXPECT_FALSE(f.EPsw.Visible());
        f.RadioGroup1.userSelect(1);
        EXPECT_TRUE(f.EPsw.Visible());
        EXPECT_TRUE(f.EPsw2.Visible());
        f.EPsw.Text("abc123");
        f.EPsw2.Text("abc123");
        host().click(f.BitBtn1);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Для того чтоб изменения вступили в силу, необходимо перезапустить программу !"});
    // The file is 15 bytes longer than the password, 21 for these six characters, so the content
    // is checked through ReadPasswordFile and not as plain text.
    EXPECT_EQ(shell::read_file(File()).size(), 15u + 6u);
    EXPECT_EQ(Form_Util->ReadPasswordFile(File()), "abc123");
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The program ends, to start again with the new password.
    EXPECT_FALSE(program->app.Terminated());
    // Termination takes effect only when the message queue is processed, which is why the program
    // is still running just before this call.
    host().processMessages();
    EXPECT_TRUE(program->app.Terminated());
}

TEST_F(PswTest, OwnPasswordsAreChecked) {
    // Lengths 5 and 9 lie on either side of the accepted 6 to 8. "abcЖ123" is 7 characters and 8
    // bytes in UTF-8, within the limits by either count, so only the character rule can refuse it.
    // `cleared` is false for the empty row because fields that were empty anyway would prove
    // nothing.
    const struct {
        std::string psw, confirm, message;
        bool cleared;
    } cases[] = {
        {"", "", "Вы не ввели пароль !!!", false},
        {"abc123", "abc124", "Пароль и подтверждение пароля не совпадают !!!", true},
        {"abc12", "abc12", "Длинна пароля должна быть не меньше 6 и не больше 8 символов !!!", true},
        {"abcdefghi", "abcdefghi", "Длинна пароля должна быть не меньше 6 и не больше 8 символов !!!", true},
        {"abc 123", "abc 123", "Пароль должен состоять только из латинских букв и цифр без пробелов !!!", true},
        {"abcЖ123", "abcЖ123", "Пароль должен состоять только из латинских букв и цифр без пробелов !!!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.psw);
        bool cleared = false;
        std::string focused;
        InPswWindow([&](TForm_Psw& f) {
            f.RadioGroup1.userSelect(1);
            f.EPsw.Text(c.psw);
            f.EPsw2.Text(c.confirm);
            host().click(f.BitBtn1);
            cleared = f.EPsw.Text().empty() && f.EPsw2.Text().empty();
            focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        });
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
        if (c.cleared) { EXPECT_TRUE(cleared); }
        EXPECT_EQ(focused, "EPsw");
        EXPECT_FALSE(std::filesystem::exists(File()));
    }
    // Eight Latin letters and digits are a password.
    InPswWindow([this](TForm_Psw& f) {
        f.RadioGroup1.userSelect(1);
        f.EPsw.Text("Abc12345");
        f.EPsw2.Text("Abc12345");
        host().click(f.BitBtn1);
    });
    EXPECT_EQ(Form_Util->ReadPasswordFile(File()), "Abc12345");
}

TEST_F(PswTest, TheDefaultPasswordIsWrittenOnlyWhenConfirmed) {
    const std::string question =
        "Вы действительно желаете чтобы программа обращалась к базе данных с системным паролем по умолчанию ?";
    // The window opens with the default password selected, so both passes only press BitBtn1 and
    // differ in the answer. Declining the question must leave no file behind.
    host().answerMessageBox(ui::IDCANCEL, question);
    InPswWindow([this](TForm_Psw& f) { host().click(f.BitBtn1); });
    EXPECT_EQ(host().lastMessageBox().caption, "Смена системного пароля");
    EXPECT_FALSE(std::filesystem::exists(File()));

    host().answerMessageBox(ui::IDOK, question);
    InPswWindow([this](TForm_Psw& f) { host().click(f.BitBtn1); });
    EXPECT_EQ(Form_Util->ReadPasswordFile(File()), "plumbfish");
}

TEST_F(PswTest, TheWindowSitsAtTheTopOfTheScreen) {
    const ui::Size screen = program->app.screenSize();
    EXPECT_EQ(Form_Psw->Top(), 0);
    EXPECT_EQ(Form_Psw->Left(), (screen.width - Form_Psw->Width()) / 2);
}

// ------------------------------------------------------------------ allowed servers

TEST_F(NetTest, AnAllowedServerAddedTwiceAndDeletedLeavesNoRow) {
    const auto mark = LogMark();
    // Only queues the handling of the next entry window, so it has to be called before the click
    // that opens it. `groups` is captured by value because the parameter is gone by the time the
    // window appears.
    const auto add = [this](std::vector<std::string> groups) {
        host().expectModal<TForm_NewIP>([this, groups](TForm_NewIP& n) {
            ui::Edit* e[] = {&n.E_IP1, &n.E_IP2, &n.E_IP3, &n.E_IP4};
            for (int i = 0; i < 4; ++i) e[i]->Text(groups[static_cast<std::size_t>(i)]);
            host().click(n.BitBtn1);
            if (n.ModalResult() == ui::mrNone) host().click(n.BitBtn2);
        });
    };
    host().expectModal<TForm_IPTable>([&](TForm_IPTable& f) {
        EXPECT_EQ(f.QIPTable.RecordCount(), 0);
        add({"10", "0", "0", "5"});
        host().click(f.BitBtn1);
        add({"10", "0", "0", "5"});
        host().click(f.BitBtn1);
        // This entry is refused and its window cancelled, so the count below stays at 2. The
        // refusal also accounts for the single address message counted at the end.
        add({"10", "0", "0", "1a"});
        host().click(f.BitBtn1);
        EXPECT_EQ(f.QIPTable.RecordCount(), 2);
        EXPECT_EQ(f.JvDBGrid1.cellView(0, 0).text, "10.0.0.5");

        host().answerMessageBox(ui::IDCANCEL, "Вы действительно собираетесь удалить доступнй IP-адрес ?");
        host().click(f.BitBtn2);
        EXPECT_EQ(f.QIPTable.RecordCount(), 2);
        host().answerMessageBox(ui::IDOK, "Вы действительно собираетесь удалить доступнй IP-адрес ?");
        host().click(f.BitBtn2);
        EXPECT_EQ(host().lastMessageBox().caption, "Удаление доступных IP-адресов");
        EXPECT_EQ(f.QIPTable.RecordCount(), 0);
        // Nothing left to delete: no question.
        host().click(f.BitBtn2);
        host().click(f.BitBtn3);
    });
    EXPECT_EQ(Form_IPTable->ShowModal(), ui::mrOk);
    EXPECT_FALSE(Form_IPTable->QIPTable.Active());
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'iptable'"), (test::Rows{{"0"}}));
    EXPECT_EQ(LogSince(mark), (test::Rows{{"Настройки подключения", "Добавлен доступный IP-адрес: 10.0.0.5"},
                                          {"Настройки подключения", "Добавлен доступный IP-адрес: 10.0.0.5"},
                                          {"Настройки подключения", "Удалён доступный IP-адрес: 10.0.0.5"}}));
    const std::vector<std::string> boxes = TakeMessages();
    // Counted instead of comparing the whole list, since the deletion questions came up during
    // this test as well.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kAddressMessage), 1);
}

TEST_F(NetTest, TheAllowedServersAreEditedOnlyOnALocalDatabase) {
    // Network mode chosen in the window.
    InNetWindow([this](TForm_Net& f) {
        f.RadioGroup1.userSelect(1);
        host().click(f.BitBtn3);
    });
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Установки доступных IP-адресов возможны только в локальном режиме !"});

    // Local mode: Net.txt written, connected anew, the list shown, the
    // connection closed again for the main window's reconnect.
    bool listShown = false;
    host().expectModal<TForm_IPTable>([&](TForm_IPTable& f) {
        listShown = Form_Base->MyDB.Connected();
        host().click(f.BitBtn3);
    });
    InNetWindow([this](TForm_Net& f) {
        f.E_Path.Text(t.path());
        host().click(f.BitBtn3);
        // A successful pass through the list closes the settings window with OK, so InNetWindow
        // does not cancel it.
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(listShown);
    EXPECT_FALSE(Form_Base->MyDB.Connected());
    EXPECT_EQ(NetTxt(), "Local\r\n" + t.path() + "\r\n");
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

}  // namespace
