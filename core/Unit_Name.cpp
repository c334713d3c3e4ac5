/*
 * Lays out a small modal dialog and checks its input before letting it close with OK. BitBtn1 has
 * its own closing result switched off, so BitBtn1Click decides: it stops at the first bad field,
 * shows a message and puts the focus there, and sets mrOk only when the checks have passed.
 */
#include "core/Unit_Name.h"

#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

TForm_Name* Form_Name = nullptr;

TForm_Name::TForm_Name() : ui::Form("Form_Name") {
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 420, 190);
    Edit1.SetBounds(16, 16, 380, 24);
    DateTimePicker1.SetBounds(16, 50, 150, 24);
    // Starts hidden, so a caller that wants a date has to show it.
    DateTimePicker1.Visible(false);
    Panel2.SetBounds(16, 84, 380, 34);
    Panel2.BevelOuter(ui::BevelCut::None);
    Label2.SetBounds(0, 8, 300, 18);
    Label2.Caption("Порядок (целое положительное число)  --->");
    Edit2.SetBounds(310, 4, 70, 24);
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn1.ModalResult(ui::mrNone);  // closes once the fields are checked
    BitBtn1.Caption("OK");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.Caption("Отмена");
    OnShow = ui::method(this, &TForm_Name::FormShow);
    // Scaled and centred like the windows that open it, so its text is as
    // large as theirs.
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    BitBtn1.OnClick = ui::method(this, &TForm_Name::BitBtn1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_Name::FormShow(ui::Object&) { FocusControl(Edit1); }

void TForm_Name::BitBtn1Click(ui::Object&) {
    if (Edit1.Text().empty()) {
        ui::ShowMessage("Поле не заполнено !");
        FocusControl(Edit1);
        return;
    }
    // The order counts only while its panel is visible; otherwise an empty Edit2 would block OK on
    // a field the user cannot see.
    if (Panel2.Visible()) {
        const std::string order = Edit2.Text();
        if (order.empty()) {
            ui::ShowMessage("Поле не заполнено !");
            FocusControl(Edit2);
            return;
        }
        // Digits only: "12" passes, while "-3", "1.5" and " 7" are refused.
        for (char c : order) {
            if (c < '0' || c > '9') {
                ui::ShowMessage("Только положительные целые числа !");
                FocusControl(Edit2);
                return;
            }
        }
    }
    ModalResult(ui::mrOk);
}
