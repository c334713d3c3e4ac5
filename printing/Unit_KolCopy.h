#pragma once
// The number of copies to print: 0 to 6, stepped with the spin button.

#include "platform/ui/ui.h"

class TForm_KolCopy : public ui::Form {
public:
    TForm_KolCopy();

    ui::Label Label1{this, "Label1"};
    ui::Edit E_NumberCopy{this, "E_NumberCopy"};
    ui::SpinButton SpinButton1{this, "SpinButton1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void SpinButton1UpClick(ui::Object& Sender);
    void SpinButton1DownClick(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_KolCopy* Form_KolCopy;
