// The shift sheet of the main window: the open shift's order list (who sees
// what, sorting, colours, multi-selection and the sum of selected bills), the
// new order with its number, opening and deleting an order, the change of an
// order's purpose, the limits button and the running totals.

#include <string>

#include "accounts/Unit_LSSmena.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/ShiftCloseBlocks.h"
#include "core/Unit_Base.h"
#include "core/Unit_ColorSelect.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_ChangeName.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_SetupSmena.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"

using namespace orders;

namespace {

// Fills the shift sheet from Form_Base->QZakaz, a shared query whose text Sheet_SmenaShow builds
// from the open shift, the user's status, the filter mode and the sort direction. Later reloads
// close and open that same text and look the order up again by KOD. The pre-order sheet puts its
// own text into QZakaz and calls the opening and deleting handlers here, so they act on the
// current row of whichever list was loaded last. QSmenaOpen must hold the open shift before an
// order is made or deleted. A smaller status number means more rights.
const char* const kNoShiftText = "Необходимо сначала открыть смену !!!";
const char* const kSeveralSelectedText = "Выбрано несколько счетов, выберите мышкой один !!!";
const char* const kShiftArea = "Смена";

// The current row of this query is the order that the handlers act on, and ZakazKod and ZakazText
// read from it. When a reload does not find the wanted KOD, the row belongs to another order, so
// callers stop on false before reading any field.
db::Query& Zakaz() { return Form_Base->QZakaz; }
std::int64_t ZakazKod() { return Zakaz().FieldByName("KOD").AsInt64(); }
std::string ZakazText(const char* field) { return Zakaz().FieldByName(field).AsString(); }

// Reopens QZakaz with its current text and parameter, first row, and finds `kod`.
bool ReloadOrders(std::int64_t kod) { return ReopenAt(Zakaz(), kod); }

// Three conditions must meet for a refusal: the setting is off, the order's KOD_PERSON is another
// user, and the status number lies above kStatusChief. With the setting off, a user whose status
// equals kStatusChief may still work on the order of anyone else. The function shows no message;
// that is left to the caller.
bool OthersOrderRefused(bool myZakazOn) {
    return !myZakazOn && Zakaz().FieldByName("KOD_PERSON").AsInt64() != CurrentUserKod &&
           CurrentUserStatus > kStatusChief;
}

}  // namespace

// ------------------------------------------------------------------ set-up

void TForm_Main::SetupOrdersSheet() {
    // All ten columns within the sheet's width: the account's stays in view.
    ui::GridColumns& c = Grid_ZakazySmeny.Columns();
    // The widths add up to 786 (110 + 96 + 32 + 70 + 84 + 70 + 84 + 70 + 70 + 100). Widening a
    // column pushes FIO1, the last one, further to the right.
    c.Add("FIO", "Обслуживает", 110);
    c.Add("INFO_ZAKAZ", "Чей заказ", 96);
    c.Add("NUMBER_ZAKAZ", "№ ", 32);
    c.Add("DATE_OPEN", "Дата откр.", 70);
    c.Add("TIME_OPEN", "Время откр.", 84);
    c.Add("DATE_CLOSE", "Дата закр.", 70);
    c.Add("TIME_CLOSE", "Время закр.", 84);
    c.Add("SUMMA", "Сумма", 70).DisplayFormat("#.00");
    c.Add("KASSA", "Касса", 70).DisplayFormat("#.00");
    c.Add("FIO1", "Лиц.сч.", 100);
    Grid_ZakazySmeny.PopupMenu(&Popup1);
    Btn_reRead.Hint("Обновить данные в таблице");
    Btn_ChangeName.Hint("Изменить назначение заказа (номер стола)");
    BtnSetupColorSelection.Hint("Изменить цвет выделения");

    Sheet_Smena.OnShow = ui::method(this, &TForm_Main::Sheet_SmenaShow);
    Btn_NewZak.OnClick = ui::method(this, &TForm_Main::Btn_NewZakClick);
    Btn_OpenZakaz.OnClick = ui::method(this, &TForm_Main::Btn_OpenZakazClick);
    Btn_LS.OnClick = ui::method(this, &TForm_Main::Btn_LSClick);
    Grid_ZakazySmeny.OnDblClick = ui::method(this, &TForm_Main::Grid_ZakazySmenyDblClick);
    Btn_DeleteZakaz.OnClick = ui::method(this, &TForm_Main::Btn_DeleteZakazClick);
    Grid_ZakazySmeny.OnGetCellParams = ui::method(this, &TForm_Main::Grid_ZakazySmenyGetCellParams);
    Btn_reRead.OnClick = ui::method(this, &TForm_Main::Btn_reReadClick);
    M_SetupTableSmena.OnClick = ui::method(this, &TForm_Main::M_SetupTableSmenaClick);
    N1.OnClick = ui::method(this, &TForm_Main::N1Click);
    BtnHelpMultiselection.OnClick = ui::method(this, &TForm_Main::BtnHelpMultiselectionClick);
    // The grid's mouse events carry more arguments than the handlers take, so lambdas pass on just
    // the sender.
    Grid_ZakazySmeny.OnMouseUp = [this](ui::Object& s, ui::MouseButton, ui::ShiftState, int, int) {
        Grid_ZakazySmenyMouseUp(s);
    };
    Grid_ZakazySmeny.OnMouseWheelDown = [this](ui::Object& s, ui::ShiftState, ui::Point, bool&) {
        Grid_ZakazySmenyMouseWheelDown(s);
    };
    // A copy of the handler set just above, so this must stay after that assignment; copied
    // earlier, it would leave wheel up without the handler.
    Grid_ZakazySmeny.OnMouseWheelUp = Grid_ZakazySmeny.OnMouseWheelDown;
    BtnSetupColorSelection.OnClick = ui::method(this, &TForm_Main::BtnSetupColorSelectionClick);
    Btn_ChangeName.OnClick = ui::method(this, &TForm_Main::Btn_ChangeNameClick);
    Btn_Limit.OnClick = ui::method(this, &TForm_Main::Btn_LimitClick);
    Button_Itogi.OnClick = ui::method(this, &TForm_Main::Button_ItogiClick);
}

