// The main window's pre-order sheet: the list of pre-orders (orders whose
// KOD_SMENA is a mark below 3), their lines, and creating, editing, informing,
// accepting into the open shift and exporting them.

#include "accounts/Unit_Itogi.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "core/Unit_Util.h"
#include "orders/OrderData.h"
#include "orders/PanelRows.h"
#include "orders/Unit_Info.h"
#include "orders/Unit_PZ.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"

namespace {

// Lists the pre-orders through the shared QZakaz and the lines of the selected one through Q_PZS,
// which is loaded when a timer fires. A new pre-order is a ZAKAZ row with KOD_SMENA 2; accepting
// it writes the open shift's KOD there, which takes it off this list. Opening and deleting are
// passed to the shift sheet's handlers, which act on the current row of the same query. After a
// write the list is reopened, and the cursor is placed by KOD where the order is still expected in
// it.
constexpr const char* kNoShiftText = "Необходимо сначала открыть смену !!!";
constexpr const char* kPreOrderArea = "Начальник смены";

// Looks at QSmenaOpen as it was last loaded, without reading the database again. On true the
// message has already been shown, so callers simply return.
bool OpenShiftMissing() {
    db::Query& open = Form_Base->QSmenaOpen;
    if (open.Active() && !open.IsEmpty()) return false;
    ui::ShowMessage(kNoShiftText);
    return true;
}

// The staff list on the logged-in user's row; null (after the message)
// when the database holds no such person.
db::Query* PersonOfCurrentUser() {
    db::Query& person = Form_Base->QPerson;
    if (orders::LocateCurrentUser(person)) return &person;
    ui::ShowMessage(orders::NoCurrentUserText());
    return nullptr;
}

std::string PersonName(db::Query& person) { return person.FieldByName("FIO").AsString(); }

// A kod of 0 means that there is no order to return to, and the cursor stays on the first row. The
// result of the search is not passed on.
void ReopenAt(db::Query& q, std::int64_t kod) {
    q.Close();
    q.Open();
    q.First();
    if (kod != 0) q.Locate("KOD", db::Value(kod));
}

}  // namespace

void TForm_Main::SetupPreOrderSheet() {
    auto& pz = GridPZ.Columns();
    pz.Add("INFO_ZAKAZ", "Чей заказ", 250);
    pz.Add("DATE_OPEN", "Дата", 80);
    pz.Add("TIME_OPEN", "Время", 70);
    pz.Add("KASSA", "Сумма", 80).DisplayFormat(core::MoneyFormat);
    auto& pzs = GridPZS.Columns();
    pzs.Add("NAME_BLUDO", "Блюдо", 300);
    pzs.Add("KOLVO", "Кол-во", 60);
    pzs.Add("MY_CENA", "Цена", 80).DisplayFormat("0.00");
    pzs.Add("MY_SUMMA", "Сумма", 80).DisplayFormat("0.00");
    BtnExpZak.BevelWidth(2);
    Sheet_Zakaz.OnShow = ui::method(this, &TForm_Main::Sheet_ZakazShow);
    Sheet_Zakaz.OnHide = ui::method(this, &TForm_Main::Sheet_ZakazHide);
    GridPZ.OnGetCellParams = ui::method(this, &TForm_Main::GridPZGetCellParams);
    GridPZ.OnDblClick = ui::method(this, &TForm_Main::GridPZDblClick);
    NewPZ.OnClick = ui::method(this, &TForm_Main::NewPZClick);
    Spis_PZ.OnClick = ui::method(this, &TForm_Main::Spis_PZClick);
    BtnEditChey.OnClick = ui::method(this, &TForm_Main::BtnEditCheyClick);
    Del_PZ.OnClick = ui::method(this, &TForm_Main::Del_PZClick);
    Period_PZ.OnClick = ui::method(this, &TForm_Main::Period_PZClick);
    BitBtn6.OnClick = ui::method(this, &TForm_Main::BitBtn6Click);
    Accept_PZ.OnClick = ui::method(this, &TForm_Main::Accept_PZClick);
    BtnExpZak.OnClick = ui::method(this, &TForm_Main::BtnExpZakClick);
    Image8.OnClick = ui::method(this, &TForm_Main::Image8Click);
    // The picture shares the button's mouse handlers, so pressing either one gives the same
    // pressed look.
    BtnExpZak.OnMouseDown = Image8.OnMouseDown = ui::method(this, &TForm_Main::BtnExpZakMouseDown);
    BtnExpZak.OnMouseUp = Image8.OnMouseUp = ui::method(this, &TForm_Main::BtnExpZakMouseUp);
}

