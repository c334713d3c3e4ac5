#pragma once
// The account choice of the shift totals report.

#include "platform/ui/ui.h"

class TForm_SelectLS : public ui::Form {
public:
    TForm_SelectLS();

    ui::DataGrid Grid1{this, "Grid1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_SelectLS* Form_SelectLS;
