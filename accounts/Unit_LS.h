#pragma once
// The personal account editor. The card-scan dialog writes the scrambled card code
// into ScanCode and marks Panel_Kod; saving stores it with the account.

#include <string>

#include "platform/ui/ui.h"

class TForm_LS : public ui::Form {
public:
    TForm_LS();

    ui::Edit E_Name{this, "E_Name"};
    ui::Edit E_Pasport{this, "E_Pasport"};
    ui::Button Btn_Table{this, "Btn_Table"};
    ui::ComboBox CB_TipLS{this, "CB_TipLS"};
    ui::ComboBox CB_TipSkidki{this, "CB_TipSkidki"};
    ui::Edit E_Percent{this, "E_Percent"};
    ui::Edit E_Date{this, "E_Date"};
    ui::Edit E_Summa{this, "E_Summa"};
    ui::Edit E_Nac{this, "E_Nac"};
    ui::Panel Panel_Kod{this, "Panel_Kod"};
    ui::Button Btn_Scan{this, "Btn_Scan"};
    ui::Button BtnClearCod{this, "BtnClearCod"};
    ui::Button Btn_Save{this, "Btn_Save"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // The scrambled card code waiting to be saved with the account.
    std::string ScanCode;
    bool IsNew = false;
};

extern TForm_LS* Form_LS;
