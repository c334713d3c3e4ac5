/*
 * Lists the shifts beside the orders of the selected one, and from there exports totals, corrects
 * an order or prints. QSmenaI holds the shifts; moving in it closes QZakazI and restarts
 * Timer_Open_Zakaz, whose tick loads the orders of the shift the user stopped on. An export runs
 * from BtnSendClick through WriteTotals, which gets the data and the target name from
 * CollectTotals, writes the file and then marks the shift. While the main window's order sheet is
 * active, the same path exports the order in Form_Base as a pre-order and marks no shift.
 */
#include "accounts/Unit_Itogi.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "accounts/Report_Services.h"
#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Export.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_SetupObmen.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_Zakaz.h"
#include "platform/shell/files.h"
#include "platform/text/datetime.h"
#include "platform/text/format.h"
#include "platform/ui/prologue.h"

TForm_Itogi* Form_Itogi = nullptr;

namespace {

constexpr const char* kArea = "Итоги смен";
constexpr const char* kSettingsArea = "Настройки";
constexpr const char* kDateSetting = "dateInTitogi";
// Position of the DATE_OPEN column in GridZakaz, counted from 0 in the order the constructor adds
// the columns; a column inserted before it must move this number.
constexpr int kDateColumn = 2;

using orders::Reopen;
using orders::ReopenAt;

std::string Str(db::Query& q, const char* f) { return q.FieldByName(f).AsString(); }

// Keeps NULL apart from 0: as a price or quantity it becomes an empty line in the file, as an
// amount "0".
std::optional<double> Opt(db::Query& q, const char* f) {
    const db::Field& v = q.FieldByName(f);
    if (v.IsNull()) return std::nullopt;
    return v.AsFloat();
}

// Index 1 in the exchange setup selects another program, named by its PrgName; any other index, or
// a setup window not created yet, gives the built-in name.
std::string ProgramName() {
    if (Form_SetupObmen && Form_SetupObmen->RG1.ItemIndex() == 1) return Form_SetupObmen->PrgName;
    return "Merovik";
}

// Uses the shared MyStoredProc. BtnEditClick calls it inside a write unit with the shift's row
// already locked, so the new totals are committed together with the audit line.
void RecomputeShift(std::int64_t shift) {
    db::StoredProc& p = Form_Base->MyStoredProc;
    p.StoredProcName = "UPDATE_ACTIVE_SMENA";
    p.ParamByName("KOD_SMENA").AsInt64(shift);
    p.ExecProc();
}

}  // namespace

