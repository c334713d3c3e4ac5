#include "accounts/Unit_SetupObmen.h"

TForm_SetupObmen* Form_SetupObmen = nullptr;

TForm_SetupObmen::TForm_SetupObmen() : ui::Form("Form_SetupObmen") {
    Caption("Настройка обмена с учётной программой");
    RG1.Caption("Выбор учётной программы");
    RG1.Items() = {"Merovik", "Другая программа"};
    RG1.ItemIndex(0);
    LB1.Visible(false);
    ED1.Visible(false);
    Btn_Ok.Caption("OK");
    Btn_Cancel.Kind(ui::BitBtnKind::Cancel);
}