// ------------------------------------------------------------------ the list

void TForm_Main::Sheet_SmenaShow(ui::Object&) {
    // The sheet can be shown before the data is ready; the queries must not be touched then.
    if (!DataReady) return;
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    L_SelectCount.Caption("");
    M_SetupTableSmena.Enabled(CurrentUserStatus <= kStatusAdmin);
    // With no shift open this is the final state of the button, since the method returns early
    // below. With a shift open, the last line of the method also lets in users up to kStatusChief.
    Btn_OpenCloseSmena.Enabled(CB_SmenaClose.Checked());

    db::Query& open = Form_Base->QSmenaOpen;
    // QSmenaOpen stays open after this method. The deletion, the limits and the totals read the
    // shift's KOD or KOD_MENU from its row without asking for it again.
    Reopen(open);
    const bool shift = !open.IsEmpty();
    L_Chief.Caption(shift ? open.FieldByName("FIO").AsString() : std::string());
    L_DateOpen.Caption(shift ? text::date_to_str(open.FieldByName("DATE_OPEN").AsDateTime()) : std::string());
    ShowKitchenOwed();
    for (ui::BitBtn* b : {&Btn_NewZak, &Btn_OpenZakaz, &Btn_DeleteZakaz, &Btn_LS, &Btn_Limit, &Btn_ChangeName})
        b->Enabled(shift);
    db::Query& z = Zakaz();
    // The list is closed here so that the orders of a shift closed meanwhile do not stay in view
    // under empty captions.
    if (!shift) {
        Inform(kNoShiftText);
        z.Close();
        return;
    }
    z.Close();
    // This puts the head of the statement in place, so the where line, the AND lines and the order
    // by must be added after it, in that order.
    orders::SetOrderListHead(z);
    z.SQL.Add("where Zakaz.KOD_SMENA = :K");
    // Number 0 is the basket of the shift, which is shown to administrators alone.
    if (CurrentUserStatus > kStatusAdmin) z.SQL.Add("AND ZAKAZ.NUMBER_ZAKAZ > 0");
    // Mode 1 limits users below cashier to their own orders, mode 2 does so for users below chief.
    // A user with exactly kStatusCashier sees the whole list in mode 1, and one with exactly
    // kStatusChief sees it in mode 2. Mode 0, or a setup form not created yet, adds no condition.
    const int mode = Form_SetupSmena ? Form_SetupSmena->My_RG.ItemIndex() : 0;
    if ((mode == 1 && CurrentUserStatus > kStatusCashier) || (mode == 2 && CurrentUserStatus > kStatusChief))
        z.SQL.Add("AND ZAKAZ.KOD_PERSON = " + std::to_string(CurrentUserKod));
    z.SQL.Add(SortDescending ? "order by Zakaz.DATE_OPEN Desc, Zakaz.TIME_OPEN Desc"
                             : "order by Zakaz.DATE_OPEN, Zakaz.TIME_OPEN");
    // The shift's KOD stays bound to K, so a later reload needs no more than closing and opening
    // the query. The value is set after the text is complete, because the parameter belongs to
    // that text.
    z.ParamByName("K").AsInt64(open.FieldByName("KOD").AsInt64());
    z.Prepare();
    z.Open();
    Btn_OpenCloseSmena.Enabled(CB_SmenaClose.Checked() || CurrentUserStatus <= kStatusChief);
}

