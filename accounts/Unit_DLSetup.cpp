/*
 * Lets the user choose whether exported dish prices come from the shift's menu or are weighted
 * averages, and stores the choice as the presence or absence of one MY_PARAM row. OK rewrites that
 * row and adds an audit line in the same write unit. The totals export reads the position of
 * RadioGroup1 directly, so the order of its two items matters outside this window too.
 */
#include "accounts/Unit_DLSetup.h"

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"

TForm_DLSetup* Form_DLSetup = nullptr;

TForm_DLSetup::TForm_DLSetup() : ui::Form("Form_DLSetup") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Настройка экспорта итогов");
    RadioGroup1.Caption("Во время экспорта итогов цены блюд берутся :");
    RadioGroup1.Items() = {"Из меню смены", "Средневзвешенные с учётом скидок"};
    RadioGroup1.ItemIndex(0);
    BitBtn1.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn1.ModalResult(ui::mrOk);
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.ModalResult(ui::mrCancel);
    BitBtn1.OnClick = ui::method(this, &TForm_DLSetup::BitBtn1Click);
    Label1.Caption("ВНИМАНИЕ !!!");
    Label1.Font().Color(ui::clRed);
    Label1.Font().Style(ui::fsBold | ui::fsUnderline);
    Label2.Caption("Наценки при расчёте средневзвешенной \r\n цены НЕ УЧИТЫВАЮТСЯ ");
    // Automatic sizing is off so that the labels keep the full width given by Layout, within which
    // the text is centred.
    for (ui::Label* l : {&Label1, &Label2}) {
        l->AutoSize(false);
        l->Alignment(ui::Alignment::Center);
    }
    Layout();
}

void TForm_DLSetup::BitBtn1Click(ui::Object&) {
    if (!DataReady) return;
    const bool weighted = RadioGroup1.ItemIndex() == 1;
    orders::WriteUnit([&] {
        // Deleting first keeps one row however often the mode is saved.
        db::Query& d = orders::WriteStatement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
        d.ParamByName("N").AsString("DLCenaComp");
        d.ExecSQL();
        d.Close();
        // Index 1 inserts the row again; index 0 leaves it deleted, so the menu prices have no row
        // of their own.
        if (weighted) {
            db::Query& w = orders::WriteStatement({"INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:N)"});
            w.ParamByName("N").AsString("DLCenaComp");
            w.ExecSQL();
            w.Close();
        }
        Form_Main->WriteLog("Настройки", weighted ? "Включен режим экспорта с средневзвешенными ценами"
                                                  : "Включен режим экспорта с ценами меню");
    });
}

void TForm_DLSetup::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 200);
    const int w = Width() - 2 * L::Margin;
    // Column returns the bottom edge of what it placed, from which the next block starts.
    int y = L::Column({&RadioGroup1}, L::Margin, L::Margin, w, 62) + L::Gap;
    y = L::Column({&Label1}, L::Margin, y, w, L::LabelHeight) + 2;
    L::Column({&Label2}, L::Margin, y, w, 2 * L::LabelHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}
