/*
 * Fills, checks and stores the fields of one dish. PrepareNewDish or PrepareChangeDish has to run
 * before each show: it sets the NewDish flag, the field values and which controls are enabled. On
 * OK, BitBtn1Click validates the texts, gathers them in an R_Record and writes it in one write
 * unit: an insert followed by an update for a new dish, an update alone for an existing one. The
 * keys come from the shared queries of Form_Base, so the rows current there decide which list,
 * group and dish are written.
 */
#include "orders/Unit_Bludo.h"

#include <string>

#include "core/Amounts.h"
#include "core/FieldInput.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"
#include "orders/OrderData.h"
#include "orders/Unit_EditCena.h"
#include "orders/Unit_Klava.h"
#include "platform/text/format.h"

TForm_Bludo* Form_Bludo = nullptr;

namespace {


// Shows the message, then returns the user to the refused field. CanFocus is asked first because
// that field may be disabled, as E_Name is for a received list. The void result lets BitBtn1Click
// leave with "return Refuse(...)".
void Refuse(ui::Edit& field, const char* text) {
    ui::ShowMessage(text);
    if (field.CanFocus()) field.SetFocus();
}

}  // namespace

TForm_Bludo::TForm_Bludo() : ui::Form("Form_Bludo") {
    Caption("Блюдо");
    Label_Name.Caption("Наименование блюда");
    Label_Dop.Caption("Дополнительная характеристика");
    Label_Vihod.Caption("Выход");
    Label_Cena.Caption("Цена");
    Btn_Cena.Caption("1,2,3, ...9");
    Label_PSkidka.Caption("Макс. % скидки");
    Label_Skod.Caption("Штрих-код");
    E_Skod.ReadOnly(true);
    Label_Section.Caption("№ секции");
    Label_Limit.Caption("Лимит -->");
    CB_Status.Caption("Активно (будет печататься в меню и выбираться в заказах)");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    // The editor closes only after the dish is written.
    BitBtn1.ModalResult(ui::mrNone);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    // The fields take no more than their columns hold.
    E_Name.MaxLength(100);
    E_Dop.MaxLength(100);
    E_Vihod.MaxLength(20);
    Layout();
    // Its text as large as every window's, centred on the screen.
    OnCreate = [this](ui::Object&) {
        // Scaling comes first, so that centring works with the final size.
        ScaleFormToScreen(*this);
        ui::CenterOnScreen(*this);
    };
    OnShow = ui::method(this, &TForm_Bludo::FormShow);
    BitBtn1.OnClick = ui::method(this, &TForm_Bludo::BitBtn1Click);
    Btn_Cena.OnClick = ui::method(this, &TForm_Bludo::Btn_CenaClick);
}

void TForm_Bludo::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 520, 340);
    constexpr int labels = 200, number = 90;
    const int y = L::Fields(*this,
                            {{&Label_Name, &E_Name},
                             {&Label_Dop, &E_Dop},
                             {&Label_Vihod, &E_Vihod, number},
                             {&Label_Cena, &E_Cena, number},
                             {&Label_PSkidka, &E_PSkidka, number},
                             {&Label_Skod, &E_Skod, 200},
                             {&Label_Section, &E_Section, number},
                             {&Label_Limit, &E_Limit, number}},
                            L::Margin, L::Margin, labels);
    // Taken from the bounds of E_Cena, so Fields must already have placed it; the button uses the
    // room left beside the narrow price field.
    Btn_Cena.SetBounds(E_Cena.Left() + E_Cena.Width() + L::Gap, E_Cena.Top(), 110, E_Cena.Height());
    // The switch's caption is long: it takes the whole line.
    CB_Status.SetBounds(L::Margin, y + L::Gap, ClientWidth() - 2 * L::Margin, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_Bludo::PrepareNewDish() {
    Caption("Новое блюдо");
    for (ui::Edit* e : {&E_Name, &E_Dop, &E_Vihod, &E_Cena}) e->Text("");
    E_PSkidka.Text("0");
    CB_Status.Checked(true);
    NewDish = true;
    // The same window may have been left partly disabled by PrepareChangeDish for a received list,
    // so everything is enabled again.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&E_Name, &E_Dop, &E_Vihod, &E_Cena, &E_PSkidka, &E_Skod,
                                                              &E_Section, &E_Limit, &CB_Status, &Btn_Cena})
        c->Enabled(true);
}

