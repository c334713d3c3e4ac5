#include "core/Unit_User.h"

TForm_User* Form_User = nullptr;

TForm_User::TForm_User() : ui::Form("Form_User") {
    Caption("Выбор пользователя");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
