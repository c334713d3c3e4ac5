#include "orders/Unit_FindBludo.h"

TForm_FindBludo* Form_FindBludo = nullptr;

TForm_FindBludo::TForm_FindBludo() : ui::Form("Form_FindBludo") {
    Caption("Выбор блюд для панели быстрого выбора");
    BtnOk.Caption("OK");
    BtnOk.Kind(ui::BitBtnKind::OK);
    TimerOpenStr.Enabled(false);
    TimerOpenStr.Interval(350);
}
