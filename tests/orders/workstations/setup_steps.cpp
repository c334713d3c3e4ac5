// vorlanto_workstation_steps STEP [ARGS]: one session of the program on a
// workstation, started headless the way main() starts it (the program folder
// $VORLANTO_HOME, the settings tree $XDG_CONFIG_HOME, the register driver
// registered there), doing what a user does with the windows:
//   password PSW         "Подключения" → "Системный пароль для подключения к
//                        базе данных" → "Собственный пароль", PSW twice, "OK"
//   network A B C D PATH "Подключения" → "Сетевой ...", the four groups of the
//                        server's address and the path on the server, "OK"
//   menu                 the menu of the day: one list with one dish, written
//                        as the menu window writes it (the day's set-up)
//   open-shift           logged in, the register switched on ("Используется"),
//                        "Начальник смены" → "Открыть"
//   order TABLE          logged in, "Смена" → "Новый", one dish, "Закрыть заказ"
//   close-shift          logged in, "Начальник смены" → "Закрыть", answered
//                        "OK" to the close and to its Z report
//   z-report             logged in, "Начальник смены" → "Z-отчёт"
// Every message box is printed ("box: TEXT") and answered OK; the last line
// says what the database shows afterwards. The exit status is 0 when the
// step did what it says.

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "core/Unit_NewSmena.h"
#include "core/RecordWriter.h"
#include "core/Unit_Psw.h"
#include "core/Unit_Vhod.h"
#include "core/schema/schema.h"
#include "orders/OrderData.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/shell/lsan_suppressions.h"
#include "platform/text/datetime.h"
#include "platform/ui/headless.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_White.h"

VORLANTO_LSAN_SUPPRESSIONS()

namespace {

class PrintingHost : public ui::HeadlessHost {
public:
    // What the user does while the program's message loop runs.
    std::function<void()> session;
    void runMainLoop() override {
        if (session) session();
    }
    std::vector<std::string> boxes;
    int messageBox(const std::string& text, const std::string&, unsigned) override {
        std::string line;
        for (char c : text) line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
        std::printf("box: %s\n", line.c_str());
        std::fflush(stdout);
        boxes.push_back(text);
        return ui::IDOK;
    }
};

PrintingHost* Host = nullptr;

// A user's click; a control the user could not click is said so.
void Press(ui::Control& c) {
    if (!Host->click(c)) std::printf("not clickable: %s\n", c.Name().c_str());
}

int Fail(const std::string& why) {
    std::printf("FAILED: %s\n", why.c_str());
    return 1;
}

// The first value of a read on the program's own connection.
std::string One(const std::string& sql) {
    db::Query& q = orders::ReadStatement({sql});
    const std::string v = q.IsEmpty() ? std::string() : q.Fields(0).AsString();
    q.Close();
    return v;
}

// "Вход в систему" as the administrator of a new database: no password.
bool LogIn(PrintingHost& host) {
    host.expectModal<TForm_Vhod>([&](TForm_Vhod& f) {
        f.ComboBox1.Text("Администратор");
        Press(f.BitBtn1);
    });
    Form_Main->Btn_Vhod.Click();
    return CurrentUserStatus == 0 && CurrentUserKod != 0;
}

std::string OpenShiftKod() { return One("SELECT KOD FROM SMENA WHERE STATUS < 10"); }

// The server's address and the database as this workstation reaches them.
std::string Where() {
    return std::string(NetworkMode ? "network" : "local") + " " + Form_Base->MyDB.DatabaseName;
}

}  // namespace

