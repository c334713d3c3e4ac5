#include "printing/Unit_White.h"

TForm_White* Form_White = nullptr;

TForm_White::TForm_White() : ui::Form("Form_White") {
    Caption("Печать документа");
    Timer1.Enabled(false);
}
