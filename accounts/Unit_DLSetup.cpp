#include "accounts/Unit_DLSetup.h"

TForm_DLSetup* Form_DLSetup = nullptr;

TForm_DLSetup::TForm_DLSetup() : ui::Form("Form_DLSetup") {
    Caption("Настройка экспорта итогов");
    RadioGroup1.Caption("Во время экспорта итогов цены блюд берутся :");
    RadioGroup1.Items() = {"Из меню смены", "Средневзвешенные с учётом скидок"};
    RadioGroup1.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