// One reading of the numbers feeds the caption, the hint and the panel, so the three agree. An
// empty list hides the panel. The sheet calls this before it tests for an open shift, so the
// warning can also appear with none open.
void TForm_Main::ShowKitchenOwed() {
    const std::vector<std::int64_t> owed = KitchenOwedNumbers();
    L_KitchenOwed.Caption(core::shift_rules::KitchenOwedLine(owed));
    L_KitchenOwed.Hint(core::shift_rules::KitchenOwedText(owed));
    Panel_KitchenOwed.Visible(!owed.empty());
}

// Works with a query of its own in the read transaction, leaving the shared queries and their rows
// alone. A database error ends here as an empty list, which hides the panel and lets the sheet
// finish opening.
std::vector<std::int64_t> TForm_Main::KitchenOwedNumbers() {
    try {
        db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
        return core::shift_rules::KitchenOwedNumbers(q, Form_Base->MyDB);
    } catch (const db::Error&) {
        // A database still without the table: nothing can be owed there yet.
        return {};
    }
}

void TForm_Main::Grid_ZakazySmenyGetCellParams(ui::Object&, ui::CellParams& p) {
    db::Query& z = Zakaz();
    // The painted row is given by index and read with the "At" calls, not through the query's
    // current row, which is the selected order. An index outside the loaded records leaves the
    // cell as it is.
    if (!z.Active() || p.Row < 0 || p.Row >= z.RecordCount()) return;
    if (!z.FieldByName("KOD_LS").IsNullAt(p.Row)) p.Font.Style(p.Font.Style() | ui::fsBold);
    // Later settings overrule earlier ones. An order with TIP 1 and STATUS 2 first gets 0x008000
    // and ends with 0xFF0000 on the button-face background; with STATUS 3 it keeps 0x008000 on
    // that background.
    if (z.FieldByName("TIP").AsIntegerAt(p.Row) > 0) p.Font.Color(0x008000);
    const int status = z.FieldByName("STATUS").AsIntegerAt(p.Row);
    if (status == 2) p.Font.Color(0xFF0000);
    if (status > 1) p.Background = ui::clBtnFace;
    // Selection comes last because its background must win over the one for the status. The font
    // colour is replaced only once SelectionFontColorSet is true; until then the colours by TIP
    // and STATUS remain. Clearing Highlight leaves the cell with the colours chosen here.
    if (p.Highlight) {
        p.Background = SelectionColor;
        if (SelectionFontColorSet) p.Font.Color(SelectionFontColor);
        p.Highlight = false;
    }
}

// Opens the queries again with the texts they have, so the filter, the sorting and the shift bound
// to K stay as Sheet_SmenaShow left them. The cursor goes to the first row, not back to the order
// that was selected.
void TForm_Main::Btn_reReadClick(ui::Object&) {
    db::Query& z = Zakaz();
    z.Close();
    Form_Base->QSmena.Close();
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    Form_Base->QSmena.Open();
    z.Open();
    z.First();
    ShowKitchenOwed();
}

