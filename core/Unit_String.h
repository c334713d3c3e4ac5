#pragma once
// The one-line text dialog; the caller clears Edit1, sets the caption and shows it.

#include "platform/ui/ui.h"

class TForm_String : public ui::Form {
public:
    TForm_String();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_String* Form_String;
