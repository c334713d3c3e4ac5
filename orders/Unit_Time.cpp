/*
 * Sets or clears the serving time of one order line picked in a grid. Both action buttons ask
 * ChosenLines for the query that holds the current line and stop when it answers null. Setting
 * then proposes a time in Form_DateTime, clearing asks for confirmation, and both end in
 * StoreServingTime, which writes END_TIME by the line's KOD and reopens the list on that line. The
 * lines may come from the order's own list or from the fast-food panel's, so the query is looked
 * up at every use and not remembered.
 */
#include "orders/Unit_Time.h"

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_DateTime.h"
#include "orders/Unit_Prg2.h"

TForm_Time* Form_Time = nullptr;

TForm_Time::TForm_Time() : ui::Form("Form_Time") {
    Caption("Время подачи блюд");
    using namespace ui::layout;
    SetBounds(0, 0, 643, 492);
    GridStrZakaz.SetBounds(Margin, Margin, 643 - 2 * Margin, 429);
    ui::GridColumns& c = GridStrZakaz.Columns();
    c.Add("NAME_BLUDO", "Наименование", 244);
    c.Add("KOLVO", "Кол-во", 53);
    c.Add("START_TIME", "Время заказа", 110);
    c.Add("END_TIME", "Время подачи", 110);
    c.Add("SECTION", "S", 18);
    BitBtn1.Caption("Назначить время подачи");
    BitBtn2.Caption("Убрать время подачи");
    Row({&BitBtn1, &BitBtn2}, Margin, 445, 271, 39);
    BitBtn3.Caption("Выход");
    ButtonsBottomRight(*this, {&BitBtn3}, 69, 39);
    BitBtn3.Default(true);
    BitBtn3.ModalResult(ui::mrOk);
    BitBtn1.OnClick = ui::method(this, &TForm_Time::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_Time::BitBtn2Click);
    GridStrZakaz.OnDblClick = ui::method(this, &TForm_Time::GridStrZakazDblClick);
    GridStrZakaz.OnGetCellParams = ui::method(this, &TForm_Time::GridStrZakazGetCellParams);
    OnCreate = ui::method(this, &TForm_Time::FormCreate);
    OnShow = ui::method(this, &TForm_Time::FormShow);
}

void TForm_Time::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Time::FormShow(ui::Object&) {
    // The data module comes after this window at start-up; the fast-food
    // panel gives the grid its own list while it shows.
    if (!GridStrZakaz.DataSource()) GridStrZakaz.DataSource(&Form_Base->DSZakazStr);
}

db::Query* TForm_Time::ChosenLines() {
    // Both boxes must be checked and the user's status number must be above kStatusChief;
    // otherwise the order's own list is used.
    const bool fastFood2 =
        Form_Main->CB_FastFood.Checked() && Form_Main->CB_FF2.Checked() && CurrentUserStatus > kStatusChief;
    if (fastFood2) {
        db::Query& q = Form_Prg2->QZS;
        return db::HasRow(q) ? &q : nullptr;
    }
    db::Query& q = Form_Base->QZakazStr;
    // PRINT_SECTION 2 is still accepted, 3 is not. GridStrZakazGetCellParams greys rows by the
    // same bound, so the two must change together.
    if (!db::HasRow(q) || q.FieldByName("PRINT_SECTION").AsInteger() > 2) return nullptr;
    return &q;
}

namespace {

// END_TIME of the line, then the list again on the same line.
void StoreServingTime(db::Query& lines, const text::DateTime* moment) {
    const std::int64_t kod = lines.FieldByName("KOD").AsInt64();
    orders::WriteUnit([&] {
        // The clearing text has no ET parameter, which is why ET is bound under the same test of
        // moment.
        db::Query& w = orders::WriteStatement({moment ? "UPDATE ZAKAZ_STR SET END_TIME = :ET WHERE KOD = :K"
                                                        : "UPDATE ZAKAZ_STR SET END_TIME = NULL WHERE KOD = :K"});
        if (moment) w.ParamByName("ET").AsDateTime(*moment);
        w.ParamByName("K").AsInt64(kod);
        w.ExecSQL();
        w.Close();
    });
    orders::ReopenAt(lines, kod);
}

}  // namespace

void TForm_Time::BitBtn1Click(ui::Object&) {
    db::Query* lines = ChosenLines();
    if (!lines) return;
    const double minutes = lines->FieldByName("MY_TIME").IsNull() ? 0 : lines->FieldByName("MY_TIME").AsFloat();
    // Days are the unit, with 1440 minutes in each: a MY_TIME of 36 adds 0.025 of a day. A null
    // MY_TIME proposes the present moment.
    const text::DateTime proposed{text::now().days + minutes / 1440.0};
    Form_DateTime->DateTimePicker1.DateTime(proposed);
    Form_DateTime->DateTimePicker2.DateTime(proposed);
    if (Form_DateTime->ShowModal() != ui::mrOk) return;
    // The day comes from the first picker and the hour from the second; the other half of each is
    // dropped, although both were given the full moment.
    const text::DateTime moment{text::date_of(Form_DateTime->DateTimePicker1.DateTime()).days +
                                text::time_of(Form_DateTime->DateTimePicker2.DateTime()).days};
    StoreServingTime(*lines, &moment);
}

void TForm_Time::BitBtn2Click(ui::Object&) {
    db::Query* lines = ChosenLines();
    if (!lines) return;
    if (!orders::Confirm("Вы действительно хотите убрать время подачи выбранного блюда ?", "Время подачи")) return;
    StoreServingTime(*lines, nullptr);
}

void TForm_Time::GridStrZakazDblClick(ui::Object& Sender) { BitBtn1Click(Sender); }

void TForm_Time::GridStrZakazGetCellParams(ui::Object& Sender, ui::CellParams& P) {
    auto& grid = dynamic_cast<ui::DataGrid&>(Sender);
    auto* source = grid.DataSource();
    if (P.Row < 0 || !source) return;
    // A source other than DSZakazStr is taken to be the panel's, so a third list would need its
    // own case here.
    db::Query& q = source == &Form_Base->DSZakazStr ? Form_Base->QZakazStr : Form_Prg2->QZS;
    if (q.Active() && q.FieldByName("PRINT_SECTION").AsIntegerAt(P.Row) > 2) P.Background = ui::clBtnFace;
}
