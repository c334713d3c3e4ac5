#pragma once
// The connection settings "Настройка программы для работы в сети": local or
// network operation and the database path (Net.txt), the database password
// (TForm_Psw, psw.txt) and the allowed servers (TForm_IPTable). Local mode
// names the database by its file path, served by the embedded engine;
// network mode by the server's numeric address, ":" and the file's path on
// that server.

#include <array>
#include <string>

#include "platform/ui/ui.h"

class TForm_Net : public ui::Form {
public:
    TForm_Net();

    ui::Label Label1{this, "Label1"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Label Label2{this, "Label2"};
    ui::Edit E_Path{this, "E_Path"};
    ui::SpeedButton SpeedButton1{this, "SpeedButton1"};
    ui::Label Label3{this, "Label3"};
    ui::Edit E_IP1{this, "E_IP1"};
    ui::Edit E_IP2{this, "E_IP2"};
    ui::Edit E_IP3{this, "E_IP3"};
    ui::Edit E_IP4{this, "E_IP4"};
    // The server's port the window writes with the address.
    ui::Label L_Port{this, "L_Port"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn Btn_Default{this, "Btn_Default"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};

    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);
    void Btn_DefaultClick(ui::Object& Sender);
    void SpeedButton1Click(ui::Object& Sender);
    void BtnOKClick(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);
    void BitBtn3Click(ui::Object& Sender);
    void E_IPChange(ui::Object& Sender);

    // The database path of a new installation: the program folder's file.
    static std::string DefaultDatabasePath();

private:
    // The local mode's checks of the path and the writing of Net.txt;
    // false (after the message) when the path is refused.
    bool WriteLocal();
    bool WriteNetwork();

    // Shows in L_Port the port the window would write with the address.
    void ShowPort();

    // The server's port of the network line read ("host/port:path"; empty
    // for the default 3050), as the line has it, and the address it was
    // read with: the window has no field for it, so it belongs to that
    // address alone. Cleared at each showing and once the address changes,
    // so that no port goes to another server than its own.
    std::string ServerPort;
    std::string PortAddress;
};

// The server's port as a network line may name it: digits only, 1 to 65535.
bool ValidServerPort(const std::string& port);

extern TForm_Net* Form_Net;

// The four groups of a server address, checked in order: 1 to 3 characters
// each, then digits only each. The first field that fails gets the message
// and the focus; false then.
bool CheckAddressGroups(const std::array<ui::Edit*, 4>& groups);
// The groups joined by ".".
std::string JoinAddress(const std::array<ui::Edit*, 4>& groups);
