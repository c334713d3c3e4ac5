#pragma once
// The database password window "Системный пароль доступа к базе данных":
// the installation's default system password or an own one, written
// scrambled into psw.txt (readable by its owner only). The change takes
// effect at the next start, so the program ends after it.

#include "platform/ui/ui.h"

class TForm_Psw : public ui::Form {
public:
    TForm_Psw();

    ui::Label Label1{this, "Label1"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Label L_Psw{this, "L_Psw"};
    ui::Edit EPsw{this, "EPsw"};
    ui::Label L_Psw2{this, "L_Psw2"};
    ui::Edit EPsw2{this, "EPsw2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_Psw* Form_Psw;
