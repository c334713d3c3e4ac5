/*
 * Keeps two price tables, percentage markups and discounts by a fixed sum, which are both rows of
 * MY_PARAM told apart by NAME_PARAM. A Table record holds what differs between them, so AddRow and
 * DeleteRow serve both tabs. A new row is typed into Form_NewNacenka, written together with its
 * audit entry, and then the tab's query is opened again to show it. The check box above the tabs
 * stores its own flag row and does not touch the tables.
 */
#include "orders/Unit_Nacenka.h"

#include <string>
#include <tuple>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_NewNacenka.h"

TForm_Nacenka* Form_Nacenka = nullptr;

namespace {

const char* const kSettingsArea = "Настройки";
// DeleteRow compares names exactly, leading space included, so these two spellings must match the
// stored rows they protect.
const char* const kNoMarkup = " Без наценки";
const char* const kNoSumDiscount = " Без скидки суммой";

// An open query keeps the rows it has fetched; closing and opening it runs the SELECT again, so
// added or deleted rows show up in the grid.
void Reopen(db::Query& q) {
    q.Close();
    q.Open();
}

// Any answer other than OK, closing the box included, counts as a refusal.
bool Confirm(const std::string& text, const std::string& caption) {
    return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

// One table of the window: its row name, the dialog's texts and the audit texts.
struct Table {
    // Must equal the NAME_PARAM literal in the SQL of Q or Q1, or rows added here would never
    // appear in their grid.
    const char* param;
    const char* caption;
    const char* label1;
    const char* label2;
    // Passed to the dialog as its Tag, which selects the dialog's messages and allowed range.
    int kind;
    const char* added;    // "Добавлена ... << "
    const char* deleted;  // "Удалена ... << "
    const char* protectedName;
    const char* confirm;
    const char* confirmCaption;
};

// Unit recognises this table by its address, so AddRow and DeleteRow must be handed kMarkups
// itself; a copy would be logged with the currency name instead of "%".
const Table kMarkups{"nacenka", "Создание новой записи таблицы наценок", "Наименование наценки", "Процент", kNewMarkup,
                     "Добавлена наценка << ", "Удалена наценка << ", kNoMarkup,
                     "Вы действительно желаете удалить эту наценку из таблицы ?", "Удаление наценки"};
const Table kSumDiscounts{"TableSkidkaSumma", "Создание новой записи таблицы скидок суммой", "Наименование скидки",
                          "Сумма", kNewSumDiscount, "Добавлена скидка суммой << ", "Удалена скидка суммой << ",
                          kNoSumDiscount, "Вы действительно желаете удалить эту скидку из таблицы ?",
                          "Удаление скидки"};

// The value's unit in the audit text: "%" for a markup, " " and the currency name for a sum.
std::string Unit(const Table& t) { return &t == &kMarkups ? "%" : " " + Form_Main->E_Rub.Text(); }

// Prepares the shared dialog for this table and stores what it accepted. The fields are blanked
// and the Tag is set on every call, because the same dialog object serves both tables and still
// holds the previous entry.
void AddRow(const Table& t, db::Query& list) {
    TForm_NewNacenka& d = *Form_NewNacenka;
    d.Edit1.Text("");
    d.Edit2.Text("");
    d.Caption(t.caption);
    d.Label1.Caption(t.label1);
    d.Label2.Caption(t.label2);
    d.Tag(t.kind);
    if (d.ShowModal() != ui::mrOk) return;
    // Value is meaningful only after mrOk, since the dialog sets it just before closing with that
    // result.
    const std::string name = d.Edit1.Text(), value = std::to_string(d.Value);
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES (:N, :S, :I)"});
        q.ParamByName("N").AsString(t.param);
        q.ParamByName("S").AsString(name);
        q.ParamByName("I").AsInteger(d.Value);
        q.ExecSQL();
        // A markup "Ночная" of 15 is logged as "Добавлена наценка << Ночная >> 15%". The entry is
        // made inside the write unit, next to the insert it describes.
        Form_Main->WriteLog(kSettingsArea, t.added + name + " >> " + value + Unit(t));
    });
    Reopen(list);
}

