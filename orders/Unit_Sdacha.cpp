#include "orders/Unit_Sdacha.h"

#include <optional>
#include <tuple>

#include "core/Amounts.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/words/words.h"
#include "orders/OrderData.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Zakaz.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

TForm_Sdacha* Form_Sdacha = nullptr;

TForm_Sdacha::TForm_Sdacha() : ui::Form("Form_Sdacha") {
    Caption("Расчёт сдачи");
    Label3.Caption("К оплате");
    Label1.Caption("Сумма");
    Label2.Caption("Сдача");
    Btn_Exit.ModalResult(ui::mrCancel);
    Btn_Koma.Caption(",");
    orders::SetUpDigitKeys(Digits(), ui::method(this, &TForm_Sdacha::Btn_OneClick),
                             ui::method(this, &TForm_Sdacha::Btn_OneKeyDown));
    for (ui::Button* b : {&Btn_Koma, &Btn_Back, &Btn_Exit, &Btn_Close})
        b->OnKeyDown = ui::method(this, &TForm_Sdacha::Btn_OneKeyDown);
    Btn_Koma.OnClick = ui::method(this, &TForm_Sdacha::Btn_KomaClick);
    Btn_Back.OnClick = ui::method(this, &TForm_Sdacha::Btn_BackClick);
    Btn_Close.OnClick = ui::method(this, &TForm_Sdacha::Btn_CloseClick);
    OnCreate = ui::method(this, &TForm_Sdacha::FormCreate);
    OnShow = ui::method(this, &TForm_Sdacha::FormShow);
    OnHide = ui::method(this, &TForm_Sdacha::FormHide);

    // The way out: its own button, and Escape as on every dialog.
    Btn_Exit.Caption("Выход");
    Btn_Exit.Cancel(true);
    Btn_Close.Caption("Закрыть заказ");
    Btn_Back.Caption("←");
    Btn_Back.Hint("Стереть последнюю цифру");
    Btn_Back.ShowHint(true);
    Layout();
}

void TForm_Sdacha::Layout() {
    using namespace ui::layout;
    const int w = 340, h = 500 + 56 + Gap, inner = w - 2 * Margin;
    SetBounds(0, 0, w, h);
    // Amount due, tendered amount and change, each a wide display with its
    // name on the left.
    for (auto [panel, label, y] : {std::tuple<ui::Panel*, ui::Label*, int>{&Panel3, &Label3, Margin},
                                   {&Panel1, &Label1, Margin + 56 + Gap},
                                   {&Panel2, &Label2, Margin + 2 * (56 + Gap)}}) {
        panel->SetBounds(Margin, y, inner, 56);
        panel->BevelOuter(ui::BevelCut::Lowered);
        panel->Alignment(ui::Alignment::RightJustify);
        label->SetBounds(8, (56 - LabelHeight) / 2, 70, LabelHeight);
    }
    orders::TouchFont({&Panel3, &Panel1, &Panel2}, 18);
    orders::TouchFont({&Label3, &Label1, &Label2}, 10);
    const int keysTop = Panel2.Top() + 56 + Gap;
    const int buttonsTop = h - Margin - 56;
    orders::PlaceKeypad(Digits(), &Btn_Koma, &Btn_Back, {Margin, keysTop, w - Margin, buttonsTop - Gap});
    orders::TouchFont({&Btn_Koma, &Btn_Back});
    for (ui::Button* d : Digits()) orders::TouchFont({d});
    ButtonsBottomRight(*this, {&Btn_Close, &Btn_Exit}, (inner - Gap) / 2, 56);
    orders::TouchFont({&Btn_Close, &Btn_Exit}, 12);
}

orders::DigitKeys TForm_Sdacha::Digits() {
    return {&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_Seven, &Btn_Eight, &Btn_Nine};
}

void TForm_Sdacha::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Sdacha::Prepare(double amountDue, bool mayClose) {
    DecimalTyped = false;
    TotalToPay = amountDue;
    Btn_Close.Enabled(mayClose);
}

void TForm_Sdacha::FormShow(ui::Object&) {
    // Every caller prepares the window (Prepare) before showing it.
    Panel3.Caption(orders::Money(TotalToPay));
    ClearOnFirstKey = true;
    orders::Focus(Btn_Close.Enabled() ? static_cast<ui::Control&>(Btn_Close) : Btn_Exit);
}

