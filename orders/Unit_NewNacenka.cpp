#include "orders/Unit_NewNacenka.h"

#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"

TForm_NewNacenka* Form_NewNacenka = nullptr;

TForm_NewNacenka::TForm_NewNacenka() : ui::Form("Form_NewNacenka") {
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    // The dialog closes only when its fields pass the checks.
    BitBtn1.ModalResult(ui::mrNone);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_NewNacenka::FormCreate);
    BitBtn1.OnClick = ui::method(this, &TForm_NewNacenka::BitBtn1Click);

    // Each field under its label (the caller names both).
    using namespace ui::layout;
    SetBounds(0, 0, 360, 0);
    const int w = 360 - 2 * Margin;
    Label1.SetBounds(Margin, Margin, w, LabelHeight);
    Edit1.SetBounds(Margin, Margin + LabelHeight, w, FieldHeight);
    const int y2 = Edit1.Top() + FieldHeight + Gap;
    Label2.SetBounds(Margin, y2, w, LabelHeight);
    Edit2.SetBounds(Margin, y2 + LabelHeight, 120, FieldHeight);
    Height(Edit2.Top() + FieldHeight + 2 * Gap + ButtonHeight + Margin);
    ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_NewNacenka::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_NewNacenka::BitBtn1Click(ui::Object&) {
    const bool markup = Tag() != kNewSumDiscount;
    auto refuse = [](ui::Edit& e, const char* text) {
        ui::ShowMessage(text);
        if (e.CanFocus()) e.SetFocus();
    };
    if (Edit1.Text().empty()) return refuse(Edit1, markup ? "Нет названия новой наценки !" : "Нет названия новой скидки !");
    const std::string& n = Edit2.Text();
    if (n.empty()) return refuse(Edit2, markup ? "Нет процента наценки !" : "Нет суммы скидки !");
    for (std::size_t i = 0; i < n.size(); ++i) {
        if ((n[i] >= '0' && n[i] <= '9') || (i == 0 && n[i] == '-')) continue;
        Edit2.Text("");
        return refuse(Edit2, markup ? "В поле \"Процент\" должно быть записано целое число !"
                                    : "В поле \"Сумма\" должно быть записано целое число !");
    }
    ModalResult(ui::mrOk);
}
