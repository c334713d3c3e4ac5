#pragma once
// One new row of the markup or sum-discount table.

#include "platform/ui/ui.h"

class TForm_NewNacenka : public ui::Form {
public:
    TForm_NewNacenka();

    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_NewNacenka* Form_NewNacenka;
