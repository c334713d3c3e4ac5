#pragma once
// The order print settings: print mode, report variant, the serial bill printer and
// the bill options.

#include "platform/ui/ui.h"

class TForm_VariantsPrint : public ui::Form {
public:
    TForm_VariantsPrint();

    ui::RadioGroup RG_KS{this, "RG_KS"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::CheckBox CBCom{this, "CBCom"};
    ui::Label Label1{this, "Label1"};
    ui::Edit E_Bufer{this, "E_Bufer"};
    ui::CheckBox CB_Section{this, "CB_Section"};
    ui::RadioGroup RG_NameZakaz{this, "RG_NameZakaz"};
    ui::CheckBox CB_AutoPrint{this, "CB_AutoPrint"};
    ui::CheckBox CB_SelectSab{this, "CB_SelectSab"};
    ui::CheckBox CB_ItogPartner{this, "CB_ItogPartner"};
    ui::CheckBox CB_BanAndroid{this, "CB_BanAndroid"};
    ui::CheckBox CB_GroupStrings{this, "CB_GroupStrings"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::Button Button1{this, "Button1"};
    ui::Button Button2{this, "Button2"};
    ui::Button BtnClearTurn{this, "BtnClearTurn"};
    ui::BitBtn BtnExit{this, "BtnExit"};

private:
    void Layout();
};

extern TForm_VariantsPrint* Form_VariantsPrint;