// Loads the current row of QMenuStr, which must already stand on the dish to change. With
// receivedList only the section, the limit and the status stay open, plus the price where
// Form_EditCena permits it.
void TForm_Bludo::PrepareChangeDish(bool receivedList) {
    const bool all = !receivedList;
    Caption(all ? "Все поля доступны для корректировки !" : "Разрешена частичная корректировка параметров блюда !");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&E_Name, &E_Dop, &E_Vihod, &E_Cena, &E_PSkidka, &E_Skod,
                                                              &Btn_Cena})
        c->Enabled(all);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&E_Section, &E_Limit, &CB_Status}) c->Enabled(true);
    db::Query& d = Form_Base->QMenuStr;
    // Prices of some kitchen sections may change even in a received list.
    const int section = d.FieldByName("SECTION").AsInteger();
    // The range is tested before Box is called, because Box answers with the check box of section
    // 5 for numbers it does not know: section 0 or 9 would otherwise follow the permission of
    // section 5. The null test covers a Form_EditCena that has not been created.
    if (section >= 1 && section <= 5 && Form_EditCena && Form_EditCena->Box(section).Checked()) {
        E_Cena.Enabled(true);
        Btn_Cena.Enabled(true);
    }
    E_Name.Text(d.FieldByName("NAME").AsString());
    E_Dop.Text(d.FieldByName("DOP").AsString());
    E_Vihod.Text(d.FieldByName("VIHOD").AsString());
    E_Cena.Text(text::float_to_str(d.FieldByName("CENA").AsFloat()));
    E_PSkidka.Text(d.FieldByName("MAX_PERCENT").AsString());
    E_Skod.Text(d.FieldByName("S_KOD").AsString());
    E_Section.Text(d.FieldByName("SECTION").AsString());
    // A NULL limit is shown as an empty field, which keeps it apart from a limit of 0;
    // BitBtn1Click turns the empty field back into NULL.
    E_Limit.Text(d.FieldByName("LIMIT").IsNull() ? std::string() : text::float_to_str(d.FieldByName("LIMIT").AsFloat()));
    CB_Status.Checked(d.FieldByName("STATUS").AsString() == "1");
    NewDish = false;
}

void TForm_Bludo::FormShow(ui::Object&) {
    // E_Name is disabled for a received list; E_Limit is the fallback because both Prepare methods
    // leave it enabled.
    ui::Edit& first = E_Name.Enabled() ? E_Name : E_Limit;
    if (first.CanFocus()) first.SetFocus();
}

void TForm_Bludo::Btn_CenaClick(ui::Object&) {
    TForm_Klava& k = *Form_Klava;
    k.Edit1.PasswordChar(0);
    k.ShowModal();
    double v = 0;
    const std::string typed = core::TypedNumber(k.Edit1.Text());
    // Only a number above zero replaces the price. An empty entry, "0" or text that does not parse
    // leaves E_Cena as it was.
    if (!typed.empty() && text::try_str_to_float(typed, v) && v > 0) E_Cena.Text(typed);
}

