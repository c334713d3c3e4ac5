#include "printing/Unit_HelpLabel.h"

TForm_HelpLabel* Form_HelpLabel = nullptr;

TForm_HelpLabel::TForm_HelpLabel() : ui::Form("Form_HelpLabel") {
    Caption("Печать этикеток");
    Memo1.ReadOnly(true);
}
