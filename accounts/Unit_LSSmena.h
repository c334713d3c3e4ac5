#pragma once
// The deferred payments of personal accounts.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_LSSmena : public ui::Form {
public:
    TForm_LSSmena();

    ui::DataGrid GridLS{this, "GridLS"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BtnClose{this, "BtnClose"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    db::Query QOpenLS;

private:
    void Layout();
};

extern TForm_LSSmena* Form_LSSmena;
