#include "accounts/Unit_FindLS.h"

TForm_FindLS* Form_FindLS = nullptr;

TForm_FindLS::TForm_FindLS() : ui::Form("Form_FindLS") {
    Caption("Поиск лицевого счёта осуществляйте по контексту или при помощи магнитной или другой карточки");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