TForm_Itogi::TForm_Itogi() : ui::Form("Form_Itogi") {
    Caption("Итоги смен");
    CB_DateExist.Caption("Показывать в таблице дату");
    CB_DateExist.Font().Color(ui::clBlue);
    Image1.Hint("Передача итогов в программу учёта");
    BtnSend.Hint("Передача итогов в программу учёта");
    Label1.Hint("Передача итогов в программу учёта");
    Label1.Caption("Передать итоги смены\r\nв \"Merovik\"");
    Label1.AutoSize(false);
    Label1.Alignment(ui::Alignment::Center);
    Label1.Layout(ui::TextLayout::Center);
    BtnSend.BevelWidth(2);
    BtnPrint.Caption("Печать");
    BtnPrint.Hint("Печать итогов смен");
    BtnEdit.Caption("Исправить заказ");
    BtnEdit.Hint("Корректировка  заказа");
    Btn_Settnigs.Hint("Настройка обмена с учётной программой");
    // A gear stands in for the settings picture.
    Btn_Settnigs.Caption("⚙");
    Btn_Settnigs.Font().Size(16);
    GridSmena.DataSource(&DSSmenaI);
    GridSmena.ReadOnly(true);
    GridZakaz.DataSource(&DSZakazI);
    GridZakaz.ReadOnly(true);
    GridSmena.Columns().Add("DATE_OPEN", "Дата", 68);
    GridSmena.Columns().Add("FIO", "Начальник смены", 112);
    GridSmena.Columns().Add("REAL_KASSA", "Выручка", 68).DisplayFormat(core::MoneyFormat);
    GridZakaz.Columns().Add("NUMBER_ZAKAZ", "№", 27);
    GridZakaz.Columns().Add("INFO_ZAKAZ", "Чей", 71);
    // Starts hidden; FormShow and CB_DateExistClick switch it by kDateColumn.
    GridZakaz.Columns().Add("DATE_OPEN", "Дата").Visible(false);
    GridZakaz.Columns().Add("TIME_OPEN", "Время", 44).DisplayFormat("hh:nn");
    GridZakaz.Columns().Add("FIO", "Заказ обслуживал", 116);
    for (auto [field, title] : {std::pair{"SUMMA", "Сумма"}, {"KASSA", "Касса"}, {"SKIDKA", "Скидка"},
                                {"SUMMA_NACENKA", "Наценка"}})
        GridZakaz.Columns().Add(field, title, 58).DisplayFormat(core::MoneyFormat);
    GridZakaz.Columns().Add("FIO1", "Л.Счёт", 220);
    BtnExit.Caption("Выход");
    BtnExit.Hint("Закрыть окно");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    BtnExit.ModalResult(ui::mrCancel);
    Timer_Open_Zakaz.Enabled(false);
    // A shift has to stay current for 350 ms before its orders are loaded, so running through the
    // list with the arrow keys does not query every row passed.
    Timer_Open_Zakaz.Interval(350);
    SaveDialog1.DefaultExt("kdl");
    SaveDialog1.Filter("Файлы итогов|*.kdl");
    // An existing file is replaced without a question from the dialog.
    SaveDialog1.OverwritePrompt(false);
    QSmenaI.SQL = TForm_Base::ShiftListSQL(false);

    OnCreate = ui::method(this, &TForm_Itogi::FormCreate);
    OnShow = ui::method(this, &TForm_Itogi::FormShow);
    Timer_Open_Zakaz.OnTimer = ui::method(this, &TForm_Itogi::Timer_Open_ZakazTimer);
    QSmenaI.BeforeScroll = [this](db::Query& q) { QSmenaIBeforeScroll(q); };
    QSmenaI.AfterScroll = [this](db::Query& q) { QSmenaIAfterScroll(q); };
    GridSmena.OnDblClick = ui::method(this, &TForm_Itogi::GridSmenaDblClick);
    GridZakaz.OnDblClick = ui::method(this, &TForm_Itogi::GridZakazDblClick);
    GridSmena.OnGetCellParams = ui::method(this, &TForm_Itogi::GridSmenaGetCellParams);
    BtnEdit.OnClick = ui::method(this, &TForm_Itogi::BtnEditClick);
    BtnPrint.OnClick = ui::method(this, &TForm_Itogi::BtnPrintClick);
    CB_DateExist.OnClick = ui::method(this, &TForm_Itogi::CB_DateExistClick);
    Btn_Settnigs.OnClick = ui::method(this, &TForm_Itogi::Btn_SettnigsClick);
    // The picture and the label lie over the send panel and take the mouse there, so all three
    // share their handlers and behave as one button.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&BtnSend, &Image1, &Label1}) {
        c->OnClick = ui::method(this, &TForm_Itogi::BtnSendClick);
        c->OnMouseDown = ui::method(this, &TForm_Itogi::BtnSendMouseDown);
        c->OnMouseUp = ui::method(this, &TForm_Itogi::BtnSendMouseUp);
    }
    Layout();
}

void TForm_Itogi::FormCreate(ui::Object&) {
    if (ScaleForms) {
        ui::ScaleToApplicationScreen(*this, ScaleForms, WideScreen);
        // This window uses the whole screen from its corner, unlike the dialogs.
        SetBounds(0, 0, Width(), Height());
    }
    BtnSend.DoubleBuffered(true);
}

void TForm_Itogi::SetSendCaption() { Label1.Caption("Передать итоги смены\r\nв \"" + ProgramName() + "\""); }

void TForm_Itogi::FormShow(ui::Object&) {
    Reopen(QSmenaI);
    // Loads the orders at once instead of after the delay, and stops the timer if reopening the
    // shifts has started it.
    Timer_Open_ZakazTimer(*this);
    BtnEdit.Enabled(CurrentUserStatus < kStatusChief);
    GridZakaz.Columns()[kDateColumn].Visible(CB_DateExist.Checked());
    SetSendCaption();
}

