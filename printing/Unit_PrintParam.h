#pragma once
// The page geometry and font of direct printing.

#include "platform/ui/ui.h"

class TForm_PrintParam : public ui::Form {
public:
    TForm_PrintParam();

    ui::Edit OWidth{this, "OWidth"};
    ui::Edit OHeight{this, "OHeight"};
    ui::Edit MWidth{this, "MWidth"};
    ui::Edit MHeight{this, "MHeight"};
    ui::Edit HStr{this, "HStr"};
    ui::CheckBox LineExist{this, "LineExist"};
    ui::FontDialog FontDialog1{this, "FontDialog1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_PrintParam* Form_PrintParam;
