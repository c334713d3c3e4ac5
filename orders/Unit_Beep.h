#pragma once
// The new-order alert: Timer1 looks for pre-orders entered by outside clients.

#include "platform/ui/ui.h"

class TForm_Beep : public ui::Form {
public:
    TForm_Beep();

    ui::Timer Timer1{this, "Timer1"};
};

extern TForm_Beep* Form_Beep;
