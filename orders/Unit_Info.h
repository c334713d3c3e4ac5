#pragma once
// The new pre-orders that outside clients have entered.

#include "platform/ui/ui.h"

class TForm_Info : public ui::Form {
public:
    TForm_Info();

    ui::Memo Memo1{this, "Memo1"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
};

extern TForm_Info* Form_Info;