// The step, once the program has started and its message loop runs.
int Step(PrintingHost& host, ui::Application& app, const std::vector<std::string>& args) {
    const std::string& step = args[0];
    std::printf("started: %s, connected %s\n", Where().c_str(), DataReady ? "yes" : "no");

    if (step == "password" && args.size() == 2) {
        host.expectModal<TForm_Net>([&](TForm_Net& net) {
            host.expectModal<TForm_Psw>([&](TForm_Psw& f) {
                f.RadioGroup1.userSelect(1);
                f.EPsw.Text(args[1]);
                f.EPsw2.Text(args[1]);
                Press(f.BitBtn1);
                if (f.ModalResult() == ui::mrNone) Press(f.BitBtn2);
            });
            Press(net.BitBtn2);
            if (net.ModalResult() == ui::mrNone) Press(net.BitBtn1);
        });
        Form_Main->Btn_Net.Click();
        host.processMessages();
        std::printf("program ended: %s\n", app.Terminated() ? "yes" : "no");
        return app.Terminated() ? 0 : Fail("the program did not end");
    }
    if (step == "network" && args.size() == 6) {
        host.expectModal<TForm_Net>([&](TForm_Net& f) {
            f.RadioGroup1.userSelect(1);
            f.E_IP1.Text(args[1]);
            f.E_IP2.Text(args[2]);
            f.E_IP3.Text(args[3]);
            f.E_IP4.Text(args[4]);
            f.E_Path.Text(args[5]);
            Press(f.BtnOK);
            if (f.ModalResult() == ui::mrNone) Press(f.BitBtn1);
        });
        Form_Main->Btn_Net.Click();
        std::printf("reconnected: %s, connected %s\n", Where().c_str(), Form_Base->MyDB.Connected() ? "yes" : "no");
        return NetworkMode && Form_Base->MyDB.Connected() ? 0 : Fail("not connected to the server");
    }
    if (!DataReady) return Fail("not connected");

    if (step == "menu") {
        // What the shift chief sets up in "Меню" before the first day.
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [] {
            auto exec = [](const std::string& sql) {
                db::Query& q = Form_Base->QWrite1;
                q.Close();
                q.SQL = {sql};
                q.ExecSQL();
            };
            exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), 1, "
                 "'Обед', CURRENT_DATE, 1)");
            exec("INSERT INTO MENU_GROUP (KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, STATUS) "
                 "SELECT MAX(KOD), 'Горячее', 1, 0, '1' FROM SPISOK_MENU");
            exec("INSERT INTO MENU_STR (KOD, KOD_MENU_GROUP, NAME, CENA, MAX_PERCENT, STATUS, S_KOD, SECTION, MY_TIME) "
                 "SELECT GEN_ID(MY_GEN, 1), MAX(KOD), 'Борщ', 120, 0, '1', '11', 1, 15 FROM MENU_GROUP");
        });
        std::printf("menu lists: %s\n", One("SELECT COUNT(*) FROM SPISOK_MENU").c_str());
        return 0;
    }

    if (!LogIn(host)) return Fail("not logged in");
    std::printf("logged in: %s\n", CurrentUserFio.c_str());

    if (step == "open-shift") {
        // The register of this workstation, and of every workstation: the
        // setting is the database's.
        Form_MyPrint->RG_FR.ItemIndex(1);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
        host.expectModal<TForm_NewSmena>([&](TForm_NewSmena& f) { Press(f.BitBtn1); });
        Press(Form_Main->BtnNewS);
        const std::string shift = OpenShiftKod();
        std::printf("open shift: %s\n", shift.empty() ? "none" : shift.c_str());
        return shift.empty() ? Fail("no shift opened") : 0;
    }
    if (step == "order" && args.size() == 2) {
        if (!FiscalDriver.is_object()) return Fail("no fiscal register driver");
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        std::string number;
        host.expectModal<TForm_NewZakaz>([&](TForm_NewZakaz& f) {
            f.CB_Names.Text(args[1]);
            Press(f.BitBtn1);
        });
        host.expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
            db::Query dish(Form_Base->MyDB, Form_Base->TransactionRead);
            dish.SQL = {"SELECT * FROM MENU_STR WHERE NAME = 'Борщ'"};
            dish.Open();
            std::int64_t line = 0;
            Form_Vibor->SetZakazStr(dish, line, 1.0);
            dish.Close();
            z.ShowSumma();
            number = Form_Base->QZakaz.FieldByName("NUMBER_ZAKAZ").AsString();
            Press(z.BtnClose);
            if (z.ModalResult() == ui::mrNone) z.ModalResult(ui::mrOk);
        });
        Press(Form_Main->Btn_NewZak);
        const std::string status =
            One("SELECT STATUS FROM ZAKAZ WHERE NUMBER_ZAKAZ = " + (number.empty() ? "-1" : number) +
                " AND KOD_SMENA = (SELECT KOD FROM SMENA WHERE STATUS < 10)");
        std::printf("order %s: status %s\n", number.c_str(), status.c_str());
        return status == "3" ? 0 : Fail("the order was not closed");
    }
    if (step == "close-shift") {
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
        const std::string shift = OpenShiftKod();
        if (shift.empty() || !orders::LocateKod(Form_Base->QSmena, std::stoll(shift))) return Fail("no open shift");
        Press(Form_Main->BtnCloseS);
        std::printf("open shifts: %s\n", One("SELECT COUNT(*) FROM SMENA WHERE STATUS < 10").c_str());
        // The chief goes on to the next workstation once the close's index
        // statistics are measured: a program ended while they still run
        // interrupts them, and that interruption may hold the end for
        // minutes, which is not what this session is about.
        if (!core::schema::WaitForIndexStatistics(std::chrono::seconds(60)))
            std::printf("index statistics still measured after 60 s\n");
        return OpenShiftKod().empty() ? 0 : Fail("the shift is still open");
    }
    if (step == "z-report") {
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
        Press(Form_Main->Btn_Z);
        return 0;
    }
    return Fail("no such step: " + step);
}

int main(int argc, char** argv) {
    // A line at a time: a session that hangs shows how far it came.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Fail("no step");
    // The program's clock is the machine's, read before the application's
    // virtual one stands in for it: the shift and the receipts are today's.
    const text::DateTime machineNow = text::now();
    PrintingHost host;
    Host = &host;
    ui::Application app(host);
    host.setNow(machineNow);
    host.onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
    // A connection that fails shows the connection settings: left as they are.
    host.onModal<TForm_Net>([](TForm_Net& f) {
        std::printf("window: %s, cancelled\n", f.Caption().c_str());
        Press(f.BitBtn1);
    });
    int result = -1;
    host.session = [&] { result = Step(host, app, args); };
    // The program's own run, its end included: the statistics measured
    // aside stopped, the database detached, the client library shut down.
    const int exit = core::startup::RunProgram(app);
    if (exit != 0) return exit;
    return result >= 0 ? result : Fail("the program did not run its message loop");
}
