#pragma once
// How dish prices are taken when totals are exported.

#include "platform/ui/ui.h"

class TForm_DLSetup : public ui::Form {
public:
    TForm_DLSetup();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void BitBtn1Click(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_DLSetup* Form_DLSetup;
