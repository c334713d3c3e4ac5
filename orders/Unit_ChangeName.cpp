#include "orders/Unit_ChangeName.h"

TForm_ChangeName* Form_ChangeName = nullptr;

TForm_ChangeName::TForm_ChangeName() : ui::Form("Form_ChangeName") {
    Caption("Изменение назначения заказа");
    Label1.Caption("Сделайте выбор или \rвведите новое название");
    CB_Smena.Caption("Разрешить изменения смене");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
