/*
 * Builds a small dialog with one picker for the date and one for the time, above OK and Cancel.
 * The chosen values stay in the pickers; nothing here checks or stores them.
 */
#include "orders/Unit_DateTime.h"

#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"

TForm_DateTime* Form_DateTime = nullptr;

TForm_DateTime::TForm_DateTime() : ui::Form("Form_DateTime") {
    Caption("Дата и время подачи");
    Label1.Caption("Дата");
    Label2.Caption("Время");
    // Without this kind the second picker would not be set to time entry.
    DateTimePicker2.Kind(ui::DateTimeKind::Time);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_DateTime::FormCreate);
    orders::FieldsDialog(*this, 300, ui::layout::Margin, 60, {{&Label1, &DateTimePicker1, 150, 28},
                                                            {&Label2, &DateTimePicker2, 150, 28}},
                         {&BitBtn1, &BitBtn2});
}

void TForm_DateTime::FormCreate(ui::Object&) { CommonFormPrologue(*this); }
