#include "tests/orders/workstations/waiter_ways.h"

#include <chrono>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_PZ.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Zakaz.h"

namespace load {
namespace {

using Clock = std::chrono::steady_clock;

// The costing program's code of the load's dish i.
std::int64_t DishCode(std::size_t i) { return 101 + static_cast<std::int64_t>(i); }

std::int64_t ReadKey(std::initializer_list<std::string> sql, std::int64_t key) {
    db::Query& q = orders::ReadStatement(sql, [&](db::Query& r) { r.ParamByName("K").AsInt64(key); });
    const std::int64_t v = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInt64();
    q.Close();
    return v;
}

// Writes "closed K MS" when the order is closed now, its close begun at t0.
void SayIfClosed(std::ostream& out, std::int64_t kod, Clock::time_point t0) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (ReadKey({"SELECT STATUS FROM ZAKAZ WHERE KOD = :K"}, kod) == 3) out << "closed " << kod << " " << ms << std::endl;
}

// The shift sheet or the pre-order sheet, as its tab shows it.
void ShowSheet(ui::TabSheet& sheet) {
    Form_Main->PageControl1.ActivePage(&sheet);
    if (&sheet == &Form_Main->Sheet_Smena)
        Form_Main->Sheet_SmenaShow(sheet);
    else
        Form_Main->Sheet_ZakazShow(sheet);
}

// One order on the touch panel: "Новый", the dishes, "Чек"; cancelled when
// nothing is left to pay.
void PanelOrder(ui::HeadlessHost& host, TForm_Prg2& p, const std::vector<int>& cells, const WaiterLife& life) {
    host.click(p.Btn_Open);
    if (!p.OrderOpen) return;  // no shift open: refused with its message
    const std::int64_t kod = ReadKey({"SELECT MAX(KOD) FROM ZAKAZ WHERE KOD_PERSON = :K AND STATUS = 1 AND NUMBER_ZAKAZ > 0"},
                                     CurrentUserKod);
    const int presses = 1 + static_cast<int>(life.rnd() % 3);
    for (int i = 0; i < presses; ++i) host.click(*p.CellAt(cells[life.rnd() % cells.size()]).panel);
    if (life.rnd() % 4 == 0)
        for (int n : cells)
            if (p.CellAt(n).counter->Visible()) {
                host.click(*p.CellAt(n).counter);
                break;
            }
    life.out << "to-close " << kod << std::endl;
    const auto t0 = Clock::now();
    host.click(p.Btn_Close);
    SayIfClosed(life.out, kod, t0);
    // Nothing to pay ("Чек" does nothing then): the order is cancelled, the question answered yes.
    if (p.OrderOpen) host.click(p.Btn_Open);
}

// "ФастФуд 2" as a cashier has it: the login shows the shift sheet and, once
// a shift is open, the touch panel in place of the main window.
void FastFood(ui::HeadlessHost& host, const WaiterLife& life) {
    DataReady = false;
    Form_Main->CB_FF2.Checked(true);
    DataReady = true;
    for (ShowSheet(Form_Main->Sheet_Smena); !db::HasRow(Form_Base->QSmenaOpen); ShowSheet(Form_Main->Sheet_Smena)) {
        if (!life.working()) return;
        life.idle();
    }
    host.onModal<TForm_Sdacha>([&](TForm_Sdacha& s) {
        host.click(s.Btn_Close);
        if (s.ModalResult() == ui::mrNone) s.ModalResult(ui::mrCancel);
    });
    host.expectModal<TForm_Prg2>([&](TForm_Prg2& p) {
        std::vector<int> cells;
        for (int n = 1; n <= TForm_Prg2::CellCount; ++n)
            if (p.State(n).DishCode != 0) cells.push_back(n);
        if (cells.empty()) life.out << "msg the panel shows no dish" << std::endl;
        while (!cells.empty() && life.working()) {
            PanelOrder(host, p, cells, life);
            life.idle();
        }
        host.click(p.Btn_Exit);
        if (p.ModalResult() == ui::mrNone) p.ModalResult(ui::mrCancel);
    });
    Form_Main->Hide();
    Form_Prg2->OrderOpen = false;
    Form_Prg2->ShowModal();
}

// Pre-orders made and taken into the shift, one at a time, each then served
// from the shift sheet.
void PreOrders(ui::HeadlessHost& host, const WaiterLife& life) {
    int made = 0;
    bool planning = false;  // the order window shows the pre-order just made
    host.onModal<TForm_PZ>([&](TForm_PZ& d) {
        d.Edit1.Text("Банкет " + std::to_string(++made));
        d.BitBtn1.Click();
        if (d.ModalResult() == ui::mrNone) d.ModalResult(ui::mrOk);
    });
    host.onModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        if (!planning) return life.takeOrder(z);
        // Its dishes come once it is in the shift.
        z.ModalResult(ui::mrCancel);
    });
    const std::initializer_list<std::string> mine = {
        "SELECT MAX(KOD) FROM ZAKAZ WHERE KOD_PERSON = :K AND KOD_SMENA < 3"};
    std::int64_t pending = 0;
    while (life.working()) {
        ShowSheet(Form_Main->Sheet_Smena);
        ShowSheet(Form_Main->Sheet_Zakaz);
        if (pending == 0) {
            planning = true;
            Form_Main->NewPZ.ClickIfEnabled();
            planning = false;
            pending = ReadKey(mine, CurrentUserKod);
        }
        if (pending != 0 && orders::LocateKod(Form_Base->QZakaz, pending)) Form_Main->Accept_PZ.ClickIfEnabled();
        // Refused (no shift open when it asked): it stays a pre-order for the next try.
        if (pending != 0 && ReadKey({"SELECT KOD_SMENA FROM ZAKAZ WHERE KOD = :K"}, pending) >= 3) {
            ShowSheet(Form_Main->Sheet_Smena);
            if (orders::LocateKod(Form_Base->QZakaz, pending)) Form_Main->Btn_OpenZakaz.ClickIfEnabled();
            pending = 0;
        }
        life.idle();
    }
}

}  // namespace

bool TakeOrdersBy(const std::string& way, ui::HeadlessHost& host, const WaiterLife& life) {
    // The sheets the login shows this user.
    Form_Main->ShowSheets(Form_Main->SheetsOfStatus(CurrentUserStatus), Form_Main->Sheet_Smena);
    if (way == "fast-food")
        FastFood(host, life);
    else if (way == "pre-order")
        PreOrders(host, life);
    else
        return false;
    return true;
}

void PrepareTouchPanel(test::TempDatabase& db, const Setup& setup) {
    for (std::size_t i = 0; i < setup.dishes.size(); ++i) {
        const std::string code = std::to_string(DishCode(i));
        db.exec("UPDATE MENU_STR SET KOD_MENU = " + std::to_string(setup.menu) + ", KOD_BLUDO_MEROV_PROGRAM = " + code +
                " WHERE KOD = " + std::to_string(setup.dishes[i]));
        db.exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM) VALUES ('" +
                TouchPanelKey(static_cast<int>(i) + 1) + "', '" + code + "', " + std::to_string(i + 1) + ", 0)");
    }
}

}  // namespace load
