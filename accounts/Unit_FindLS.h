#pragma once
// The account search of the accounts sheet, by text or by card.

#include <string>

#include "platform/ui/ui.h"

class TForm_FindLS : public ui::Form {
public:
    TForm_FindLS();

    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // The scrambled code of a scanned card, looked up by FindByScanCode.
    std::string ScanCode;
};

extern TForm_FindLS* Form_FindLS;
