#pragma once
// The dish search of the panel set-up; Panel1 shows the button colour being chosen.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_FindBludo : public ui::Form {
public:
    TForm_FindBludo();

    ui::Edit E_Context{this, "E_Context"};
    ui::DataGrid Grid_Str{this, "Grid_Str"};
    ui::Panel Panel1{this, "Panel1"};
    ui::Button Btn_Color{this, "Btn_Color"};
    ui::Button Btn_Group{this, "Btn_Group"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnClear{this, "BtnClear"};
    ui::Timer TimerOpenStr{this, "TimerOpenStr"};
    db::Query QStr;
};

extern TForm_FindBludo* Form_FindBludo;
