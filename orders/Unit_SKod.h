#pragma once
// The dish-code keypad of the quick panels; the scanner also feeds it.

#include "platform/ui/ui.h"

class TForm_SKod : public ui::Form {
public:
    TForm_SKod();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn12{this, "BitBtn12"};
    ui::BitBtn BitBtn13{this, "BitBtn13"};
};

extern TForm_SKod* Form_SKod;
