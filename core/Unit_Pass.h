#pragma once
// The password re-check dialog shown before the administrator's own record
// is edited: OK only when the typed password is the password of the staff
// row selected in the data module's QPerson.

#include "platform/ui/ui.h"

class TForm_Pass : public ui::Form {
public:
    TForm_Pass();

    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_Pass* Form_Pass;
