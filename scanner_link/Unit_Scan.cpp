#include "scanner_link/Unit_Scan.h"

TForm_Scan* Form_Scan = nullptr;

TForm_Scan::TForm_Scan() : ui::Form("Form_Scan") {
    Caption("Сканирование карточки");
    BorderIcons(0);
    Edit1.Visible(false);
    Edit2.Visible(false);
    Button1.ModalResult(ui::mrCancel);
    Timer1.Enabled(false);
    Timer2.Enabled(false);
}
