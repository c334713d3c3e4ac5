#include "core/Unit_RG.h"

TForm_RG* Form_RG = nullptr;

TForm_RG::TForm_RG() : ui::Form("Form_RG") {
    Caption("Выбор");
    RadioGroup1.Font().Height(-13);
    RadioGroup1.Font().Style(ui::fsBold);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
