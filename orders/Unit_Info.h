#pragma once
// The free-text information of the pre-order current in QZakaz.

#include "platform/ui/ui.h"

class TForm_Info : public ui::Form {
public:
    TForm_Info();

    ui::Memo Memo1{this, "Memo1"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    // Hidden; closes the dialog with OK once the text is stored.
    ui::BitBtn BitBtn1{this, "BitBtn1"};

    void FormCreate(ui::Object& Sender);
    void BitBtn3Click(ui::Object& Sender);
};

extern TForm_Info* Form_Info;
