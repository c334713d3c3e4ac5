#pragma once
// How scanners reach the program: through a serial port and the driver, or typing
// like a keyboard ("keyScaner").

#include "platform/ui/ui.h"

class TForm_ComOrKey : public ui::Form {
public:
    TForm_ComOrKey();

    ui::RadioGroup RG_Interface{this, "RG_Interface"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_ComOrKey* Form_ComOrKey;