// Loads the orders of the current shift. It is the timer's tick but is also called directly, by a
// double click and after the shifts are reopened, so it stops the timer first to avoid a second
// load of the same orders.
void TForm_Itogi::Timer_Open_ZakazTimer(ui::Object&) {
    Timer_Open_Zakaz.Enabled(false);
    if (!db::HasRow(QSmenaI)) return;
    QZakazI.Close();
    // The text is set anew at each load because its condition depends on the current user's
    // status. The outer joins keep orders that have no person or account. Two selected fields are
    // called FIO: the person's comes first and keeps that name, and the account's is the grid's
    // FIO1, so their order must stay.
    QZakazI.SQL = {"select Zakaz.Kod, Zakaz.Kod_Smena, Zakaz.Kod_Menu,",
                   "Zakaz.Kod_Person, Zakaz.Status, Zakaz.Number_Zakaz,",
                   "Zakaz.Info_Zakaz, Zakaz.Date_Open, Zakaz.Time_Open,",
                   "Zakaz.Date_Close, Zakaz.Time_Close, Zakaz.Kod_Ls, Zakaz.Tip_Ls,",
                   "Zakaz.Percent, Zakaz.Flag_Skidka, Zakaz.Summa, Zakaz.New_Summa,",
                   "Zakaz.Skidka, Zakaz.Kassa, Zakaz.Percent_Nacenka, Zakaz.Summa_Nacenka, Zakaz.NAME_NACENKA, "
                   "PERSON.FIO, PERSON.TIP, LS.FIO from ZAKAZ",
                   "Left Outer Join Person On Zakaz.Kod_Person = Person.Kod",
                   "Left Outer Join LS On Zakaz.Kod_LS = LS.Kod",
                   // Only administrators see the shift's basket order.
                   CurrentUserStatus != kStatusAdmin ? "WHERE KOD_SMENA = :KS AND ZAKAZ.STATUS > 0"
                                                     : "WHERE KOD_SMENA = :KS",
                   "order by Zakaz.DATE_OPEN, Zakaz.TIME_OPEN"};
    QZakazI.ParamByName("KS").AsInt64(QSmenaI.FieldByName("KOD").AsInt64());
    QZakazI.Open();
    GridZakaz.Color(ui::clWindow);
}

void TForm_Itogi::QSmenaIBeforeScroll(db::Query& q) {
    if (!DataReady) return;
    // Away from both ends of the list, a load still waiting for the shift being left is dropped
    // before the move; QSmenaIAfterScroll starts the wait for the new one.
    if (!q.Bof() && !q.Eof()) Timer_Open_Zakaz.Enabled(false);
}

void TForm_Itogi::QSmenaIAfterScroll(db::Query&) {
    if (!DataReady) return;
    // Closed at once, so that the orders of the previous shift do not stand beside the newly
    // selected one.
    QZakazI.Close();
    // Grey until the orders of the shift the user stops on are loaded.
    GridZakaz.Color(ui::clBtnFace);
    // Off and on again restarts the full delay at each move.
    Timer_Open_Zakaz.Enabled(false);
    Timer_Open_Zakaz.Enabled(true);
}

void TForm_Itogi::GridSmenaDblClick(ui::Object& Sender) { Timer_Open_ZakazTimer(Sender); }

// Goes through the button, so a double click does nothing while the button is disabled.
void TForm_Itogi::GridZakazDblClick(ui::Object&) { BtnEdit.ClickIfEnabled(); }

void TForm_Itogi::GridSmenaGetCellParams(ui::Object&, ui::CellParams& p) {
    if (!QSmenaI.Active()) return;
    // The status is taken for the row being painted, p.Row, not for the query's current row.
    const int status = QSmenaI.FieldByName("STATUS").AsIntegerAt(p.Row);
    // The three tests build on each other: 15 gives a grey row, 25 a grey and bold one, 35 a grey
    // one with the bold taken off again. The bounds are strict, so 10, 20 and 30 still belong to
    // the band below.
    if (status > 10) p.Background = ui::clBtnFace;
    if (status > 20) p.Font.Style(p.Font.Style() | ui::fsBold);
    if (status > 30) p.Font.Style(p.Font.Style() & ~ui::fsBold);
}

