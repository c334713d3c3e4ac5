#include "orders/Unit_Time.h"

TForm_Time* Form_Time = nullptr;

TForm_Time::TForm_Time() : ui::Form("Form_Time") {
    Caption("Время подачи блюд");
}
