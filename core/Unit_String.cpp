#include "core/Unit_String.h"

TForm_String* Form_String = nullptr;

TForm_String::TForm_String() : ui::Form("Form_String") {
    Edit1.Font().Height(-16);
    Edit1.Font().Style(ui::fsBold);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
