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

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormCloseQuery(ui::Object& Sender, bool& CanClose);
    void RadioGroup1Click(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);
    void BitBtn3Click(ui::Object& Sender);
    void RG_KSClick(ui::Object& Sender);
    void CBComClick(ui::Object& Sender);
    void Button1Click(ui::Object& Sender);
    void Button2Click(ui::Object& Sender);
    void BtnClearTurnClick(ui::Object& Sender);
    // CB_Section, CB_AutoPrint, CB_SelectSab, CB_ItogPartner, CB_GroupStrings
    // and RG_NameZakaz: each stores its presence row.
    void OptionClick(ui::Object& Sender);
    void CB_BanAndroidClick(ui::Object& Sender);

    // The largest printer buffer the window takes, in bytes.
    static constexpr long long kMaxBuffer = 1000000;

private:
    void Layout();
    // CB_Section, E_Bufer and RG_NameZakaz follow CBCom.
    void EnableSerialOptions(bool on);
};

extern TForm_VariantsPrint* Form_VariantsPrint;