void TForm_Main::M_SetupTableSmenaClick(ui::Object&) {
    Form_SetupSmena->ShowModal();
    // Whatever item is selected when the dialog closes gets stored. The list itself follows at the
    // next Sheet_SmenaShow, which reads the same ItemIndex.
    const int choice = Form_SetupSmena->My_RG.ItemIndex();
    WriteUnit([&] {
        // Deleting first keeps a single row under this name. Choice 2 leaves a row with
        // INTEGER_PARAM 2, while choice 0 or -1 just removes the row, so a missing row stands for
        // the unfiltered list.
        db::Query& del = WriteStatement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"});
        del.ParamByName("NP").AsString("TableSmenaSetup");
        del.ExecSQL();
        if (choice > 0) {
            db::Query& ins = WriteStatement({"INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES (:NP, :IP)"});
            ins.ParamByName("NP").AsString("TableSmenaSetup");
            ins.ParamByName("IP").AsInteger(choice);
            ins.ExecSQL();
        }
        const auto& items = Form_SetupSmena->My_RG.Items();
        // The range test covers the index -1 of an empty selection, which is logged as an empty
        // string.
        WriteLog("Окно смены", choice >= 0 && choice < items.Count() ? items[choice] : std::string());
    });
}

// Opening, deleting and renaming work on one order, so they are switched off from two selected
// rows upwards. A count of 0 still allows them, since they take the query's current row.
void TForm_Main::Grid_ZakazySmenyMouseUp(ui::Object&) {
    const int n = Grid_ZakazySmeny.SelectedRows().Count();
    L_SelectCount.Caption(std::to_string(n));
    for (ui::BitBtn* b : {&Btn_OpenZakaz, &Btn_DeleteZakaz, &Btn_ChangeName}) b->Enabled(n <= 1);
}

// Turning the wheel blocks the three single-order buttons. The next mouse click in the grid counts
// the selection again and releases them if it holds at most one row.
void TForm_Main::Grid_ZakazySmenyMouseWheelDown(ui::Object&) {
    for (ui::BitBtn* b : {&Btn_OpenZakaz, &Btn_DeleteZakaz, &Btn_ChangeName}) b->Enabled(false);
}

void TForm_Main::BtnHelpMultiselectionClick(ui::Object&) {
    ui::Application::instance().MessageBox(
        "При расчёте суммы нескольких счетов, выберайте их кликая левой кнопкой мыши при нажатой клавише \"Ctrl\", "
        "а затем кликом правой кнопкой в любом месте таблицы выберите во всплывшем меню \"Сумма выбраных счетов\". "
        "ПОДСЧИТЫВАЕТСЯ СУММА ТОЛЬКО ЗАКРЫТЫХ СЧЕТОВ !   Вы можете изменить цвет выделения строк нажав на кнопку "
        "рядом с этой",
        "Подсчёт суммы нескольких счетов", ui::MB_OK);
}

void TForm_Main::N1Click(ui::Object&) {
    const ui::SelectedRows& sel = Grid_ZakazySmeny.SelectedRows();
    if (sel.Count() == 0 || !Zakaz().Active()) return;
    ui::QuerySource& src = Form_Base->DSZakaz;
    double sum = 0.0;
    int openRows = 0;
    for (int i = 0; i < sel.Count(); ++i) {
        // Selected rows are kept by key, not by position. A negative answer means that the key has
        // no row in the loaded list, and it adds nothing to the sum.
        const int row = src.rowOfKey(sel[i]);
        if (row < 0) continue;
        // An empty closing date marks an open bill. With two closed bills of 100 and 250 and an
        // open one of 80 selected, the sum is 350 and the title counts 3 - 1 = 2.
        if (src.displayText(row, "DATE_CLOSE", "").empty()) {
            ++openRows;
            continue;
        }
        sum += Zakaz().FieldByName("KASSA").AsFloatAt(row);
    }
    // For display only: the sum is due, and tendered until a key replaces it.
    TForm_Sdacha& d = *Form_Sdacha;
    d.Prepare(sum, false);
    d.Panel1.Caption(core::Money(sum));
    d.CalcChange();
    d.Caption("Закрытых счетов: " + std::to_string(sel.Count() - openRows) + ",  Сумма: " +
              core::Money(sum));
    d.ShowModal();
    // The form object outlives this use, so its usual title is put back for the next one.
    d.Caption("Расчёт сдачи");
}

