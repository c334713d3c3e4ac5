/*
 * Builds a dish code in Edit1 from screen keys or the keyboard and looks it up in the menu of the
 * open shift. Physical keys are turned into clicks of the drawn ones, so both ways of typing run
 * through the same two editing handlers. OK takes the text, queries QRead1 and passes that query,
 * still open, to the quick panel that is showing. A code that finds nothing ends in a message and
 * an emptied field.
 */
#include "orders/Unit_SKod.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"

TForm_SKod* Form_SKod = nullptr;

TForm_SKod::TForm_SKod() : ui::Form("Form_SKod") {
    Caption("Введите штрих код");
    Edit1.ReadOnly(true);
    BitBtn12.Caption("OK");
    BitBtn12.ModalResult(ui::mrOk);
    BitBtn13.Caption(".");
    BitBtn13.Hint("Отмена");
    Btn_Back.Caption("←");
    Btn_Back.Hint("Стереть последнюю цифру");
    BitBtn13.Kind(ui::BitBtnKind::Cancel);
    orders::SetUpDigitKeys(Digits(), ui::method(this, &TForm_SKod::Btn_OneClick));
    Btn_Back.OnClick = ui::method(this, &TForm_SKod::Btn_BackClick);
    BitBtn12.OnClick = ui::method(this, &TForm_SKod::BitBtn12Click);
    Layout();
    // The form gets key presses before the focused control, so typing works whichever button has
    // the focus.
    KeyPreview(true);
    OnKeyDown = ui::method(this, &TForm_SKod::FormKeyDown);
    OnCreate = ui::method(this, &TForm_SKod::FormCreate);
    OnShow = ui::method(this, &TForm_SKod::FormShow);
}

void TForm_SKod::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 260, 372);
    Edit1.SetBounds(L::Margin, L::Margin, 244, 36);
    Edit1.Font().Height(-20);
    // A keypad of touch-sized keys: 7 8 9 / 4 5 6 / 1 2 3 / back 0 cancel.
    L::Grid({&Btn_Seven, &Btn_Eight, &Btn_Nine, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_One, &Btn_Two, &Btn_Three,
             &Btn_Back, &Btn_Zero, &BitBtn13},
            3, {L::Margin, 52, L::Margin + 244, 52 + 4 * 56 + 3 * 6}, 6);
    // The key grid ends at 52 + 4 * 56 + 3 * 6 = 294; OK starts 10 below it, at 304, and ends at
    // 360, inside the height of 372.
    BitBtn12.SetBounds(L::Margin, 52 + 4 * 56 + 3 * 6 + 10, 244, 56);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four,
                                                              &Btn_Five, &Btn_Six, &Btn_Seven, &Btn_Eight, &Btn_Nine,
                                                              &Btn_Back, &BitBtn12, &BitBtn13})
        c->Font().Height(-18);
}

// The position in the array is the digit itself: FormKeyDown indexes it with the number from
// KeyDigit, so the order must stay zero to nine.
std::array<ui::Button*, 10> TForm_SKod::Digits() {
    return {&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_Seven, &Btn_Eight, &Btn_Nine};
}

void TForm_SKod::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

// A successful lookup leaves QRead1 open for the panel; the row of the previous use is dropped
// here.
void TForm_SKod::FormShow(ui::Object&) { QRead1.Close(); }

void TForm_SKod::FormKeyDown(ui::Object&, int& Key, ui::ShiftState) {
    if (const int d = orders::KeyDigit(Key); d >= 0)
        orders::KeyClick(*Digits()[d]);
    else if (Key == ui::vk::Back)
        orders::KeyClick(Btn_Back);
    else
        return;
    // A handled key is zeroed so that the focused control does not act on it as well; other keys
    // have returned above with their value intact.
    Key = 0;
}

void TForm_SKod::Btn_OneClick(ui::Object& Sender) {
    // The digit is the sender's Tag, appended as text: "01" and Tag 5 give "015", so leading zeros
    // survive.
    Edit1.Text(Edit1.Text() + std::to_string(dynamic_cast<ui::Control&>(Sender).Tag()));
}

void TForm_SKod::Btn_BackClick(ui::Object&) {
    std::string t = Edit1.Text();
    if (t.empty()) return;
    t.pop_back();
    Edit1.Text(t);
}

void TForm_SKod::BitBtn12Click(ui::Object&) {
    const std::string code = Edit1.Text();
    if (code.empty()) return;
    QRead1.Close();
    if (!orders::menu::FitsShortCode(code)) {
        Edit1.Text("");
        ui::ShowMessage("Блюдо с указанным кодом в действующем меню не найдено !");
        return;
    }
    QRead1.SetTransaction(Form_Base->TransactionRead);
    // The menu list is matched through the group, so a dish without a group row is not found.
    // STATUS is compared as text, and rows with '0' or NULL are left out.
    QRead1.SQL = {"Select MENU_STR.*, MENU_GROUP.NAME_PARTNER_MEROV_PROGRAM from MENU_STR",
                  "JOIN MENU_GROUP ON MENU_GROUP.KOD = MENU_STR.KOD_MENU_GROUP",
                  "WHERE MENU_GROUP.KOD_SPISOK_MENU = :KSM AND MENU_STR.S_KOD = :SK AND MENU_STR.STATUS > '0'"};
    // With no open shift the list number is 0, instead of a field read from an empty result.
    QRead1.ParamByName("KSM").AsInt64(
        db::HasRow(Form_Base->QSmenaOpen) ? Form_Base->QSmenaOpen.FieldByName("KOD_MENU").AsInt64() : 0);
    QRead1.ParamByName("SK").AsString(code);
    QRead1.Open();
    Edit1.Text("");
    if (QRead1.IsEmpty()) {
        ui::ShowMessage("Блюдо с указанным кодом в действующем меню не найдено !");
        return;
    }
    // The panel receives the query itself, so it must not be closed before the call. Form_Prg2
    // goes first if both panels show; with neither showing, nothing is added.
    QRead1.First();
    // The panel that shows adds it.
    if (orders::IsShowing(Form_Prg2))
        Form_Prg2->AddFoundDish(QRead1);
    else if (orders::IsShowing(Form_Prg))
        Form_Prg->AddFoundDish(QRead1);
}
