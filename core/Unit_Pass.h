#pragma once
// The password re-check dialog shown before the administrator's own record is edited.

#include "platform/ui/ui.h"

class TForm_Pass : public ui::Form {
public:
    TForm_Pass();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Pass* Form_Pass;