void TForm_Main::BtnSetupColorSelectionClick(ui::Object&) {
    if (Form_ColorSelect->ShowModal() != ui::mrOk) return;
    // Edit1 of the dialog is the sample: its background becomes the selection colour and its font
    // colour the text colour. Leaving the dialog without OK has kept both as they were.
    SelectionColor = Form_ColorSelect->Edit1.Color();
    SelectionFontColor = Form_ColorSelect->Edit1.Font().Color();
    SelectionFontColorSet = true;
    WriteUnit([&] {
        // Both names are cleared before the two inserts, so a repeated choice replaces the stored
        // pair and does not add to it.
        db::Query& del = WriteStatement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP1 OR NAME_PARAM = :NP2"});
        del.ParamByName("NP1").AsString("MySelColor");
        del.ParamByName("NP2").AsString("MySelColorFont");
        del.ExecSQL();
        for (const auto& [name, colour] : {std::pair<const char*, std::int32_t>{"MySelColor", SelectionColor},
                                           std::pair<const char*, std::int32_t>{"MySelColorFont", SelectionFontColor}}) {
            db::Query& ins = WriteStatement({"INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM) VALUES (:NP, :FP)"});
            ins.ParamByName("NP").AsString(name);
            ins.ParamByName("FP").AsFloat(colour);
            ins.ExecSQL();
        }
        WriteLog("Настройки", "Изменён цвет подкраски выделенных строк смены");
    });
}

void TForm_Main::Btn_ChangeNameClick(ui::Object&) {
    if (!HasRow(Zakaz())) return;
    // The query has one current row even when several are selected, so the user must say which
    // order is meant.
    if (Grid_ZakazySmeny.SelectedRows().Count() > 1) return Inform(kSeveralSelectedText);
    if (Zakaz().FieldByName("NUMBER_ZAKAZ").AsInt64() == 0) return Inform("Нельзя поменять наименование корзины смены");
    const std::int64_t kod = ZakazKod();
    // The list is read again before editing, so the dialog starts from the purpose stored now. If
    // the order has left the list, the method ends without a change.
    if (!ReloadOrders(kod)) return;
    {
        // The presence of the row is the setting; its value is not read. With the row there, staff
        // of any status may change a purpose, otherwise users up to kStatusChief.
        db::Query& q = ReadStatement({"SELECT NAME_PARAM FROM MY_PARAM WHERE NAME_PARAM = :NP"},
                                     [](db::Query& r) { r.ParamByName("NP").AsString("smenaklienta"); });
        const bool on = !q.IsEmpty();
        q.Close();
        // Loading the state is not a change of the setting.
        const bool ready = DataReady;
        // The earlier value is put back afterwards, not simply true, so a state of "not ready"
        // would survive this block.
        DataReady = false;
        Form_ChangeName->CB_Smena.Checked(on);
        DataReady = ready;
    }
    if (!Form_ChangeName->CB_Smena.Checked() && CurrentUserStatus > kStatusChief)
        return Inform("Замена назначения заказа (номера стола) доступна сотрудником со статусом не ниже начальника "
                      "смены !");
    const std::string before = ZakazText("INFO_ZAKAZ");
    Form_ChangeName->ComboBox1.Text(before);
    if (Form_ChangeName->ShowModal() != ui::mrOk) return;
    const std::string after = Form_ChangeName->ComboBox1.Text();
    WriteUnit([&] {
        db::Query& w = WriteStatement({"UPDATE ZAKAZ SET INFO_ZAKAZ = :I WHERE KOD = :K"});
        w.ParamByName("I").AsString(after);
        w.ParamByName("K").AsInt64(kod);
        w.ExecSQL();
        WriteLog(kShiftArea, "Замена назначения заказа с < " + before + " > на < " + after + " >");
    });
    // Shows the new purpose and puts the cursor back on the same order.
    ReloadOrders(kod);
}

void TForm_Main::Btn_LimitClick(ui::Object&) {
    // Users below chief get in when CheckBox2 of Form_Monitor is checked.
    if (CurrentUserStatus > kStatusChief && !Form_Monitor->CheckBox2.Checked())
        return Inform("Вам не доступны корректировки лимитов !");
    db::Query& g = Form_Limit->QGroup;
    g.Close();
    g.SQL = {"Select * from MENU_GROUP WHERE KOD_SPISOK_MENU = :KSM AND STATUS > '0' ORDER BY "
             "KOD_PARTNER_MEROV_PROGRAM, MY_SORT"};
    // The groups belong to the menu of the open shift. KOD_MENU comes from the row Sheet_SmenaShow
    // loaded, and that method enables this button just when such a row exists.
    g.ParamByName("KSM").AsInt64(Form_Base->QSmenaOpen.FieldByName("KOD_MENU").AsInt64());
    g.Open();
    Form_Limit->OpenDishes();
    Form_Limit->ShowModal();
}

