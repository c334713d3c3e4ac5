#include "accounts/Unit_StatisticB.h"

TForm_StatisticB* Form_StatisticB = nullptr;

TForm_StatisticB::TForm_StatisticB() : ui::Form("Form_StatisticB") {
    Caption("Выбор блюд для  печати статистики продаж");
}
