#pragma once
// The change calculator; its close button closes the order.

#include "platform/ui/ui.h"

class TForm_Sdacha : public ui::Form {
public:
    TForm_Sdacha();

    ui::Panel Panel1{this, "Panel1"};
    ui::Panel Panel2{this, "Panel2"};
    ui::Button Btn_Close{this, "Btn_Close"};
    ui::Button Btn_Exit{this, "Btn_Exit"};

    bool DecimalTyped = false;
};

extern TForm_Sdacha* Form_Sdacha;