// ------------------------------------------------------------------ new order

void TForm_Main::Btn_NewZakClick(ui::Object&) {
    Form_Zakaz->OrderGone = 0;
    db::Query& open = Form_Base->QSmenaOpen;
    // The shift is read again here because another workstation may have closed it since the sheet
    // was shown.
    Reopen(open);
    if (open.IsEmpty()) return Inform(kNoShiftText);
    db::Query& person = Form_Base->QPerson;
    // Leaves QPerson on the user's own row, from which the markup, the waiter's name and
    // KOD_PERSON are taken below.
    if (!orders::LocateCurrentUser(person)) return Inform(orders::NoCurrentUserText());

    // In fast-food mode no dialog appears and the order is dated now. INFO_ZAKAZ still comes from
    // CB_Names, with whatever text it holds at that moment.
    if (CB_FastFood.Checked()) {
        Form_NewZakaz->DateOpen.DateTime(text::today());
        Form_NewZakaz->TimeOpen.DateTime(text::now());
    } else if (Form_NewZakaz->ShowModal() != ui::mrOk) {
        return;
    }
    L_SelectCount.Caption("");

    const bool markup = person.FieldByName("NACENKA_ENABLED").AsInteger() >= 1;
    const std::string waiter = person.FieldByName("FIO").AsString();
    // The callback writes the row and hands back its KOD. It sets no NUMBER_ZAKAZ, and the log
    // text is passed in two parts, the first ending where the number belongs.
    const orders::NewOrderResult made = orders::CreateOrder(
        open.FieldByName("KOD").AsInt64(),
        [&] {
            R_Record& r = SharedRecord;
            // The count must fit the indexes set below: 0 to 5 make six fields, and the two markup
            // fields, 6 and 7, make eight.
            r.Start("ZAKAZ", markup ? 8 : 6);
            r.Set(0, "KOD_SMENA", kFieldInteger).IntValue = open.FieldByName("KOD").AsInt64();
            r.Set(1, "KOD_MENU", kFieldInteger).IntValue = open.FieldByName("KOD_MENU").AsInt64();
            r.Set(2, "KOD_PERSON", kFieldInteger).IntValue = person.FieldByName("KOD").AsInt64();
            r.Set(3, "INFO_ZAKAZ", kFieldString).StrValue = Form_NewZakaz->CB_Names.Text();
            r.Set(4, "DATE_OPEN", kFieldDate).DateValue = Form_NewZakaz->DateOpen.DateTime();
            r.Set(5, "TIME_OPEN", kFieldTime).TimeValue = Form_NewZakaz->TimeOpen.DateTime();
            if (markup) {
                r.Set(6, "PERCENT_NACENKA", kFieldInteger).IntValue = person.FieldByName("NACENKA_PERCENT").AsInt64();
                r.Set(7, "NAME_NACENKA", kFieldString).StrValue = person.FieldByName("NACENKA_NAME").AsString();
            }
            return InsertRecord(r);
        },
        {"Новый заказ,  № ", ", обслуживает < " + waiter + " >"});
    if (!made.ok) {
        // Closed on another workstation since the dialog read it.
        Reopen(open);
        return Inform(kNoShiftText);
    }
    const std::int64_t kod = made.order.kod;

    // The window opens only the order just made.
    if (ListNewOrder(kod)) Btn_OpenZakaz.Click();

    // QPerson is shared, so it gets the full staff list by name back once the order is made.
    person.Close();
    person.SQL = {"SELECT * FROM PERSON ORDER BY FIO"};
    person.Open();
}

// Tries the cheap way first, a reload with the present text. If the order is not in it, for
// instance because the text is still bound to an earlier shift, the sheet is built afresh and
// searched once more. False means that the rebuilt list lacks the order too, and the caller then
// opens nothing.
bool TForm_Main::ListNewOrder(std::int64_t kod) {
    if (ReloadOrders(kod)) return true;
    Sheet_SmenaShow(Sheet_Smena);
    return LocateKod(Zakaz(), kod);
}

// ------------------------------------------------------------------ opening and deleting

