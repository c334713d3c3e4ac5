#include "accounts/Unit_TableInfoLS.h"

TForm_TableInfoLS* Form_TableInfoLS = nullptr;

TForm_TableInfoLS::TForm_TableInfoLS() : ui::Form("Form_TableInfoLS") {
    Caption("Таблица дополнительных сведений для лицевых счетов");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
