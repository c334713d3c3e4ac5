#pragma once
// The card-scan dialog: a new card is read twice into the hidden fields Edit1 and
// Edit2 and handed to the staff or account editor that opened it.

#include "platform/ui/ui.h"

class TForm_Scan : public ui::Form {
public:
    TForm_Scan();

    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::Edit Edit3{this, "Edit3"};
    ui::Label Label1{this, "Label1"};
    ui::Button Button1{this, "Button1"};
    ui::Timer Timer1{this, "Timer1"};
    ui::Timer Timer2{this, "Timer2"};
};

extern TForm_Scan* Form_Scan;
