#include "accounts/Unit_PrintLS.h"

TForm_PrintLS* Form_PrintLS = nullptr;

TForm_PrintLS::TForm_PrintLS() : ui::Form("Form_PrintLS") {
    Caption("Статистика лицевых счетов");
    BtnOK.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
