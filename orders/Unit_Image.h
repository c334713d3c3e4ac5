#pragma once
// The icon picker of the fast-food panel set-up. The loaded picture stays in
// Image1 from one use to the next.

#include "platform/ui/ui.h"

class TForm_Image : public ui::Form {
public:
    TForm_Image();

    ui::Image Image1{this, "Image1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::OpenDialog OpenPictureDialog1{this, "OpenPictureDialog1"};

    void FormCreate(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
};

extern TForm_Image* Form_Image;
