#pragma once
// The hint of the login window "Сразу после установки паролей нет !!!": one
// picture telling a new installation's users how to log in the first time.
// The login window's hint button shows and hides it.

#include "platform/ui/ui.h"

class TForm_VhodHelp : public ui::Form {
public:
    TForm_VhodHelp();

    ui::Image Image1{this, "Image1"};
    // Hides the hint, as the login window's hint button does.
    ui::Panel Panel1{this, "Panel1"};
    ui::BitBtn BtnClose{&Panel1, "BtnClose"};
};

extern TForm_VhodHelp* Form_VhodHelp;
