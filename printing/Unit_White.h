#pragma once
// The self-closing notice; the caller puts the display time in milliseconds into Tag.

#include "platform/ui/ui.h"

class TForm_White : public ui::Form {
public:
    TForm_White();

    ui::Label Label1{this, "Label1"};
    ui::Timer Timer1{this, "Timer1"};
    // Hidden: the timer closes the window through it.
    ui::BitBtn BitBtn1{this, "BitBtn1"};

    void FormShow(ui::Object& Sender);
    void Timer1Timer(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_White* Form_White;
