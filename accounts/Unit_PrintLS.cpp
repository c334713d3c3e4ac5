#include "accounts/Unit_PrintLS.h"

TForm_PrintLS* Form_PrintLS = nullptr;

TForm_PrintLS::TForm_PrintLS() : ui::Form("Form_PrintLS") {
    Caption("Статистика лицевых счетов");
    BtnOK.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    RadioGroup1.Caption("Выбор отчёта");
    RadioGroup1.Items() = {"Данные за выбраный Л/Сч.", "Данные за все Л/Сч.", "Все, с разделением по партнёрам"};
    RadioGroup1.ItemIndex(1);
    Layout();
}

void TForm_PrintLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 200);
    L::Row({&Start_Date, &End_Date}, L::Margin, L::Margin, 130, L::FieldHeight);
    L::Column({&RadioGroup1}, L::Margin, L::Margin + L::FieldHeight + L::Gap, Width() - 2 * L::Margin, 80);
    L::ButtonsBottomRight(*this, {&BtnOK, &BitBtn2});
}
