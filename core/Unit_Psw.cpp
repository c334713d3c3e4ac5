#include "core/Unit_Psw.h"

TForm_Psw* Form_Psw = nullptr;

TForm_Psw::TForm_Psw() : ui::Form("Form_Psw") {
    Edit1.PasswordChar(U'*');
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
