#pragma once
// Serving times of single order lines.

#include "platform/ui/ui.h"

class TForm_Time : public ui::Form {
public:
    TForm_Time();

    ui::DataGrid GridStrZakaz{this, "GridStrZakaz"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Time* Form_Time;
