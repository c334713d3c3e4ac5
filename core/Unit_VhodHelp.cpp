#include "core/Unit_VhodHelp.h"

TForm_VhodHelp* Form_VhodHelp = nullptr;

TForm_VhodHelp::TForm_VhodHelp() : ui::Form("Form_VhodHelp") {
    Caption("Сразу после установки паролей нет !!!");
}
