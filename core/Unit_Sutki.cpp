#include "core/Unit_Sutki.h"

TForm_Sutki* Form_Sutki = nullptr;

TForm_Sutki::TForm_Sutki() : ui::Form("Form_Sutki") {
    Caption("Время суток");
    Label1.Caption("От");
    Time_Start.Kind(ui::DateTimeKind::Time);
    Label2.Caption("До");
    Time_End.Kind(ui::DateTimeKind::Time);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
