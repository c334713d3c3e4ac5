#pragma once
// The page geometry and font of direct printing.

#include "platform/ui/ui.h"

class TForm_PrintParam : public ui::Form {
public:
    TForm_PrintParam();

    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label4{this, "Label4"};
    ui::Label Label5{this, "Label5"};
    ui::Edit OWidth{this, "OWidth"};
    ui::Edit OHeight{this, "OHeight"};
    ui::Edit MWidth{this, "MWidth"};
    ui::Edit MHeight{this, "MHeight"};
    ui::Edit HStr{this, "HStr"};
    ui::CheckBox LineExist{this, "LineExist"};
    ui::FontDialog FontDialog1{this, "FontDialog1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_PrintParam* Form_PrintParam;
