#pragma once
// The generic choice dialog "Выбор": the caller sets the group's caption and
// items, shows it modally and reads the chosen index.

#include "platform/ui/ui.h"

class TForm_RG : public ui::Form {
public:
    TForm_RG();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
};

extern TForm_RG* Form_RG;
