/*
 * Lets the user edit the header, table caption and end lines of the printed menu. The constructor
 * fills in starting texts, and Texts() pairs each control with the key it is kept under. Both
 * buttons pass that same list on, OK to Store and Cancel to Restore.
 */
#include "printing/Unit_DesignMenu.h"

#include "core/Unit_Main.h"

#include "printing/DesignTexts.h"

TForm_DesignMenu* Form_DesignMenu = nullptr;

TForm_DesignMenu::TForm_DesignMenu() : ui::Form("Form_DesignMenu") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Оформление печати  меню");
    M_Z.Text("Название предприятия\r\n\r\n\r\n                                                              М Е Н Ю");
    E_T.Text("Наименование                                                                                Выход          Цена");
    M_E.Text("\r\n                                                     Приятного аппетита\r\n\r\nтелефон администрации: Х-ХХХ-ХХХ\r\nwww.example.ru\r\ninfo@example.ru");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.OnClick = ui::method(this, &TForm_DesignMenu::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_DesignMenu::BitBtn2Click);
    Layout();
}

void TForm_DesignMenu::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 720, 420);
    // Header, the table caption printed on every page, and the end lines,
    // as they follow on the printed menu.
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&M_Z}, L::Margin, L::Margin, w, 110) + L::Gap;
    y = L::Column({&E_T}, L::Margin, y, w, L::FieldHeight) + L::Gap;
    const int top = L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
    // The end lines get the height left between the caption and the buttons, so the buttons must
    // be placed first to know `top`.
    L::Column({&M_E}, L::Margin, y, w, top - L::Gap - y);
}

namespace {

// The single list keeps storing and restoring in step: a new text needs one entry here. The keys
// name texts already stored, so a changed key no longer finds them.
std::vector<printing::design_texts::Text> Texts(TForm_DesignMenu& w) {
    using printing::design_texts::Text;
    return {Text::Memo("DisMenuHead", w.M_Z), Text::Memo("DisMenuTail", w.M_E), Text::String("DisMenuTab", w.E_T)};
}

}  // namespace

void TForm_DesignMenu::BitBtn1Click(ui::Object&) { printing::design_texts::Store(Texts(*this)); }
void TForm_DesignMenu::BitBtn2Click(ui::Object&) { printing::design_texts::Restore(Texts(*this)); }
