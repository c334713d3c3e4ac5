/*
 * Declares a window of one memo and one button, reached through a global pointer.
 */
#pragma once
// How templates are set up.

#include "platform/ui/ui.h"

class TForm_PrintHelp : public ui::Form {
public:
    TForm_PrintHelp();

    ui::Memo Memo1{this, "Memo1"};
    ui::BitBtn BtnClose{this, "BtnClose"};

private:
    void Layout();
};

extern TForm_PrintHelp* Form_PrintHelp;
