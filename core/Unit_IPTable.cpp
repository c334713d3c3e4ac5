#include "core/Unit_IPTable.h"

TForm_IPTable* Form_IPTable = nullptr;

TForm_IPTable::TForm_IPTable() : ui::Form("Form_IPTable") {
    Caption("Защита от имитаций");
}
