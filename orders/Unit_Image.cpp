#include "orders/Unit_Image.h"

TForm_Image* Form_Image = nullptr;

TForm_Image::TForm_Image() : ui::Form("Form_Image") {
    Caption("Выбор пиктограммы для кнопки");
    Image1.Stretch(true);
    BitBtn1.Caption("Загрузить пиктограмму");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
