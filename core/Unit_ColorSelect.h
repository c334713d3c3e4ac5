#pragma once
// The selection colours of the shift order list: a sample line whose background and
// font colour are the result.

#include "platform/ui/ui.h"

class TForm_ColorSelect : public ui::Form {
public:
    TForm_ColorSelect();

    ui::Edit Edit1{this, "Edit1"};
    ui::Button Btn_Background{this, "Btn_Background"};
    ui::Button Btn_Font{this, "Btn_Font"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_ColorSelect* Form_ColorSelect;
