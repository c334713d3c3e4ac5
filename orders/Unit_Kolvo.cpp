/*
 * Changes the portion count held as text in E_Kolvo and closes with mrOk once the number is
 * accepted. The buttons and the + and - keys go through Add and Minus, which read the text, change
 * the value and write it back, while the keypad window replaces the text whole. The plus, minus,
 * half and OK buttons first ask CheckZakazStatus if the order window is showing, and do nothing
 * when it answers true. BtnOkClick checks the text and, over the limit window, the minimum limit
 * before it clicks the hidden BtnClose.
 */
#include "orders/Unit_Kolvo.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"

TForm_Kolvo* Form_Kolvo = nullptr;

TForm_Kolvo::TForm_Kolvo() : ui::Form("Form_Kolvo") {
    Caption("Изменение количества порций блюда");
    E_Name.ReadOnly(true);
    E_Kolvo.ReadOnly(true);
    Panel1.Caption("Используйте клавиши:    +,     -,    Enter,    Esc   и стрелки");
    BtnOk.Caption("OK");
    BtnOk.Default(true);
    BtnPlus.Caption(" 1 порция");
    BtnMinus.Caption(" 1 порция");
    Btn05.Caption("0,5");
    BtnKlava.Caption("Клавиатура");
    BtnCancel.Caption("Отмена");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnClose.Visible(false);
    BtnClose.ModalResult(ui::mrOk);
    KeyPreview(true);
    OnCreate = ui::method(this, &TForm_Kolvo::FormCreate);
    Layout();
    OnKeyDown = ui::method(this, &TForm_Kolvo::FormKeyDown);
    E_Kolvo.OnKeyUp = ui::method(this, &TForm_Kolvo::E_KolvoKeyUp);
    BtnOk.OnClick = ui::method(this, &TForm_Kolvo::BtnOkClick);
    BtnPlus.OnClick = ui::method(this, &TForm_Kolvo::BtnPlusClick);
    BtnMinus.OnClick = ui::method(this, &TForm_Kolvo::BtnMinusClick);
    Btn05.OnClick = ui::method(this, &TForm_Kolvo::Btn05Click);
    BtnKlava.OnClick = ui::method(this, &TForm_Kolvo::BtnKlavaClick);
}

void TForm_Kolvo::Layout() {
    using namespace ui::layout;
    const int w = 440;
    SetBounds(0, 0, w, 0);
    // The signs stand where the classic window drew them as pictures.
    BtnPlus.Caption("+" + BtnPlus.Caption());
    // Both signs are put in front of the captions set by the constructor, so Layout must run once
    // and after them; a second run would double the signs.
    BtnMinus.Caption("−" + BtnMinus.Caption());
    E_Name.SetBounds(Margin, Margin, w - 2 * Margin, 28);
    // Minus, the quantity, plus: one line of large keys.
    const int y = E_Name.Top() + 28 + Gap, keyW = 130, fieldW = w - 2 * Margin - 2 * keyW - 2 * Gap;
    BtnMinus.SetBounds(Margin, y, keyW, 56);
    E_Kolvo.SetBounds(Margin + keyW + Gap, y + 6, fieldW, 44);
    BtnPlus.SetBounds(w - Margin - keyW, y, keyW, 56);
    const int y2 = y + 56 + Gap;
    Row({&Btn05, &BtnKlava}, Margin, y2, keyW, 48);
    Panel1.SetBounds(Margin, y2 + 48 + Gap, w - 2 * Margin, 28);
    Height(Panel1.Top() + 28 + Gap + 48 + Margin);
    ButtonsBottomRight(*this, {&BtnOk, &BtnCancel}, ButtonWidth, 48);
    orders::TouchFont({&E_Kolvo}, 18);
    orders::TouchFont({&BtnPlus, &BtnMinus, &Btn05, &BtnKlava, &BtnOk, &BtnCancel}, 11);
}