void TForm_Main::Btn_OpenZakazClick(ui::Object&) {
    // Cleared before the window opens, so that a value above 0 after ShowModal can only stem from
    // this visit.
    Form_Zakaz->OrderGone = 0;
    if (!HasRow(Zakaz())) return;
    L_SelectCount.Caption("");
    const std::int64_t kod = ZakazKod();
    if (!ReloadOrders(kod)) return;
    if (OthersOrderRefused(CB_MyZakaz.Checked()))
        return Inform("Программа настроена на заперет корректировки чужих заказов !");

    db::Query& lines = Form_Base->QZakazStr;
    lines.Close();
    lines.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    lines.ParamByName("KZ").AsInt64(kod);
    lines.Open();
    // Orders with status 0 or 1 can be edited; from 2 upwards the window opens for viewing.
    Form_Zakaz->CanEdit = Zakaz().FieldByName("STATUS").AsInteger() < 2;
    Form_Zakaz->JustOpened = true;
    Form_Zakaz->ShowModal();

    // The order no longer exists, so there are no totals to store and no row to return to. A
    // pending return to the splash screen is dropped as well.
    if (Form_Zakaz->OrderGone > 0) {
        Reopen(Zakaz());
        ReturnToSplash = false;
        return;
    }
    // The totals are stored before the reload, otherwise the list would show the sums from before
    // the visit.
    StoreLineTotals(kod);
    ReloadOrders(kod);
    if (ReturnToSplash) {
        // The flag serves one return, so it is cleared before the click.
        ReturnToSplash = false;
        Btn_ScreenSaver.Click();
    }
}

// Goes through the button so that a double click obeys its disabled state, as with no open shift
// or several rows selected.
void TForm_Main::Grid_ZakazySmenyDblClick(ui::Object&) { Btn_OpenZakaz.ClickIfEnabled(); }

// Passes the refusals, asks the user, then does the work in one write unit: claim the order, move
// its lines to the shift's basket, run UPDATE_ZAKAZ for the basket and DEL_ZAKAZ for the order,
// and write the log. The lines must move before DEL_ZAKAZ runs, because they are to outlive the
// order. The status read before the question is handed to ClaimOrder, which ties the deletion to
// the order as the user saw it.
void TForm_Main::Btn_DeleteZakazClick(ui::Object&) {
    if (!HasRow(Zakaz())) return;
    if (Grid_ZakazySmeny.SelectedRows().Count() > 1) return Inform(kSeveralSelectedText);
    if (CurrentUserStatus > kStatusChief && CB_DelZ.Checked())
        return Inform("Удаление заказа доступно пользователю со статусом \"Начальник смены\" или \"Администратор\" !");
    const int status = Zakaz().FieldByName("STATUS").AsInteger();
    if (status >= 2 && CurrentUserStatus > kStatusAdmin)
        return Inform("Закрытый заказ может удалить только пользователь со статусом \"Администратор\" !");
    if (status == 0) return Inform("Нулевой заказ (Корзину смены) удалить нельзя !!!");
    if (OthersOrderRefused(CB_MyZakaz.Checked())) return;
    if (!Confirm("Вы действительно желаете удалить этот заказ ?", "Удаление заказа")) return;
    if (!HasRow(Zakaz())) return;

    const std::int64_t kod = ZakazKod();
    const std::string shift = Form_Base->QSmenaOpen.FieldByName("KOD").AsString();
    // Declared outside the unit so that a refusal is reported after the unit has ended, and no
    // message box waits for the user inside it.
    Claim claim;
    WriteUnit([&] {
        // The order as the list showed it, with no receipt of it unfinished
        // on another workstation.
        claim = ClaimOrder(kod, status);
        if (!claim) return;
        db::Query& b = WriteStatement({"SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = " + shift + " AND NUMBER_ZAKAZ = 0"});
        b.Open();
        if (b.IsEmpty()) {
            // Without the basket the lines would be lost with the order.
            b.Close();
            core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
            throw db::Error("В открытой смене нет корзины смены (нулевого заказа): заказ не удалён");
        }
        const std::string basket = b.FieldByName("KOD").AsString();
        b.Close();

        // With basket 12 and order 57, the lines of 57 get KOD_ZAKAZ 12. NAME_PARTNER receives a
        // note built from the old order number, the server time and the user's name.
        db::Query& mv = WriteStatement({"UPDATE ZAKAZ_STR SET KOD_ZAKAZ = " + basket + ", NAME_PARTNER = :NP",
                                        "WHERE KOD_ZAKAZ = " + std::to_string(kod)});
        mv.ParamByName("NP").AsString(
            BasketNote(Zakaz().FieldByName("NUMBER_ZAKAZ").AsInt64(), ServerTime(), CurrentUserFio));
        mv.ExecSQL();
        // One procedure object serves both calls, so the name is set before the parameters that go
        // with it.
        db::StoredProc& p = Form_Base->MyStoredProc;
        p.StoredProcName = "UPDATE_ZAKAZ";
        p.ParamByName("KOD_ZAKAZA").AsString(basket);
        p.ParamByName("KOD_SMENA").AsString(shift);
        p.ExecProc();
        p.StoredProcName = "DEL_ZAKAZ";
        p.ParamByName("KOD_ZAKAZA").AsInt64(kod);
        p.ExecProc();

        // The list has not been reopened yet, so its current row still supplies the number, names
        // and sums of the deleted order.
        std::string log = "Удалён заказ № " + ZakazText("NUMBER_ZAKAZ") + ", Обслуживал " + ZakazText("FIO") +
                          ", Сумма " + text::float_to_str(Zakaz().FieldByName("SUMMA").AsFloat()) + ", Скидка " +
                          text::float_to_str(Zakaz().FieldByName("SKIDKA").AsFloat()) + ", Касса " +
                          text::float_to_str(Zakaz().FieldByName("KASSA").AsFloat());
        if (Zakaz().FieldByName("KOD_LS").AsInt64() > 0) log += " Был оформлен на Л/Счёт < " + ZakazText("FIO1") + " >";
        WriteLog(kShiftArea, log);
    });
    // A marked order has a message of its own and is therefore tested before the general refusal.
    if (claim.result == Claim::Marked)
        RefuseMarked(kod, claim.order.number, *claim.order.mark);
    else if (!claim)
        Inform(kChangedElsewhereText);
    // Runs after a refusal too, so the user sees what the other workstation changed.
    Reopen(Zakaz());
}

