#pragma once
// The staff record editor "Сведения о сотруднике". The main window's staff
// buttons fill it and show it modally; saving writes the PERSON row (new,
// or the row selected in the data module's QPerson) with its audit line.
//
// A stored password never comes back into the password fields: they start
// empty, and saving an existing user with both left empty keeps the stored
// password (KeepPassword). The card-scan dialog writes a scanned card code
// into ScanCode (already scrambled) and marks L_ScanCode.

#include <string>

#include "platform/ui/ui.h"

class TForm_Person : public ui::Form {
public:
    TForm_Person();

    ui::Label L_FIO{this, "L_FIO"};
    ui::Edit E_FIO{this, "E_FIO"};
    ui::Label L_Login{this, "L_Login"};
    ui::Edit E_Login{this, "E_Login"};
    ui::Label L_Pass1{this, "L_Pass1"};
    ui::Edit E_Pass1{this, "E_Pass1"};
    ui::Label L_Pass2{this, "L_Pass2"};
    ui::Edit E_Pass2{this, "E_Pass2"};
    ui::Label L_Status{this, "L_Status"};
    ui::ComboBox CB_Status{this, "CB_Status"};
    ui::CheckBox CB_Invisible{this, "CB_Invisible"};
    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox CB_EnabledNacenka{&GroupBox1, "CB_EnabledNacenka"};
    ui::Label L_PercentNacenka{&GroupBox1, "L_PercentNacenka"};
    ui::Edit E_PercentNacenka{&GroupBox1, "E_PercentNacenka"};
    ui::Edit E_NameNacenka{&GroupBox1, "E_NameNacenka"};
    ui::Label L_ScanCode{this, "L_ScanCode"};
    ui::Button BtnScanCode{this, "BtnScanCode"};
    ui::RadioGroup RG_Tip{this, "RG_Tip"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};

    // 1 while a new user is entered (the save inserts), 0 while the row
    // selected in QPerson is edited (the save updates it).
    int IsNew = 1;
    // The scrambled card code waiting to be saved with the record.
    std::string ScanCode;
    // The edited user has a password of its own: saving with both password
    // fields empty keeps it.
    bool KeepPassword = false;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);
    void CB_EnabledNacenkaClick(ui::Object& Sender);
    void BtnScanCodeClick(ui::Object& Sender);

private:
    // The PASSW to write, or false (after telling the user) when it cannot
    // be made.
    bool PasswordToStore(std::string& out);
};

extern TForm_Person* Form_Person;
