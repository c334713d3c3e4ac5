/*
 * Declares a choice between one row of Grid_User and all users; CB_All starts ticked and keeps the
 * grid disabled until it is cleared.
 */
#pragma once
// The user filter of the audit-log sheet.

#include "platform/ui/ui.h"

class TForm_User : public ui::Form {
public:
    TForm_User();

    ui::DataGrid Grid_User{this, "Grid_User"};
    ui::CheckBox CB_All{this, "CB_All"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void CB_AllClick(ui::Object& Sender);
};

extern TForm_User* Form_User;
