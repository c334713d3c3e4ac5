#include "accounts/Unit_SelectLS.h"

TForm_SelectLS* Form_SelectLS = nullptr;

TForm_SelectLS::TForm_SelectLS() : ui::Form("Form_SelectLS") {
    Caption("Выбор лицевого счёта");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