// Lets an administrator correct the selected order in the order window, then recomputes the totals
// of the shifts it belongs to. The order is worked on through Form_Base's shared QZakaz and
// QZakazStr, which are closed again on each normal way out once loading has been tried.
void TForm_Itogi::BtnEditClick(ui::Object&) {
    if (CurrentUserStatus != kStatusAdmin || !db::HasRow(QSmenaI) || !db::HasRow(QZakazI)) return;
    // A zero sum bars only orders with a number above 0; an order numbered 0 opens even when it is
    // empty.
    if (QZakazI.FieldByName("SUMMA").AsFloat() == 0 && QZakazI.FieldByName("NUMBER_ZAKAZ").AsInteger() > 0) return;
    db::Query& z = Form_Base->QZakaz;
    // The order may have gone since the list was loaded.
    if (!orders::LoadOneOrder(QZakazI.FieldByName("KOD").AsInt64())) {
        z.Close();
        Form_Base->QZakazStr.Close();
        return;
    }

    // The order window's state has to be in place before ShowModal, which returns only when the
    // window has closed.
    Form_Zakaz->CanEdit = true;
    Form_Zakaz->MarkupPercent = z.FieldByName("PERCENT_NACENKA").AsInteger();
    Form_Zakaz->JustOpened = true;
    Form_Zakaz->ShowModal();

    // The order window's closing has reloaded the lists; the totals of the
    // shifts the order counts in follow, committed with the audit line.
    const std::int64_t shift = z.FieldByName("KOD_SMENA").AsInt64();
    const std::int64_t settledIn = z.FieldByName("KOD_SMENA_CLOSE").AsInt64();
    // Put together before the write unit starts, from the order's row and the captions the order
    // window was left with, so the unit works on ready values.
    std::string text = "Исправление заказа № " + Str(z, "NUMBER_ZAKAZ") +
                       " из формы итогов смен, Обслуживает: " + Str(z, "FIO");
    if (z.FieldByName("KOD_LS").AsInt64() > 0) text += ", Л/Сч " + Str(z, "FIO1");
    text += ", Сумма: " + Form_Zakaz->L_Summa.Caption() + ", Скидка: " + Form_Zakaz->L_Skidka.Caption() +
            ", Наценка: " + Form_Zakaz->L_Nacenka.Caption() + ", Касса: " + Form_Zakaz->L_Itog.Caption();
    orders::WriteUnit([&] {
        // Each shift's row is locked before its totals are computed, so another workstation that
        // takes the same lock cannot change the shift in between.
        orders::LockShiftRow(shift);
        RecomputeShift(shift);
        if (settledIn > 0) {
            // An order settled in the shift it was opened in needs no second lock, as that row is
            // already held.
            if (settledIn != shift) orders::LockShiftRow(settledIn);
            RecomputeShift(settledIn);
        }
        Form_Main->WriteLog(kArea, text);
    });
    // Closed only now, because the shift keys and the audit text were read from it.
    z.Close();
    Form_Base->QZakazStr.Close();
    // Reopened after the write unit, so the shift list shows the recomputed totals.
    Reopen(Form_Base->QSmena);
}

void TForm_Itogi::BtnPrintClick(ui::Object&) {
    if (db::HasRow(QSmenaI)) Form_ItogiPrint->ShowModal();
}

void TForm_Itogi::CB_DateExistClick(ui::Object&) {
    // Until the data is ready a change of the box neither writes the setting nor touches the
    // column; FormShow brings the column in line with the box.
    if (!DataReady) return;
    const bool on = CB_DateExist.Checked();
    // The setting is the presence of a row: checking the box inserts it, clearing the box deletes
    // it. Both statements name their parameter N, so one binding serves either.
    orders::WriteUnit([&] {
        db::Query& w = orders::WriteStatement({on ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:N)"
                                                  : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
        w.ParamByName("N").AsString(kDateSetting);
        w.ExecSQL();
        w.Close();
        Form_Main->WriteLog(kSettingsArea, on ? "Включить дату в таблице заказов окна ИТОГИ"
                                              : "Выключить дату в таблице заказов окна ИТОГИ");
    });
    // Done after the write unit, so an exception from it leaves the column as it was.
    GridZakaz.Columns()[kDateColumn].Visible(on);
}

void TForm_Itogi::Btn_SettnigsClick(ui::Object&) {
    // Anything but OK leaves the captions alone.
    if (Form_SetupObmen->ShowModal() != ui::mrOk) return;
    SetSendCaption();
    if (Form_Menu) Form_Menu->SetPriemCaption();
}

void TForm_Itogi::BtnSendMouseDown(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // The lowered bevel doubles as the record that the panel is pressed; without this test a
    // second press before a release would move the picture and the label by another 2 pixels.
    if (BtnSend.BevelOuter() == ui::BevelCut::Lowered) return;
    BtnSend.BevelOuter(ui::BevelCut::Lowered);
    BtnSend.BevelWidth(2);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Image1, &Label1})
        c->SetBounds(c->Left() + 2, c->Top() + 2, c->Width(), c->Height());
}

