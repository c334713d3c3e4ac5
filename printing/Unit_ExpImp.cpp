#include "printing/Unit_ExpImp.h"

#include "printing/LeaveButton.h"

TForm_ExpImp* Form_ExpImp = nullptr;

TForm_ExpImp::TForm_ExpImp() : ui::Form("Form_ExpImp") {
    Caption("Экспорт/Импорт шаблонов печати");
    Btn_Import.Caption("Импортировать шаблон из файла");
    Btn_Export.Caption("Экспортировать шаблон в файл");
    LeaveButton(Btn_Exit, "Выход", ui::mrOk);
    Layout();
}

void TForm_ExpImp::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 340, 160);
    L::Column({&Btn_Import, &Btn_Export}, L::Margin, L::Margin, Width() - 2 * L::Margin, L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&Btn_Exit});
}