void TForm_Kolvo::FormCreate(ui::Object&) {
    if (!ScaleForms) return;
    // Scaled by the width against 800 even on wide screens.
    const int width = ui::Application::instance().host().screenSize().width;
    // On a screen 1280 wide the design width of 440 becomes 440 * 1280 / 800 = 704. Centring comes
    // after this, as it depends on the final size.
    ScaleBy(width, 800);
    if (Form_Main) CenterOver(*Form_Main);
}

namespace {

double Value(const std::string& s) {
    double v = 0;
    // Empty or unreadable text counts as 0, so plus on an empty field gives 1.
    return text::try_str_to_float(s, v) ? v : 0;
}

bool OrderGoneOrClosed() { return orders::IsShowing(Form_Zakaz) && Form_Zakaz->CheckZakazStatus(); }

}  // namespace

void TForm_Kolvo::Add(double delta) { E_Kolvo.Text(orders::Money(Value(E_Kolvo.Text()) + delta)); }

void TForm_Kolvo::Minus() {
    const double v = Value(E_Kolvo.Text());
    // Over the order window this step stops above 0: 1,5 becomes 0,5, while 1 and 0,5 stay as they
    // are. Elsewhere the count may fall to 0, and 0,5 gives 0 instead of a negative number.
    if (orders::IsShowing(Form_Zakaz)) {
        if (v > 1) E_Kolvo.Text(orders::Money(v - 1));
    } else if (v > 0) {
        E_Kolvo.Text(v - 1 < 0 ? std::string("0") : orders::Money(v - 1));
    }
}

void TForm_Kolvo::BtnPlusClick(ui::Object&) {
    if (!OrderGoneOrClosed()) Add(1);
}
void TForm_Kolvo::Btn05Click(ui::Object&) {
    if (!OrderGoneOrClosed()) Add(0.5);
}
void TForm_Kolvo::BtnMinusClick(ui::Object&) {
    if (!OrderGoneOrClosed()) Minus();
}

void TForm_Kolvo::FormKeyDown(ui::Object&, int& Key, ui::ShiftState) {
    if (Key == ui::vk::Add)
        Add(1);
    else if (Key == ui::vk::Subtract)
        Minus();
    else
        return;
    // Zero marks the key as handled; other keys have returned above with their code unchanged.
    Key = 0;
}

void TForm_Kolvo::E_KolvoKeyUp(ui::Object&, int& Key, ui::ShiftState) {
    if (Key == ui::vk::Return) orders::KeyClick(BtnOk);
}

void TForm_Kolvo::BtnKlavaClick(ui::Object&) {
    // The keypad is shared with the password entry, so masking is switched off before it is shown.
    Form_Klava->Edit1.PasswordChar(0);
    Form_Klava->ShowModal();
    E_Kolvo.Text(Form_Klava->Edit1.Text());
}

void TForm_Kolvo::BtnOkClick(ui::Object&) {
    if (OrderGoneOrClosed()) return;
    const std::string t = E_Kolvo.Text();
    const char sep = text::locale().decimal_separator;
    // Only digits and the locale's separator pass, so -2 or 1e3 is refused whatever the parser
    // makes of it. The field is emptied only for such a foreign character; with a comma as
    // separator, 1,,5 passes here and is left to the parser.
    const bool bad = std::any_of(t.begin(), t.end(), [&](char c) { return !(c >= '0' && c <= '9') && c != sep; });
    double v = 0;
    if (t.empty() || bad || !text::try_str_to_float(t, v)) {
        ui::ShowMessage("В поле \"Количество\" должно быть записано положительное число !");
        if (bad) E_Kolvo.Text("");
        return;
    }
    if (orders::IsShowing(Form_Limit) && Form_Monitor->CheckBox3.Checked()) {
        double minimum = 0;
        // A minimum that does not read as a number sets no bound, and a value equal to the minimum
        // is accepted.
        if (text::try_str_to_float(Form_Monitor->Edit1.Text(), minimum) && v < minimum) {
            ui::ShowMessage("Вы не можете назначить лимит меньше заявленного в настройках минимального лимита !");
            return;
        }
    }
    BtnClose.Click();
}