void TForm_Main::Sheet_ZakazShow(ui::Object&) {
    if (!DataReady) return;
    db::Query& orders = Form_Base->QZakaz;
    orders.Close();
    // Connected at each show and taken off in Sheet_ZakazHide, because the shift sheet loads its
    // own orders into the same query.
    GridPZ.DataSource(&Form_Base->DSZakaz);
    orders::SetOrderListHead(orders);
    orders.SQL.Add("where Zakaz.KOD_SMENA < 3");
    // Both bounds are inclusive: a period from the 1st to the 3rd takes in the orders of three
    // days.
    if (PreOrderPeriodOn) orders.SQL.Add("AND Zakaz.DATE_OPEN >= :DS AND Zakaz.DATE_OPEN <= :DE");
    orders.SQL.Add("order by Zakaz.DATE_OPEN, Zakaz.TIME_OPEN");
    // The parameters exist only when the period condition was added, so the same flag guards them.
    // date_of drops the time of day; without it a start picked at 15:30 would lose the orders
    // dated that day.
    if (PreOrderPeriodOn) {
        orders.ParamByName("DS").AsDateTime(text::date_of(PreOrderDateStart));
        orders.ParamByName("DE").AsDateTime(text::date_of(PreOrderDateEnd));
    }
    orders.Open();
    // Connected at the first show and kept from then on.
    if (!Form_Util->TimerPZ.OnTimer) Form_Util->TimerPZ.OnTimer = ui::method(this, &TForm_Main::TimerPZTimer);
    // Switching the timer off and on restarts the wait. Until it fires, the grid of lines is
    // disabled and grey, since its contents may belong to another order.
    Form_Util->TimerPZ.Enabled(false);
    GridPZS.Enabled(false);
    GridPZS.Color(ui::clBtnFace);
    Form_Util->TimerPZ.Enabled(true);
    // The comparison is strict, so users with exactly kStatusStaff get none of these three
    // buttons. Export stops one step earlier and leaves out kStatusCashier itself.
    NewPZ.Enabled(CurrentUserStatus < kStatusStaff);
    Spis_PZ.Enabled(CurrentUserStatus < kStatusStaff);
    Del_PZ.Enabled(CurrentUserStatus < kStatusStaff);
    BtnExpZak.Enabled(CurrentUserStatus < kStatusCashier);
}

void TForm_Main::Sheet_ZakazHide(ui::Object&) { GridPZ.DataSource(nullptr); }

// Switches itself off first, so one wait leads to one loading of the lines.
void TForm_Main::TimerPZTimer(ui::Object&) {
    Form_Util->TimerPZ.Enabled(false);
    GridPZS.Enabled(true);
    GridPZS.Color(ui::clWindow);
    OpenPZStr();
}

void TForm_Main::OpenPZStr() {
    db::Query& lines = Form_Base->Q_PZS;
    // Closed before the row test, so that an empty list of pre-orders leaves the lower grid empty
    // and not with the lines of an earlier order.
    lines.Close();
    db::Query& orders = Form_Base->QZakaz;
    if (!HasRow(orders)) return;
    lines.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(orders.FieldByName("KOD").AsInt64()) +
                 " ORDER BY KOD"};
    lines.Open();
}

