#include "orders/Unit_ParamKassa.h"

TForm_ParamKassa* Form_ParamKassa = nullptr;

TForm_ParamKassa::TForm_ParamKassa() : ui::Form("Form_ParamKassa") {
    CB_KassaSumma.Caption("Чек суммой");
    CB_Talon.Caption("Разрешить талоны на питание");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
}
