#pragma once
// The login window. ComboBox1 holds the login, Edit1 the masked password;
// Edit3 (no width) takes a card typed by a keyboard-wedge reader, whose code
// is looked up one second after its last character. The list of logins is
// the data module's QRead1, open while the window shows; the check leaves it
// on the accepted user's row. Edit2 is a hidden spare field.

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

class TForm_Vhod : public ui::Form {
public:
    TForm_Vhod();

    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label4{this, "Label4"};
    ui::Label Label5{this, "Label5"};
    ui::ComboBox ComboBox1{this, "ComboBox1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::Edit Edit3{this, "Edit3"};
    ui::SpeedButton SpeedButton1{this, "SpeedButton1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::BitBtn BitBtn4{this, "BitBtn4"};
    ui::BitBtn BitBtn5{this, "BitBtn5"};
    ui::Timer Timer1{this, "Timer1"};

    std::string TypedLogin, TypedPassword;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn3Click(ui::Object& Sender);
    void SpeedButton1Click(ui::Object& Sender);
    void ComboBox1Enter(ui::Object& Sender);
    void ComboBox1Select(ui::Object& Sender);
    void Edit3Change(ui::Object& Sender);
    void Timer1Timer(ui::Object& Sender);

    // The decision on TypedLogin and TypedPassword: closes the window with
    // OK on the accepted user's row of the list, or shows why not.
    void CheckLogin();
    // A card was read (by the keyboard-wedge field or the serial scanner):
    // its owner is logged in directly, after the same checks of the list,
    // the stored password's soundness and the status integrity; the card
    // stands in for the password, which is never read back.
    void CardRead(const std::string& code);

private:
    // Steps 3 to 5 of the check on the list's current row; passwordTyped:
    // the typed password is the user's (not a card standing in for it).
    void CheckRow(bool passwordVerified, bool passwordTyped);
    // A password hash of older, slower parameters written anew with the
    // current ones from the password just checked.
    void RehashIfOld(std::int64_t kod, const std::string& passw);
};

extern TForm_Vhod* Form_Vhod;