void TForm_Sdacha::FormHide(ui::Object&) {
    Panel3.Caption("");
    Panel1.Caption("");
    Panel2.Caption("");
    Btn_Close.Enabled(true);
}

void TForm_Sdacha::FirstKey() {
    if (!ClearOnFirstKey) return;
    ClearOnFirstKey = false;
    Panel1.Caption("");
}

std::int64_t TForm_Sdacha::DueKopecks() const { return core::words::RoundToKopecks(TotalToPay); }

void TForm_Sdacha::CalcChange() {
    if (Panel1.Caption().empty()) {
        Panel2.Caption("");
        return;
    }
    // In kopecks, exactly; a separator alone is no amount yet and has no change.
    const std::optional<std::int64_t> tendered = core::TypedKopecks(Panel1.Caption());
    Panel2.Caption(tendered ? core::MoneyKopecks(*tendered - DueKopecks()) : std::string());
    orders::Focus(Btn_Close.Enabled() ? static_cast<ui::Control&>(Btn_Close) : Btn_Exit);
}

void TForm_Sdacha::Btn_OneClick(ui::Object& Sender) {
    FirstKey();
    const int digit = static_cast<int>(dynamic_cast<ui::Control&>(Sender).Tag());
    // Only the digits an amount has: one too many before the separator or
    // after its two is not taken.
    if (core::TypedKopecks(Panel1.Caption() + std::to_string(digit)))
        orders::NumberEntry{Panel1, DecimalTyped}.Digit(digit);
    CalcChange();
}

void TForm_Sdacha::Btn_KomaClick(ui::Object&) {
    FirstKey();
    orders::NumberEntry{Panel1, DecimalTyped}.Separator();
    CalcChange();
}

void TForm_Sdacha::Btn_BackClick(ui::Object&) {
    FirstKey();
    orders::NumberEntry{Panel1, DecimalTyped}.Back();
    CalcChange();
}

void TForm_Sdacha::Btn_OneKeyDown(ui::Object&, int& Key, ui::ShiftState) {
    FirstKey();
    if (const int d = orders::KeyDigit(Key); d >= 0)
        orders::KeyClick(*Digits()[d]);
    else if (Key == 8)
        orders::KeyClick(Btn_Back);
    else if (Key == 110 || Key == 190 || Key == 191 || Key == 188)
        orders::KeyClick(Btn_Koma);
}

void TForm_Sdacha::Btn_CloseClick(ui::Object&) {
    FirstKey();
    // With none typed the guest pays exactly (or by card). A text that is
    // no amount, or a sum handed over that does not cover the amount due,
    // closes nothing.
    const std::string typed = Panel1.Caption();
    if (!typed.empty()) {
        const std::optional<std::int64_t> tendered = core::TypedKopecks(typed);
        if (!tendered) {
            ui::ShowMessage("Полученная сумма «" + typed +
                            "» не является суммой денег ! Наберите сумму или сотрите набранное. Заказ не закрыт.");
            return;
        }
        if (*tendered < DueKopecks()) {
            ui::ShowMessage("Полученная сумма " + core::MoneyKopecks(*tendered) + " меньше суммы к оплате " +
                            orders::Money(TotalToPay) + " ! Заказ не закрыт.");
            return;
        }
    }
    db::Query& order = Form_Base->QZakaz;
    const std::int64_t kod = db::HasRow(order) ? order.FieldByName("KOD").AsInt64() : 0;
    if (orders::IsShowing(Form_Prg2)) {
        Form_Zakaz->CanEdit = true;
        Form_Zakaz->BtnCloseClick(Form_Zakaz->BtnClose);
        Form_Prg2->Btn_Percent.Caption("%");
    } else {
        Form_Zakaz->BtnClose.ClickIfEnabled();
    }
    // A close refused or failed (it said why) leaves the order open: the
    // panel keeps it for the cashier instead of clearing it as paid.
    ModalResult(OrderEnded(kod) ? ui::mrOk : ui::mrCancel);
}

bool TForm_Sdacha::OrderEnded(std::int64_t kod) {
    if (kod == 0) return true;
    try {
        db::Query& q = orders::ReadStatement({"SELECT STATUS FROM ZAKAZ WHERE KOD = :K"},
                                             [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
        const bool ended = q.IsEmpty() || q.Fields(0).AsInteger() >= 3;
        q.Close();
        return ended;
    } catch (const db::Error&) {
        // Not known: the order stays on the panel, where the cashier sees it.
        return false;
    }
}
