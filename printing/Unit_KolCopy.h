#pragma once
// The number of copies to print.

#include "platform/ui/ui.h"

class TForm_KolCopy : public ui::Form {
public:
    TForm_KolCopy();

    ui::Label Label1{this, "Label1"};
    ui::Edit E_NumberCopy{this, "E_NumberCopy"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_KolCopy* Form_KolCopy;
