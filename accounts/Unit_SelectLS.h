#pragma once
// The account choice of the shift totals report: the shift report dialog's
// account list; OK takes the account the list stands on.

#include "platform/ui/ui.h"

class TForm_SelectLS : public ui::Form {
public:
    TForm_SelectLS();

    ui::DataGrid Grid1{this, "Grid1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormShow(ui::Object& Sender);
    void Grid1DblClick(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_SelectLS* Form_SelectLS;
