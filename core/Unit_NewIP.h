#pragma once
// Entry of one allowed database server "Добавить доступный IP-адрес": the
// address is added to the "iptable" rows of MY_PARAM, with its audit line.

#include "platform/ui/ui.h"

class TForm_NewIP : public ui::Form {
public:
    TForm_NewIP();

    ui::Label Label1{this, "Label1"};
    ui::Edit E_IP1{this, "E_IP1"};
    ui::Edit E_IP2{this, "E_IP2"};
    ui::Edit E_IP3{this, "E_IP3"};
    ui::Edit E_IP4{this, "E_IP4"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_NewIP* Form_NewIP;
