/*
 * Asks for the date and the name of a totals export before the export runs. The exporting window
 * fills in both, shows this dialog modally and reads them back unless it was cancelled. Picking a
 * date rewrites the name, and OK lets the dialog end only with a name present.
 */
#include "accounts/Unit_Export.h"

#include "core/Unit_Main.h"

#include "accounts/Unit_DLSetup.h"
#include "core/Globals.h"
#include "platform/text/format.h"

TForm_Export* Form_Export = nullptr;

TForm_Export::TForm_Export() : ui::Form("Form_Export") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Экспорт итогов реализации");
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Default(true);
    Label1.Caption("Наименование экспортируемого файла");
    Label2.Caption("В итоги входят только закрытые  и\r\nотложеные в этой смене заказы. \r\nОтложенные заказы других смен "
                   "\r\nоплаченые в этой смене\r\nне учитываются");
    Label2.AutoSize(false);
    // BitBtn1 has no modal result of its own, so an empty name leaves the window open; this hidden
    // button carries mrOk once the check has passed.
    BitBtn3.ModalResult(ui::mrOk);
    BitBtn3.Visible(false);
    BitBtn4.Caption("...");
    BitBtn4.Hint("Настройка экспорта итогов");
    OnShow = ui::method(this, &TForm_Export::FormShow);
    DateTimePicker1.OnChange = ui::method(this, &TForm_Export::DateTimePicker1Change);
    BitBtn1.OnClick = ui::method(this, &TForm_Export::BitBtn1Click);
    BitBtn4.OnClick = ui::method(this, &TForm_Export::BitBtn4Click);
    Layout();
}

// The status is read at each show, not once at construction.
void TForm_Export::FormShow(ui::Object&) { BitBtn4.Enabled(CurrentUserStatus == kStatusAdmin); }

void TForm_Export::DateTimePicker1Change(ui::Object&) {
    // A name typed earlier is overwritten when the date changes.
    Edit1.Text(text::format_datetime("dd-mm-yy", DateTimePicker1.Date()));
}

void TForm_Export::BitBtn1Click(ui::Object&) {
    if (Edit1.Text().empty()) {
        ui::ShowMessage("Нет имени файла !");
        if (Showing()) Edit1.SetFocus();
        return;
    }
    BitBtn3.Click();
}

void TForm_Export::BitBtn4Click(ui::Object&) { Form_DLSetup->ShowModal(); }

void TForm_Export::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 250);
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&DateTimePicker1}, L::Margin, L::Margin, 140, L::FieldHeight) + L::Gap;
    y = L::Column({&Label1}, L::Margin, y, w, L::LabelHeight) + 2;
    y = L::Column({&Edit1}, L::Margin, y, w - L::FieldHeight - L::Gap, L::FieldHeight);
    // Here y is the bottom of the name field, so taking off FieldHeight puts the button on the
    // field's own row, in the square left free to its right.
    L::Cells({{&BitBtn4, L::FieldHeight}}, Width() - L::Margin - L::FieldHeight, y - L::FieldHeight, L::FieldHeight);
    y += L::Gap;
    L::Column({&Label2}, L::Margin, y, w, 5 * 15);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
