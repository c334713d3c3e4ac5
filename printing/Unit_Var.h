#pragma once
// The print-variable list of the template editor.
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include "platform/ui/ui.h"

class TForm_Var : public ui::Form {
public:
    TForm_Var();

    ui::Label L_Info{this, "L_Info"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_Var* Form_Var;