void TForm_Itogi::BtnSendMouseUp(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // Undoes only a shift that was made: a release without a press would move both parts 2 pixels
    // too far up and left.
    if (BtnSend.BevelOuter() != ui::BevelCut::Lowered) return;
    BtnSend.BevelOuter(ui::BevelCut::Raised);
    BtnSend.BevelWidth(2);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Image1, &Label1})
        c->SetBounds(c->Left() - 2, c->Top() - 2, c->Width(), c->Height());
}

void TForm_Itogi::BtnSendClick(ui::Object&) {
    if (Form_SetupObmen->RG1.ItemIndex() == 1)
        WriteItogiFileOther();
    else
        WriteItogiFile();
}

void TForm_Itogi::WriteItogiFile() { WriteTotals(true); }
void TForm_Itogi::WriteItogiFileOther() { WriteTotals(false); }

// Collects what an export writes and puts the chosen file name into `target`. No value means that
// there was nothing to export, the shift was refused or the user cancelled; `target` is then left
// untouched. All questions to the user come before the dish query, so a cancelled export costs no
// reading of order lines.
std::optional<accounts::totalsexport::Totals> TForm_Itogi::CollectTotals(bool preorder, std::string& target) {
    accounts::totalsexport::Totals t;
    t.preorder = preorder;
    // The source row also supplies the key for the dish query below: an order's KOD for a
    // pre-order, a shift's KOD otherwise.
    db::Query& source = preorder ? Form_Base->QZakaz : QSmenaI;
    if (!db::HasRow(source)) return std::nullopt;
    const text::DateTime opened = source.FieldByName("DATE_OPEN").AsDateTime();
    text::DateTime day = opened;
    if (preorder) {
        const text::DateTime time = Form_Base->QZakaz.FieldByName("TIME_OPEN").AsDateTime();
        t.label = "PZ " + text::format_datetime("dd-mm-yy", opened) + "  " + text::format_datetime("hh:nn", time);
        // The label has the time as hours:minutes, but the suggested file name joins them with a
        // hyphen, since Windows allows no colon in a file name.
        SaveDialog1.FileName("PZ " + text::format_datetime("dd-mm-yy", opened) + " " +
                             text::format_datetime("hh\"-\"nn", time));
    } else {
        // Statuses up to 2 are refused; 3 is the first that passes.
        if (QSmenaI.FieldByName("STATUS").AsInteger() <= 2) {
            ui::ShowMessage("Допускается передача итогов только закрытых смен !");
            return std::nullopt;
        }
        if (!db::HasRow(QZakazI)) {
            ui::ShowMessage("В смене нет реализованых блюд, итоги смены передаваться в \"Merovik\" не будут !");
            return std::nullopt;
        }
        Form_Export->DateTimePicker1.Date(opened);
        Form_Export->Edit1.Text(text::format_datetime("dd-mm-yy", opened));
        if (Form_Export->ShowModal() == ui::mrCancel) return std::nullopt;
        // The picked date only changes what the file states; the dishes are still selected by the
        // shift's key.
        day = Form_Export->DateTimePicker1.Date();
        t.label = Form_Export->Edit1.Text();
        SaveDialog1.FileName(t.label);
        t.kodMenuMerov = QSmenaI.FieldByName("KOD_MENU_MEROV").IsNull()
                             ? std::nullopt
                             : std::optional<std::int64_t>(QSmenaI.FieldByName("KOD_MENU_MEROV").AsInt64());
    }
    const text::DateParts parts = text::decode(day);
    t.day = parts.day;
    t.month = parts.month;
    t.year = parts.year;
    if (!SaveDialog1.Execute()) return std::nullopt;
    target = SaveDialog1.FileName();

    // A pre-order takes its amounts from the row of QSmenaOpen, not from the order itself. Without
    // a row they stay empty, and the file shows them as 0.
    db::Query& totals = preorder ? Form_Base->QSmenaOpen : QSmenaI;
    if (db::HasRow(totals)) {
        t.skidka = Opt(totals, "SKIDKA");
        t.takeFromLs = Opt(totals, "TAKE_FROM_LS");
        t.sendToLs = Opt(totals, "SEND_TO_LS");
        t.summaZakazov = Opt(totals, "SUMMA_ZAKAZOV");
        t.nacenka = Opt(totals, "NACENKA");
        t.kassa = Opt(totals, "KASSA");
    }

    const bool weighted = Form_DLSetup->RadioGroup1.ItemIndex() == 1;
    // For a shift only orders with a status of 2 or more count; a pre-order takes all lines of its
    // one order, whatever its status.
    const char* orders = preorder ? "WHERE ZAKAZ_STR.KOD_ZAKAZ = :K"
                                  : "WHERE ZAKAZ.KOD_SMENA = :K AND ZAKAZ.STATUS > 1";
    // The order's lines, or the shift's orders with their lines; planned
    // afresh when an index of the plan went meanwhile.
    core::schema::WithCurrentIndices(Form_Base->MyDB, [&] {
        // The block may run again with a new plan, and rows gathered by a failed attempt would
        // otherwise appear twice.
        t.dishes.clear();
        const std::string plan =
            preorder ? accounts::reports::Plan({accounts::reports::LinesOfOrder(), accounts::reports::ByKey("ZAKAZ")})
                     : accounts::reports::Plan(
                           {core::schema::PlanRead::Index("ZAKAZ", {"KOD_SMENA"}), accounts::reports::LinesOfOrder()});
        db::Query& q = Form_Base->QRead3;
        q.Close();
        // Weighted prices group by dish alone and give one row for each dish code. Menu prices
        // group by dish and price, so a dish sold at 100 and at 120 gives two rows with their own
        // quantities.
        if (weighted)
            q.SQL = {"SELECT ZAKAZ_STR.KOD_BLUDO_MEROV, SUM(ZAKAZ_STR.KOLVO) AS KOLVO, SUM(ZAKAZ_STR.MY_SUMMA) AS MY_SUMMA",
                     "FROM ZAKAZ_STR JOIN ZAKAZ ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD", orders,
                     "GROUP BY ZAKAZ_STR.KOD_BLUDO_MEROV", plan, "ORDER BY ZAKAZ_STR.KOD_BLUDO_MEROV"};
        else
            q.SQL = {"SELECT ZAKAZ_STR.KOD_BLUDO_MEROV, ZAKAZ_STR.CENA, SUM(ZAKAZ_STR.KOLVO) AS KOLVO",
                     "FROM ZAKAZ_STR JOIN ZAKAZ ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD", orders,
                     "GROUP BY ZAKAZ_STR.KOD_BLUDO_MEROV, ZAKAZ_STR.CENA", plan,
                     "ORDER BY ZAKAZ_STR.KOD_BLUDO_MEROV, ZAKAZ_STR.CENA"};
        q.ParamByName("K").AsInt64(source.FieldByName("KOD").AsInt64());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            accounts::totalsexport::DishRow d;
            if (!q.FieldByName("KOD_BLUDO_MEROV").IsNull()) d.code = q.FieldByName("KOD_BLUDO_MEROV").AsInt64();
            d.quantity = Opt(q, "KOLVO");
            // A weighted price is the money divided by the portions: 2 portions for 200 and 3 for
            // 240 give 440 / 5 = 88. A quantity of 0 makes the quotient infinite or undefined, and
            // Number then writes an empty line.
            if (!weighted)
                d.price = Opt(q, "CENA");
            else if (d.quantity && !q.FieldByName("MY_SUMMA").IsNull())
                d.price = q.FieldByName("MY_SUMMA").AsFloat() / *d.quantity;
            t.dishes.push_back(d);
        }
        q.Close();
    });
    return t;
}

