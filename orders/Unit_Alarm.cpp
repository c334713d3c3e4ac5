/*
 * Builds the small alarm dialog, with one field for the warning time in minutes, preset to 4, and
 * OK and cancel buttons.
 */
#include "orders/Unit_Alarm.h"

#include "core/Unit_Main.h"

#include "orders/OrderWindows.h"

TForm_Alarm* Form_Alarm = nullptr;

TForm_Alarm::TForm_Alarm() : ui::Form("Form_Alarm") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Edit1.Text("4");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Label1.Caption("Предупреждать за (мин.)");
    // Runs last, once the captions are set.
    orders::FieldsDialog(*this, 300, ui::layout::Margin, 160, {{&Label1, &Edit1, 60}}, {&BitBtn1, &BitBtn2});
}