// Deletes the row the grid stands on, unless the list is closed or empty, the row is the protected
// "none" entry, or the user declines.
void DeleteRow(const Table& t, db::Query& list) {
    if (!list.Active() || list.IsEmpty()) return;
    const std::string name = list.FieldByName("STRING_PARAM").AsString();
    if (name == t.protectedName) return;
    if (!Confirm(t.confirm, t.confirmCaption)) return;
    // Name and value are copied for the audit text while the list still stands on the row.
    const std::string value = list.FieldByName("INTEGER_PARAM").AsString();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"DELETE FROM MY_PARAM WHERE KOD = :K"});
        // KOD picks out this one row; nothing here stops two rows from having the same name and
        // value.
        q.ParamByName("K").AsInt64(list.FieldByName("KOD").AsInt64());
        q.ExecSQL();
        Form_Main->WriteLog(kSettingsArea, t.deleted + name + " >> " + value + Unit(t));
    });
    Reopen(list);
}

}  // namespace

TForm_Nacenka::TForm_Nacenka() : ui::Form("Form_Nacenka") {
    Caption("Наценки в процентах и скидки суммой");
    TabSheet1.Caption("Наценка в процентах");
    TabSheet2.Caption("Скидка суммой");
    PageControl1.ActivePage(&TabSheet1);
    Grid1.Columns().Add("STRING_PARAM", "Наименование наценки", 200);
    Grid1.Columns().Add("INTEGER_PARAM", "Наценка %", 80);
    Grid2.Columns().Add("STRING_PARAM", "Наименование скидки", 200);
    Grid2.Columns().Add("INTEGER_PARAM", "Сумма", 80);
    Grid1.DataSource(&DSQ);
    Grid2.DataSource(&DSQ1);
    Btn_Ok.Caption("OK");
    // Neither OK button has a click handler: the pick is simply the row on which Q or Q1 is left
    // standing.
    Btn_Ok.ModalResult(ui::mrOk);
    BtnOkSkid.Caption("OK");
    BtnOkSkid.ModalResult(ui::mrOk);
    Btn_Add.Caption("Новая наценка");
    Btn_Del.Caption("Удалить наценку");
    Btn_Cancel.Caption("Отмена");
    Btn_Cancel.ModalResult(ui::mrCancel);
    BtnAddSkid.Caption("Новая сумма");
    BtnDelSkid.Caption("Удалить скидку");
    BtnCancelSkid.Caption("Отмена");
    BtnCancelSkid.ModalResult(ui::mrCancel);
    CB_EnabledSkidSumm.Caption("Скидки суммой доступны");
    // KOD has no grid column but must stay in both SELECTs, because DeleteRow reads it.
    Q.SQL = {"SELECT KOD, STRING_PARAM, INTEGER_PARAM FROM MY_PARAM", "WHERE NAME_PARAM = 'nacenka'",
             "ORDER BY INTEGER_PARAM"};
    Q1.SQL = {"SELECT KOD, STRING_PARAM, INTEGER_PARAM FROM MY_PARAM", "WHERE NAME_PARAM = 'TableSkidkaSumma'",
              "ORDER BY INTEGER_PARAM"};
    OnCreate = ui::method(this, &TForm_Nacenka::FormCreate);
    OnShow = ui::method(this, &TForm_Nacenka::FormShow);
    Btn_Add.OnClick = ui::method(this, &TForm_Nacenka::Btn_AddClick);
    BtnAddSkid.OnClick = ui::method(this, &TForm_Nacenka::BtnAddSkidClick);
    Btn_Del.OnClick = ui::method(this, &TForm_Nacenka::Btn_DelClick);
    BtnDelSkid.OnClick = ui::method(this, &TForm_Nacenka::BtnDelSkidClick);
    CB_EnabledSkidSumm.OnClick = ui::method(this, &TForm_Nacenka::CB_EnabledSkidSummClick);

    // The switch above the tabs; on each tab its table over its buttons:
    // new and delete on the left, OK and Cancel at the bottom right.
    using namespace ui::layout;
    SetBounds(0, 0, 500, 400);
    CB_EnabledSkidSumm.SetBounds(Margin, Margin, 300, FieldHeight);
    PageControl1.SetBounds(Margin, Margin + FieldHeight + Gap, 500 - 2 * Margin, 400 - 2 * Margin - FieldHeight - Gap);
    // The first entry spells out the tuple type and the second, a bare brace list, takes it over.
    // Each entry must keep the order sheet, grid, new, delete, OK, Cancel.
    for (auto [sheet, grid, add, del, ok, cancel] :
         {std::tuple<ui::TabSheet*, ui::DataGrid*, ui::Control*, ui::Control*, ui::Control*, ui::Control*>{
              &TabSheet1, &Grid1, &Btn_Add, &Btn_Del, &Btn_Ok, &Btn_Cancel},
          {&TabSheet2, &Grid2, &BtnAddSkid, &BtnDelSkid, &BtnOkSkid, &BtnCancelSkid}}) {
        Fill(*grid, Margin, ButtonHeight + Gap);
        // The returned position is passed on to Row, so that new and delete line up with OK and
        // Cancel.
        const int top = ButtonsBottomRight(*sheet, {ok, cancel}, 90);
        Row({add, del}, Margin, top, 120, ButtonHeight);
    }
}

