/*
 * Shows five switches, one for each kitchen section from 1 to 5, each stored as the presence of a
 * row in MY_PARAM. A click is written at once, not on OK. FormShow therefore remembers the states,
 * and Cancel sets them back through the same click handler.
 */
#include "orders/Unit_EditCena.h"

#include <string>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"

TForm_EditCena* Form_EditCena = nullptr;

TForm_EditCena::TForm_EditCena() : ui::Form("Form_EditCena") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    GroupBox1.Caption("Разрешить нач.смены  менять цены меню для секций:");
    CheckBox1.Caption("№ 1");
    CheckBox2.Caption("№ 2");
    CheckBox3.Caption("№ 3");
    CheckBox4.Caption("№ 4");
    CheckBox5.Caption("№ 5");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnShow = ui::method(this, &TForm_EditCena::FormShow);
    for (int n = 1; n <= 5; ++n) Box(n).OnClick = ui::method(this, &TForm_EditCena::CheckBoxClick);
    BitBtn2.OnClick = ui::method(this, &TForm_EditCena::BitBtn2Click);

    using namespace ui::layout;
    const int w = 400;
    SetBounds(0, 0, w, 0);
    GroupBox1.SetBounds(Margin, Margin, w - 2 * Margin, 15 + FieldHeight + 2 * Gap);
    Row({&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5}, 12, 15 + Gap, 64, FieldHeight, 8);
    // The height follows from the group box, so SetBounds starts with 0 and the real value is set
    // before the buttons are placed at the bottom.
    Height(GroupBox1.Top() + GroupBox1.Height() + 2 * Gap + ButtonHeight + Margin);
    ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

// Numbers outside 1 to 5 also give CheckBox5, so callers with an unchecked section number must
// test the range first.
ui::CheckBox& TForm_EditCena::Box(int n) {
    switch (n) {
    case 1: return CheckBox1;
    case 2: return CheckBox2;
    case 3: return CheckBox3;
    case 4: return CheckBox4;
    default: return CheckBox5;
    }
}

void TForm_EditCena::FormShow(ui::Object&) {
    for (int n = 1; n <= 5; ++n) SavedStates[static_cast<std::size_t>(n - 1)] = Box(n).Checked();
}

void TForm_EditCena::CheckBoxClick(ui::Object& Sender) {
    // Start-up sets the boxes from the table.
    if (!DataReady || !Form_Base || !Form_Main) return;
    auto& box = dynamic_cast<ui::CheckBox&>(Sender);
    // The last character of the control's name is the section number: "CheckBox3" gives
    // "EditCenaSection3". Renaming a box would change the stored key.
    const std::string name = "EditCenaSection" + box.Name().substr(box.Name().size() - 1);
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& q = Form_Base->QWrite1;
        q.Close();
        q.SetTransaction(Form_Base->TransactionWrite);
        q.SQL = {box.Checked() ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:N)" : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"};
        q.ParamByName("N").AsString(name);
        q.ExecSQL();
        Form_Main->WriteLog("Настройки", std::string(box.Checked() ? "Добавлен параметр разрешающий менять цену меню для секции № "
                                                                   : "Удалён параметр разрешающий менять цену меню для секции № ") +
                                             box.Caption());
    });
}

void TForm_EditCena::BitBtn2Click(ui::Object&) {
    ui::ShowMessage("Параметры будут восстановлены");
    // Each restored box stores itself again, so the log records the reversal.
    for (int n = 1; n <= 5; ++n) {
        const bool saved = SavedStates[static_cast<std::size_t>(n - 1)];
        // Boxes still in their saved state are skipped. If only box 1 was ticked at show time and
        // box 3 was ticked since, only box 3 is set back, which deletes its row.
        if (Box(n).Checked() != saved) Box(n).Checked(saved);
    }
}
