#include "core/Unit_NewSmena.h"

TForm_NewSmena* Form_NewSmena = nullptr;

TForm_NewSmena::TForm_NewSmena() : ui::Form("Form_NewSmena") {
    Caption("Новая смена");
    Label1.Caption("Сделайте выбор меню и начальника новой смены");
    Label2.Caption("Дата открытыия смены");
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.Visible(false);
    Timer_Open_Group.Enabled(false);
    Timer_Open_Group.Interval(350);
    Timer_Open_Str.Enabled(false);
    Timer_Open_Str.Interval(400);
}
