#include "printing/Unit_PrintTurn.h"

TForm_PrintTurn* Form_PrintTurn = nullptr;

TForm_PrintTurn::TForm_PrintTurn() : ui::Form("Form_PrintTurn") {
    Caption("Очередь печати документов");
}
