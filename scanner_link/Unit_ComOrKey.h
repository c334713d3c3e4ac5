#pragma once
// How scanners reach the program: through a serial port and the driver
// (item 0), or typing like a keyboard (item 1, the presence setting "keyScaner").

#include "platform/ui/ui.h"

class TForm_ComOrKey : public ui::Form {
public:
    TForm_ComOrKey();

    ui::RadioGroup RG_Interface{this, "RG_Interface"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BtnOkClick(ui::Object& Sender);

private:
    // The choice shown when the window opened (or last stored).
    int shown_ = 0;
};

extern TForm_ComOrKey* Form_ComOrKey;
