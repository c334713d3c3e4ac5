#pragma once
// The shift totals: every shift with its chief and revenue beside the orders of the
// selected shift; corrections, reports and the export to the accounting program.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Itogi : public ui::Form {
public:
    TForm_Itogi();

    ui::DataGrid GridSmena{this, "GridSmena"};
    ui::DataGrid GridZakaz{this, "GridZakaz"};
    ui::CheckBox CB_DateExist{this, "CB_DateExist"};
    ui::Panel BtnSend{this, "BtnSend"};
    ui::Image Image1{&BtnSend, "Image1"};
    ui::Label Label1{&BtnSend, "Label1"};
    ui::Button BtnEdit{this, "BtnEdit"};
    ui::Button BtnPrint{this, "BtnPrint"};
    ui::SpeedButton Btn_Settnigs{this, "Btn_Settnigs"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    ui::Timer Timer_Open_Zakaz{this, "Timer_Open_Zakaz"};
    db::Query QSmenaI;
    db::Query QZakazI;

private:
    void Layout();
};

extern TForm_Itogi* Form_Itogi;
