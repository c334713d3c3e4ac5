/*
 * Offers three rules for who sees whose orders; the form itself stores nothing, so the choice is
 * read from My_RG.
 */
#include "orders/Unit_SetupSmena.h"

#include "core/Unit_Main.h"

TForm_SetupSmena* Form_SetupSmena = nullptr;

TForm_SetupSmena::TForm_SetupSmena() : ui::Form("Form_SetupSmena") {
    Caption("Настройка таблицы смены");
    // ItemIndex follows this order, 0 to 2, so moving an item changes what its index means.
    My_RG.Items() = {"Все видят все заказы", "Сотрудники видят только свои заказы", "Сотрудники и сотрудники-кассиры видят только свои заказы"};
    My_RG.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    Layout();
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
}

void TForm_SetupSmena::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 460, 170);
    My_RG.SetBounds(L::Margin, L::Margin, 444, 100);
    L::ButtonsBottomRight(*this, {&BitBtn1});
}