void TForm_Itogi::WriteTotals(bool sealed) {
    // The sheet open in the main window decides between a pre-order and a shift, not anything
    // selected in this window.
    const bool preorder = Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_Zakaz;
    std::string target;
    const std::optional<accounts::totalsexport::Totals> t = CollectTotals(preorder, target);
    if (!t) return;
    Form_Gauge->Gauge1.MaxValue(static_cast<int>(t->dishes.size()));
    Form_Gauge->Gauge1.Progress(0);
    Form_Gauge->Show();
    // A failure to build or write the file is shown here and ends the export, so the shift is not
    // marked as sent without its file.
    try {
        // The whole text is converted before the target is touched, so a character that CP1251
        // lacks leaves an existing file as it was.
        const std::string plain = accounts::totalsexport::Text(sealed ? accounts::totalsexport::SealedLines(*t)
                                                            : accounts::totalsexport::PlainLines(*t));
        // Written beside the target and renamed over it: an accounting program
        // never finds a half-written file.
        shell::write_file_atomic(target, sealed ? accounts::totalsexport::Seal(plain) : plain);
        Form_Gauge->Gauge1.Progress(static_cast<int>(t->dishes.size()));
    } catch (const std::exception& e) {
        Form_Gauge->Hide();
        ui::ShowMessage(e);
        return;
    }
    if (!preorder) {
        // The file is already in place at this point. A failure to mark the shift does not remove
        // it; the gauge is hidden and the error goes on to the caller.
        try {
            MarkShiftSent();
        } catch (...) {
            Form_Gauge->Hide();
            throw;
        }
    }
    Form_Gauge->Hide();
    ui::ShowMessage("Запись итогов прошла успешно. Результат записан в файл " +
                    std::filesystem::absolute(target).string());
}

