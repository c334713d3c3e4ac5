#include "scanner_link/Unit_ComOrKey.h"

TForm_ComOrKey* Form_ComOrKey = nullptr;

TForm_ComOrKey::TForm_ComOrKey() : ui::Form("Form_ComOrKey") {
    RG_Interface.Caption("Интерфейс сканера");
    RG_Interface.Items() = {"COM порт (RS-232)", "Разрыв клавиатуры"};
    RG_Interface.ItemIndex(0);
    BtnOk.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
}