void TForm_Main::GridPZGetCellParams(ui::Object&, ui::CellParams& Params) {
    db::Query& orders = Form_Base->QZakaz;
    if (!HasRow(orders)) return;
    // Between these two calls the fields answer for the painted row. The view must end before
    // anything else reads the query, or that code would take the painted row for the selected one.
    orders.beginRowView(Params.Row);
    const text::DateTime planned = text::date_of(orders.FieldByName("DATE_OPEN").AsDateTime());
    orders.endRowView();
    const text::DateTime today = text::today();
    // Today's orders are bold. With today the 6th, an order planned for the 5th is red and one for
    // the 7th is green.
    if (planned == today) {
        Params.Font.Style(ui::fsBold);
    } else {
        Params.Font.Style(0);
        Params.Font.Color(today > planned ? ui::clRed : ui::clGreen);
    }
}

void TForm_Main::Period_PZClick(ui::Object&) {
    TForm_Period& d = *Form_Period;
    // This dialog also serves the deletion of shifts, so its choices and title are swapped for
    // this call and put back below.
    d.RadioGroup1.Items().Clear();
    d.RadioGroup1.Items().Add("Все даты");
    d.RadioGroup1.Items().Add("Период");
    d.Caption("Период выборки");
    const bool ok = d.ShowModal() == ui::mrOk;
    // Without OK the period chosen earlier stays in force. Index 1 is the second item added above,
    // the period.
    if (ok) {
        PreOrderPeriodOn = d.RadioGroup1.ItemIndex() == 1;
        if (PreOrderPeriodOn) {
            PreOrderDateStart = d.DateStart.DateTime();
            PreOrderDateEnd = d.DateEnd.DateTime();
        }
    }
    // Kept aside because clearing the items would lose the selection, which is set again once the
    // usual texts are back.
    const int index = d.RadioGroup1.ItemIndex();
    d.RadioGroup1.Items().Clear();
    d.RadioGroup1.Items().Add("Выбранная смена");
    d.RadioGroup1.Items().Add("За период");
    d.RadioGroup1.ItemIndex(index);
    d.Caption("Удаление смен");
    if (ok) Sheet_ZakazShow(Sheet_Zakaz);
}

void TForm_Main::NewPZClick(ui::Object&) {
    Form_PZ->DateTimePicker1.DateTime(text::today());
    Form_PZ->DateTimePicker2.DateTime(text::now());
    Form_PZ->Edit1.Text("");
    if (Form_PZ->ShowModal() != ui::mrOk) return;
    Form_Zakaz->OrderGone = 0;
    // An open shift is needed because the pre-order takes its KOD_MENU from it.
    if (OpenShiftMissing()) return;
    db::Query* const found = PersonOfCurrentUser();
    if (!found) return;
    db::Query& person = *found;
    db::Query& open = Form_Base->QSmenaOpen;
    const text::DateTime date = Form_PZ->DateTimePicker1.DateTime();
    const text::DateTime time = Form_PZ->DateTimePicker2.DateTime();
    R_Record r;
    r.Start("ZAKAZ", 7);
    // The mark 2 lies below 3, which puts the row on this sheet. The third argument goes with the
    // value that is set: 2 with IntValue, 1 with StrValue, 4 with DateValue and 5 with TimeValue.
    r.Set(0, "KOD_SMENA", 2).IntValue = 2;
    r.Set(1, "KOD_MENU", 2).IntValue = open.FieldByName("KOD_MENU").AsInt64();
    r.Set(2, "KOD_PERSON", 2).IntValue = CurrentUserKod;
    r.Set(3, "NUMBER_ZAKAZ", 2).IntValue = 0;
    r.Set(4, "INFO_ZAKAZ", 1).StrValue = Form_PZ->Edit1.Text();
    r.Set(5, "DATE_OPEN", 4).DateValue = date;
    r.Set(6, "TIME_OPEN", 5).TimeValue = time;
    // Lives outside the unit because the new KOD is needed after it to find the row.
    std::int64_t kod = 0;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        kod = InsertRecord(r);
        WriteLog(kPreOrderArea, "Предварительный заказ на " + text::date_to_str(date) + " / " + text::time_to_str(time) +
                                    ", заказ создал < " + PersonName(person) + " >");
    });
    // The cursor must stand on the new order before the click, as the opening handler takes the
    // current row.
    ReopenAt(Form_Base->QZakaz, kod);
    Spis_PZ.Click();
}

