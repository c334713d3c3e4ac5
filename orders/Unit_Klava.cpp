/*
 * Runs an on-screen number pad whose result is the text of Edit1. The entry's state is Edit1 and
 * DecimalTyped; each key press hands both to a short-lived NumberEntry that makes the change, and
 * showing the form clears them. OK has a second role: over the order window, BitBtn12Click passes
 * the number through Form_Kolvo and Form_Vibor to the current order line.
 */
#include "orders/Unit_Klava.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"

TForm_Klava* Form_Klava = nullptr;

TForm_Klava::TForm_Klava() : ui::Form("Form_Klava") {
    Edit1.ReadOnly(true);
    BitBtn12.Caption("OK");
    BitBtn12.Kind(ui::BitBtnKind::OK);
    BitBtn13.Caption("Отмена");
    BitBtn13.Kind(ui::BitBtnKind::Cancel);
    orders::SetUpDigitKeys({&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_Seven,
                              &Btn_Eight, &Btn_Nine},
                             ui::method(this, &TForm_Klava::Btn_OneClick));
    Btn_Koma.Caption(",");
    Btn_Koma.OnClick = ui::method(this, &TForm_Klava::Btn_KomaClick);
    Btn_Back.OnClick = ui::method(this, &TForm_Klava::Btn_BackClick);
    BitBtn12.OnClick = ui::method(this, &TForm_Klava::BitBtn12Click);
    OnCreate = ui::method(this, &TForm_Klava::FormCreate);

    using namespace ui::layout;
    const int w = 280;
    SetBounds(0, 0, w, 400);
    Edit1.SetBounds(Margin, Margin, w - 2 * Margin, 40);
    Btn_Back.Caption("←");
    Btn_Back.Hint("Стереть последнюю цифру");
    Btn_Back.ShowHint(true);
    // The top of the OK row is the lower limit of the keypad, so these two buttons are placed
    // before PlaceKeypad is called.
    const int buttonsTop = ButtonsBottomRight(*this, {&BitBtn12, &BitBtn13}, (w - 2 * Margin - Gap) / 2, 48);
    orders::PlaceKeypad({&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_Seven,
                         &Btn_Eight, &Btn_Nine},
                        &Btn_Koma, &Btn_Back, {Margin, Edit1.Top() + 40 + Gap, w - Margin, buttonsTop - Gap});
    orders::TouchFont({&Edit1, &Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six,
                       &Btn_Seven, &Btn_Eight, &Btn_Nine, &Btn_Koma, &Btn_Back});
    orders::TouchFont({&BitBtn12, &BitBtn13}, 11);
    OnShow = ui::method(this, &TForm_Klava::FormShow);
}

void TForm_Klava::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Klava::FormShow(ui::Object&) { orders::NumberEntry{Edit1, DecimalTyped}.Clear(); }

void TForm_Klava::Btn_OneClick(ui::Object& Sender) {
    orders::NumberEntry{Edit1, DecimalTyped}.Digit(static_cast<int>(dynamic_cast<ui::Control&>(Sender).Tag()));
    // With the focus on OK, Enter confirms the number instead of pressing the last digit again.
    orders::Focus(BitBtn12);
}

void TForm_Klava::Btn_KomaClick(ui::Object&) { orders::NumberEntry{Edit1, DecimalTyped}.Separator(); }

void TForm_Klava::Btn_BackClick(ui::Object&) { orders::NumberEntry{Edit1, DecimalTyped}.Back(); }

void TForm_Klava::BitBtn12Click(ui::Object&) {
    using orders::IsShowing;
    db::Query& lines = Form_Base->QZakazStr;
    // Over Form_Kolvo or Form_Prg, or with nothing typed or no order line, OK changes no line and
    // the number just stays in Edit1.
    if (IsShowing(Form_Prg) || !IsShowing(Form_Zakaz) || IsShowing(Form_Kolvo) || Edit1.Text().empty() ||
        !db::HasRow(lines))
        return;
    Form_Kolvo->E_Kolvo.Text(Edit1.Text());
    // ApplyKolvo runs with the quantity in E_Kolvo and QReadLimit open on the dish of the current
    // line, so both are set up before the call.
    db::Query& limit = Form_Kolvo->QReadLimit;
    limit.Close();
    limit.SQL = {"SELECT KOD, LIMIT, NAME FROM MENU_STR WHERE KOD = :KB"};
    limit.ParamByName("KB").AsInt64(lines.FieldByName("KOD_BLUDO").AsInt64());
    limit.Open();
    if (Form_Vibor->ApplyKolvo()) {
        orders::NumberEntry{Edit1, DecimalTyped}.Clear();
        // Moves on to the next line, so quantities can be typed one after another; on the last
        // line, say RecNo 3 of 3, it stays.
        if (lines.Active() && lines.RecNo() < lines.RecordCount()) lines.Next();
    }
    limit.Close();
    orders::Focus(Form_Zakaz->GridStrZakaz);
}
