#include "orders/Unit_NewNacenka.h"

TForm_NewNacenka* Form_NewNacenka = nullptr;

TForm_NewNacenka::TForm_NewNacenka() : ui::Form("Form_NewNacenka") {
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
