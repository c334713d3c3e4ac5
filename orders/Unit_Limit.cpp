#include "orders/Unit_Limit.h"

TForm_Limit* Form_Limit = nullptr;

TForm_Limit::TForm_Limit() : ui::Form("Form_Limit") {
    Caption("Редактирование лимитов");
}
