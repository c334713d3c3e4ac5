#pragma once
// The running totals of the open shift.

#include "platform/ui/ui.h"

class TForm_Itog : public ui::Form {
public:
    TForm_Itog();

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::Edit Edit1{&GroupBox1, "Edit1"};
    ui::Edit Edit2{&GroupBox1, "Edit2"};
    ui::Edit Edit3{&GroupBox1, "Edit3"};
    ui::Edit Edit4{&GroupBox1, "Edit4"};
    // The discounts by sum, which take Касса below Сумма - Скидка + Наценка.
    ui::Edit Edit9{&GroupBox1, "Edit9"};
    ui::GroupBox GroupBox2{this, "GroupBox2"};
    ui::Edit Edit5{&GroupBox2, "Edit5"};
    ui::Edit Edit6{&GroupBox2, "Edit6"};
    ui::Edit Edit7{&GroupBox2, "Edit7"};
    ui::Edit Edit8{&GroupBox2, "Edit8"};
    ui::Edit Edit10{&GroupBox2, "Edit10"};
    ui::Button Btn_Print{this, "Btn_Print"};
    ui::CheckBox CB_PrtItog{this, "CB_PrtItog"};
    // The row names and the way out.
    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label4{this, "Label4"};
    ui::Label Label5{this, "Label5"};
    ui::BitBtn BtnExit{this, "BtnExit"};

    void FormShow(ui::Object& Sender);
    void CB_PrtItogClick(ui::Object& Sender);
    void Btn_PrintClick(ui::Object& Sender);
};

extern TForm_Itog* Form_Itog;
