#pragma once
// What dish labels are and how they are set up.

#include "platform/ui/ui.h"

class TForm_HelpLabel : public ui::Form {
public:
    TForm_HelpLabel();

    ui::Memo Memo1{this, "Memo1"};
    ui::BitBtn BtnClose{this, "BtnClose"};

private:
    void Layout();
};

extern TForm_HelpLabel* Form_HelpLabel;
