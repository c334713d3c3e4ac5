#pragma once
// Which dish has a given dish code.

#include "platform/ui/ui.h"

class TForm_Searh : public ui::Form {
public:
    TForm_Searh();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Searh* Form_Searh;
