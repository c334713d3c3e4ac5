/*
 * Asks for a password and closes with mrOk only if it matches the one stored in the current
 * QPerson row. The caller must therefore have that query open and on the right person before
 * showing the dialog.
 */
#include "core/Unit_Pass.h"

#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "platform/ui/layout.h"

TForm_Pass* Form_Pass = nullptr;

TForm_Pass::TForm_Pass() : ui::Form("Form_Pass") {
    Caption("Введите пароль");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 300, 140);
    Label1.SetBounds(16, 14, 260, 18);
    Label1.Caption("Пароль");
    Edit1.SetBounds(16, 36, 260, 24);
    Edit1.PasswordChar(U'*');
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_Pass::FormCreate);
    OnShow = ui::method(this, &TForm_Pass::FormShow);
    BitBtn1.OnClick = ui::method(this, &TForm_Pass::BitBtn1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_Pass::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Pass::FormShow(ui::Object&) {
    FocusControl(Edit1);
}

void TForm_Pass::BitBtn1Click(ui::Object&) {
    db::Query& person = Form_Base->QPerson;
    const std::string typed = Edit1.Text();
    // The order matters: the row must exist before PASSW is read, and the text must fit Cp1251
    // before it is converted, because the comparison works on Cp1251 text.
    const bool ok = !person.IsEmpty() && text::representable(typed, text::CodePage::Cp1251) &&
                    core::staff_password::MatchesProgramPassword(*Form_Util, person.FieldByName("PASSW").AsBytes(),
                                                          core::staff_password::Expected(text::to_cp1251(typed)));
    // No staff row, unencodable characters and a wrong password all give the same message, and the
    // dialog stays open for another try.
    if (!ok) {
        ui::ShowMessage("Неверный пароль !!!");
        return;
    }
    ModalResult(ui::mrOk);
}
