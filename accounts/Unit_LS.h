#pragma once
// The personal account editor. Its openers fill it (PrepareNew,
// PrepareFromCurrent) and show it modally; the OK result means the account
// was saved and its key stands in SharedRecord.KOD. The card-scan dialog
// hands the scrambled card code over through AcceptCard; it reaches the
// database only when the account is saved.

#include <string>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_LS : public ui::Form {
public:
    TForm_LS();

    ui::Label L_Name{this, "L_Name"};
    ui::Edit E_Name{this, "E_Name"};
    ui::Label L_Pasport{this, "L_Pasport"};
    ui::Edit E_Pasport{this, "E_Pasport"};
    ui::Button Btn_Table{this, "Btn_Table"};
    ui::Label L_TipLS{this, "L_TipLS"};
    ui::ComboBox CB_TipLS{this, "CB_TipLS"};
    ui::Label L_TipSkidki{this, "L_TipSkidki"};
    ui::ComboBox CB_TipSkidki{this, "CB_TipSkidki"};
    ui::Label L_Percent{this, "L_Percent"};
    ui::Edit E_Percent{this, "E_Percent"};
    ui::Label L_Date{this, "L_Date"};
    ui::Edit E_Date{this, "E_Date"};
    ui::Label L_Summa{this, "L_Summa"};
    ui::Edit E_Summa{this, "E_Summa"};
    ui::Memo M_Dop{this, "M_Dop"};
    ui::Panel Panel_Kod{this, "Panel_Kod"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Label L_Nac{this, "L_Nac"};
    ui::Edit E_Nac{this, "E_Nac"};
    ui::Button Btn_Save{this, "Btn_Save"};
    ui::Button Btn_Scan{this, "Btn_Scan"};
    ui::Button Btn_Exit{this, "Btn_Exit"};
    ui::Button BtnClearCod{this, "BtnClearCod"};
    ui::Button Btn_OK{this, "Btn_OK"};

    // The scrambled card code waiting to be saved with the account.
    std::string ScanCode;
    bool IsNew = false;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Btn_SaveClick(ui::Object& Sender);
    void Btn_ScanClick(ui::Object& Sender);
    void BtnClearCodClick(ui::Object& Sender);
    void Btn_TableClick(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);

    // The editor filled for a new account.
    void PrepareNew();
    // The editor filled from the current row of `ls` (the data module's QLS).
    void PrepareFromCurrent(db::Query& ls);
    // A card read for this account: `scrambled` is the EncodeFixed text.
    void AcceptCard(const std::string& scrambled);

private:
    void Layout();
    void ShowCardState(bool hasCard);
};

extern TForm_LS* Form_LS;

// The names of the account codes, as the editor's lists and the sheet show them.
const char* AccountTypeName(int tip);
const char* AccountDiscountTypeName(int tipSkidki);
