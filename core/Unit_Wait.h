#pragma once
// The "please wait" picture window.

#include "platform/ui/ui.h"

class TForm_Wait : public ui::Form {
public:
    TForm_Wait();

    ui::Image Image1{this, "Image1"};

private:
    void DrawHourglass();
};

extern TForm_Wait* Form_Wait;