// Works in three stages: checks on characters and ranges, conversion to numbers, then the write.
// Each refusal returns before anything is stored, and as BitBtn1 has no modal result of its own,
// the window stays open until the last line sets mrOk.
void TForm_Bludo::BitBtn1Click(ui::Object&) {
    const char sep = text::locale().decimal_separator;
    if (E_Name.Text().empty()) return Refuse(E_Name, "Нет названия блюда !");
    if (E_Cena.Text().empty()) return Refuse(E_Cena, "Нет цены блюда !");
    // A price takes a point for the decimal separator as well as the system's own.
    const std::string cenaText = core::TypedNumber(E_Cena.Text());
    if (!text::digits_only(cenaText, sep)) return Refuse(E_Cena, "Только положительное число !");
    {
        std::int64_t p = 0;
        // "150" parses and fails the limit of 100. A row of digits too long for a 64-bit integer
        // does not parse at all, which the last condition catches.
        if (!text::digits_only(E_PSkidka.Text()) || (text::try_str_to_int(E_PSkidka.Text(), p) && p > 100) ||
            (!E_PSkidka.Text().empty() && !text::try_str_to_int(E_PSkidka.Text(), p)))
            return Refuse(E_PSkidka, "Только положительное целое число в диапазоне 0 - 100 !");
    }
    if (!E_Limit.Text().empty() && !text::digits_only(E_Limit.Text(), sep))
        return Refuse(E_Limit, "Только число положительное число !");
    {
        const std::string& s = E_Section.Text();
        bool bad = false;
        // "7" fails on its character; "12" has only permitted characters but is refused below
        // because n is 12; "0" is accepted and rewritten as "1". An empty text skips the number
        // test and is left to the conversion further down.
        for (char c : s)
            if (c < '0' || c > '5') bad = true;
        std::int64_t n = 0;
        if (!bad && !s.empty()) {
            if (!text::try_str_to_int(s, n) || n >= 6) bad = true;
        }
        if (bad) return Refuse(E_Section, "Только положительное целое число в диапазоне 1 - 5 !");
        if (!s.empty() && n == 0) E_Section.Text("1");
    }

    // What the checks above let through may still not be a number (two
    // separators, an empty field): the user is told which field, and
    // nothing is written.
    double cena = 0, limit = 0;
    std::int32_t percent = 0, section = 0;
    if (!text::try_str_to_float(cenaText, cena))
        return Refuse(E_Cena, "В поле \"Цена\" должно быть записано положительное число !");
    if (!text::try_str_to_int32(E_PSkidka.Text(), percent))
        return Refuse(E_PSkidka, "В поле \"Макс. % скидки\" должно быть записано целое число от 0 до 100 !");
    if (!E_Limit.Text().empty() && !text::try_str_to_float(E_Limit.Text(), limit))
        return Refuse(E_Limit, "В поле \"Лимит\" должно быть записано положительное число !");
    if (!text::try_str_to_int32(E_Section.Text(), section))
        return Refuse(E_Section, "В поле \"№ секции\" должно быть записано целое число от 1 до 5 !");

    db::Query& dishes = Form_Base->QMenuStr;
    db::Query& groups = Form_Base->QMenuGroup;
    db::Query& lists = Form_Base->QMenuSpisok;
    R_Record rec;
    rec.TableName = "MENU_STR";
    // A new dish joins the current group of QMenuGroup, while a changed dish keeps the group it
    // already has.
    orders::menu::AddField(rec, "KOD_MENU_GROUP", kFieldInteger).IntValue =
        NewDish ? groups.FieldByName("KOD").AsInt64() : dishes.FieldByName("KOD_MENU_GROUP").AsInt64();
    orders::menu::AddField(rec, "NAME", kFieldString).StrValue = core::forms::TextOf(E_Name, "Наименование блюда");
    orders::menu::AddField(rec, "VIHOD", kFieldString).StrValue = core::forms::TextOf(E_Vihod, "Выход");
    orders::menu::AddField(rec, "CENA", kFieldFloat).FloatValue = cena;
    orders::menu::AddField(rec, "MAX_PERCENT", kFieldInteger).IntValue = percent;
    if (E_Limit.Text().empty())
        orders::menu::AddField(rec, "LIMIT", kFieldNull);
    else
        orders::menu::AddField(rec, "LIMIT", kFieldFloat).FloatValue = limit;
    orders::menu::AddField(rec, "STATUS", kFieldString).StrValue = CB_Status.Checked() ? "1" : "0";
    orders::menu::AddField(rec, "DOP", kFieldString).StrValue = core::forms::TextOf(E_Dop, "Дополнительная характеристика");
    orders::menu::AddField(rec, "KOD_MENU", kFieldInteger).IntValue = lists.FieldByName("KOD").AsInt64();
    orders::menu::AddField(rec, "SECTION", kFieldInteger).IntValue = section;
    // A change needs a current dish row to take the key from; without one the method ends here,
    // with nothing written and the window still open.
    if (!NewDish && !HasRow(dishes)) return;

    const std::string logText = std::string(NewDish ? "Создано новое блюдо < " : "Изменены характеристики блюда < ") +
                                E_Name.Text() + " >.  Выход: " + E_Vihod.Text() + ", Цена: " + E_Cena.Text() +
                                ", Макс. % скидки: " + E_PSkidka.Text() + ", Лимит: " + E_Limit.Text();
    // The insert branch adds a field and a key to rec, so a repeated attempt needs this untouched
    // copy to start from.
    const R_Record fields = rec;
    orders::WriteUnit([&] {
        // Each attempt from the fields as entered (a new dish draws its key).
        rec = fields;
        if (NewDish) {
            const std::int64_t kod = orders::menu::NewKey(Form_Base->QRead1);
            // The row is inserted with nothing but its key; UpdateRecord below then fills the
            // other columns of the row that rec.KOD names. The same key also goes into
            // KOD_BLUDO_MEROV_PROGRAM, the code that the panel fill stores for a dish.
            db::Query& q = core::writer::Statement(Form_Main->Writer, {"INSERT INTO MENU_STR (KOD) VALUES (:K)"});
            q.ParamByName("K").AsInt64(kod);
            q.ExecSQL();
            orders::menu::AddField(rec, "KOD_BLUDO_MEROV_PROGRAM", kFieldInteger).IntValue = kod;
            rec.KOD = kod;
        } else {
            rec.KOD = dishes.FieldByName("KOD").AsInt64();
        }
        Form_Main->UpdateRecord(rec);
        Form_Main->WriteLog("Блюдо", logText);
    });
    ModalResult(ui::mrOk);
}
