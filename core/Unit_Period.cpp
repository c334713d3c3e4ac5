#include "core/Unit_Period.h"

TForm_Period* Form_Period = nullptr;

TForm_Period::TForm_Period() : ui::Form("Form_Period") {
    Caption("Удаление смен");
    RadioGroup1.Items() = {"Выбранная смена", "За период"};
    RadioGroup1.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
