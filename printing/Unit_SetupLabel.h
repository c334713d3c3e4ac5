#pragma once
// The label folder and label print options (Labels.txt).
// A shell for now: laid out, but no window opens it yet and its buttons do
// nothing beyond closing it; its behaviour comes with its subsystem's work.

#include <string>

#include "platform/ui/ui.h"

class TForm_SetupLabel : public ui::Form {
public:
    TForm_SetupLabel();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Button BtnCatalog{this, "BtnCatalog"};
    ui::Button Btn_Test{this, "Btn_Test"};
    ui::BitBtn BtnClose{this, "BtnClose"};

    // The folder of the label workbooks.
    std::string NameCatalog;

private:
    void Layout();
};

extern TForm_SetupLabel* Form_SetupLabel;
