#include "printing/Unit_PrintHelp.h"

TForm_PrintHelp* Form_PrintHelp = nullptr;

TForm_PrintHelp::TForm_PrintHelp() : ui::Form("Form_PrintHelp") {
    Caption("Правила настройки шаблонов");
    Memo1.ReadOnly(true);
}