void TForm_Itogi::MarkShiftSent() {
    // The key and the audit text are read first, because the reopening below replaces the row they
    // come from; the key then leads both lists back to the same shift.
    const std::int64_t shift = QSmenaI.FieldByName("KOD").AsInt64();
    const std::string text = "Итоги смены открытой " + Str(QSmenaI, "DATE_OPEN") + ", закрытой " +
                             Str(QSmenaI, "DATE_CLOSE") + ", Нач.Смены: " + Str(QSmenaI, "FIO") + ", Сумма: " +
                             Str(QSmenaI, "SUMMA_ZAKAZOV") + ", Скидка: " + Str(QSmenaI, "SKIDKA") +
                             ", Касса: " + Str(QSmenaI, "KASSA") + " записаны в файл для передачи";
    orders::WriteUnit([&] {
        // A shift sent before stays sent; the rule holds in the statement, so
        // two workstations exporting at once raise it once.
        db::Query& w = orders::WriteStatement({"UPDATE SMENA SET STATUS = STATUS + 10 WHERE KOD = :K AND STATUS < 20"});
        w.ParamByName("K").AsInt64(shift);
        w.ExecSQL();
        w.Close();
        Form_Main->WriteLog(kArea, text);
    });
    // Both lists hold the shift's status, so each is reopened to show the new one.
    ReopenAt(Form_Base->QSmena, shift);
    ReopenAt(QSmenaI, shift);
    // Brings the orders back without the delay, since moving in the reopened list closes them.
    Timer_Open_ZakazTimer(*this);
}

void TForm_Itogi::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 790, 540);
    // The shifts on the left, the selected shift's orders filling the rest;
    // the send panel and the commands along the bottom.
    constexpr int shiftW = 260, sendW = 210, sendH = 48, buttonW = 130;
    const int bottomTop = Height() - L::Margin - sendH;
    const int gridTop = L::Margin + L::FieldHeight + L::Gap;
    // The grids take the height left between the check box row and the send panel, so a change of
    // either resizes them.
    const int gridH = bottomTop - L::Gap - gridTop;
    const int ordersX = L::Margin + shiftW + L::Gap;
    L::Cells({{&CB_DateExist, 240}}, ordersX, L::Margin, L::FieldHeight);
    L::Cells({{&GridSmena, shiftW}}, L::Margin, gridTop, gridH);
    L::Cells({{&GridZakaz, Width() - L::Margin - ordersX}}, ordersX, gridTop, gridH);
    L::Cells({{&BtnSend, sendW}, {&Btn_Settnigs, sendH}}, L::Margin, bottomTop, sendH);
    const ui::Rect p = BtnSend.clientRect();
    const int picture = p.height() - 8;
    // The picture is a square with 4 pixels free above and below it. The 12 taken from the label's
    // width is three gaps of 4: before the picture, between the two, and after the label.
    L::Cells({{&Image1, picture}, {&Label1, p.width() - picture - 12}}, p.left + 4, p.top + 4, picture, 4);
    L::ButtonsBottomRight(*this, {&BtnPrint, &BtnEdit, &BtnExit}, buttonW, 40);
}
