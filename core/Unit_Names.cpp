#include "core/Unit_Names.h"

TForm_Names* Form_Names = nullptr;

TForm_Names::TForm_Names() : ui::Form("Form_Names") {
    Caption("Таблица наименований");
    Memo_Names.ScrollBars(ui::ScrollStyle::Both);
    Btn_Clear.Caption("Удалить всё");
    Btn_Save.Caption("Записать");
    Btn_Save.ModalResult(ui::mrOk);
    Btn_Cancel.Caption("Отмена");
    Btn_Cancel.ModalResult(ui::mrCancel);
}
