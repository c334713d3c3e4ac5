#include "accounts/Unit_FindLSSmena.h"

TForm_FindLSSmena* Form_FindLSSmena = nullptr;

TForm_FindLSSmena::TForm_FindLSSmena() : ui::Form("Form_FindLSSmena") {
    Caption("Поиск отложенных платежей");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
}

void TForm_FindLSSmena::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 320, 120);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
