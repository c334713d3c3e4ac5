#include "core/Unit_Vhod.h"

TForm_Vhod* Form_Vhod = nullptr;

TForm_Vhod::TForm_Vhod() : ui::Form("Form_Vhod") {
    Edit1.PasswordChar(U'*');
    Edit2.Visible(false);
    BitBtn1.Caption("Ok");
    BitBtn1.Default(true);
}
