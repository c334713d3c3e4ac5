/*
 * Drives the program's own windows without a user, either to add a cashier or to log in as one and
 * make two orders. StaffTask picks the routine by the task's name; the routines take their input
 * from environment variables and report on the stream, flushing each line so that a waiting test
 * sees it at once. The answer to each window is registered before the call that opens it, and that
 * order must be kept.
 */
#include "tests/orders/workstations/staff_ways.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "orders/OrderData.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Zakaz.h"

namespace load {
namespace {

// An unset variable reads as empty, because a std::string must not be built from a null pointer.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::int64_t CurrentOrder() {
    db::Query& q = Form_Base->QZakaz;
    return db::HasRow(q) ? q.FieldByName("KOD").AsInt64() : 0;
}

void AddCashier(ui::HeadlessHost& host, std::ostream& out) {
    const std::string login = Env("VORLANTO_WS_LOGIN");
    host.expectModal<TForm_Person>([&](TForm_Person& f) {
        f.E_FIO.Text(Env("VORLANTO_WS_FIO"));
        f.E_Login.Text(login);
        f.E_Pass1.Text(login);
        f.E_Pass2.Text(login);
        host.click(f.BitBtn2);
        // A click that did not end the window would leave it open, so it is cancelled here.
        if (f.ModalResult() == ui::mrNone) f.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_NewUser.Click();
    // Read back by login instead of taken from the window: a refused entry with no such row gives
    // "added 0".
    db::Query& q = orders::ReadStatement({"SELECT KOD FROM PERSON WHERE LOGIN = :L"},
                                         [&](db::Query& r) { r.ParamByName("L").AsString(login); });
    out << "added " << (q.IsEmpty() ? 0 : q.FieldByName("KOD").AsInt64()) << std::endl;
    q.Close();
}

void NewOrders(ui::HeadlessHost& host, std::ostream& out) {
    // The list the program holds from now on, as the settings sheet read it.
    db::Query& staff = Form_Base->QPerson;
    // Opened before "ready" is written, so the list predates whatever the test does before it
    // makes the file.
    if (!staff.Active()) staff.Open();
    out << "ready" << std::endl;
    const std::string go = Env("VORLANTO_WS_GO");
    // After two minutes without the file the task goes on to log in anyway.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         !std::filesystem::exists(go) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const std::string login = Env("VORLANTO_WS_LOGIN");
    host.expectModal<TForm_Vhod>([&](TForm_Vhod& f) {
        f.ComboBox1.Text(login);
        f.Edit1.Text(login);
        host.click(f.BitBtn1);
        if (f.ModalResult() == ui::mrNone) f.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_Vhod.Click();
    out << "logged in " << CurrentUserKod << std::endl;

    // The panel as a cashier has it; the order left open for the test.
    host.expectModal<TForm_Prg2>([&](TForm_Prg2& p) {
        host.click(p.Btn_Open);
        out << "panel " << (p.OrderOpen ? CurrentOrder() : 0) << std::endl;
        p.ModalResult(ui::mrCancel);
    });
    Form_Main->Hide();
    // Cleared first, so that a flag left from earlier cannot pass for an order made by this click.
    Form_Prg2->OrderOpen = false;
    Form_Prg2->ShowModal();
    Form_Main->Visible(true);

    // The shift sheet as a waiter has it: "Новый" asks for the table, and
    // the order window shows the order made.
    DataReady = false;
    Form_Main->CB_FastFood.Checked(false);
    DataReady = true;
    host.expectModal<TForm_NewZakaz>([&](TForm_NewZakaz& d) {
        host.click(d.BitBtn1);
        if (d.ModalResult() == ui::mrNone) d.ModalResult(ui::mrCancel);
    });
    // Stays 0 when the order window never opens, which gives "sheet 0".
    std::int64_t shown = 0;
    host.expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        shown = CurrentOrder();
        z.ModalResult(ui::mrOk);
    });
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
    Form_Main->Btn_NewZak.Click();
    out << "sheet " << shown << std::endl;
}

}  // namespace

// True means only that the name was known; success or failure shows in the lines written.
bool StaffTask(const std::string& task, ui::HeadlessHost& host, std::ostream& out) {
    if (task == "add-cashier")
        AddCashier(host, out);
    else if (task == "new-orders")
        NewOrders(host, out);
    else
        return false;
    return true;
}

}  // namespace load
