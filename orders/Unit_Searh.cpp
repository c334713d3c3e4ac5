/*
 * Answers by message which dish carries a typed numeric code, and changes no data. The click
 * handler checks the text, runs one query on the shared Form_Base->QRead1 and returns the focus to
 * the field, so several codes can be tried in one showing.
 */
#include "orders/Unit_Searh.h"

#include "core/Unit_Main.h"

#include "core/Unit_Base.h"
#include "orders/MenuRules.h"
#include "platform/text/format.h"

TForm_Searh* Form_Searh = nullptr;

TForm_Searh::TForm_Searh() : ui::Form("Form_Searh") {
    // Scaled like every window, then centred on the desktop.
    OnCreate = [this](ui::Object&) {
        ScaleFormToScreen(*this);
        ui::CenterOnScreen(*this);
    };
    Caption("Введите код блюда");
    BtnSearh.Caption("Найти");
    BtnSearh.Default(true);
    BtnExit.Caption("Выход");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    Layout();
    OnShow = ui::method(this, &TForm_Searh::FormShow);
    BtnSearh.OnClick = ui::method(this, &TForm_Searh::BtnSearhClick);
}

void TForm_Searh::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 300, 110);
    Edit1.SetBounds(L::Margin, 12, 284, 28);
    L::ButtonsBottomRight(*this, {&BtnSearh, &BtnExit});
}

void TForm_Searh::FormShow(ui::Object&) {
    Edit1.Text("");
    if (Edit1.CanFocus()) Edit1.SetFocus();
}

void TForm_Searh::BtnSearhClick(ui::Object&) {
    const std::string code = Edit1.Text();
    auto focus = [this] {
        if (Edit1.CanFocus()) Edit1.SetFocus();
    };
    if (code.empty()) return focus();
    // Signs and spaces fail here, so "-5" and "1 2" get the message about whole numbers and never
    // reach the query.
    if (!text::all_digits(code)) {
        ui::ShowMessage("Код - это целое положительное число без пробелов !!!");
        return focus();
    }
    // A code too long for a dish code belongs to no dish.
    std::int64_t kod = 0;
    std::string name;
    bool found = false;
    if (text::try_str_to_int(code, kod)) {
        db::Query& q = Form_Base->QRead1;
        q.Close();
        // Neither menu nor status is filtered. When several rows share the code, the one with the
        // lowest KOD gives the name.
        q.SQL = {"SELECT MENU_STR.NAME FROM MENU_STR", "WHERE MENU_STR.KOD_BLUDO_MEROV_PROGRAM = :K",
                 "ORDER BY MENU_STR.KOD"};
        q.ParamByName("K").AsInt64(kod);
        q.Open();
        found = !q.IsEmpty();
        // The name is copied out before the shared query is closed, since the message is shown
        // after that.
        if (found) name = q.FieldByName("NAME").AsString();
        q.Close();
    }
    ui::ShowMessage(found ? "Код <" + code + "> принадлежит блюду \"" + name + "\"" : "Блюдо с таким кодом не найдено !");
    focus();
}
