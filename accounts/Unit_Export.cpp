#include "accounts/Unit_Export.h"

TForm_Export* Form_Export = nullptr;

TForm_Export::TForm_Export() : ui::Form("Form_Export") {
    Caption("Экспорт итогов реализации");
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
