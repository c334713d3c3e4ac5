#include "accounts/Unit_Export.h"

TForm_Export* Form_Export = nullptr;

TForm_Export::TForm_Export() : ui::Form("Form_Export") {
    Caption("Экспорт итогов реализации");
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Default(true);
    Label1.Caption("Наименование экспортируемого файла");
    Label2.Caption("В итоги входят только закрытые  и\r\nотложеные в этой смене заказы. \r\nОтложенные заказы других смен "
                   "\r\nоплаченые в этой смене\r\nне учитываются");
    Label2.AutoSize(false);
    Layout();
}

void TForm_Export::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 250);
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&DateTimePicker1}, L::Margin, L::Margin, 140, L::FieldHeight) + L::Gap;
    y = L::Column({&Label1}, L::Margin, y, w, L::LabelHeight) + 2;
    y = L::Column({&Edit1}, L::Margin, y, w, L::FieldHeight) + L::Gap;
    L::Column({&Label2}, L::Margin, y, w, 5 * 15);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
