/*
 * Takes a server address in four edit fields and, on OK, stores it as an "iptable" row of
 * MY_PARAM. The click handler checks the groups, joins them, puts the row into the shared record
 * and runs the insert and its log line in one write unit. The dialog closes with mrOk only after
 * that unit has returned.
 */
#include "core/Unit_NewIP.h"

#include "core/Record.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "platform/ui/layout.h"

TForm_NewIP* Form_NewIP = nullptr;

TForm_NewIP::TForm_NewIP() : ui::Form("Form_NewIP") {
    Caption("Добавить доступный IP-адрес");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 300, 150);
    Label1.SetBounds(16, 12, 260, 18);
    Label1.Caption("Доступный IP-адрес сервера");
    int x = 16;
    // Each field is 56 wide and starts 66 after the last, at 16, 82, 148 and 214, so the row ends
    // at 270.
    for (ui::Edit* e : {&E_IP1, &E_IP2, &E_IP3, &E_IP4}) {
        e->SetBounds(x, 36, 56, 24);
        e->MaxLength(3);
        x += 66;
    }
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn1.ModalResult(ui::mrNone);  // closes only once the address is stored
    BitBtn1.Caption("OK");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.Caption("Отмена");
    OnCreate = ui::method(this, &TForm_NewIP::FormCreate);
    BitBtn1.OnClick = ui::method(this, &TForm_NewIP::BitBtn1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_NewIP::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_NewIP::BitBtn1Click(ui::Object&) {
    const std::array<ui::Edit*, 4> groups{&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    // The check has already shown its message and focused the failing field, so the dialog just
    // stays open.
    if (!CheckAddressGroups(groups)) return;
    const std::string address = JoinAddress(groups);

    R_Record rec;
    rec.TableName = "MY_PARAM";
    rec.Count = 2;
    rec.Fields[0].Name = "NAME_PARAM";
    rec.Fields[0].FieldType = kFieldString;
    rec.Fields[0].StrValue = "iptable";
    rec.Fields[1].Name = "STRING_PARAM";
    rec.Fields[1].FieldType = kFieldString;
    rec.Fields[1].StrValue = address;
    SharedRecord = rec;
    // An exception leaving this call skips the modal result below, so the window stays open with
    // the typed address.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        Form_Main->InsertRecord(SharedRecord);
        Form_Main->WriteLog("Настройки подключения", "Добавлен доступный IP-адрес: " + address);
    });
    ModalResult(ui::mrOk);
}
