#include "core/Unit_ColorSelect.h"

TForm_ColorSelect* Form_ColorSelect = nullptr;

TForm_ColorSelect::TForm_ColorSelect() : ui::Form("Form_ColorSelect") {
    Caption("Настройка цвета выделения таблицы смены");
    Edit1.Text("В чащах юга жил был цитрус? Да, но фальшивый экземпляр!");
    Btn_Background.Caption("Установить цвет фона");
    Btn_Font.Caption("Установить цвет шрифта");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
