/*
 * Lays out a small dialog for a pre-order's date, time and customer name; it stores nothing, and
 * the entries stay in its controls.
 */
#include "orders/Unit_PZ.h"

#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"

TForm_PZ* Form_PZ = nullptr;

TForm_PZ::TForm_PZ() : ui::Form("Form_PZ") {
    Caption("Предварительный заказ");
    Label1.Caption("Когда");
    Label2.Caption("В котором часу");
    // Only this picker is switched to time; DateTimePicker1 keeps its default kind for the date.
    DateTimePicker2.Kind(ui::DateTimeKind::Time);
    Label3.Caption("Чей заказ");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    orders::FieldsDialog(*this, 380, ui::layout::Margin, 110,
                         {{&Label1, &DateTimePicker1, 150}, {&Label2, &DateTimePicker2, 150}, {&Label3, &Edit1}},
                         {&BitBtn1, &BitBtn2});
}
