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
    Btn_Cancel.Caption("Отмена");
    LB1.Caption("Краткое наименование учётной программы \r\nкоторое будет размещено на кнопке (max 16 символов)");
    Layout();
}

void TForm_SetupObmen::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 200);
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&RG1}, L::Margin, L::Margin, w, 62) + L::Gap;
    y = L::Column({&LB1}, L::Margin, y, w, 2 * 15) + 2;
    L::Column({&ED1}, L::Margin, y, 200, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&Btn_Ok, &Btn_Cancel});
}
