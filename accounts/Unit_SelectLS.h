#pragma once
// The account choice of the shift totals report.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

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
