#pragma once
// The shift report dialog: the report type and the range.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_ItogiPrint : public ui::Form {
public:
    TForm_ItogiPrint();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::RadioGroup RadioGroup2{this, "RadioGroup2"};
    ui::CheckBox CB_LS{this, "CB_LS"};
    ui::Label Label1{this, "Label1"};
    ui::DateTimePicker Start_Date{this, "Start_Date"};
    ui::DateTimePicker End_Date{this, "End_Date"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};
    db::Query QLS;

private:
    void Layout();
};

extern TForm_ItogiPrint* Form_ItogiPrint;
