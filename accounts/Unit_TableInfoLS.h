#pragma once
// The pick list of additional information lines for personal accounts.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_TableInfoLS : public ui::Form {
public:
    TForm_TableInfoLS();

    ui::DataGrid Grid1{this, "Grid1"};
    ui::Button BtnAdd{this, "BtnAdd"};
    ui::Button BtnDel{this, "BtnDel"};
    db::Query Q1;
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_TableInfoLS* Form_TableInfoLS;
