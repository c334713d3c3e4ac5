/*
 * Stores the accounting program used for the exchange as at most one PrgAccounting row in
 * MY_PARAM: no row stands for the first choice, a row holds the short name of another program. The
 * radio choice shows or hides the name field; OK checks the name, rewrites the row, sets PrgName
 * and closes through the hidden Btn1. RG1 must hold the current choice before the window is shown,
 * because FormShow remembers it for Cancel.
 */
#include "accounts/Unit_SetupObmen.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "platform/text/codepage.h"

TForm_SetupObmen* Form_SetupObmen = nullptr;

TForm_SetupObmen::TForm_SetupObmen() : ui::Form("Form_SetupObmen") {
    Caption("Настройка обмена с учётной программой");
    RG1.Caption("Выбор учётной программы");
    RG1.Items() = {"Merovik", "Другая программа"};
    RG1.ItemIndex(0);
    LB1.Visible(false);
    ED1.Visible(false);
    Btn_Ok.Caption("OK");
    Btn_Cancel.Kind(ui::BitBtnKind::Cancel);
    Btn_Cancel.Caption("Отмена");
    Btn_Cancel.ModalResult(ui::mrCancel);
    // Btn_Ok is given no modal result, as its handler may refuse the name and must then leave the
    // window open.
    Btn1.ModalResult(ui::mrOk);
    Btn1.Visible(false);
    ED1.MaxLength(16);
    OnCreate = ui::method(this, &TForm_SetupObmen::FormCreate);
    OnShow = ui::method(this, &TForm_SetupObmen::FormShow);
    RG1.OnClick = ui::method(this, &TForm_SetupObmen::RG1Click);
    Btn_Ok.OnClick = ui::method(this, &TForm_SetupObmen::Btn_OkClick);
    Btn_Cancel.OnClick = ui::method(this, &TForm_SetupObmen::Btn_CancelClick);
    LB1.Caption("Краткое наименование учётной программы \r\nкоторое будет размещено на кнопке (max 16 символов)");
    Layout();
}

void TForm_SetupObmen::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    PrgName.clear();
}

void TForm_SetupObmen::FormShow(ui::Object&) { ChoiceOnShow = RG1.ItemIndex(); }

void TForm_SetupObmen::RG1Click(ui::Object&) {
    const bool other = RG1.ItemIndex() == 1;
    LB1.Visible(other);
    ED1.Visible(other);
}

void TForm_SetupObmen::Btn_CancelClick(ui::Object&) {
    RG1.ItemIndex(ChoiceOnShow);
    // Called directly, so the name field follows the restored choice whether or not setting
    // ItemIndex raises OnClick.
    RG1Click(RG1);
}

void TForm_SetupObmen::Btn_OkClick(ui::Object&) {
    const bool other = RG1.ItemIndex() == 1;
    const std::string name = ED1.Text();
    // Counted in characters, not bytes: sixteen Cyrillic letters are 32 bytes in UTF-8 and still
    // pass.
    const std::size_t length = text::utf8_length(name);
    if (other && (length < 1 || length > 16)) {
        ui::ShowMessage("Введите краткое наименование учётной программы, не более 16 символов !");
        return;
    }
    orders::WriteUnit([&] {
        // Deleting first keeps a single row without asking whether one exists; the commit comes
        // after the insert, so both take effect together.
        db::Query& d = orders::WriteStatement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
        d.ParamByName("N").AsString("PrgAccounting");
        d.ExecSQL();
        d.Close();
        if (other) {
            db::Query& w = orders::WriteStatement({"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES (:N, :S)"});
            w.ParamByName("N").AsString("PrgAccounting");
            w.ParamByName("S").AsString(name);
            w.ExecSQL();
            w.Close();
        }
        Form_Base->TransactionWrite.Commit();
    });
    // Set after the write, so an exception leaving the write unit keeps the old name and the open
    // window.
    PrgName = other ? name : "";
    RG1Click(RG1);
    Btn1.Click();
}

void TForm_SetupObmen::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 200);
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&RG1}, L::Margin, L::Margin, w, 62) + L::Gap;
    y = L::Column({&LB1}, L::Margin, y, w, 2 * 15) + 2;
    L::Column({&ED1}, L::Margin, y, 200, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&Btn_Ok, &Btn_Cancel});
}