// The shift sheet's handler fits here because it reads the order from QZakaz, which holds the
// pre-orders while this sheet is in view.
void TForm_Main::Spis_PZClick(ui::Object& Sender) { Btn_OpenZakazClick(Sender); }

void TForm_Main::Del_PZClick(ui::Object& Sender) { Btn_DeleteZakazClick(Sender); }

void TForm_Main::GridPZDblClick(ui::Object&) { Spis_PZ.ClickIfEnabled(); }

void TForm_Main::BtnEditCheyClick(ui::Object&) {
    db::Query& orders = Form_Base->QZakaz;
    if (!HasRow(orders)) return;
    Form_PZ->DateTimePicker1.DateTime(orders.FieldByName("DATE_OPEN").AsDateTime());
    Form_PZ->DateTimePicker2.DateTime(orders.FieldByName("TIME_OPEN").AsDateTime());
    Form_PZ->Edit1.Text(orders.FieldByName("INFO_ZAKAZ").AsString());
    if (Form_PZ->ShowModal() != ui::mrOk) return;
    Form_Zakaz->OrderGone = 0;
    if (OpenShiftMissing()) return;
    const std::int64_t kod = orders.FieldByName("KOD").AsInt64();
    const text::DateTime date = Form_PZ->DateTimePicker1.DateTime();
    const text::DateTime time = Form_PZ->DateTimePicker2.DateTime();
    R_Record r;
    r.Start("ZAKAZ", 3);
    // KOD tells UpdateRecord which row to change. Number, menu and person are not among the three
    // fields and stay as they are.
    r.KOD = kod;
    r.Set(0, "INFO_ZAKAZ", 1).StrValue = Form_PZ->Edit1.Text();
    r.Set(1, "DATE_OPEN", 4).DateValue = date;
    r.Set(2, "TIME_OPEN", 5).TimeValue = time;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        UpdateRecord(r);
        WriteLog(kPreOrderArea, "Изменение предварительного заказа на " + text::date_to_str(date) + " / " +
                                    text::time_to_str(time) + ", заказ изменял < " + CurrentUserFio + " >");
    });
    // A changed date or time can move the order within the sorted list, so it is found again by
    // KOD.
    ReopenAt(orders, kod);
}

void TForm_Main::BitBtn6Click(ui::Object&) {
    db::Query& orders = Form_Base->QZakaz;
    if (!HasRow(orders)) return;
    db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
    q.SQL = {"SELECT MY_INFO FROM ZAKAZ WHERE KOD = :K"};
    q.ParamByName("K").AsInt64(orders.FieldByName("KOD").AsInt64());
    q.Open();
    // Emptied first, so that an order missing from the database does not show the text of the one
    // viewed before.
    Form_Info->Memo1.Text("");
    if (!q.IsEmpty()) Form_Info->Memo1.Text(q.FieldByName("MY_INFO").AsString());
    q.Close();
    Form_Info->ShowModal();
}

