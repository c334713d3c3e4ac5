#pragma once
// The tab names of the quick panels.

#include "platform/ui/ui.h"

class TForm_Zakladki : public ui::Form {
public:
    TForm_Zakladki();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Zakladki* Form_Zakladki;
