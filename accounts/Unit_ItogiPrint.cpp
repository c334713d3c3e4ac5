#include "accounts/Unit_ItogiPrint.h"

TForm_ItogiPrint* Form_ItogiPrint = nullptr;

TForm_ItogiPrint::TForm_ItogiPrint() : ui::Form("Form_ItogiPrint") {
    Caption("Статистика смен");
    BorderIcons(0);
    RadioGroup1.Caption("Детализация");
    RadioGroup1.Items() = {"Данные за выбраную смену.", "За период"};
    RadioGroup1.ItemIndex(0);
    RadioGroup2.Caption("Тип отчёта");
    RadioGroup2.Items() = {"Итоги реализаций смен", "Суммы продаж по официантам", "Статистика блюд"};
    RadioGroup2.ItemIndex(0);
    CB_LS.Caption("Выборка по лицевым счетам");
    BtnOK.Caption("OK");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
}
