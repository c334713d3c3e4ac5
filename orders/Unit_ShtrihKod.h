#pragma once
// The barcode of a dish, typed or scanned.

#include "platform/ui/ui.h"

class TForm_ShtrihKod : public ui::Form {
public:
    TForm_ShtrihKod();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_ShtrihKod* Form_ShtrihKod;
