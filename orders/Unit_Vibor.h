#pragma once
// The dish-choice window: the groups and dishes of the order's menu beside the
// order's lines; the order-line writer lives here.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Vibor : public ui::Form {
public:
    TForm_Vibor();

    ui::DataGrid Grid_Group{this, "Grid_Group"};
    ui::DataGrid Grid_Str{this, "Grid_Str"};
    ui::DataGrid GridStrZakaz{this, "GridStrZakaz"};
    ui::Edit E_Context{this, "E_Context"};
    ui::Edit E_Klava{this, "E_Klava"};
    ui::Button BtnAdd{this, "BtnAdd"};
    ui::Button BtnDelete{this, "BtnDelete"};
    ui::Button BtnPlus{this, "BtnPlus"};
    ui::Button BtnPrintSection{this, "BtnPrintSection"};
    ui::Button Btn_Add{this, "Btn_Add"};
    ui::Button Btn_OKS{this, "Btn_OKS"};
    ui::BitBtn BitBtn13{this, "BitBtn13"};
    ui::BitBtn BitBtn14{this, "BitBtn14"};
    ui::Button BtnExit{this, "BtnExit"};
    ui::Button Btn_ScreenSaver{this, "Btn_ScreenSaver"};
    ui::Timer TimerOpenStr{this, "TimerOpenStr"};
    db::Query QGroup;
    db::Query QStr;

    bool DecimalTyped = false;
};

extern TForm_Vibor* Form_Vibor;
