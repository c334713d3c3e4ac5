/*
 * Lets the user edit the fixed wording of a bill and choose by a tick whether the table caption is
 * printed. The constructor supplies starting values; OK stores the controls and Cancel reloads
 * them, both through the key list from Texts().
 */
#include "printing/Unit_DesignZak.h"

#include "core/Unit_Main.h"

#include "printing/DesignTexts.h"

TForm_DesignZak* Form_DesignZak = nullptr;

TForm_DesignZak::TForm_DesignZak() : ui::Form("Form_DesignZak") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Оформление печати заказа");
    E_Nac.Text("Наценка:");
    E_Skid.Text("Скидка:");
    E_Itog.Text("ИТОГО:");
    E_Tab.Text("N   Наименование                                 К-во     Цена       Сумма");
    CB_Tab.Caption("Печатать");
    CB_Tab.Checked(true);
    M_Z.Text("Название предприятия");
    M_E.Text("                            = С П А С И Б О =\r\nwww.example.ru\r\nтелефон администрации: X-XXX-XXX");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.OnClick = ui::method(this, &TForm_DesignZak::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_DesignZak::BitBtn2Click);
    Layout();
}

void TForm_DesignZak::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 660, 420);
    // In the order of the printed bill: header, table caption, the
    // adjustment and total captions, end lines.
    const int w = Width() - 2 * L::Margin;
    constexpr int tickW = 100;
    int y = L::Column({&M_Z}, L::Margin, L::Margin, w, 80) + L::Gap;
    // The edit gives up the tick's 100 and one gap, so the two cells together fill exactly the
    // width `w` of the memos.
    L::Cells({{&E_Tab, w - tickW - L::Gap}, {&CB_Tab, tickW}}, L::Margin, y, L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    L::Row({&E_Nac, &E_Skid, &E_Itog}, L::Margin, y, 160, L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    const int top = L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
    // Takes the height that remains above the buttons, which is why they are placed just before.
    L::Column({&M_E}, L::Margin, y, w, top - L::Gap - y);
}

namespace {

// Each control goes with the kind that fits it: String for an edit, Memo for several lines, Tick
// for the check box. A control missing here would be neither stored by OK nor put back by Cancel.
std::vector<printing::design_texts::Text> Texts(TForm_DesignZak& w) {
    using printing::design_texts::Text;
    return {Text::String("DisZakNac", w.E_Nac),  Text::String("DisZakSkid", w.E_Skid), Text::String("DisZakItog", w.E_Itog),
            Text::String("DisZakTab", w.E_Tab),  Text::Memo("DisZakHead", w.M_Z),     Text::Memo("DisZakTail", w.M_E),
            Text::Tick("DisZakTabE", w.CB_Tab)};
}

}  // namespace

void TForm_DesignZak::BitBtn1Click(ui::Object&) { printing::design_texts::Store(Texts(*this)); }
void TForm_DesignZak::BitBtn2Click(ui::Object&) { printing::design_texts::Restore(Texts(*this)); }
