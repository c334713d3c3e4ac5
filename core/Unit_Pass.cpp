#include "core/Unit_Pass.h"

TForm_Pass* Form_Pass = nullptr;

TForm_Pass::TForm_Pass() : ui::Form("Form_Pass") {
    Caption("Введите пароль");
    Edit1.PasswordChar(U'*');
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
