/*
 * Offers a choice or free entry of an order's purpose, together with a switch for a stored
 * setting. The two work differently: the name simply stays in ComboBox1 when the window closes,
 * while CB_Smena writes to the database at the moment it is clicked, so Cancel does not take that
 * change back.
 */
#include "orders/Unit_ChangeName.h"

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"

TForm_ChangeName* Form_ChangeName = nullptr;

TForm_ChangeName::TForm_ChangeName() : ui::Form("Form_ChangeName") {
    Caption("Изменение назначения заказа");
    Label1.Caption("Сделайте выбор или \rвведите новое название");
    ComboBox1.MaxLength(120);  // ZAKAZ.INFO_ZAKAZ
    CB_Smena.Caption("Разрешить изменения смене");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    Layout();
    OnCreate = ui::method(this, &TForm_ChangeName::FormCreate);
    OnShow = ui::method(this, &TForm_ChangeName::FormShow);
    CB_Smena.OnClick = ui::method(this, &TForm_ChangeName::CB_SmenaClick);
}

void TForm_ChangeName::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 380, 170);
    Label1.SetBounds(L::Margin, L::Margin, 364, 2 * L::LabelHeight);
    ComboBox1.SetBounds(L::Margin, 50, 364, L::FieldHeight);
    CB_Smena.SetBounds(L::Margin, 82, 364, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_ChangeName::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

// A user whose status equals kStatusChief or lies above it sees the switch but cannot change it.
void TForm_ChangeName::FormShow(ui::Object&) { CB_Smena.Enabled(CurrentUserStatus < kStatusChief); }

void TForm_ChangeName::CB_SmenaClick(ui::Object&) {
    // Until DataReady is set, a change of the box is not written back to the table.
    if (!DataReady) return;
    const bool on = CB_Smena.Checked();
    orders::WriteUnit([&] {
        // The setting is the presence of the row, not a value in it.
        db::Query& w = orders::WriteStatement({on ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:NP)"
                                                  : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"});
        w.ParamByName("NP").AsString("smenaklienta");
        w.ExecSQL();
        Form_Main->WriteLog("Настройки", on ? "Смене разрешено изменять владельца заказа"
                                            : "Смене запрещено изменять владельца заказа");
    });
}
