#include "orders/Unit_Zakladki.h"

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"

TForm_Zakladki* Form_Zakladki = nullptr;

namespace {
// STRING_PARAM holds 250 characters.
constexpr int kTabNameWidth = 250;

bool TouchPanelInUse() { return Form_Main->CB_FF2.Checked(); }

ui::TabSheet& TabInUse(int k) { return TouchPanelInUse() ? Form_Prg2->Tab(k) : Form_Prg->Tab(k); }
}  // namespace

TForm_Zakladki::TForm_Zakladki() : ui::Form("Form_Zakladki") {
    Caption("Наименования закладок");
    edits_ = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9};
    ui::Label* labels[9] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9};
    using namespace ui::layout;
    for (int k = 1; k <= 9; ++k) {
        labels[k - 1]->Caption("Раздел № " + std::to_string(k));
        labels[k - 1]->SetBounds(Margin, Margin + (k - 1) * 44, 217, 16);
        edits_[k - 1]->SetBounds(Margin, Margin + 16 + (k - 1) * 44, 217, 21);
        edits_[k - 1]->MaxLength(kTabNameWidth);
    }
    SetBounds(0, 0, 217 + 2 * Margin, Edit9.Top() + Edit9.Height() + 2 * Gap + ButtonHeight + Margin);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2}, (217 - Gap) / 2);
    OnCreate = ui::method(this, &TForm_Zakladki::FormCreate);
    OnShow = ui::method(this, &TForm_Zakladki::FormShow);
    BitBtn1.OnClick = ui::method(this, &TForm_Zakladki::BitBtn1Click);
}

ui::Edit& TForm_Zakladki::EditAt(int k) { return *edits_.at(static_cast<std::size_t>(k - 1)); }

void TForm_Zakladki::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Zakladki::FormShow(ui::Object&) {
    for (int k = 1; k <= 9; ++k) EditAt(k).Text(TabInUse(k).Caption());
}

void TForm_Zakladki::BitBtn1Click(ui::Object&) {
    const bool touch = TouchPanelInUse();
    const std::string prefix = touch ? "2akladka" : "zakladka";
    db::Query& w = Form_Base->QWrite1;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        w.SetTransaction(Form_Base->TransactionWrite);
        w.SQL = {touch ? "DELETE FROM MY_PARAM WHERE NAME_PARAM >= '2akladka1' AND NAME_PARAM <= '2akladka9'"
                       : "DELETE FROM MY_PARAM WHERE NAME_PARAM >= 'zakladka1' AND NAME_PARAM <= 'zakladka9'"};
        w.ExecSQL();
        for (int k = 1; k <= 9; ++k) {
            const std::string name = EditAt(k).Text();
            if (name.empty()) continue;
            w.SQL = {"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES (:N, :S)"};
            w.ParamByName("N").AsString(prefix + std::to_string(k));
            w.ParamByName("S").AsString(name);
            w.ExecSQL();
        }
    });
    // The tabs change once the names are stored.
    for (int k = 1; k <= 9; ++k) {
        const std::string name = EditAt(k).Text();
        TabInUse(k).Caption(name.empty() ? "Раздел № " + std::to_string(k) : name);
    }
}
