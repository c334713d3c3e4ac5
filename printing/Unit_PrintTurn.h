#pragma once
// The print-job queue.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include "platform/ui/ui.h"

class TForm_PrintTurn : public ui::Form {
public:
    TForm_PrintTurn();

    ui::DataGrid Grid1{this, "Grid1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};

private:
    void Layout();
};

extern TForm_PrintTurn* Form_PrintTurn;