// ------------------------------------------------------------------ running totals

void TForm_Main::Button_ItogiClick(ui::Object&) {
    if (CurrentUserStatus > kStatusCashier)
        return Inform("Просмотр итогов смены доступны сотрудникам со статусом не ниже \"Сотрудник - Кассир\" !");
    db::Query& open = Form_Base->QSmenaOpen;
    if (!HasRow(open)) return;
    const std::string shift = open.FieldByName("KOD").AsString();
    // Beside Касса, the discounts by sum it is net of: Сумма - Скидка +
    // Наценка - Скидка суммой = Касса, the cash of the receipts.
    auto fill = [&](const std::string& from, ui::Edit& s, ui::Edit& d, ui::Edit& n, ui::Edit& ks, ui::Edit& k) {
        // SUM over no orders gives NULL, not 0. As an example of the sums shown: 1000 - 50
        // discount + 100 markup - 30 discount by sum = 1020 in Касса.
        db::Query& q = ReadStatement({"SELECT SUM(SUMMA) AS SUMMA, SUM(SKIDKA) AS SKIDKA, SUM(SUMMA_NACENKA) AS "
                                      "NACENKA, SUM(KASSA) AS KASSA, SUM(KASSA_SUMMA) AS KASSA_SUMMA",
                                      from});
        s.Text(q.FieldByName("SUMMA").AsString());
        d.Text(q.FieldByName("SKIDKA").AsString());
        n.Text(q.FieldByName("NACENKA").AsString());
        ks.Text(q.FieldByName("KASSA_SUMMA").AsString());
        k.Text(q.FieldByName("KASSA").AsString());
    };
    TForm_Itog& w = *Form_Itog;
    // The first row of figures takes the orders belonging to this shift, without the basket, whose
    // status is 0. The second takes the orders closed in it, wherever they were opened, so an
    // order carried over from an earlier shift counts in the second alone.
    fill("FROM ZAKAZ WHERE KOD_SMENA = " + shift + " AND STATUS > 0", w.Edit1, w.Edit2, w.Edit3, w.Edit9, w.Edit4);
    fill("FROM ZAKAZ WHERE KOD_SMENA_CLOSE = " + shift, w.Edit5, w.Edit6, w.Edit7, w.Edit10, w.Edit8);
    Form_Base->QRead1.Close();
    w.ShowModal();
}

void TForm_Main::Btn_LSClick(ui::Object&) { Form_LSSmena->ShowAllDeferred(); }