void TForm_Nacenka::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

// Rereads both tables at every showing and, when the sum-discount table has no rows, creates its
// zero entry. That entry uses kNoSumDiscount as its name, which is what makes DeleteRow refuse to
// remove it later.
void TForm_Nacenka::FormShow(ui::Object&) {
    // Both tables read on the program's read transaction.
    for (db::Query* q : {&Q, &Q1})
        if (!q->GetTransaction()) q->SetTransaction(Form_Base->TransactionRead);
    Reopen(Q);
    Reopen(Q1);
    if (!Q1.IsEmpty()) return;
    // The table of discounts by sum always offers "no discount".
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& w = core::writer::Statement(Form_Main->Writer, {"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES (:NP, :SP, :IP)"});
        w.ParamByName("NP").AsString("TableSkidkaSumma");
        w.ParamByName("SP").AsString(kNoSumDiscount);
        w.ParamByName("IP").AsInteger(0);
        w.ExecSQL();
    });
    // Q1 was opened before the insert, so it has to be read again to show the new row.
    Reopen(Q1);
}

void TForm_Nacenka::Btn_AddClick(ui::Object&) { AddRow(kMarkups, Q); }
void TForm_Nacenka::BtnAddSkidClick(ui::Object&) { AddRow(kSumDiscounts, Q1); }
void TForm_Nacenka::Btn_DelClick(ui::Object&) { DeleteRow(kMarkups, Q); }
void TForm_Nacenka::BtnDelSkidClick(ui::Object&) { DeleteRow(kSumDiscounts, Q1); }

// The flag is the mere presence of an EnabledSkidSumm row: ticking inserts it, clearing deletes
// it. Both statements name their parameter :N, so one binding serves either.
void TForm_Nacenka::CB_EnabledSkidSummClick(ui::Object&) {
    // Start-up sets the box from the table.
    if (!DataReady || !Form_Base || !Form_Main) return;
    const bool on = CB_EnabledSkidSumm.Checked();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, 
            {on ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:N)" : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
        q.ParamByName("N").AsString("EnabledSkidSumm");
        q.ExecSQL();
        Form_Main->WriteLog(kSettingsArea, on ? "Разрешить скидки суммой" : "Запретить скидки суммой");
    });
}
