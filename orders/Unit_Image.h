#pragma once
// The icon picker of the fast-food panel set-up.

#include "platform/ui/ui.h"

class TForm_Image : public ui::Form {
public:
    TForm_Image();

    ui::Image Image1{this, "Image1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_Image* Form_Image;
