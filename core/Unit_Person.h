#pragma once
// The staff record editor. The card-scan dialog writes the scanned card code into
// ScanCode (scrambled) and marks L_ScanCode; saving stores it with the record.

#include <string>

#include "platform/ui/ui.h"

class TForm_Person : public ui::Form {
public:
    TForm_Person();

    ui::Edit E_FIO{this, "E_FIO"};
    ui::Edit E_Login{this, "E_Login"};
    ui::ComboBox CB_Status{this, "CB_Status"};
    ui::Label L_ScanCode{this, "L_ScanCode"};
    ui::Button BtnScanCode{this, "BtnScanCode"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};

    // The scrambled card code waiting to be saved with the record.
    std::string ScanCode;
    bool IsNew = false;
};

extern TForm_Person* Form_Person;
