#pragma once
// One new row of the cumulative-discount table: the amount and the percent.

#include "platform/ui/ui.h"

class TForm_Skidka : public ui::Form {
public:
    TForm_Skidka();

    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    // Closes the dialog with OK once the fields passed.
    ui::BitBtn BitBtn3{this, "BitBtn3"};

    void FormCreate(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_Skidka* Form_Skidka;
