#pragma once
// The one-line text dialog; the caller clears Edit1, sets the caption,
// shows it modally and reads Edit1. Opened for the account information
// table, it takes at most 100 characters.

#include "platform/ui/ui.h"

class TForm_String : public ui::Form {
public:
    TForm_String();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_String* Form_String;