void TForm_Main::Accept_PZClick(ui::Object&) {
    Form_Zakaz->OrderGone = 0;
    if (OpenShiftMissing()) return;
    db::Query& orders = Form_Base->QZakaz;
    if (!HasRow(orders)) return;
    if (ui::Application::instance().MessageBox("Перевести выбранный Вами предварительный заказ в смену?",
                                               "Предварительный заказ", ui::MB_OKCANCEL) != ui::IDOK)
        return;
    const std::int64_t kod = orders.FieldByName("KOD").AsInt64();
    db::Query* const found = PersonOfCurrentUser();
    if (!found) return;
    db::Query& person = *found;
    db::Query& open = Form_Base->QSmenaOpen;
    // Uses the path of a new order, but the first callback updates the existing row and returns
    // its own KOD. The last callback checks that the row is still a pre-order.
    const orders::NewOrderResult made = orders::CreateOrder(
        open.FieldByName("KOD").AsInt64(),
        [&] {
            R_Record r;
            r.Start("ZAKAZ", 5);
            r.KOD = kod;
            r.Set(0, "KOD_SMENA", 2).IntValue = open.FieldByName("KOD").AsInt64();
            r.Set(1, "KOD_MENU", 2).IntValue = open.FieldByName("KOD_MENU").AsInt64();
            r.Set(2, "KOD_PERSON", 2).IntValue = CurrentUserKod;
            // The moment of acceptance goes into the status fields; DATE_OPEN and TIME_OPEN keep
            // the planned time.
            r.Set(3, "DATE_STATUS", 4).DateValue = text::today();
            r.Set(4, "TIME_STATUS", 5).TimeValue = text::now();
            UpdateRecord(r);
            return kod;
        },
        {"Исполнение предварительного заказа,  № ", ", обслуживает < " + PersonName(person) + " >"},
        [&] {
            // Still a pre-order: not deleted or accepted on another workstation meanwhile.
            db::Query& q = orders::WriteStatement({"SELECT KOD_SMENA FROM ZAKAZ WHERE KOD = :K WITH LOCK"});
            q.ParamByName("K").AsInt64(kod);
            q.Open();
            const bool preOrder = !q.IsEmpty() && q.FieldByName("KOD_SMENA").AsInt64() < 3;
            q.Close();
            return preOrder;
        });
    // Tested before ok, so that a pre-order taken elsewhere gets its own message and not the one
    // about a missing shift.
    if (made.gone) {
        ReopenAt(orders, 0);
        ui::ShowMessage("Предварительный заказ удалён или уже переведён в смену другим пользователем.");
        return;
    }
    if (!made.ok) {
        orders::Reopen(open);
        ui::ShowMessage("Необходимо сначала открыть смену !!!");
        return;
    }
    // The accepted order has left this list, so there is no row to look for.
    ReopenAt(orders, 0);
}

void TForm_Main::BtnExpZakClick(ui::Object&) {
    if (!HasRow(Form_Base->QZakaz)) return;
    // Looks at the lines as loaded by the timer; with no row in them the user is told that the
    // order is empty. The sending itself is left to the button of Form_Itogi.
    if (HasRow(Form_Base->Q_PZS))
        Form_Itogi->BtnSend.Click();
    else
        ui::ShowMessage("Заказ пустой !");
}

void TForm_Main::Image8Click(ui::Object& Sender) { BtnExpZakClick(Sender); }

void TForm_Main::BtnExpZakMouseDown(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // The bevel doubles as the pressed flag. A second press event without a release is ignored, so
    // the picture moves by 2 once: Left 10 becomes 12 and goes back to 10 on release.
    if (BtnExpZak.BevelOuter() == ui::BevelCut::Lowered) return;
    BtnExpZak.BevelOuter(ui::BevelCut::Lowered);
    Image8.SetBounds(Image8.Left() + 2, Image8.Top() + 2, Image8.Width(), Image8.Height());
}

void TForm_Main::BtnExpZakMouseUp(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // A release without a press recorded here must not shift the picture, or it would creep up and
    // to the left.
    if (BtnExpZak.BevelOuter() != ui::BevelCut::Lowered) return;
    BtnExpZak.BevelOuter(ui::BevelCut::Raised);
    Image8.SetBounds(Image8.Left() - 2, Image8.Top() - 2, Image8.Width(), Image8.Height());
}
