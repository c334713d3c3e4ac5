#include "core/Unit_Person.h"

TForm_Person* Form_Person = nullptr;

TForm_Person::TForm_Person() : ui::Form("Form_Person") {
    Caption("Сведения о сотруднике");
    BtnScanCode.Caption("Сканировать код карточки");
    BitBtn2.Caption("Записать");
    BitBtn1.Caption("Отмена");
    BitBtn1.Kind(ui::BitBtnKind::Cancel);
}
