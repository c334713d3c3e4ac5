/*
 * Takes a barcode and closes with mrOk only when the code fits its column and no dish of the open
 * shift's menu has it. The form writes nothing to the database; the accepted text stays in Edit1.
 * An empty text skips the lookup and is accepted.
 */
#include "orders/Unit_ShtrihKod.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"

TForm_ShtrihKod* Form_ShtrihKod = nullptr;

TForm_ShtrihKod::TForm_ShtrihKod() : ui::Form("Form_ShtrihKod") {
    Caption("Введите штрихкод вручную или считайте его сканером");
    Edit1.MaxLength(50);  // MENU_STR.S_KOD
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
    OnCreate = ui::method(this, &TForm_ShtrihKod::FormCreate);
    // OK gets no modal result of its own: the handler sets it last, so each early return keeps the
    // window open for another try.
    BitBtn1.OnClick = ui::method(this, &TForm_ShtrihKod::BitBtn1Click);
}

void TForm_ShtrihKod::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 440, 110);
    Edit1.SetBounds(L::Margin, 12, 424, 28);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_ShtrihKod::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_ShtrihKod::BitBtn1Click(ui::Object&) {
    const std::string code = Edit1.Text();
    // The scanner fills the field past its length; such a code cannot be stored.
    if (!orders::menu::FitsShortCode(code)) {
        ui::ShowMessage(orders::menu::kLongCodeText);
        return;
    }
    if (!code.empty()) {
        db::Query& open = Form_Base->QSmenaOpen;
        // Active is tested before IsEmpty and the field read; without an open shift the lookup
        // runs for menu 0.
        const std::int64_t menu = open.Active() && !open.IsEmpty() ? open.FieldByName("KOD_MENU").AsInt64() : 0;
        db::Query& q = Form_Base->QRead1;
        q.Close();
        // STATUS is not looked at, so a dish the keypad search skips for its status still holds
        // its code.
        q.SQL = {"SELECT * FROM MENU_STR WHERE KOD_MENU = :KM AND S_KOD = :SK"};
        q.ParamByName("KM").AsInt64(menu);
        q.ParamByName("SK").AsString(code);
        q.Open();
        const bool taken = !q.IsEmpty();
        const std::string name = taken ? q.FieldByName("NAME").AsString() : std::string();
        q.Close();
        if (taken) {
            ui::ShowMessage("В выбраном меню уквзанный Вами штрихкод уже назначен продукту < " + name +
                            " >, операция отменена !!!");
            return;
        }
    }
    ModalResult(ui::mrOk);
}
