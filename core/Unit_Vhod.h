#pragma once
// The login window. ComboBox1 holds the login, Edit1 the masked password; Edit3
// takes a card typed by a keyboard-wedge scanner, Edit2 is the hidden field whose
// code goes to the main window's scanner input.

#include <string>

#include "platform/ui/ui.h"

class TForm_Vhod : public ui::Form {
public:
    TForm_Vhod();

    ui::ComboBox ComboBox1{this, "ComboBox1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::Edit Edit3{this, "Edit3"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn5{this, "BitBtn5"};

    std::string TypedLogin, TypedPassword;
};

extern TForm_Vhod* Form_Vhod;
