#include "printing/Unit_PrintParam.h"

TForm_PrintParam* Form_PrintParam = nullptr;

TForm_PrintParam::TForm_PrintParam() : ui::Form("Form_PrintParam") {
    Caption("Параметры прямой печати");
    LineExist.Caption("Линии");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
