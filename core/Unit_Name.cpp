#include "core/Unit_Name.h"

TForm_Name* Form_Name = nullptr;

TForm_Name::TForm_Name() : ui::Form("Form_Name") {
    Label2.Caption("Порядок (целое положительное число)  --->");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
