#include "printing/Unit_ExpImp.h"

TForm_ExpImp* Form_ExpImp = nullptr;

TForm_ExpImp::TForm_ExpImp() : ui::Form("Form_ExpImp") {
    Caption("Экспорт/Импорт шаблонов печати");
}
