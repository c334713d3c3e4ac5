/*
 * Lets the user choose between a serial-port scanner and one that types like a keyboard, and
 * stores the choice as the presence or absence of one MY_PARAM row. Showing the window remembers
 * the current item; OK writes to the database and the log only if the item differs from the
 * remembered one. It then applies the choice to fmMain, if that exists, and closes by way of the
 * Cancel button.
 */
#include "scanner_link/Unit_ComOrKey.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/ui/layout.h"
#include "scanner_link/fmuMain.h"

TForm_ComOrKey* Form_ComOrKey = nullptr;

TForm_ComOrKey::TForm_ComOrKey() : ui::Form("Form_ComOrKey") {
    Caption("Настройка сканера");
    SetBounds(0, 0, 300, 170);
    RG_Interface.SetBounds(12, 8, 270, 90);
    RG_Interface.Caption("Интерфейс сканера");
    RG_Interface.Items() = {"COM порт (RS-232)", "Разрыв клавиатуры"};
    RG_Interface.ItemIndex(0);
    BtnOk.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_ComOrKey::FormCreate);
    OnShow = ui::method(this, &TForm_ComOrKey::FormShow);
    BtnOk.OnClick = ui::method(this, &TForm_ComOrKey::BtnOkClick);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BtnOk, &BitBtn2});
}

void TForm_ComOrKey::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_ComOrKey::FormShow(ui::Object&) { shown_ = RG_Interface.ItemIndex(); }

void TForm_ComOrKey::BtnOkClick(ui::Object&) {
    const bool wedge = RG_Interface.ItemIndex() == 1;
    if (RG_Interface.ItemIndex() != shown_) {
        // No roll-back first: a write still pending makes the start fail,
        // and nothing is written then.
        Form_Base->TransactionWrite.StartTransaction();
        // The row itself is the setting: item 1 inserts "keyScaner", going back to item 0 deletes
        // it.
        ExecWrite({wedge ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:N)" : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"},
                  [](db::Query& q) { q.ParamByName("N").AsString("keyScaner"); });
        Form_Main->WriteLog("Настройки", wedge ? "Установлен интерфейс сканера: Разрыв клавиатуры"
                                               : "Установлен интерфейс сканера: COM порт (RS-232)");
        // Moved on only after the write: if the transaction's start throws, shown_ keeps the old
        // item and another OK tries again.
        shown_ = RG_Interface.ItemIndex();
    }
    if (wedge) {
        if (fmMain) fmMain->chkDeviceEnabled.Checked(false);
    } else if (fmMain) {
        fmMain->ShowModal();
    }
    BitBtn2.Click();
}
